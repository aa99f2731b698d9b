// Copyright 2024 Brimvale robot software. Licensed under the Apache License 2.0.
//
// Command-line handling of rclcpp::init: --ros-args sections, parameter
// rules and files, remapping, log levels, and the refusal of bad input.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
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
  // argv[0] stands in for the program name, and the other pointers refer to the strings in
  // arguments, which outlive the init call. SignalHandlerOptions::None keeps the tests from
  // installing process-wide signal handlers.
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
  // mkstemps replaces the six X's and keeps the last 5 characters, ".yaml", as the suffix. The
  // descriptor is closed, and the contents are written through a stream opened on the same name.
  explicit TempFile(const std::string & contents)
  {
    char name[] = "/tmp/rclcpp_test_XXXXXX.yaml";
    int fd = mkstemps(name, 5);
    close(fd);
    path_ = name;
    std::ofstream(path_) << contents;
  }
  // Removes the file when the object goes out of scope, so a case must keep it alive for as long
  // as rclcpp reads it.
  ~TempFile() {std::remove(path_.c_str());}
  const std::string & path() const {return path_;}

private:
  std::string path_;
};

class ArgumentsTest : public ::testing::Test
{
protected:
  // Each test initializes the global default context, so it is shut down here to let the next test
  // call init again. The default logger level is restored because --log-level changes it
  // process-wide.
  void TearDown() override
  {
    rclcpp::shutdown();
    rcutils_logging_set_default_logger_level(RCUTILS_LOG_SEVERITY_INFO);
  }
};

}  // namespace

TEST_F(ArgumentsTest, ParameterRulesAreTypedTheWayYamlTypesThem)
{
  // The quoted '17' stays a string, and each list keeps one element type. A rule prefixed with
  // another node's name must not reach node "mine", while a rule prefixed with "mine:" does.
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
  // The overrides hold what the global arguments give this node, before any parameter is declared.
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
  // The file is the only source, so each value below comes from one of its blocks.
  init_with({"--ros-args", "--params-file", file.path()});

  auto node = std::make_shared<rclcpp::Node>("mine");
  // declare_parameter returns the override instead of the given default when one exists.
  EXPECT_EQ(node->declare_parameter("shared", 0), 1);
  EXPECT_EQ(node->declare_parameter("overridden", std::string("default")), "from_node_key");
  EXPECT_EQ(
    node->declare_parameter("codes", rclcpp::PARAMETER_INTEGER_ARRAY).get<std::vector<int64_t>>(),
    (std::vector<int64_t>{100, 200}));
  EXPECT_DOUBLE_EQ(node->declare_parameter("group.nested", 0.0), 0.5);
  EXPECT_FALSE(node->has_parameter("foreign"));
  EXPECT_EQ(node->get_node_parameters_interface()->get_parameter_overrides().count("foreign"), 0u);

  // Built in namespace /ns, so only the nested "/ns:" then "deep:" block can supply in_namespace.
  auto deep = std::make_shared<rclcpp::Node>("deep", "/ns");
  EXPECT_TRUE(deep->declare_parameter("in_namespace", false));
}

TEST_F(ArgumentsTest, LaterRulesWinAndNonRosArgumentsAreKept)
{
  TempFile file("/**:\n  ros__parameters:\n    value: 1\n");
  // "--" closes the --ros-args section, so "after" is an ordinary argument again. The -p rule
  // follows the file and replaces its value 1 with 2.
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
  // The __node remap renames the node. A bare --log-level sets the default level, and name:=level
  // sets the level of one logger.
  init_with({
      "--ros-args", "-r", "__node:=renamed", "--log-level", "debug",
      "--log-level", "chatty:=error"});
  auto node = std::make_shared<rclcpp::Node>("original");
  // get_name shows the remapped name, and the fully qualified name uses the default namespace /.
  EXPECT_STREQ(node->get_name(), "renamed");
  EXPECT_STREQ(node->get_fully_qualified_name(), "/renamed");
  EXPECT_TRUE(rcutils_logging_logger_is_enabled_for("renamed", RCUTILS_LOG_SEVERITY_DEBUG));
  // chatty was set to error, so warn is below its level even though the default level is debug.
  EXPECT_FALSE(rcutils_logging_logger_is_enabled_for("chatty", RCUTILS_LOG_SEVERITY_WARN));
  EXPECT_TRUE(rcutils_logging_logger_is_enabled_for("chatty", RCUTILS_LOG_SEVERITY_ERROR));
}

