// Copyright 2024 Brimvale robot software. Licensed under the Apache License 2.0.
#ifndef LOG_CAPTURE_HPP_
#define LOG_CAPTURE_HPP_

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "rcutils/logging.h"

/// One line as it reached rcutils' output handler.
struct LogLine
{
  int severity;
  std::string logger;
  std::string text;

  bool operator==(const LogLine & other) const
  {
    return std::tie(severity, logger, text) == std::tie(other.severity, other.logger, other.text);
  }
};

inline std::ostream &
operator<<(std::ostream & out, const LogLine & line)
{
  return out << line.severity << " [" << line.logger << "] " << line.text;
}

/// Records every log line while it lives, in place of the console output.
class LogCapture
{
public:
  LogCapture()
  : previous_(rcutils_logging_get_output_handler())
  {
    clear();
    rcutils_logging_set_output_handler(&LogCapture::handler);
  }

  ~LogCapture() {rcutils_logging_set_output_handler(previous_);}

  LogCapture(const LogCapture &) = delete;
  LogCapture & operator=(const LogCapture &) = delete;

  /// A copy: the caller holds no lock while it looks, so the lines that a
  /// transition logs under the node's state machine lock never wait for it.
  std::vector<LogLine> lines() const
  {
    std::lock_guard<std::mutex> lock(mutex());
    return store();
  }

  void clear()
  {
    std::lock_guard<std::mutex> lock(mutex());
    store().clear();
  }

private:
  static void
  handler(
    const rcutils_log_location_t *, int severity, const char * name, rcutils_time_point_value_t,
    const char * format, va_list * args)
  {
    char buffer[512];
    va_list copy;
    va_copy(copy, *args);
    vsnprintf(buffer, sizeof(buffer), format, copy);
    va_end(copy);
    std::lock_guard<std::mutex> lock(mutex());
    store().push_back(LogLine{severity, name, buffer});
  }

  static std::mutex & mutex()
  {
    static std::mutex instance;
    return instance;
  }

  static std::vector<LogLine> & store()
  {
    static std::vector<LogLine> instance;
    return instance;
  }

  rcutils_logging_output_handler_t previous_;
};

#endif  // LOG_CAPTURE_HPP_
