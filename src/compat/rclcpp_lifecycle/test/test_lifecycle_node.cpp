// Copyright 2024 Brimvale robot software. Licensed under the Apache License 2.0.
//
// The lifecycle state machine as a node sees it: what each callback result
// does, exceptions and error processing, refused transitions, any thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "lifecycle_msgs/msg/state.hpp"
#include "lifecycle_msgs/msg/transition.hpp"
#include "rclcpp/rclcpp.hpp"
#include "rclcpp_lifecycle/lifecycle_node.hpp"

using lifecycle_msgs::msg::State;
using lifecycle_msgs::msg::Transition;
using CallbackReturn = rclcpp_lifecycle::node_interfaces::LifecycleNodeInterface::CallbackReturn;

namespace
{

/// What a scripted callback does when it runs.
enum class Outcome {Success, Failure, Error, Throw};

/// A node whose callbacks answer as scripted and record what they saw.
class ScriptedNode : public rclcpp_lifecycle::LifecycleNode
{
public:
  ScriptedNode()
  : rclcpp_lifecycle::LifecycleNode("scripted") {}

  std::map<std::string, Outcome> script;
  std::vector<std::string> calls;
  std::vector<uint8_t> previous_states;

  CallbackReturn on_configure(const rclcpp_lifecycle::State & s) override
  {
    return run("configure", s);
  }
  CallbackReturn on_activate(const rclcpp_lifecycle::State & s) override
  {
    return run("activate", s);
  }
  CallbackReturn on_deactivate(const rclcpp_lifecycle::State & s) override
  {
    return run("deactivate", s);
  }
  CallbackReturn on_cleanup(const rclcpp_lifecycle::State & s) override
  {
    return run("cleanup", s);
  }
  CallbackReturn on_shutdown(const rclcpp_lifecycle::State & s) override
  {
    return run("shutdown", s);
  }
  CallbackReturn on_error(const rclcpp_lifecycle::State & s) override
  {
    if (script.count("error") == 0) {
      calls.push_back("error");
      return LifecycleNode::on_error(s);  // the library's default
    }
    return run("error", s);
  }

private:
  CallbackReturn run(const std::string & name, const rclcpp_lifecycle::State & previous)
  {
    calls.push_back(name);
    previous_states.push_back(previous.id());
    switch (script.count(name) ? script.at(name) : Outcome::Success) {
      case Outcome::Failure:
        return CallbackReturn::FAILURE;
      case Outcome::Error:
        return CallbackReturn::ERROR;
      case Outcome::Throw:
        throw std::runtime_error(name + " exploded");
      default:
        return CallbackReturn::SUCCESS;
    }
  }
};

std::mutex g_log_mutex;
std::vector<std::string> g_log;

void
capture(
  const rcutils_log_location_t *, int, const char *, rcutils_time_point_value_t,
  const char * format, va_list * args)
{
  char buffer[512];
  va_list copy;
  va_copy(copy, *args);
  vsnprintf(buffer, sizeof(buffer), format, copy);
  va_end(copy);
  std::lock_guard<std::mutex> lock(g_log_mutex);
  g_log.emplace_back(buffer);
}

class LifecycleNodeTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    rclcpp::init(0, nullptr, rclcpp::InitOptions(), rclcpp::SignalHandlerOptions::None);
    previous_handler_ = rcutils_logging_get_output_handler();
    rcutils_logging_set_output_handler(capture);
    g_log.clear();
    node = std::make_shared<ScriptedNode>();
  }

  void TearDown() override
  {
    node.reset();
    rcutils_logging_set_output_handler(previous_handler_);
    rclcpp::shutdown();
  }

  std::shared_ptr<ScriptedNode> node;

private:
  rcutils_logging_output_handler_t previous_handler_;
};

}  // namespace

