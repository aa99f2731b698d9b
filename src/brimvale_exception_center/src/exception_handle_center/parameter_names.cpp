/*
 * Holds the parameter names the node declares and reads, plus defaults for three of them: the main
 * tree XML path, the error upload server address and a CA certificate file. Other code uses the
 * same strings: TrackLocationSub declares the location score times, and TimeoutMillisFromParameter
 * reads the lock time-outs.
 */
#include "exception_handle_center/parameter_names.hpp"

namespace exception_handle_center
{

const std::string ParameterNames::main_tree_xml = "main_tree_xml";
const std::string ParameterNames::main_tree_xml_default = "/xml/exception_handle_tree.xml";
const std::string ParameterNames::try_recovery_error_space = "try_recovery_error_space";
const std::string ParameterNames::error_handler_thread_num = "error_handler_thread_num";
const std::string ParameterNames::location_score_stable_time = "location_score_stable_time";
const std::string ParameterNames::location_stable_time = "location_stable_time";
const std::string ParameterNames::error_upload_server_address = "error_upload_server_address";
const std::string ParameterNames::error_upload_server_address_default =
  "robot-api.brimvale.com:443";
const std::string ParameterNames::error_upload_server_crt = "error_upload_server_crt";
// The default is the system-wide CA bundle path on Debian-family systems.
const std::string ParameterNames::error_upload_server_crt_default =
  "/etc/ssl/certs/ca-certificates.crt";
const std::string ParameterNames::location_score_valid_time = "location_score_valid_time";
// Each lock time-out is a whole number of seconds: it is read with as_int and converted to
// milliseconds at every call.
const std::string ParameterNames::lock_wheel_timeout = "lock_wheel_timeout";
const std::string ParameterNames::lock_arm_timeout = "lock_arm_timeout";
const std::string ParameterNames::stop_procter_timeout = "stop_procter_timeout";

}  // namespace exception_handle_center
