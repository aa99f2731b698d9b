#ifndef EXCEPTION_HANDLE_CENTER__PARAMETER_NAMES_HPP_
#define EXCEPTION_HANDLE_CENTER__PARAMETER_NAMES_HPP_

#include <string>

namespace exception_handle_center
{

// Names of the node's fixed-name parameters and the defaults of the string
// valued ones. Integer defaults are written where each parameter is declared.
struct ParameterNames
{
  static const std::string main_tree_xml;
  static const std::string main_tree_xml_default;
  static const std::string try_recovery_error_space;
  static const std::string error_handler_thread_num;
  static const std::string location_score_stable_time;
  static const std::string location_stable_time;
  static const std::string error_upload_server_address;
  static const std::string error_upload_server_address_default;
  static const std::string error_upload_server_crt;
  static const std::string error_upload_server_crt_default;
  static const std::string location_score_valid_time;
  static const std::string lock_wheel_timeout;
  static const std::string lock_arm_timeout;
  static const std::string stop_procter_timeout;
};

}  // namespace exception_handle_center

#endif  // EXCEPTION_HANDLE_CENTER__PARAMETER_NAMES_HPP_
