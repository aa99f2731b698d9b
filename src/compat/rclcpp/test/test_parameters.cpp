// Copyright 2024 Brimvale robot software. Licensed under the Apache License 2.0.
//
// Node parameters: declaration with and without a default, overrides and
// their precedence, run-time changes, listing, and rclcpp's exceptions.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "rclcpp/rclcpp.hpp"

namespace
{

class ParametersTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    const char * argv[] = {"test_parameters", "--ros-args", "-p", "from_command_line:=5",
      "-p", "overridden_twice:=1"};
    // The count 6 must match the six entries of argv.
    rclcpp::init(6, argv, rclcpp::InitOptions(), rclcpp::SignalHandlerOptions::None);
    rclcpp::NodeOptions options;
    options.append_parameter_override("from_options", std::string("options"));
    // This and the command line's overridden_twice:=1 give the same name two overrides, for the
    // precedence checks.
    options.append_parameter_override("overridden_twice", 2);
    options.append_parameter_override("wrong_type", std::string("not a number"));
    options.append_parameter_override("list_by_type", std::vector<int64_t>{3, 4});
    node = std::make_shared<rclcpp::Node>("params", options);
  }

  void TearDown() override
  {
    node.reset();
    rclcpp::shutdown();
  }

  rclcpp::Node::SharedPtr node;
};

}  // namespace

TEST_F(ParametersTest, DeclareWithDefaultTakesOverridesInOrderOfPrecedence)
{
  // No override exists for "plain", so the default 3 is what is declared.
  EXPECT_EQ(node->declare_parameter("plain", 3), 3);
  EXPECT_EQ(node->declare_parameter("from_command_line", 0), 5);
  EXPECT_EQ(node->declare_parameter("from_options", std::string("default")), "options");
  // NodeOptions' overrides win over the command line.
  EXPECT_EQ(node->declare_parameter("overridden_twice", 0), 2);
  // Unless told to ignore them.
  EXPECT_EQ(
    node->declare_parameter(
      "from_command_line_ignored", 9, rcl_interfaces::msg::ParameterDescriptor(), true), 9);

  EXPECT_EQ(node->get_parameter("from_command_line").as_int(), 5);
  int64_t read = 0;
  // Unlike the one-argument form, this one reports an undeclared name by returning false instead
  // of throwing.
  EXPECT_TRUE(node->get_parameter("plain", read));
  EXPECT_EQ(read, 3);
  EXPECT_FALSE(node->get_parameter("never_declared", read));
}

TEST_F(ParametersTest, NodeArgumentsWinOverTheCommandLineAndOptionsOverBoth)
{
  // The global arguments, then the node's own, then NodeOptions' overrides,
  // each replacing what the one before gave.
  rclcpp::NodeOptions options;
  // The node's own arguments replace the global from_command_line:=5 with 6; for overridden_twice
  // the global 1 gives way to the node's 7 and that to the options' 8.
  options.arguments({"--ros-args", "-p", "from_command_line:=6", "-p", "overridden_twice:=7"});
  options.append_parameter_override("overridden_twice", 8);
  auto local = std::make_shared<rclcpp::Node>("local", options);
  EXPECT_EQ(local->declare_parameter("from_command_line", 0), 6);
  EXPECT_EQ(local->declare_parameter("overridden_twice", 0), 8);

  // Without the global arguments only the node's own apply.
  options.use_global_arguments(false);
  options.arguments({"--ros-args", "-p", "own:=1"});
  // arguments() replaces the earlier list, so only own:=1 is left, and with global arguments off
  // the global from_command_line:=5 does not reach this node.
  auto isolated = std::make_shared<rclcpp::Node>("isolated", options);
  const auto overrides = isolated->get_node_parameters_interface()->get_parameter_overrides();
  EXPECT_EQ(overrides.count("from_command_line"), 0u);
  EXPECT_EQ(overrides.count("own"), 1u);
}

TEST_F(ParametersTest, DeclareByTypeWithoutOverrideYieldsAnUnsetValue)
{
  // Declaring by type with no override leaves the value unset, and reading it as an array throws a
  // type error.
  const auto & value = node->declare_parameter("error_code_list", rclcpp::PARAMETER_INTEGER_ARRAY);
  EXPECT_EQ(value.get_type(), rclcpp::PARAMETER_NOT_SET);
  EXPECT_THROW(value.get<std::vector<int64_t>>(), rclcpp::ParameterTypeException);
  EXPECT_TRUE(node->has_parameter("error_code_list"));
  // has_parameter is true, yet reading the unset value throws, while the out-parameter form
  // returns false instead.
  EXPECT_THROW(
    node->get_parameter("error_code_list"), rclcpp::exceptions::ParameterUninitializedException);
  rclcpp::Parameter out;
  EXPECT_FALSE(node->get_parameter("error_code_list", out));

  // With an override the same declaration yields the value.
  EXPECT_EQ(
    node->declare_parameter("list_by_type", rclcpp::PARAMETER_INTEGER_ARRAY)
    .get<std::vector<int64_t>>(), (std::vector<int64_t>{3, 4}));

  // The typed template needs a value and says so.
  EXPECT_THROW(
    node->declare_parameter<int64_t>("typed_without_value"),
    rclcpp::exceptions::UninitializedStaticallyTypedParameterException);
}

