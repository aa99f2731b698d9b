// Copyright 2024 Brimvale robot software. Licensed under the Apache License 2.0.
//
// A lifecycle publisher publishes only while activated; the base on_activate
// and on_deactivate switch the node's managed publishers.
#include <gtest/gtest.h>

#include <memory>

#include "rclcpp/rclcpp.hpp"
#include "rclcpp_lifecycle/lifecycle_node.hpp"
#include "rclcpp_lifecycle/lifecycle_publisher.hpp"
#include "std_msgs/msg/header.hpp"

using std_msgs::msg::Header;
using CallbackReturn = rclcpp_lifecycle::node_interfaces::LifecycleNodeInterface::CallbackReturn;

namespace
{

/// Activates its publisher through the base class, as a node should.
class PublishingNode : public rclcpp_lifecycle::LifecycleNode
{
public:
  explicit PublishingNode(bool call_base)
  : rclcpp_lifecycle::LifecycleNode("publishing"), call_base_(call_base) {}

  CallbackReturn on_configure(const rclcpp_lifecycle::State &) override
  {
    publisher = create_publisher<Header>("robot_event", rclcpp::QoS(rclcpp::KeepLast(10)));
    return CallbackReturn::SUCCESS;
  }

  CallbackReturn on_activate(const rclcpp_lifecycle::State & state) override
  {
    if (call_base_) {
      LifecycleNode::on_activate(state);
    }
    return CallbackReturn::SUCCESS;
  }

  std::shared_ptr<rclcpp_lifecycle::LifecyclePublisher<Header>> publisher;

private:
  bool call_base_;
};

class LifecyclePublisherTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    rclcpp::init(0, nullptr, rclcpp::InitOptions(), rclcpp::SignalHandlerOptions::None);
    listener = std::make_shared<rclcpp::Node>("listener");
    subscription = listener->create_subscription<Header>(
      "robot_event", 100, [this](const Header &) {++received;});
    executor.add_node(listener);
  }

  void TearDown() override
  {
    rclcpp::shutdown();
  }

  int publish_and_count(PublishingNode & node)
  {
    received = 0;
    node.publisher->publish(Header());
    node.publisher->publish(std::make_unique<Header>());
    executor.spin_all(std::chrono::seconds(0));
    return received;
  }

  rclcpp::Node::SharedPtr listener;
  rclcpp::Subscription<Header>::SharedPtr subscription;
  rclcpp::executors::SingleThreadedExecutor executor;
  int received{0};
};

}  // namespace

TEST_F(LifecyclePublisherTest, PublishesOnlyWhileActivated)
{
  PublishingNode node(true);
  node.configure();
  EXPECT_FALSE(node.publisher->is_activated());
  EXPECT_EQ(publish_and_count(node), 0);
  node.activate();
  EXPECT_TRUE(node.publisher->is_activated());
  EXPECT_EQ(publish_and_count(node), 2);
  node.deactivate();  // the default on_deactivate deactivates the publisher
  EXPECT_FALSE(node.publisher->is_activated());
  EXPECT_EQ(publish_and_count(node), 0);
}

TEST_F(LifecyclePublisherTest, WithoutTheBaseOnActivateThePublisherStaysInactive)
{
  PublishingNode node(false);
  node.configure();
  node.activate();
  EXPECT_EQ(node.get_current_state().label(), "active");
  EXPECT_FALSE(node.publisher->is_activated());
  EXPECT_EQ(publish_and_count(node), 0);
}
