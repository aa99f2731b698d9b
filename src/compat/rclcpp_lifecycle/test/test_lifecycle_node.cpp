// Copyright 2024 Brimvale robot software. Licensed under the Apache License 2.0.
//
// The lifecycle state machine as a node sees it: what each callback result
// does, exceptions and error processing, refused transitions, any thread,
// and a node left to static destruction.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "lifecycle_msgs/msg/state.hpp"
#include "lifecycle_msgs/msg/transition.hpp"
#include "log_capture.hpp"
#include "rclcpp/rclcpp.hpp"
#include "rclcpp_lifecycle/lifecycle_node.hpp"

using lifecycle_msgs::msg::State;
using lifecycle_msgs::msg::Transition;
using CallbackReturn = rclcpp_lifecycle::node_interfaces::LifecycleNodeInterface::CallbackReturn;

namespace
{

// Made before main() and any node, so destroyed after the middleware.
std::shared_ptr<void> g_kept;

/// What a scripted callback does when it runs.
enum class Outcome {Success, Failure, Error, Throw};

/// A node whose callbacks answer as scripted and record what they saw.
class ScriptedNode : public rclcpp_lifecycle::LifecycleNode
{
public:
  // "scripted" is also the logger name, which the expected log lines below check.
  ScriptedNode()
  : rclcpp_lifecycle::LifecycleNode("scripted") {}

  // Keyed by hook name. A hook missing from the map succeeds.
  std::map<std::string, Outcome> script;
  std::vector<std::string> calls;
  // The id of the state each hook was handed, in call order. The default on_error path adds
  // nothing here.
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
    // An unscripted on_error is recorded in calls only, then defers to the base class, which
    // returns SUCCESS.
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
    // count() is checked first because at() throws for a missing key.
    switch (script.count(name) ? script.at(name) : Outcome::Success) {
      case Outcome::Failure:
        return CallbackReturn::FAILURE;
      case Outcome::Error:
        return CallbackReturn::ERROR;
      case Outcome::Throw:
        // execute_callback catches this, logs "<name> exploded" and treats it as ERROR.
        throw std::runtime_error(name + " exploded");
      default:
        return CallbackReturn::SUCCESS;
    }
  }
};

class LifecycleNodeTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // SignalHandlerOptions::None keeps rclcpp from installing signal handlers. Each test gets a
    // fresh init, matched by shutdown in TearDown.
    rclcpp::init(0, nullptr, rclcpp::InitOptions(), rclcpp::SignalHandlerOptions::None);
    // Installed before the node exists, so log lines from construction are captured too.
    log = std::make_unique<LogCapture>();
    node = std::make_shared<ScriptedNode>();
  }

  void TearDown() override
  {
    // The node goes first, then the capture restores the previous handler, and only then does
    // rclcpp shut down.
    node.reset();
    log.reset();
    rclcpp::shutdown();
  }

  std::unique_ptr<LogCapture> log;
  std::shared_ptr<ScriptedNode> node;
};

constexpr int kWarn = RCUTILS_LOG_SEVERITY_WARN;
constexpr int kError = RCUTILS_LOG_SEVERITY_ERROR;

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
  // Each primary transition called exactly one hook, in order. on_error never ran.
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
  // The state expected after every transition has been triggered.
  uint8_t final_state;
  CallbackReturn last_return;
  // Whether "error" appears in calls, which covers both the default and a scripted on_error.
  bool on_error_ran;
};

class CallbackResultTest
  : public LifecycleNodeTest, public ::testing::WithParamInterface<ResultCase> {};

