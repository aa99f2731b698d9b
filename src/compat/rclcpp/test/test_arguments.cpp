// Copyright 2024 Brimvale robot software. Licensed under the Apache License 2.0.
//
// Command-line handling of rclcpp::init: --ros-args sections, parameter
// rules and files, remapping, log levels, and the refusal of bad input.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "rclcpp/rclcpp.hpp"

namespace
{

/// Runs rclcpp::init with the given arguments after the program name.
void
init_with(const std::vector<std::string> & arguments)
{
  std::vector<const char *> argv = {"test_arguments"};
  for (const auto & argument : arguments) {
    argv.push_back(argument.c_str());
  }
  rclcpp::init(
    static_cast<int>(argv.size()), argv.data(), rclcpp::InitOptions(),
    rclcpp::SignalHandlerOptions::None);
}

/// A temporary file that is removed with the object.
class TempFile
{
public:
  explicit TempFile(const std::string & contents)
  {
    char name[] = "/tmp/rclcpp_test_XXXXXX.yaml";
    int fd = mkstemps(name, 5);
    close(fd);
    path_ = name;
    std::ofstream(path_) << contents;
  }
  ~TempFile() {std::remove(path_.c_str());}
  const std::string & path() const {return path_;}

private:
  std::string path_;
};

class ArgumentsTest : public ::testing::Test
{
protected:
  void TearDown() override
  {
    rclcpp::shutdown();
    rcutils_logging_set_default_logger_level(RCUTILS_LOG_SEVERITY_INFO);
  }
};

}  // namespace

