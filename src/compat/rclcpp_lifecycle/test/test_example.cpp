// Copyright 2024 Brimvale robot software. Licensed under the Apache License 2.0.
//
// The example node, written against the documented Humble API, runs to its end.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

TEST(ExampleTest, LifecycleTalkerRunsThroughItsLifecycle)
{
  const std::string command = std::string(LIFECYCLE_TALKER) +
    " --ros-args -p message_count:=3 -p period_ms:=5 2>&1";
  FILE * pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string output;
  std::array<char, 512> buffer;
  while (fgets(buffer.data(), buffer.size(), pipe) != nullptr) {
    output += buffer.data();
  }
  const int status = pclose(pipe);
  ASSERT_TRUE(WIFEXITED(status)) << output;
  EXPECT_EQ(WEXITSTATUS(status), 0) << output;
  for (const char * line : {
      "on_configure() is called.", "on_activate() is called.", "talker is active",
      "heard: [Lifecycle HelloWorld #3]", "on_deactivate() is called.", "talker is inactive"})
  {
    EXPECT_NE(output.find(line), std::string::npos) << line << " missing in:\n" << output;
  }
}
