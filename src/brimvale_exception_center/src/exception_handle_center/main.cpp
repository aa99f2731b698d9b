#include <pthread.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>

#include "lifecycle_msgs/msg/state.hpp"
#include "rclcpp/rclcpp.hpp"

#include "exception_handle_center/error_codes.hpp"
#include "exception_handle_center/exception_handle_center.hpp"
#include "exception_handle_center/grpc/error_upload.hpp"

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

// After start-up the process is ended hard: the robot's supervisor restarts
// it, and an orderly shutdown could block on a worker waiting for a peer.
void SignalHandler(int)
{
  pthread_kill(pthread_self(), SIGKILL);
}

[[noreturn]] void ExitInitFailed()
{
  std::fputs("exception handle center init failed\n", stdout);
  std::fflush(stdout);
  // The completion thread logs through the node: end it while the node exists.
  ReleaseErrorUploadClient();
  std::exit(-1);
}

}  // namespace exception_handle_center

int main(int argc, char ** argv)
{
  using exception_handle_center::g_node;

  std::shared_ptr<rclcpp::executors::MultiThreadedExecutor> executor;
  try {
    rclcpp::init(argc, argv, rclcpp::InitOptions(), rclcpp::SignalHandlerOptions::All);
    g_node = std::make_shared<exception_handle_center::ExceptionHandleCenter>();
    executor = std::make_shared<rclcpp::executors::MultiThreadedExecutor>(
      rclcpp::ExecutorOptions(), 8, true, std::chrono::nanoseconds(-1));
    executor->add_node(g_node->get_node_base_interface(), true);
  } catch (const std::exception & e) {
    // Bad ROS arguments and the like: nothing of the node runs yet.
    std::fprintf(stderr, "exception handle center start failed: %s\n", e.what());
    exception_handle_center::ExitInitFailed();
  }

  if (!exception_handle_center::Init(*g_node)) {
    exception_handle_center::ExitInitFailed();
  }

  std::signal(SIGINT, exception_handle_center::SignalHandler);
  std::signal(SIGTERM, exception_handle_center::SignalHandler);
  executor->spin();

  rclcpp::shutdown(nullptr, "user called rclcpp::shutdown()");
  executor.reset();
  exception_handle_center::ReleaseErrorUploadClient();
  return 0;
}
