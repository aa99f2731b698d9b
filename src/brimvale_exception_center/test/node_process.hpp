#ifndef NODE_PROCESS_HPP_
#define NODE_PROCESS_HPP_

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "rclcpp/rclcpp.hpp"

#include "core_support/log_capture.hpp"
#include "exception_handle_center/exception_handle_center.hpp"
#include "exception_handle_center/grpc/error_upload.hpp"

namespace node_process
{

namespace ehc = exception_handle_center;

// The process of one test program: ROS started with a parameter file, the log
// captured, and the node in g_node, not yet configured; `prepare` then does
// what the program's tests share (configure, extra tree node types). Torn
// down in reverse, the upload client's thread joined before the node goes.
class NodeProcess : public ::testing::Environment
{
public:
  NodeProcess(std::string params_file, std::function<void()> prepare)
  : params_file_(std::move(params_file)), prepare_(std::move(prepare)) {}

  void SetUp() override
  {
    const char * args[] = {"node_process", "--ros-args", "--params-file", params_file_.c_str()};
    rclcpp::init(4, args);
    core_support::LogCapture::Install();
    ehc::g_node = std::make_shared<ehc::ExceptionHandleCenter>();
    prepare_();
  }

  void TearDown() override
  {
    ehc::ReleaseErrorUploadClient();
    ehc::g_node.reset();
    rclcpp::shutdown();
  }

private:
  const std::string params_file_;
  const std::function<void()> prepare_;
};

}  // namespace node_process

#endif  // NODE_PROCESS_HPP_