TEST_F(LifecycleNodeTest, FullCycleThroughThePrimaryStates)
{
  EXPECT_EQ(node->get_current_state().id(), State::PRIMARY_STATE_UNCONFIGURED);
  EXPECT_EQ(node->get_current_state().label(), "unconfigured");
  EXPECT_EQ(node->configure().id(), State::PRIMARY_STATE_INACTIVE);
  EXPECT_EQ(node->activate().id(), State::PRIMARY_STATE_ACTIVE);
  EXPECT_EQ(node->deactivate().id(), State::PRIMARY_STATE_INACTIVE);
  EXPECT_EQ(node->cleanup().id(), State::PRIMARY_STATE_UNCONFIGURED);
  EXPECT_EQ(node->shutdown().id(), State::PRIMARY_STATE_FINALIZED);
  EXPECT_EQ(
    node->calls,
    (std::vector<std::string>{"configure", "activate", "deactivate", "cleanup", "shutdown"}));
  // Each callback is told the primary state the transition started from.
  EXPECT_EQ(
    node->previous_states, (std::vector<uint8_t>{
    State::PRIMARY_STATE_UNCONFIGURED, State::PRIMARY_STATE_INACTIVE,
    State::PRIMARY_STATE_ACTIVE, State::PRIMARY_STATE_INACTIVE,
    State::PRIMARY_STATE_UNCONFIGURED}));
}

struct ResultCase
{
  const char * what;
  std::map<std::string, Outcome> script;
  /// Transitions to trigger, in order.
  std::vector<uint8_t> transitions;
  uint8_t final_state;
  CallbackReturn last_return;
  bool on_error_ran;
};

class CallbackResultTest
  : public LifecycleNodeTest, public ::testing::WithParamInterface<ResultCase> {};

TEST_P(CallbackResultTest, ResultDecidesTheNextState)
{
  const auto & c = GetParam();
  node->script = c.script;
  CallbackReturn last = CallbackReturn::SUCCESS;
  for (auto transition : c.transitions) {
    node->trigger_transition(transition, last);
  }
  EXPECT_EQ(node->get_current_state().id(), c.final_state) << c.what;
  EXPECT_EQ(last, c.last_return) << c.what;
  const bool on_error_ran =
    std::find(node->calls.begin(), node->calls.end(), "error") != node->calls.end();
  EXPECT_EQ(on_error_ran, c.on_error_ran) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
  Results, CallbackResultTest,
  ::testing::Values(
    ResultCase{
      "configure failure stays unconfigured", {{"configure", Outcome::Failure}},
      {Transition::TRANSITION_CONFIGURE}, State::PRIMARY_STATE_UNCONFIGURED,
      CallbackReturn::FAILURE, false},
    ResultCase{
      "activate failure returns to inactive", {{"activate", Outcome::Failure}},
      {Transition::TRANSITION_CONFIGURE, Transition::TRANSITION_ACTIVATE},
      State::PRIMARY_STATE_INACTIVE, CallbackReturn::FAILURE, false},
    ResultCase{
      "deactivate failure stays active", {{"deactivate", Outcome::Failure}},
      {Transition::TRANSITION_CONFIGURE, Transition::TRANSITION_ACTIVATE,
        Transition::TRANSITION_DEACTIVATE},
      State::PRIMARY_STATE_ACTIVE, CallbackReturn::FAILURE, false},
    ResultCase{
      "configure error with the default on_error ends unconfigured",
      {{"configure", Outcome::Error}},
      {Transition::TRANSITION_CONFIGURE}, State::PRIMARY_STATE_UNCONFIGURED,
      CallbackReturn::ERROR, true},
    ResultCase{
      "activate error with on_error failing ends finalized",
      {{"activate", Outcome::Error}, {"error", Outcome::Failure}},
      {Transition::TRANSITION_CONFIGURE, Transition::TRANSITION_ACTIVATE},
      State::PRIMARY_STATE_FINALIZED, CallbackReturn::ERROR, true},
    ResultCase{
      "throwing activate is an error, default on_error ends unconfigured",
      {{"activate", Outcome::Throw}},
      {Transition::TRANSITION_CONFIGURE, Transition::TRANSITION_ACTIVATE},
      State::PRIMARY_STATE_UNCONFIGURED, CallbackReturn::ERROR, true},
    ResultCase{
      "shutdown failure still finalizes", {{"shutdown", Outcome::Failure}},
      {Transition::TRANSITION_UNCONFIGURED_SHUTDOWN}, State::PRIMARY_STATE_FINALIZED,
      CallbackReturn::FAILURE, false}));

