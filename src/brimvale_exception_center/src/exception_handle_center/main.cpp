#include <pthread.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>

#include "rclcpp/rclcpp.hpp"

#include "exception_handle_center/exception_handle_center.hpp"
#include "exception_handle_center/grpc/error_upload.hpp"
#include "exception_handle_center/node_init.hpp"

namespace exception_handle_center
{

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
