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

// Releases what the process made, in the order of the node's own teardown,
// before the process ends. Nothing of ROS may be left to static destruction:
// by then the middleware's own singletons can be gone, and destroying a node
// or an executor after them crashes the process instead of letting it exit
// with its status.
void ReleaseProcess(std::shared_ptr<rclcpp::executors::MultiThreadedExecutor> & executor)
{
  // The completion thread logs through the node: end it while the node exists.
  ReleaseErrorUploadClient();
  executor.reset();
  if (g_node) {
    // The workers reach the node through g_node until they are stopped, so
    // stop them while g_node still points at it.
    g_node->tree_pool.reset();
    g_node.reset();
  }
  if (rclcpp::ok()) {
    rclcpp::shutdown(nullptr, "user called rclcpp::shutdown()");
  }
}

[[noreturn]] void ExitInitFailed(
  std::shared_ptr<rclcpp::executors::MultiThreadedExecutor> & executor)
{
  std::fputs("exception handle center init failed\n", stdout);
  std::fflush(stdout);
  ReleaseProcess(executor);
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
    exception_handle_center::ExitInitFailed(executor);
  }

  if (!exception_handle_center::Init(*g_node)) {
    exception_handle_center::ExitInitFailed(executor);
  }

  std::signal(SIGINT, exception_handle_center::SignalHandler);
  std::signal(SIGTERM, exception_handle_center::SignalHandler);
  executor->spin();

  exception_handle_center::ReleaseProcess(executor);
  return 0;
}