TEST_F(ArgumentsTest, InitTwiceIsRefusedAndInitAfterShutdownWorks)
{
  // A second init on the initialized default context throws ContextAlreadyInitialized. After
  // shutdown, ok() is false and init may run again.
  init_with({});
  EXPECT_THROW(init_with({}), rclcpp::ContextAlreadyInitialized);
  rclcpp::shutdown();
  EXPECT_FALSE(rclcpp::ok());
  init_with({});
  EXPECT_TRUE(rclcpp::ok());
}

struct BadInput
{
  // Label used in failure messages.
  const char * what;
  // Arguments placed after the program name.
  std::vector<std::string> arguments;
  /// Texts the error message must contain.
  std::vector<std::string> mentions;
  /// rcl reports flags it does not know as unknown; a known flag with a bad
  /// value, or a bad file, as invalid.
  bool unknown_flag = false;
};

// There is no TearDown here: each case relies on the failed init leaving the default context
// uninitialized, which the last check confirms.
class BadArgumentsTest : public ::testing::TestWithParam<BadInput> {};

TEST_P(BadArgumentsTest, InitFailsWithAMessageThatNamesTheCulprit)
{
  const auto & input = GetParam();
  std::string message;
  bool unknown = false;
  // Only these two exception types are caught; any other one propagates and fails the case as an
  // uncaught exception.
  try {
    init_with(input.arguments);
  } catch (const rclcpp::exceptions::UnknownROSArgsError & error) {
    message = error.what();
    unknown = true;
  } catch (const rclcpp::exceptions::RCLInvalidROSArgsError & error) {
    message = error.what();
  }
  // An empty message means neither exception was thrown, that is, init accepted the input.
  ASSERT_FALSE(message.empty()) << input.what << ": init did not fail";
  EXPECT_EQ(unknown, input.unknown_flag) << input.what << ": " << message;
  for (const auto & mention : input.mentions) {
    EXPECT_NE(message.find(mention), std::string::npos)
      << input.what << ": '" << message << "' does not mention '" << mention << "'";
  }
  // Checked for every failing case, even when the message checks above already failed.
  EXPECT_FALSE(rclcpp::ok()) << input.what << ": a failed init left the context valid";
}

// Each entry gives the arguments, the texts the message must contain, and whether rcl calls the
// flag unknown. Only "--bogus" is an unknown flag; all the others are known flags with bad values
// or an unreadable file. "-p justaname" as a mention requires the message to quote the flag and
// its value together.
INSTANTIATE_TEST_SUITE_P(
  RefusedArguments, BadArgumentsTest,
  ::testing::Values(
    BadInput{"unknown flag", {"--ros-args", "--bogus"}, {"--bogus"}, true},
    BadInput{"rule without :=", {"--ros-args", "-p", "justaname"}, {"-p justaname"}},
    BadInput{"flag without value", {"--ros-args", "-p"}, {"-p"}},
    BadInput{"bad log level", {"--ros-args", "--log-level", "loud"}, {"loud"}},
    BadInput{"mixed list", {"--ros-args", "-p", "x:=[1, a]"}, {"x:=[1, a]"}},
    // rcl takes a node prefix as one plain word, and a name as words and '/'
    // joined by dots; anything else is refused, not taken as part of a name.
    BadInput{"namespaced node", {"--ros-args", "-p", "/node:x:=1"}, {"-p /node:x:=1"}},
    BadInput{"node in a namespace", {"--ros-args", "-p", "ns/node:x:=1"}, {"ns/node:x:=1"}},
    BadInput{"wildcard node", {"--ros-args", "-p", "/**:y:=1"}, {"-p /**:y:=1"}},
    BadInput{"bare wildcard node", {"--ros-args", "-p", "*:y:=1"}, {"*:y:=1"}},
    BadInput{"dash in a name", {"--ros-args", "-p", "a-b:=1"}, {"a-b:=1"}},
    BadInput{"empty name part", {"--ros-args", "-p", "a..b:=1"}, {"a..b:=1"}},
    BadInput{"name from a digit", {"--ros-args", "-p", "1a:=1"}, {"1a:=1"}},
    BadInput{"reserved __ name", {"--ros-args", "-p", "__x:=1"}, {"__x:=1"}},
    BadInput{"space before :=", {"--ros-args", "-p", "x :=1"}, {"x :=1"}},
    // A value on the command line is a scalar or a list, never a map.
    BadInput{"flow map value", {"--ros-args", "-p", "v:={a: 1}"}, {"v:={a: 1}"}},
    BadInput{"block map value", {"--ros-args", "-p", "v:=x: y"}, {"v:=x: y"}},
    BadInput{"map in a list", {"--ros-args", "-p", "v:=[a: 1]"}, {"v:=[a: 1]"}},
    BadInput{"alias value", {"--ros-args", "-p", "v:=*a"}, {"v:=*a"}},
    BadInput{"empty block scalar", {"--ros-args", "-p", "v:=|"}, {"v:=|"}},
    BadInput{
      "unreadable file", {"--ros-args", "--params-file", "/nonexistent/params.yaml"},
      {"/nonexistent/params.yaml"}}));