TEST_P(CallbackResultTest, ResultDecidesTheNextState)
{
  const auto & c = GetParam();
  node->script = c.script;
  // A refused start leaves this untouched. It holds the result from the last transition that
  // started.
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

// Trace of "activate error with on_error failing": configure succeeds and reaches inactive.
// activate returns ERROR and enters errorprocessing. on_error returns FAILURE and follows the
// failure edge to finalized, while last stays ERROR.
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

TEST_F(LifecycleNodeTest, CallbackErrorsAreLoggedUnderTheNodesLogger)
{
  struct Case
  {
    const char * what;
    std::map<std::string, Outcome> script;
    uint8_t final_state;
    std::vector<LogLine> lines;
  };
  // change_state logs this after the transition reaches errorprocessing and before on_error runs.
  const LogLine error_handling{kWarn, "scripted", "Error occurred while doing error handling."};
  // In the last case both hooks throw. Each exception gives two error lines, and the ERROR from
  // on_error finalizes the node.
  const Case cases[] = {
    {"configure throws", {{"configure", Outcome::Throw}}, State::PRIMARY_STATE_UNCONFIGURED,
      {{kError, "scripted", "Caught exception in callback for transition 10"},
        {kError, "scripted", "Original error: configure exploded"},
        error_handling}},
    {"configure returns ERROR", {{"configure", Outcome::Error}},
      State::PRIMARY_STATE_UNCONFIGURED, {error_handling}},
    {"configure and on_error throw", {{"configure", Outcome::Throw}, {"error", Outcome::Throw}},
      State::PRIMARY_STATE_FINALIZED,
      {{kError, "scripted", "Caught exception in callback for transition 10"},
        {kError, "scripted", "Original error: configure exploded"},
        error_handling,
        {kError, "scripted", "Caught exception in callback for transition 15"},
        {kError, "scripted", "Original error: error exploded"}}},
  };
  for (const auto & c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh node for each case, since an earlier case may leave one finalized. Reassigning the
    // pointer releases the old node.
    node = std::make_shared<ScriptedNode>();
    node->script = c.script;
    // Cleared after the node is made, so only the lines logged by configure() are compared.
    log->clear();
    EXPECT_EQ(node->configure().id(), c.final_state);
    EXPECT_EQ(log->lines(), c.lines);
  }
}

TEST_F(LifecycleNodeTest, InvalidTransitionsAreRefusedChangeNothingAndAreLogged)
{
  // rcl_lifecycle warns under its own name; the node's logger reports the
  // refused start. A request by label (shutdown()) only gets the warning.
  auto refused_by_id = [](int id, const char * state) {
      const std::string n = std::to_string(id);
      return std::vector<LogLine>{
        {kWarn, "rcl_lifecycle", "No transition matching " + n + " found for current state " +
          state},
        {kError, "scripted", "Unable to start transition " + n + " from current state " + state +
          ": Transition is not registered."}};
    };
  struct Case
  {
    const char * what;
    std::function<const rclcpp_lifecycle::State &(ScriptedNode &)> request;
    uint8_t state;
    std::vector<LogLine> lines;
  };
  // The cases share one node and run in order. shutdown() succeeds from unconfigured, so the last
  // two cases start from finalized.
  const Case cases[] = {
    {"activate()", [](ScriptedNode & n) -> const auto & {return n.activate();},
      State::PRIMARY_STATE_UNCONFIGURED, refused_by_id(3, "unconfigured")},
    {"deactivate()", [](ScriptedNode & n) -> const auto & {return n.deactivate();},
      State::PRIMARY_STATE_UNCONFIGURED, refused_by_id(4, "unconfigured")},
    {"cleanup()", [](ScriptedNode & n) -> const auto & {return n.cleanup();},
      State::PRIMARY_STATE_UNCONFIGURED, refused_by_id(2, "unconfigured")},
    {"trigger_transition(id)", [](ScriptedNode & n) -> const auto & {
        return n.trigger_transition(Transition::TRANSITION_ACTIVATE);
      }, State::PRIMARY_STATE_UNCONFIGURED, refused_by_id(3, "unconfigured")},
    {"trigger_transition(Transition)", [](ScriptedNode & n) -> const auto & {
        return n.trigger_transition(rclcpp_lifecycle::Transition(Transition::TRANSITION_CLEANUP));
      }, State::PRIMARY_STATE_UNCONFIGURED, refused_by_id(2, "unconfigured")},
    {"shutdown()", [](ScriptedNode & n) -> const auto & {return n.shutdown();},
      State::PRIMARY_STATE_FINALIZED, {}},
    {"configure() when finalized", [](ScriptedNode & n) -> const auto & {return n.configure();},
      State::PRIMARY_STATE_FINALIZED, refused_by_id(1, "finalized")},
    {"shutdown() when finalized", [](ScriptedNode & n) -> const auto & {return n.shutdown();},
      State::PRIMARY_STATE_FINALIZED,
      {{kWarn, "rcl_lifecycle", "No transition matching shutdown found for current state "
          "finalized"}}},
  };
  for (const auto & c : cases) {
    SCOPED_TRACE(c.what);
    log->clear();
    EXPECT_EQ(c.request(*node).id(), c.state);
    EXPECT_EQ(log->lines(), c.lines);
  }
  // Refused requests run no hook. Only the successful shutdown added a call.
  EXPECT_EQ(node->calls, std::vector<std::string>{"shutdown"});
}

TEST_F(LifecycleNodeTest, AvailableTransitionsFollowTheState)
{
  // Ids come back in table order.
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
  // All 11 table states except unknown.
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
        // Many calls are refused because another thread already moved the state. A refused call
        // runs no hook and records nothing.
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
  // A hook only runs after a start from a primary state, and a concurrent start from a transition
  // state is refused. So every recorded previous state is primary.
  for (auto previous : node->previous_states) {
    EXPECT_NE(std::find(primary.begin(), primary.end(), previous), primary.end());
  }
  const auto final_state = node->get_current_state().id();
  EXPECT_NE(std::find(primary.begin(), primary.end(), final_state), primary.end());
  // At least one transition got through across the 200 rounds of attempts.
  EXPECT_FALSE(node->calls.empty());
}

TEST_F(LifecycleNodeTest, NodeApiIsThere)
{
  EXPECT_STREQ(node->get_name(), "scripted");
  EXPECT_STREQ(node->get_logger().get_name(), "scripted");
  // declare_parameter returns the default 3 when no override is given.
  EXPECT_EQ(node->declare_parameter("try_recovery_error_space", 3), 3);
  EXPECT_TRUE(node->has_parameter("use_sim_time"));
  EXPECT_THROW(
    node->get_parameter("undeclared"), rclcpp::exceptions::ParameterNotDeclaredException);
}

TEST(LifecycleStaticDestructionTest, KeptNodeAbortsTheExitWithAMessage)
{
  // Before its own services, so that the message names the node.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Runs in a child process under the threadsafe death test style. The child keeps the node in the
  // global and calls exit. The test expects SIGABRT and stderr matching this message, not exit
  // code 3.
  EXPECT_EXIT(
    {
      rclcpp::init(0, nullptr, rclcpp::InitOptions(), rclcpp::SignalHandlerOptions::None);
      g_kept = std::make_shared<rclcpp_lifecycle::LifecycleNode>("kept_lifecycle");
      std::exit(3);
    }, ::testing::KilledBySignal(SIGABRT),
    "rclcpp: node '/kept_lifecycle' destroyed during static destruction");
}
