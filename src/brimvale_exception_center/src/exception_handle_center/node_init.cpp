#include "exception_handle_center/node_init.hpp"

#include "lifecycle_msgs/msg/state.hpp"
#include "rclcpp/rclcpp.hpp"

#include "exception_handle_center/error_codes.hpp"

namespace exception_handle_center
{

// Drives the node through configure and activate before anything spins. Only
// the state each step is meant to reach counts as success: a callback that
// failed or threw leaves the node in another state (inactive, or unconfigured
// after the library's error handling), and spinning such a node would look
// alive from outside while it can never handle a fault.
bool Init(ExceptionHandleCenter & node)
{
  if (node.configure().id() != lifecycle_msgs::msg::State::PRIMARY_STATE_INACTIVE) {
    RCLCPP_ERROR(
      node.get_logger(), "ErrorCode: %d, Task center is not configured",
      error_code::kNotConfigured);
    return false;
  }
  if (node.activate().id() != lifecycle_msgs::msg::State::PRIMARY_STATE_ACTIVE) {
    RCLCPP_ERROR(
      node.get_logger(), "ErrorCode: %d, Task center is not activated",
      error_code::kNotActivated);
    return false;
  }
  return true;
}

}  // namespace exception_handle_center
