/*
 * Collects every message the process logs so tests can look for and wait on them. Handler formats
 * each rcutils record, appends it under one mutex to a process-wide list and wakes waiters. The
 * query methods read that list under the same mutex. A caller takes Size() as a mark, then passes
 * it as `from` so that only lines logged after that point count.
 */
#include "core_support/log_capture.hpp"

#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "rcutils/logging.h"

namespace core_support
{
namespace
{

std::mutex g_mutex;
std::condition_variable g_cv;
std::vector<std::string> g_lines;
bool g_echo = false;

const char * SeverityName(int severity)
{
  switch (severity) {
    case RCUTILS_LOG_SEVERITY_DEBUG: return "DEBUG";
    case RCUTILS_LOG_SEVERITY_INFO: return "INFO";
    case RCUTILS_LOG_SEVERITY_WARN: return "WARN";
    case RCUTILS_LOG_SEVERITY_ERROR: return "ERROR";
    case RCUTILS_LOG_SEVERITY_FATAL: return "FATAL";
    default: return "UNSET";
  }
}

void Handler(
  const rcutils_log_location_t *, int severity, const char * name,
  rcutils_time_point_value_t, const char * format, va_list * args)
{
  va_list copy;
  // vsnprintf consumes the list it reads, so it works on a copy and leaves the caller's list
  // untouched.
  va_copy(copy, *args);
  char buffer[2048];
  // Messages longer than 2047 characters are cut off here.
  std::vsnprintf(buffer, sizeof(buffer), format, copy);
  va_end(copy);
  std::string line = std::string(SeverityName(severity)) + " " + buffer;
  if (g_echo) {
    std::fprintf(stderr, "[%s] %s\n", name, line.c_str());
  }
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_lines.push_back(std::move(line));
  }
  // Notified after the lock is released, so a woken waiter can take the mutex at once.
  g_cv.notify_all();
}

// Caller must hold g_mutex: WaitFor's predicate calls it with the lock held. A `from` at or past
// the end yields nothing.
std::vector<std::string> MatchingLocked(const std::string & text, std::size_t from)
{
  std::vector<std::string> out;
  for (std::size_t i = from; i < g_lines.size(); ++i) {
    if (g_lines[i].find(text) != std::string::npos) {
      out.push_back(g_lines[i]);
    }
  }
  return out;
}

}  // namespace

void LogCapture::Install()
{
  const char * echo = std::getenv("CORE_TEST_ECHO_LOG");
  g_echo = echo != nullptr && std::string(echo) == "1";
  rcutils_logging_set_output_handler(&Handler);
}

std::vector<std::string> LogCapture::Lines()
{
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_lines;
}

std::size_t LogCapture::Size()
{
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_lines.size();
}

std::vector<std::string> LogCapture::Matching(const std::string & text, std::size_t from)
{
  std::lock_guard<std::mutex> lock(g_mutex);
  return MatchingLocked(text, from);
}

std::size_t LogCapture::Count(const std::string & text, std::size_t from)
{
  return Matching(text, from).size();
}

bool LogCapture::WaitFor(
  const std::string & text, std::size_t count, std::size_t from,
  std::chrono::milliseconds deadline)
{
  std::unique_lock<std::mutex> lock(g_mutex);
  // Every notify rescans all lines from `from`. Returns false if fewer than `count` matched by the
  // deadline; e.g. count 1 with from = mark waits for one new matching line.
  return g_cv.wait_for(
    lock, deadline, [&] {return MatchingLocked(text, from).size() >= count;});
}

}  // namespace core_support
