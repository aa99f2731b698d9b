#include <memory>
#include <vector>

#include "gtest/gtest.h"
#include "rclcpp/rclcpp.hpp"

#include "core_support/log_capture.hpp"
#include "exception_handle_center/exception_handle_center.hpp"

// The registry logs through the process-wide node and the recovery
// conditions' subscribers declare their parameters on it, as in the running
// program. A tracking message stays valid for a long time here, so that a
// test reading a just-arrived message never depends on the clock.
int main(int argc, char ** argv)
{
  testing::InitGoogleTest(&argc, argv);
  const char * ros_args[] = {
    argv[0], "--ros-args", "-p", "location_score_valid_time:=1000000"};
  rclcpp::init(static_cast<int>(sizeof(ros_args) / sizeof(ros_args[0])), ros_args);
  core_support::LogCapture::Install();
  exception_handle_center::g_node = std::make_shared<exception_handle_center::ExceptionHandleCenter>();
  const int result = RUN_ALL_TESTS();
  exception_handle_center::g_node.reset();
  rclcpp::shutdown();
  return result;
}
