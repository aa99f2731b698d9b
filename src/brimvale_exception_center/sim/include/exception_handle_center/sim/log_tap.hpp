#ifndef EXCEPTION_HANDLE_CENTER__SIM__LOG_TAP_HPP_
#define EXCEPTION_HANDLE_CENTER__SIM__LOG_TAP_HPP_

#include <string>

#include "exception_handle_center/sim/robot_observer.hpp"

namespace exception_handle_center
{
namespace sim
{

// Takes over rcutils' output handler for the life of the object: every line
// of the logger named `node_logger` goes to the observer, and every line of
// any logger at INFO or above is forwarded to rcutils' console handler when
// `echo` is set. One tap at a time per process; install it after
// rclcpp::init, which sets a handler of its own.
class LogTap
{
public:
  LogTap(const std::string & node_logger, RobotObserver & observer, bool echo);
  ~LogTap();

  LogTap(const LogTap &) = delete;
  LogTap & operator=(const LogTap &) = delete;
};

}  // namespace sim
}  // namespace exception_handle_center

#endif  // EXCEPTION_HANDLE_CENTER__SIM__LOG_TAP_HPP_
