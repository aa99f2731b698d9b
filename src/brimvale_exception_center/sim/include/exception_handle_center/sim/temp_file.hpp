#ifndef EXCEPTION_HANDLE_CENTER__SIM__TEMP_FILE_HPP_
#define EXCEPTION_HANDLE_CENTER__SIM__TEMP_FILE_HPP_

#include <string>

namespace exception_handle_center
{
namespace sim
{

// A file under /tmp holding `content`, removed with the object. Path() is
// empty when the file could not be written.
class TempFile
{
public:
  TempFile(const std::string & name_prefix, const std::string & content);
  ~TempFile();

  TempFile(const TempFile &) = delete;
  TempFile & operator=(const TempFile &) = delete;

  const std::string & Path() const {return path_;}

private:
  std::string path_;
};

}  // namespace sim
}  // namespace exception_handle_center

#endif  // EXCEPTION_HANDLE_CENTER__SIM__TEMP_FILE_HPP_