// Each bad file must fail init with a message that names the file's path and the line where the
// problem was found. "broken yaml" checks only for the word "line".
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
    {"mixed list", "node:\n  ros__parameters:\n    mixed: [1, true]\n", "line 3"},
    {"int then double", "node:\n  ros__parameters:\n    mixed: [1, 2.5]\n", "line 3"},
    {"parameters without node", "ros__parameters:\n  a: 1\n", "line 1"},
    {"no value", "node:\n  ros__parameters:\n    ok: 1\n    none:\n", "line 4"},
    {"wildcard inside a name", "/ns/pn*:\n  ros__parameters:\n    a: 1\n", "line 2"},
    {"dash in a node name", "my-node:\n  ros__parameters:\n    a: 1\n", "line 2"},
    {"node name from a digit", "1abc:\n  ros__parameters:\n    a: 1\n", "line 2"},
    {"bad namespace part", "/n-s/node:\n  ros__parameters:\n    a: 1\n", "line 2"},
    {"repeated slash", "/ns:\n  /node:\n    ros__parameters:\n      a: 1\n", "line 3"},
    {"empty node name", "/ns/node/:\n  ros__parameters:\n    a: 1\n", "line 2"},
    {"root as node", "/:\n  ros__parameters:\n    a: 1\n", "line 2"},
    {"alias", "node:\n  ros__parameters:\n    a: &v 1\n    b: *v\n", "line 4"},
    {"key after parameters",
      "node:\n  ros__parameters:\n    a: 1\n  other:\n    ros__parameters:\n      b: 1\n",
      "line 4"},
    {"list as a key", "node:\n  ros__parameters:\n    ? [a]\n    : 1\n", "line 3"},
    {"scalar at the top", "---\n", "line 2"},
  };
  for (const auto & c : cases) {
    // Each case gets a fresh TempFile with its own path, so the path check cannot match a message
    // about an earlier file.
    TempFile file(c.contents);
    try {
      init_with({"--ros-args", "--params-file", file.path()});
      ADD_FAILURE() << c.what << ": init did not fail";
      // Shuts down after an unexpected success so that the next case's init is not refused as a
      // second init.
      rclcpp::shutdown();
    } catch (const rclcpp::exceptions::RCLInvalidROSArgsError & error) {
      const std::string message = error.what();
      EXPECT_NE(message.find(file.path()), std::string::npos) << c.what << ": " << message;
      EXPECT_NE(message.find(c.line), std::string::npos) << c.what << ": " << message;
    }
  }
}

namespace
{

/// "type value" of a parameter value, for failure messages.
std::string
describe(const rclcpp::ParameterValue & value)
{
  // Used in failure messages so that a value of the wrong type, such as integer 1 against string
  // "1", is visible.
  return rclcpp::to_string(value.get_type()) + " " + rclcpp::to_string(value);
}

/// A command line whose "{0}", "{1}"... stand for the paths of params files.
struct SourcesCase
{
  const char * what;
  // Contents of the params files, each written to its own TempFile; "{0}" in arguments stands for
  // the path of the first.
  std::vector<std::string> files;
  std::vector<std::string> arguments;
  // Namespace of the node named "mine" that the case builds.
  const char * node_namespace;
  // The value that override "x" must have.
  rclcpp::ParameterValue expected;
};

}  // namespace