TEST_F(ParametersTest, RefusalsUseRclcppExceptionsThatNameTheParameter)
{
  node->declare_parameter("taken", 1);
  try {
    // A second declaration of the same name throws, and the message quotes the name.
    node->declare_parameter("taken", 2);
    FAIL() << "second declaration accepted";
  } catch (const rclcpp::exceptions::ParameterAlreadyDeclaredException & error) {
    EXPECT_NE(std::string(error.what()).find("'taken'"), std::string::npos) << error.what();
  }
  try {
    // The override for wrong_type is a string while the default is an integer, so the declaration
    // throws and, as checked next, leaves no parameter behind.
    node->declare_parameter("wrong_type", 1);
    FAIL() << "override of another type accepted";
  } catch (const rclcpp::exceptions::InvalidParameterTypeException & error) {
    EXPECT_NE(std::string(error.what()).find("'wrong_type'"), std::string::npos) << error.what();
  }
  EXPECT_FALSE(node->has_parameter("wrong_type"));
  try {
    node->get_parameter("missing");
    FAIL() << "undeclared parameter read";
  } catch (const rclcpp::exceptions::ParameterNotDeclaredException & error) {
    // The search is for the bare name, without quotes.
    EXPECT_NE(std::string(error.what()).find("missing"), std::string::npos);
  }
  EXPECT_THROW(
    node->set_parameter(rclcpp::Parameter("missing", 1)),
    rclcpp::exceptions::ParameterNotDeclaredException);
}

TEST_F(ParametersTest, SetAtRunTimeKeepsTheDeclaredType)
{
  node->declare_parameter("timeout", 60);
  // A refusal is reported through the returned result, not by throwing.
  auto result = node->set_parameter(rclcpp::Parameter("timeout", 30));
  EXPECT_TRUE(result.successful) << result.reason;
  EXPECT_EQ(node->get_parameter("timeout").as_int(), 30);

  // A string for an integer parameter is refused with a reason that names the parameter, and the
  // value stays 30.
  result = node->set_parameter(rclcpp::Parameter("timeout", "soon"));
  EXPECT_FALSE(result.successful);
  EXPECT_NE(result.reason.find("timeout"), std::string::npos) << result.reason;
  EXPECT_EQ(node->get_parameter("timeout").as_int(), 30);

  // A parameter declared by type gets its value by a later set.
  node->declare_parameter("late", rclcpp::PARAMETER_STRING);
  // A parameter declared by type takes its first value by set, if the type matches.
  EXPECT_TRUE(node->set_parameter(rclcpp::Parameter("late", "now")).successful);
  EXPECT_EQ(node->get_parameter("late").as_string(), "now");
}

TEST_F(ParametersTest, OnSetCallbackCanRefuseAChange)
{
  node->declare_parameter("guarded", 1);
  // The callback applies only while the returned handle is kept; set_parameter hands it a
  // one-element list, so front() is the changed parameter.
  auto handle = node->add_on_set_parameters_callback(
    [](const std::vector<rclcpp::Parameter> & parameters) {
      rcl_interfaces::msg::SetParametersResult result;
      result.successful = parameters.front().as_int() >= 0;
      result.reason = result.successful ? "" : "negative";
      return result;
    });
  EXPECT_TRUE(node->set_parameter(rclcpp::Parameter("guarded", 2)).successful);
  // The callback's "negative" reason is passed through unchanged and the value stays 2.
  auto refused = node->set_parameter(rclcpp::Parameter("guarded", -1));
  EXPECT_FALSE(refused.successful);
  EXPECT_EQ(refused.reason, "negative");
  EXPECT_EQ(node->get_parameter("guarded").as_int(), 2);
}

TEST_F(ParametersTest, ListShowsDeclaredParametersAndPrefixes)
{
  node->declare_parameter("alpha", 1);
  node->declare_parameter("group.beta", 2);
  node->declare_parameter("group.sub.gamma", 3);
  // An empty prefix list with depth 0 lists every name, including use_sim_time, which each node
  // declares itself.
  auto all = node->list_parameters({}, 0).names;
  for (const char * name : {"alpha", "group.beta", "group.sub.gamma", "use_sim_time"}) {
    EXPECT_NE(std::find(all.begin(), all.end(), name), all.end()) << name;
  }
  // As in rclcpp, the depth counts the separators after the prefix, its own included.
  auto group = node->list_parameters({"group"}, 2);
  // Under prefix "group" and depth 2, "group.beta" has one separator, fewer than 2, so it is kept;
  // "group.sub.gamma" has two and is left out.
  EXPECT_EQ(group.names, (std::vector<std::string>{"group.beta"}));
  EXPECT_EQ(group.prefixes, (std::vector<std::string>{"group"}));
  std::map<std::string, int64_t> values;
  // The prefix and its dot are stripped from the map keys, and deeper names such as "sub.gamma"
  // are included.
  EXPECT_TRUE(node->get_parameters("group", values));
  EXPECT_EQ(values.at("beta"), 2);
  EXPECT_EQ(values.at("sub.gamma"), 3);
}

TEST(ParameterValueTest, ConversionsAndTypeNames)
{
  EXPECT_EQ(rclcpp::ParameterValue(5).get_type(), rclcpp::PARAMETER_INTEGER);
  // A string literal gives a string value, not a bool.
  EXPECT_EQ(rclcpp::ParameterValue("text").get_type(), rclcpp::PARAMETER_STRING);
  EXPECT_EQ(
    rclcpp::ParameterValue(std::vector<int>{1}).get_type(), rclcpp::PARAMETER_INTEGER_ARRAY);
  rclcpp::Parameter param("p", 2.5);
  EXPECT_EQ(param.get_type_name(), "double");
  EXPECT_DOUBLE_EQ(param.get_value<double>(), 2.5);
  EXPECT_THROW(param.as_int(), rclcpp::ParameterTypeException);
  // Rebuilding the parameter from its message form keeps the double 2.5.
  EXPECT_EQ(rclcpp::Parameter("p", param.get_value_message()).as_double(), 2.5);
}
