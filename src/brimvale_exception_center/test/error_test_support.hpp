#ifndef ERROR_TEST_SUPPORT_HPP_
#define ERROR_TEST_SUPPORT_HPP_

#include <cstdarg>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "rclcpp/rclcpp.hpp"
#include "rclcpp_lifecycle/lifecycle_node.hpp"
#include "rcutils/logging.h"

namespace error_test
{

// Collects the log lines written while it lives, with their severity.
class LogCapture
{
public:
  LogCapture()
  {
    std::lock_guard<std::mutex> lock(Mutex());
    Current() = this;
    previous_ = rcutils_logging_get_output_handler();
    rcutils_logging_set_output_handler(&LogCapture::Handler);
  }

  ~LogCapture()
  {
    std::lock_guard<std::mutex> lock(Mutex());
    rcutils_logging_set_output_handler(previous_);
    Current() = nullptr;
  }

  LogCapture(const LogCapture &) = delete;
  LogCapture & operator=(const LogCapture &) = delete;

  // How often exactly this line was logged at this severity.
  int Count(int severity, const std::string & text) const
  {
    std::lock_guard<std::mutex> lock(Mutex());
    int count = 0;
    for (const auto & line : lines_) {
      count += (line.first == severity && line.second == text) ? 1 : 0;
    }
    return count;
  }

  // Lines at INFO or above; DEBUG lines are not counted.
  std::vector<std::string> Lines() const
  {
    std::lock_guard<std::mutex> lock(Mutex());
    std::vector<std::string> texts;
    for (const auto & line : lines_) {
      if (line.first >= RCUTILS_LOG_SEVERITY_INFO) {
        texts.push_back(line.second);
      }
    }
    return texts;
  }

private:
  static std::mutex & Mutex()
  {
    static std::mutex mutex;
    return mutex;
  }

  static LogCapture *& Current()
  {
    static LogCapture * current = nullptr;
    return current;
  }

  static void Handler(
    const rcutils_log_location_t * /*location*/, int severity, const char * /*name*/,
    rcutils_time_point_value_t /*timestamp*/, const char * format, va_list * args)
  {
    char buffer[2048];
    va_list copy;
    va_copy(copy, *args);
    std::vsnprintf(buffer, sizeof(buffer), format, copy);
    va_end(copy);
    std::lock_guard<std::mutex> lock(Mutex());
    if (Current() != nullptr) {
      Current()->lines_.emplace_back(severity, buffer);
    }
  }

  rcutils_logging_output_handler_t previous_;
  std::vector<std::pair<int, std::string>> lines_;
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
