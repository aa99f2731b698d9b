#include "exception_handle_center/sim/log_tap.hpp"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <shared_mutex>

#include "rcutils/logging.h"

namespace exception_handle_center
{
namespace sim
{
namespace
{

struct TapState
{
  std::string node_logger;
  RobotObserver * observer{nullptr};
  bool echo{false};
};

// The handler is a plain function: its target lives here. Lines are handled
// under the shared lock, so the destructor's exclusive lock waits for every
// line in progress before the observer may go.
std::shared_mutex g_state_mutex;
TapState g_state;

void Handler(
  const rcutils_log_location_t * location, int severity, const char * name,
  rcutils_time_point_value_t timestamp, const char * format, va_list * args)
{
  std::shared_lock<std::shared_mutex> lock(g_state_mutex);
  if (g_state.echo && severity >= RCUTILS_LOG_SEVERITY_INFO) {
    va_list copy;
    va_copy(copy, *args);
    rcutils_logging_console_output_handler(location, severity, name, timestamp, format, &copy);
    va_end(copy);
  }
  if (g_state.observer == nullptr || name == nullptr || g_state.node_logger != name) {
    return;
  }
  char buffer[4096];
  va_list copy;
  va_copy(copy, *args);
  std::vsnprintf(buffer, sizeof(buffer), format, copy);
  va_end(copy);
  g_state.observer->OnNodeLine(severity, buffer);
}

}  // namespace

LogTap::LogTap(const std::string & node_logger, RobotObserver & observer, bool echo)
{
  {
    std::unique_lock<std::shared_mutex> lock(g_state_mutex);
    g_state = TapState{node_logger, &observer, echo};
  }
  rcutils_logging_set_output_handler(&Handler);
}

LogTap::~LogTap()
{
  rcutils_logging_set_output_handler(&rcutils_logging_console_output_handler);
  std::unique_lock<std::shared_mutex> lock(g_state_mutex);
  g_state = TapState{};
}

}  // namespace sim
}  // namespace exception_handle_center