TEST_F(ArgumentsTest, ParameterSourcesApplyInTheOrderTheirNodeKeysFirstAppear)
{
  // rcl merges every -p rule and --params-file of a command line into one
  // list of node keys ("/**", "mine", "/ns/mine"...), in the order each key
  // first appears; a node takes the keys that match it in that order, the
  // later winning. A key given again keeps its first place.
  const std::string node_file = "mine:\n  ros__parameters:\n    x: 1\n";
  const std::string all_file = "/**:\n  ros__parameters:\n    x: 2\n";
  const std::vector<SourcesCase> cases = {
    {"-p after a file that names the node", {node_file}, {"--params-file", "{0}", "-p", "x:=3"},
      "/", rclcpp::ParameterValue(int64_t{3})},
    {"-p before a file that names the node", {node_file}, {"-p", "x:=3", "--params-file", "{0}"},
      "/", rclcpp::ParameterValue(int64_t{1})},
    {"/** file after a node file", {node_file, all_file},
      {"--params-file", "{0}", "--params-file", "{1}"}, "/", rclcpp::ParameterValue(int64_t{2})},
    {"node file after a /** file", {all_file, node_file},
      {"--params-file", "{0}", "--params-file", "{1}"}, "/", rclcpp::ParameterValue(int64_t{1})},
    {"/** block after the node's block in one file", {node_file + all_file},
      {"--params-file", "{0}"}, "/", rclcpp::ParameterValue(int64_t{2})},
    {"node block after a /** block in one file", {all_file + node_file},
      {"--params-file", "{0}"}, "/", rclcpp::ParameterValue(int64_t{1})},
    {"-p joins the /** key that the file gave first", {all_file + node_file},
      {"--params-file", "{0}", "-p", "x:=3"}, "/", rclcpp::ParameterValue(int64_t{1})},
    {"-p mine: joins the file's mine key, before /**", {node_file + all_file},
      {"--params-file", "{0}", "-p", "mine:x:=3"}, "/", rclcpp::ParameterValue(int64_t{2})},
    {"an empty ros__parameters places its key too",
      {"mine:\n  ros__parameters: {}\n" + all_file},
      {"--params-file", "{0}", "-p", "mine:x:=3"}, "/", rclcpp::ParameterValue(int64_t{2})},
    {"mine and /mine are different keys", {"/mine:\n  ros__parameters:\n    x: 1\n" + all_file},
      {"--params-file", "{0}", "-p", "mine:x:=3"}, "/", rclcpp::ParameterValue(int64_t{3})},
    {"nested and flat namespaces are one key",
      {"/ns:\n  mine:\n    ros__parameters:\n      x: 1\n" + all_file,
        "/ns/mine:\n  ros__parameters:\n    x: 3\n"},
      {"--params-file", "{0}", "--params-file", "{1}"}, "/ns", rclcpp::ParameterValue(int64_t{2})},
    {"a later YAML document of a file", {node_file + "---\n" + all_file},
      {"--params-file", "{0}"}, "/", rclcpp::ParameterValue(int64_t{2})},
    {"the list of the example", {"mine:\n  ros__parameters:\n    x: [101, 102]\n"},
      {"--params-file", "{0}", "-p", "x:=[205,205]"}, "/",
      rclcpp::ParameterValue(std::vector<int64_t>{205, 205})},
  };
  for (const auto & c : cases) {
    std::vector<std::unique_ptr<TempFile>> files;
    for (const auto & contents : c.files) {
      files.push_back(std::make_unique<TempFile>(contents));
    }
    std::vector<std::string> arguments = {"--ros-args"};
    for (auto argument : c.arguments) {
      // A three-character "{n}" is replaced by the path of file n; only single-digit indices are
      // read.
      if (argument.size() == 3 && argument.front() == '{') {
        argument = files.at(static_cast<size_t>(argument[1] - '0'))->path();
      }
      arguments.push_back(argument);
    }
    init_with(arguments);
    auto node = std::make_shared<rclcpp::Node>("mine", c.node_namespace);
    const auto overrides = node->get_node_parameters_interface()->get_parameter_overrides();
    // ASSERT ends the test at the first case without x; TearDown then shuts the context down.
    ASSERT_EQ(overrides.count("x"), 1u) << c.what;
    EXPECT_TRUE(overrides.at("x") == c.expected)
      << c.what << ": got " << describe(overrides.at("x"));
    // The node is released before shutdown, and the shutdown lets the next case call init again
    // with new arguments.
    node.reset();
    rclcpp::shutdown();
  }
}

