// Copyright 2024 Brimvale robot software. Licensed under the Apache License 2.0.
//
// What is still alive when the process exits: the default middleware of ROS 2
// Humble is gone by the time static objects that hold a node, or an entity
// that reaches into the middleware, are destroyed, and the process crashes.
// The stand-in ends such a process with a message instead.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "rclcpp/rclcpp.hpp"
#include "std_msgs/msg/header.hpp"
#include "std_srvs/srv/set_bool.hpp"

using std_msgs::msg::Header;
using std_srvs::srv::SetBool;
using namespace std::chrono_literals;

namespace
{

// Made before main() and before any node, so destroyed after the middleware,
// like a program's global g_node.
std::shared_ptr<void> g_kept;

/// What a case keeps in g_kept: made on `node`, which the case then drops.
using Keep = std::function<std::shared_ptr<void>(const rclcpp::Node::SharedPtr &)>;

struct Case
{
  const char * name;
  Keep keep;
  /// The start of the message, or nullptr when the exit is clean.
  const char * aborts_with;
};

const Case kCases[] = {
  {"node", [](const rclcpp::Node::SharedPtr & node) {return node;},
    "rclcpp: node '/kept' destroyed during static destruction, after the middleware"},
  {"publisher", [](const rclcpp::Node::SharedPtr & node) {
      return node->create_publisher<Header>("kept_topic", 10);
    }, "rclcpp: publisher on topic '/kept_topic' destroyed during static destruction"},
  {"subscription", [](const rclcpp::Node::SharedPtr & node) {
      return node->create_subscription<Header>("kept_topic", 10, [](const Header &) {});
    }, "rclcpp: subscription on topic '/kept_topic' destroyed during static destruction"},
  {"service", [](const rclcpp::Node::SharedPtr & node) {
      return node->create_service<SetBool>(
        "kept_service",
        [](std::shared_ptr<SetBool::Request>, std::shared_ptr<SetBool::Response>) {});
    }, "rclcpp: service '/kept_service' destroyed during static destruction"},
  {"client", [](const rclcpp::Node::SharedPtr & node) {
      return node->create_client<SetBool>("kept_service");
    }, "rclcpp: client of service '/kept_service' destroyed during static destruction"},
  // These outlive the middleware harmlessly, as with Humble.
  {"timer", [](const rclcpp::Node::SharedPtr & node) {
      return node->create_wall_timer(1s, []() {});
    }, nullptr},
  {"callback group", [](const rclcpp::Node::SharedPtr & node) {
      return node->create_callback_group(rclcpp::CallbackGroupType::Reentrant);
    }, nullptr},
  {"executor", [](const rclcpp::Node::SharedPtr & node) {
      auto executor = std::make_shared<rclcpp::executors::MultiThreadedExecutor>();
      executor->add_node(node);
      return executor;
    }, nullptr},
  {"nothing", [](const rclcpp::Node::SharedPtr &) {return nullptr;}, nullptr},
};

/// Runs in the death test's own process: keeps the case's object, then exits.
[[noreturn]] void
keep_and_exit(const Case & c, bool shut_down_first)
{
  rclcpp::init(0, nullptr, rclcpp::InitOptions(), rclcpp::SignalHandlerOptions::None);
  auto node = std::make_shared<rclcpp::Node>("kept");
  g_kept = c.keep(node);
  node.reset();
  if (shut_down_first) {
    rclcpp::shutdown();
  }
  std::exit(3);
}

}  // namespace

TEST(StaticDestructionTest, KeptNodeOrEntityAbortsTheExitWithAMessage)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const auto & c : kCases) {
    // Shutting down does not help: the objects themselves must go first.
    for (const bool shut_down_first : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (shut_down_first ? ", after shutdown" : ""));
      if (c.aborts_with != nullptr) {
        EXPECT_EXIT(
          keep_and_exit(c, shut_down_first), ::testing::KilledBySignal(SIGABRT),
          c.aborts_with);
      } else {
        EXPECT_EXIT(keep_and_exit(c, shut_down_first), ::testing::ExitedWithCode(3), "");
      }
    }
  }
}
