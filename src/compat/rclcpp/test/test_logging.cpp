// Copyright 2024 Brimvale robot software. Licensed under the Apache License 2.0.
//
// The logging macros go through rcutils: its levels, its output handler.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "rclcpp/rclcpp.hpp"
#include "rcutils/logging.h"

namespace
{

// One record taken by the capturing handler, with the name left empty when the handler is given a
// null logger name.
struct Line
{
  int severity;
  std::string name;
  std::string text;
};

// Guards g_lines against handler calls from several threads; the tests read g_lines without it
// only after their logging calls have returned.
std::mutex g_lines_mutex;
std::vector<Line> g_lines;

// Formats the message itself from a copy of the argument list, so the caller's list is left
// unread; text past 1023 characters is cut off by vsnprintf.
void
capture(
  const rcutils_log_location_t *, int severity, const char * name,
  rcutils_time_point_value_t, const char * format, va_list * args)
{
  char buffer[1024];
  va_list copy;
  va_copy(copy, *args);
  vsnprintf(buffer, sizeof(buffer), format, copy);
  va_end(copy);
  std::lock_guard<std::mutex> lock(g_lines_mutex);
  g_lines.push_back(Line{severity, name ? name : "", buffer});
}

class LoggingTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    rclcpp::init(0, nullptr, rclcpp::InitOptions(), rclcpp::SignalHandlerOptions::None);
    // The handler in place before the test is kept so TearDown can put it back, and g_lines is
    // emptied after the swap so records from earlier tests are gone.
    previous_ = rcutils_logging_get_output_handler();
    rcutils_logging_set_output_handler(capture);
    g_lines.clear();
  }

  void TearDown() override
  {
    rcutils_logging_set_output_handler(previous_);
    rclcpp::shutdown();
  }

private:
  rcutils_logging_output_handler_t previous_;
};

}  // namespace

TEST_F(LoggingTest, MacrosFormatWithPrintfAndRespectLevels)
{
  auto node = std::make_shared<rclcpp::Node>("talker", "/robot");
  auto logger = node->get_logger();
  // The namespace loses its leading slash and joins the node name with a dot: "/robot" and
  // "talker" give "robot.talker".
  EXPECT_STREQ(logger.get_name(), "robot.talker");

  // Debug is below the default level, so this record never reaches capture.
  RCLCPP_DEBUG(logger, "hidden %d", 1);
  RCLCPP_INFO(logger, "ErrorCode: %d, %s", 101700001, "text");
  RCLCPP_WARN(logger, "warned");
  // The expected "100%" only comes out whole if the streamed text is not used as a format.
  RCLCPP_ERROR_STREAM(logger, "streamed " << 42 << " 100%");
  RCLCPP_FATAL(rclcpp::get_logger("other"), "fatal");

  // Lowering the level lets "shown 2" through; raising it to Error then drops the warning.
  logger.set_level(rclcpp::Logger::Level::Debug);
  RCLCPP_DEBUG(logger, "shown %d", 2);
  logger.set_level(rclcpp::Logger::Level::Error);
  RCLCPP_WARN(logger, "suppressed");

  std::vector<std::string> texts;
  for (const auto & line : g_lines) {
    texts.push_back(line.text);
  }
  EXPECT_EQ(
    texts, (std::vector<std::string>{
    "ErrorCode: 101700001, text", "warned", "streamed 42 100%", "fatal", "shown 2"}));
  ASSERT_EQ(g_lines.size(), 5u);
  EXPECT_EQ(g_lines[0].severity, RCUTILS_LOG_SEVERITY_INFO);
  EXPECT_EQ(g_lines[0].name, "robot.talker");
  EXPECT_EQ(g_lines[3].name, "other");
  EXPECT_EQ(g_lines[3].severity, RCUTILS_LOG_SEVERITY_FATAL);
}

TEST_F(LoggingTest, OnceAndChildLoggers)
{
  auto logger = rclcpp::get_logger("parent").get_child("child");
  for (int i = 0; i < 3; ++i) {
    // Only the first pass, with i equal to 0, logs.
    RCLCPP_INFO_ONCE(logger, "once %d", i);
  }
  ASSERT_EQ(g_lines.size(), 1u);
  EXPECT_EQ(g_lines[0].name, "parent.child");
  EXPECT_EQ(g_lines[0].text, "once 0");
}