TEST_F(ArgumentsTest, AParameterGivenTwiceKeepsOneValuePerType)
{
  // rcl keeps a value per type for a parameter of one key; rclcpp then takes
  // the first of bool, integer, double, string and the arrays, so only a value
  // of the same type (or of a later-looked-at one over none) replaces another.
  struct Case
  {
    const char * first;
    const char * second;
    rclcpp::ParameterValue expected;
  };
  // Example: "5" then "abc" keeps an integer 5 and a string "abc". Integer is looked at before
  // string, so 5 wins, and the reverse order gives the same result. "[]" gives no value, so a 5
  // given before or after it is kept.
  const Case cases[] = {
    {"5", "6", rclcpp::ParameterValue(int64_t{6})},
    {"a", "b", rclcpp::ParameterValue("b")},
    {"[1]", "[2, 3]", rclcpp::ParameterValue(std::vector<int64_t>{2, 3})},
    {"abc", "5", rclcpp::ParameterValue(int64_t{5})},
    {"5", "abc", rclcpp::ParameterValue(int64_t{5})},
    {"5", "2.5", rclcpp::ParameterValue(int64_t{5})},
    {"5", "true", rclcpp::ParameterValue(true)},
    {"true", "5", rclcpp::ParameterValue(true)},
    {"5", "[1, 2]", rclcpp::ParameterValue(int64_t{5})},
    {"[1, 2]", "[a]", rclcpp::ParameterValue(std::vector<int64_t>{1, 2})},
    {"[]", "5", rclcpp::ParameterValue(int64_t{5})},
    {"5", "[]", rclcpp::ParameterValue(int64_t{5})},
  };
  for (const auto & c : cases) {
    init_with(
      {"--ros-args", "-p", std::string("x:=") + c.first, "-p", std::string("x:=") + c.second});
    auto node = std::make_shared<rclcpp::Node>("mine");
    const auto & value = node->get_node_parameters_interface()->get_parameter_overrides().at("x");
    EXPECT_TRUE(value == c.expected)
      << "-p x:=" << c.first << " -p x:=" << c.second << ": got " << describe(value);
    node.reset();
    rclcpp::shutdown();
  }
}

