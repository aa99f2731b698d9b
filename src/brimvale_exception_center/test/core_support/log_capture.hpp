#ifndef CORE_SUPPORT__LOG_CAPTURE_HPP_
#define CORE_SUPPORT__LOG_CAPTURE_HPP_

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

namespace core_support
{

// Captures every log line of the process through rcutils' output handler, so
// tests can wait for and inspect what the node logs. Lines are kept as
// "<SEVERITY> <message>". Set CORE_TEST_ECHO_LOG=1 to also see them.
class LogCapture
{
public:
  // Installs the handler; call after rclcpp::init, which installs its own.
  static void Install();

  static std::vector<std::string> Lines();
  static std::size_t Size();

  // Lines from index `from` on that contain `text`.
  static std::vector<std::string> Matching(const std::string & text, std::size_t from = 0);
  static std::size_t Count(const std::string & text, std::size_t from = 0);

  // Waits until at least `count` lines from `from` on contain `text`.
  static bool WaitFor(
    const std::string & text, std::size_t count = 1, std::size_t from = 0,
    std::chrono::milliseconds deadline = std::chrono::seconds(30));
};

}  // namespace core_support

#endif  // CORE_SUPPORT__LOG_CAPTURE_HPP_
