#ifndef EXCEPTION_HANDLE_CENTER__ERROR__ERROR_ACTION_HPP_
#define EXCEPTION_HANDLE_CENTER__ERROR__ERROR_ACTION_HPP_

#include <string>

namespace exception_handle_center
{

// The reactions one error asks for in one robot status. Every field name is
// also the suffix of the parameter key that sets it, so the record reads like
// the parameter file.
struct ErrorAction
{
  bool need_speak = false;
  bool need_upload = false;
  bool need_pause_task = false;
  bool need_lock_wheel = false;
  std::string speak_content;
  std::string upload_content;
  std::string display_content;
  std::string restart_service_name;
  bool need_return_tmp_point = false;
  bool need_display = false;
  bool need_cancel_cur_task = false;
  bool need_lock_arm = false;
  // Read and kept so that a parameter file setting it is accepted; no
  // reaction exists for it.
  bool need_reset_arm = false;
  bool need_restart_service = false;
  bool need_stop_procter = false;
  bool need_trig_temp_supply = false;
};

}  // namespace exception_handle_center

#endif  // EXCEPTION_HANDLE_CENTER__ERROR__ERROR_ACTION_HPP_
