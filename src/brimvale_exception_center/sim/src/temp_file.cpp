/*
 * Creates a uniquely named file under /tmp holding the given text and deletes it on destruction;
 * on any failure path_ stays empty and no file is left.
 */
#include "exception_handle_center/sim/temp_file.hpp"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <vector>

namespace exception_handle_center
{
namespace sim
{

TempFile::TempFile(const std::string & name_prefix, const std::string & content)
{
  std::string pattern = "/tmp/" + name_prefix + "_XXXXXX";
  // mkstemp rewrites the XXXXXX in place, so it needs a writable, NUL-terminated buffer.
  std::vector<char> path(pattern.begin(), pattern.end());
  path.push_back('\0');
  const int fd = mkstemp(path.data());
  if (fd < 0) {
    return;
  }
  close(fd);
  std::ofstream file(path.data(), std::ios::binary);
  file << content;
  file.close();
  if (!file) {
    unlink(path.data());
    return;
  }
  path_ = path.data();
}

TempFile::~TempFile()
{
  if (!path_.empty()) {
    unlink(path_.c_str());
  }
}

}  // namespace sim
}  // namespace exception_handle_center
