#ifndef ERROR_TEST_SUPPORT_HPP_
#define ERROR_TEST_SUPPORT_HPP_

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "core_support/log_capture.hpp"
#include "rclcpp/rclcpp.hpp"
#include "rclcpp_lifecycle/lifecycle_node.hpp"

namespace error_test
{

// The log lines written while it lives, as "<SEVERITY> <message>", DEBUG
// lines left out. The process-wide capture is installed by the test main.
class LogCapture
{
public:
  LogCapture()
  : from_(core_support::LogCapture::Size()) {}

  std::vector<std::string> Lines() const
  {
    std::vector<std::string> lines;
    for (const auto & line : core_support::LogCapture::Matching("", from_)) {
      if (line.rfind("DEBUG ", 0) != 0) {
        lines.push_back(line);
      }
    }
    return lines;
  }

private:
  const std::size_t from_;
};

// A fresh node that sees only the given overrides, so that every case
// declares its keys on a clean parameter store.
inline std::shared_ptr<rclcpp_lifecycle::LifecycleNode> MakeParameterNode(
  const std::vector<rclcpp::Parameter> & overrides)
{
  static int count = 0;
  return std::make_shared<rclcpp_lifecycle::LifecycleNode>(
    "error_test_node_" + std::to_string(count++),
    rclcpp::NodeOptions().use_global_arguments(false).parameter_overrides(overrides));
}

}  // namespace error_test

#endif  // ERROR_TEST_SUPPORT_HPP_