TEST_F(ArgumentsTest, ValuesAreTypedAsRclTypesThemOnTheCommandLineAndInFiles)
{
  struct Case
  {
    const char * text;
    rclcpp::ParameterValue expected;
  };
  // Examples: "08" is not read whole as an integer in base 0, so it becomes a double, and
  // "9223372036854775808" is one past INT64_MAX, so it is a double too.
  const std::vector<Case> cases = {
    // Integers as strtol reads them in base 0.
    {"0x1F", rclcpp::ParameterValue(int64_t{31})},
    {"0X1f", rclcpp::ParameterValue(int64_t{31})},
    {"-0x10", rclcpp::ParameterValue(int64_t{-16})},
    {"+0x10", rclcpp::ParameterValue(int64_t{16})},
    {"010", rclcpp::ParameterValue(int64_t{8})},
    {"-010", rclcpp::ParameterValue(int64_t{-8})},
    {"00", rclcpp::ParameterValue(int64_t{0})},
    {"+1", rclcpp::ParameterValue(int64_t{1})},
    {"0x7FFFFFFFFFFFFFFF", rclcpp::ParameterValue(int64_t{INT64_MAX})},
    // Not integers, but doubles as strtod reads them.
    {"08", rclcpp::ParameterValue(8.0)},
    {"1e3", rclcpp::ParameterValue(1000.0)},
    {".5", rclcpp::ParameterValue(0.5)},
    {"9223372036854775808", rclcpp::ParameterValue(9223372036854775808.0)},
    {"inf", rclcpp::ParameterValue(HUGE_VAL)},
    {".inf", rclcpp::ParameterValue(HUGE_VAL)},
    {"-.Inf", rclcpp::ParameterValue(-HUGE_VAL)},
    // Strings: what neither reads whole, out of range, and YAML's null.
    {"0o17", rclcpp::ParameterValue("0o17")},
    {"0b101", rclcpp::ParameterValue("0b101")},
    {"1_000", rclcpp::ParameterValue("1_000")},
    {"1e400", rclcpp::ParameterValue("1e400")},
    {"2001-12-14", rclcpp::ParameterValue("2001-12-14")},
    {"null", rclcpp::ParameterValue("null")},
    {"~", rclcpp::ParameterValue("~")},
    {"NULL", rclcpp::ParameterValue("NULL")},
    {"tRUE", rclcpp::ParameterValue("tRUE")},
    {"'5'", rclcpp::ParameterValue("5")},
    {"''", rclcpp::ParameterValue("")},
    // YAML 1.1 booleans in rcl's casings.
    {"yes", rclcpp::ParameterValue(true)},
    {"On", rclcpp::ParameterValue(true)},
    {"n", rclcpp::ParameterValue(false)},
    {"OFF", rclcpp::ParameterValue(false)},
    // Lists: one type, element by element as above.
    {"[0x10, 010]", rclcpp::ParameterValue(std::vector<int64_t>{16, 8})},
    {"[null, a]", rclcpp::ParameterValue(std::vector<std::string>{"null", "a"})},
    {"[~]", rclcpp::ParameterValue(std::vector<std::string>{"~"})},
    {"[yes, off]", rclcpp::ParameterValue(std::vector<bool>{true, false})},
    {"[08, 1.5]", rclcpp::ParameterValue(std::vector<double>{8.0, 1.5})},
  };
  // One file entry and one -p rule per case, named in_file_i and on_line_i, so a single init
  // checks every case from both sources.
  std::string file_text = "mine:\n  ros__parameters:\n";
  std::vector<std::string> arguments = {"--ros-args"};
  for (size_t i = 0; i < cases.size(); ++i) {
    file_text += "    in_file_" + std::to_string(i) + ": " + cases[i].text + "\n";
    arguments.push_back("-p");
    arguments.push_back("on_line_" + std::to_string(i) + ":=" + cases[i].text);
  }
  TempFile file(file_text);
  arguments.push_back("--params-file");
  arguments.push_back(file.path());
  init_with(arguments);
  auto node = std::make_shared<rclcpp::Node>("mine");
  const auto overrides = node->get_node_parameters_interface()->get_parameter_overrides();
  for (size_t i = 0; i < cases.size(); ++i) {
    for (const std::string source : {"on_line_", "in_file_"}) {
      const auto & value = overrides.at(source + std::to_string(i));
      // Compared with ==, so a value that prints alike but has another type fails.
      EXPECT_TRUE(value == cases[i].expected)
        << source << cases[i].text << ": got " << describe(value) << ", expected " <<
        describe(cases[i].expected);
    }
  }
}

TEST_F(ArgumentsTest, ParameterNamesAreWordsAndSlashesJoinedByDots)
{
  // Dots and slashes join words, a leading slash is kept, and a name may start with an underscore;
  // "mine:" scopes the last rule to the node.
  init_with({"--ros-args", "-p", "a.b_c/d:=1", "-p", "/lead:=2", "-p", "mine:_x.y:=3"});
  auto node = std::make_shared<rclcpp::Node>("mine");
  const auto overrides = node->get_node_parameters_interface()->get_parameter_overrides();
  EXPECT_EQ(overrides.count("a.b_c/d"), 1u);
  EXPECT_EQ(overrides.count("/lead"), 1u);
  EXPECT_EQ(overrides.count("_x.y"), 1u);
}

TEST_F(ArgumentsTest, NodeKeysOfAFileSelectNodesAsRclcppMatchesThem)
{
  struct Case
  {
    const char * key;
    bool selects_ns_mine;
  };
  const Case cases[] = {
    {"/ns/mine", true},
    {"ns/mine", true},
    {"/ns/*", true},
    {"/**/mine", true},
    {"/ns/**", true},
    {"\"**\"", true},
    {"/*/mine", true},
    {"/ns:\n  mine", true},
    {"/ns/:\n  mine", true},
    {"/:\n  ns:\n    mine", true},
    {"mine", false},
    {"/mine", false},
    {"\"*\"", false},
    {"/other/*", false},
  };
  for (const auto & c : cases) {
    // Indent the last key's contents below the deepest key.
    const std::string key = c.key;
    // Each newline in a key adds a nesting level, so ros__parameters gets two more spaces per
    // newline: "/:\n  ns:\n    mine" has two newlines and gets four extra spaces.
    const std::string indent(2 * static_cast<size_t>(std::count(key.begin(), key.end(), '\n')), ' ');
    TempFile file(
      key + ":\n" + indent + "  ros__parameters:\n" + indent + "    x: 1\n");
    init_with({"--ros-args", "--params-file", file.path()});
    auto node = std::make_shared<rclcpp::Node>("mine", "/ns");
    EXPECT_EQ(
      node->get_node_parameters_interface()->get_parameter_overrides().count("x"),
      c.selects_ns_mine ? 1u : 0u) << c.key;
    node.reset();
    rclcpp::shutdown();
  }
}