TEST_F(LifecycleNodeTest, ThrowingCallbackIsLoggedWithTheOriginalError)
{
  node->script = {{"configure", Outcome::Throw}};
  EXPECT_EQ(node->configure().id(), State::PRIMARY_STATE_UNCONFIGURED);
  std::vector<std::string> expected = {
    "Caught exception in callback for transition 10",
    "Original error: configure exploded"};
  std::lock_guard<std::mutex> lock(g_log_mutex);
  for (const auto & line : expected) {
    EXPECT_NE(std::find(g_log.begin(), g_log.end(), line), g_log.end()) << line;
  }
}

TEST_F(LifecycleNodeTest, InvalidTransitionsAreRefusedAndChangeNothing)
{
  EXPECT_EQ(node->activate().id(), State::PRIMARY_STATE_UNCONFIGURED);
  EXPECT_EQ(node->deactivate().id(), State::PRIMARY_STATE_UNCONFIGURED);
  EXPECT_EQ(
    node->trigger_transition(Transition::TRANSITION_ACTIVATE).id(),
    State::PRIMARY_STATE_UNCONFIGURED);
  EXPECT_EQ(
    node->trigger_transition(rclcpp_lifecycle::Transition(Transition::TRANSITION_CLEANUP)).id(),
    State::PRIMARY_STATE_UNCONFIGURED);
  EXPECT_TRUE(node->calls.empty());
  {
    // Released before the next transition, which logs under the node's
    // state machine lock.
    std::lock_guard<std::mutex> lock(g_log_mutex);
    ASSERT_FALSE(g_log.empty());
    EXPECT_NE(g_log.back().find("Unable to start transition"), std::string::npos) << g_log.back();
  }

  node->shutdown();
  EXPECT_EQ(node->configure().id(), State::PRIMARY_STATE_FINALIZED);
}

TEST_F(LifecycleNodeTest, AvailableTransitionsFollowTheState)
{
  auto ids = [this]() {
      std::vector<uint8_t> out;
      for (const auto & transition : node->get_available_transitions()) {
        out.push_back(transition.id());
      }
      return out;
    };
  EXPECT_EQ(
    ids(), (std::vector<uint8_t>{
    Transition::TRANSITION_CONFIGURE, Transition::TRANSITION_UNCONFIGURED_SHUTDOWN}));
  node->configure();
  node->activate();
  EXPECT_EQ(
    ids(), (std::vector<uint8_t>{
    Transition::TRANSITION_DEACTIVATE, Transition::TRANSITION_ACTIVE_SHUTDOWN}));
  EXPECT_EQ(node->get_available_states().size(), 10u);
}

TEST_F(LifecycleNodeTest, TransitionsFromSeveralThreadsNeverInterleave)
{
  // Each thread keeps asking for the next transition of a cycle; whatever
  // the interleaving, every completed transition starts from a primary state.
  node->script.clear();
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back(
      [this]() {
        for (int i = 0; i < 50; ++i) {
          node->configure();
          node->activate();
          node->deactivate();
          node->cleanup();
        }
      });
  }
  for (auto & thread : threads) {
    thread.join();
  }
  const auto primary = {
    State::PRIMARY_STATE_UNCONFIGURED, State::PRIMARY_STATE_INACTIVE,
    State::PRIMARY_STATE_ACTIVE};
  for (auto previous : node->previous_states) {
    EXPECT_NE(std::find(primary.begin(), primary.end(), previous), primary.end());
  }
  const auto final_state = node->get_current_state().id();
  EXPECT_NE(std::find(primary.begin(), primary.end(), final_state), primary.end());
  EXPECT_FALSE(node->calls.empty());
}

TEST_F(LifecycleNodeTest, NodeApiIsThere)
{
  EXPECT_STREQ(node->get_name(), "scripted");
  EXPECT_STREQ(node->get_logger().get_name(), "scripted");
  EXPECT_EQ(node->declare_parameter("try_recovery_error_space", 3), 3);
  EXPECT_TRUE(node->has_parameter("use_sim_time"));
  EXPECT_THROW(
    node->get_parameter("undeclared"), rclcpp::exceptions::ParameterNotDeclaredException);
}