TEST_F(ArgumentsTest, ParameterRulesAreTypedTheWayYamlTypesThem)
{
  init_with({
      "--ros-args",
      "-p", "an_int:=42",
      "-p", "a_negative:=-7",
      "-p", "a_double:=2.5",
      "-p", "a_bool:=true",
      "-p", "a_word:=hello",
      "-p", "a_quoted_number:='17'",
      "-p", "int_list:=[1, 2, 3]",
      "-p", "word_list:=[a, b]",
      "--param", "mine:a_scoped:=1",
      "-p", "other_node:not_mine:=1"});
  auto node = std::make_shared<rclcpp::Node>("mine");
  auto overrides = node->get_node_parameters_interface()->get_parameter_overrides();

  EXPECT_EQ(overrides.at("an_int"), rclcpp::ParameterValue(int64_t{42}));
  EXPECT_EQ(overrides.at("a_negative"), rclcpp::ParameterValue(int64_t{-7}));
  EXPECT_EQ(overrides.at("a_double"), rclcpp::ParameterValue(2.5));
  EXPECT_EQ(overrides.at("a_bool"), rclcpp::ParameterValue(true));
  EXPECT_EQ(overrides.at("a_word"), rclcpp::ParameterValue("hello"));
  EXPECT_EQ(overrides.at("a_quoted_number"), rclcpp::ParameterValue("17"));
  EXPECT_EQ(
    overrides.at("int_list"), rclcpp::ParameterValue(std::vector<int64_t>{1, 2, 3}));
  EXPECT_EQ(
    overrides.at("word_list"), rclcpp::ParameterValue(std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(overrides.at("a_scoped"), rclcpp::ParameterValue(int64_t{1}));
  EXPECT_EQ(overrides.count("not_mine"), 0u);
}

TEST_F(ArgumentsTest, ParameterFileInRosLayout)
{
  TempFile file(
    "/**:\n"
    "  ros__parameters:\n"
    "    shared: 1\n"
    "    overridden: from_wildcard\n"
    "mine:\n"
    "  ros__parameters:\n"
    "    overridden: from_node_key\n"
    "    codes: [100, 200]\n"
    "    group:\n"
    "      nested: 0.5\n"
    "/ns:\n"
    "  deep:\n"
    "    ros__parameters:\n"
    "      in_namespace: true\n"
    "someone_else:\n"
    "  ros__parameters:\n"
    "    foreign: 1\n");
  init_with({"--ros-args", "--params-file", file.path()});

  auto node = std::make_shared<rclcpp::Node>("mine");
  EXPECT_EQ(node->declare_parameter("shared", 0), 1);
  EXPECT_EQ(node->declare_parameter("overridden", std::string("default")), "from_node_key");
  EXPECT_EQ(
    node->declare_parameter("codes", rclcpp::PARAMETER_INTEGER_ARRAY).get<std::vector<int64_t>>(),
    (std::vector<int64_t>{100, 200}));
  EXPECT_DOUBLE_EQ(node->declare_parameter("group.nested", 0.0), 0.5);
  EXPECT_FALSE(node->has_parameter("foreign"));
  EXPECT_EQ(node->get_node_parameters_interface()->get_parameter_overrides().count("foreign"), 0u);

  auto deep = std::make_shared<rclcpp::Node>("deep", "/ns");
  EXPECT_TRUE(deep->declare_parameter("in_namespace", false));
}

TEST_F(ArgumentsTest, LaterRulesWinAndNonRosArgumentsAreKept)
{
  TempFile file("/**:\n  ros__parameters:\n    value: 1\n");
  std::vector<const char *> argv = {
    "prog", "plain", "--ros-args", "--params-file", file.path().c_str(), "-p", "value:=2", "--",
    "after"};
  auto remaining = rclcpp::init_and_remove_ros_arguments(static_cast<int>(argv.size()), argv.data());
  EXPECT_EQ(remaining, (std::vector<std::string>{"prog", "plain", "after"}));
  auto node = std::make_shared<rclcpp::Node>("any");
  EXPECT_EQ(node->declare_parameter("value", 0), 2);
}

TEST_F(ArgumentsTest, NodeRemapAndLogLevels)
{
  init_with({
      "--ros-args", "-r", "__node:=renamed", "--log-level", "debug",
      "--log-level", "chatty:=error"});
  auto node = std::make_shared<rclcpp::Node>("original");
  EXPECT_STREQ(node->get_name(), "renamed");
  EXPECT_STREQ(node->get_fully_qualified_name(), "/renamed");
  EXPECT_TRUE(rcutils_logging_logger_is_enabled_for("renamed", RCUTILS_LOG_SEVERITY_DEBUG));
  EXPECT_FALSE(rcutils_logging_logger_is_enabled_for("chatty", RCUTILS_LOG_SEVERITY_WARN));
  EXPECT_TRUE(rcutils_logging_logger_is_enabled_for("chatty", RCUTILS_LOG_SEVERITY_ERROR));
}

TEST_F(ArgumentsTest, InitTwiceIsRefusedAndInitAfterShutdownWorks)
{
  init_with({});
  EXPECT_THROW(init_with({}), rclcpp::ContextAlreadyInitialized);
  rclcpp::shutdown();
  EXPECT_FALSE(rclcpp::ok());
  init_with({});
  EXPECT_TRUE(rclcpp::ok());
}

struct BadInput
{
  const char * what;
  std::vector<std::string> arguments;
  /// Texts the error message must contain.
  std::vector<std::string> mentions;
};

class BadArgumentsTest : public ::testing::TestWithParam<BadInput> {};

TEST_P(BadArgumentsTest, InitFailsWithAMessageThatNamesTheCulprit)
{
  const auto & input = GetParam();
  std::string message;
  try {
    init_with(input.arguments);
  } catch (const rclcpp::exceptions::UnknownROSArgsError & error) {
    message = error.what();
  } catch (const rclcpp::exceptions::RCLInvalidROSArgsError & error) {
    message = error.what();
  }
  ASSERT_FALSE(message.empty()) << input.what << ": init did not fail";
  for (const auto & mention : input.mentions) {
    EXPECT_NE(message.find(mention), std::string::npos)
      << input.what << ": '" << message << "' does not mention '" << mention << "'";
  }
  EXPECT_FALSE(rclcpp::ok()) << input.what << ": a failed init left the context valid";
}

INSTANTIATE_TEST_SUITE_P(
  RefusedArguments, BadArgumentsTest,
  ::testing::Values(
    BadInput{"unknown flag", {"--ros-args", "--bogus"}, {"--bogus"}},
    BadInput{"rule without :=", {"--ros-args", "-p", "justaname"}, {"-p justaname"}},
    BadInput{"flag without value", {"--ros-args", "-p"}, {"-p"}},
    BadInput{"bad log level", {"--ros-args", "--log-level", "loud"}, {"loud"}},
    BadInput{"mixed list", {"--ros-args", "-p", "x:=[1, a]"}, {"x:=[1, a]"}},
    BadInput{
      "unreadable file", {"--ros-args", "--params-file", "/nonexistent/params.yaml"},
      {"/nonexistent/params.yaml"}}));

TEST_F(ArgumentsTest, MalformedParameterFilesNameTheFileAndLine)
{
  struct Case
  {
    const char * what;
    const char * contents;
    const char * line;
  };
  const Case cases[] = {
    {"broken yaml", "node:\n  ros__parameters:\n    a: [1, 2\n", "line"},
    {"empty list", "node:\n  ros__parameters:\n    ok: 1\n    empty: []\n", "line 4"},
    {"mixed list", "node:\n  ros__parameters:\n    mixed: [1, true]\n", "line 3"},
    {"parameters without node", "ros__parameters:\n  a: 1\n", "line 1"},
  };
  for (const auto & c : cases) {
    TempFile file(c.contents);
    try {
      init_with({"--ros-args", "--params-file", file.path()});
      ADD_FAILURE() << c.what << ": init did not fail";
      rclcpp::shutdown();
    } catch (const rclcpp::exceptions::RCLInvalidROSArgsError & error) {
      const std::string message = error.what();
      EXPECT_NE(message.find(file.path()), std::string::npos) << c.what << ": " << message;
      EXPECT_NE(message.find(c.line), std::string::npos) << c.what << ": " << message;
    }
  }
}