TEST_F(ArgumentsTest, AParameterWithoutAValuePassesInitAndFailsTheNodesItSelects)
{
  // rcl keeps a parameter that an empty list, an empty map, or blanks gave
  // no value; rclcpp refuses it when it builds the overrides of a node that
  // the key selects, so that node's construction throws.
  struct Case
  {
    const char * what;
    std::vector<std::string> arguments;
    // Contents of a params file, or null when the case has none.
    const char * file;
    /// Whether the key selects every node ("/**") or only /mine.
    bool every_node;
  };
  // An unscoped empty list or blanks after := reach every node, while rules prefixed with "mine:"
  // and the files' mine blocks reach only mine.
  const Case cases[] = {
    {"empty list on the line", {"-p", "x:=[]"}, nullptr, true},
    {"blanks on the line", {"-p", "x:= "}, nullptr, true},
    {"empty list for the node", {"-p", "mine:x:=[]"}, nullptr, false},
    {"empty list in a file", {}, "mine:\n  ros__parameters:\n    ok: 1\n    x: []\n", false},
    {"empty map in a file", {}, "mine:\n  ros__parameters:\n    group:\n      x: {}\n", false},
  };
  for (const auto & c : cases) {
    // The file object lives until the end of the iteration, past init and node construction.
    std::unique_ptr<TempFile> file;
    std::vector<std::string> arguments = {"--ros-args"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    if (c.file != nullptr) {
      file = std::make_unique<TempFile>(c.file);
      arguments.push_back("--params-file");
      arguments.push_back(file->path());
    }
    // init must accept these; the failure comes only when a node that the key selects is
    // constructed.
    ASSERT_NO_THROW(init_with(arguments)) << c.what;
    try {
      // The node is discarded at once, since only its construction matters.
      std::make_shared<rclcpp::Node>("mine");
      ADD_FAILURE() << c.what << ": the node was built";
    } catch (const rclcpp::exceptions::InvalidParameterValueException & error) {
      // The message text is fixed, so this exception type thrown for any other reason still fails
      // the case.
      EXPECT_STREQ(error.what(), "No parameter value set") << c.what;
    }
    if (c.every_node) {
      EXPECT_THROW(
        std::make_shared<rclcpp::Node>("other", "/elsewhere"),
        rclcpp::exceptions::InvalidParameterValueException) << c.what;
    } else {
      EXPECT_NO_THROW(std::make_shared<rclcpp::Node>("other", "/elsewhere")) << c.what;
    }
    // Without the global arguments the node is built.
    EXPECT_NO_THROW(
      std::make_shared<rclcpp::Node>(
        "mine", rclcpp::NodeOptions().use_global_arguments(false))) << c.what;
    // Shut down per case so that the next init starts from an uninitialized context.
    rclcpp::shutdown();
  }

  // A value given later for the same key fills it.
  init_with({"--ros-args", "-p", "x:=[]", "-p", "x:=[4]"});
  // The later [4] supplies the value the empty list left out, so the node is built with x = [4].
  auto node = std::make_shared<rclcpp::Node>("mine");
  EXPECT_TRUE(
    node->get_node_parameters_interface()->get_parameter_overrides().at("x") ==
    rclcpp::ParameterValue(std::vector<int64_t>{4}));
  node.reset();
  rclcpp::shutdown();

  // A node's own arguments are read when it is built, and fail it the same way.
  init_with({});
  // The node's own arguments are parsed at construction, so the empty list here fails the node
  // even though init had no arguments.
  EXPECT_THROW(
    std::make_shared<rclcpp::Node>(
      "mine", rclcpp::NodeOptions().arguments({"--ros-args", "-p", "x:=[]"})),
    rclcpp::exceptions::InvalidParameterValueException);
}
