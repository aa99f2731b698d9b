// Copyright 2024 Brimvale robot software. Licensed under the Apache License 2.0.
//
// Publish/subscribe through the in-process graph: callback signatures,
// keep-last queues, name resolution, and entities that go away while spinning.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "rclcpp/rclcpp.hpp"
#include "std_msgs/msg/header.hpp"
#include "wait_for.hpp"

using std_msgs::msg::Header;
using namespace std::chrono_literals;

namespace
{

// Sets only frame_id, which the tests use to tell messages apart and to check their order.
Header
make_header(const std::string & frame_id)
{
  Header header;
  header.frame_id = frame_id;
  return header;
}

// Each test gets a fresh context and a node in namespace "/ns", so a relative name such as
// "chatter" resolves to "/ns/chatter".
class TopicsTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    rclcpp::init(0, nullptr, rclcpp::InitOptions(), rclcpp::SignalHandlerOptions::None);
    node = std::make_shared<rclcpp::Node>("topics", "/ns");
  }

  void TearDown() override
  {
    // Drops the node while the context is still valid: the objects go first, then shutdown.
    node.reset();
    rclcpp::shutdown();
  }

  rclcpp::Node::SharedPtr node;
};

/// Receives frames with a member function bound the way node code binds it.
struct BoundReceiver
{
  // The lock guards frames against callbacks on other executor threads; the test reads frames only
  // after spin_all returns.
  void on_message(std::shared_ptr<Header> message)
  {
    std::lock_guard<std::mutex> lock(mutex);
    frames.push_back(message->frame_id);
  }
  std::mutex mutex;
  std::vector<std::string> frames;
};

}  // namespace

TEST_F(TopicsTest, EveryCallbackSignatureReceivesEachMessage)
{
  std::atomic<int> by_reference{0}, by_const_shared{0}, by_unique{0};
  BoundReceiver bound;
  // The relative "chatter" and the absolute "/ns/chatter" of sub_bound name the same topic, so the
  // publisher counts all four subscriptions.
  auto sub_ref = node->create_subscription<Header>(
    "chatter", 10, [&](const Header &) {++by_reference;});
  auto sub_const = node->create_subscription<Header>(
    "chatter", 10, [&](Header::ConstSharedPtr) {++by_const_shared;});
  auto sub_unique = node->create_subscription<Header>(
    "chatter", 10, [&](std::unique_ptr<Header>) {++by_unique;});
  auto sub_bound = node->create_subscription<Header>(
    "/ns/chatter", rclcpp::QoS(rclcpp::KeepLast(10)).reliable(),
    std::bind(&BoundReceiver::on_message, &bound, std::placeholders::_1));
  auto pub = node->create_publisher<Header>("chatter", 10);
  EXPECT_STREQ(pub->get_topic_name(), "/ns/chatter");
  EXPECT_EQ(pub->get_subscription_count(), 4u);
  EXPECT_EQ(node->count_subscribers("chatter"), 4u);

  // Both messages are published before any spin, once by copy and once by unique_ptr; with depth
  // 10, neither is lost.
  pub->publish(make_header("a"));
  pub->publish(std::make_unique<Header>(make_header("b")));

  rclcpp::executors::SingleThreadedExecutor executor;
  executor.add_node(node);
  // spin_all(0s) runs the work that is ready and returns, so each signature sees exactly 2
  // messages, in the order they were published.
  executor.spin_all(0s);
  EXPECT_EQ(by_reference, 2);
  EXPECT_EQ(by_const_shared, 2);
  EXPECT_EQ(by_unique, 2);
  EXPECT_EQ(bound.frames, (std::vector<std::string>{"a", "b"}));
}

TEST_F(TopicsTest, KeepLastDropsTheOldestWhenTheCallbackFallsBehind)
{
  std::vector<std::string> received;
  // Ten messages arrive before spinning: the depth-3 queue keeps only the newest three, so "0" to
  // "6" are dropped, while the depth-100 queue keeps all ten.
  auto shallow = node->create_subscription<Header>(
    "burst", rclcpp::QoS(rclcpp::KeepLast(3)),
    [&](const Header & message) {received.push_back(message.frame_id);});
  std::vector<std::string> deep_received;
  auto deep = node->create_subscription<Header>(
    "burst", rclcpp::QoS(rclcpp::KeepLast(100)),
    [&](const Header & message) {deep_received.push_back(message.frame_id);});
  auto pub = node->create_publisher<Header>("burst", 10);
  for (int i = 0; i < 10; ++i) {
    pub->publish(make_header(std::to_string(i)));
  }
  rclcpp::executors::SingleThreadedExecutor executor;
  executor.add_node(node);
  executor.spin_all(0s);
  EXPECT_EQ(received, (std::vector<std::string>{"7", "8", "9"}));
  EXPECT_EQ(deep_received.size(), 10u);
}

TEST_F(TopicsTest, OnlyTheSameTopicAndTypeIsDelivered)
{
  int received = 0;
  // The absolute "/elsewhere" differs from the publisher's "elsewhere", which resolves to
  // "/ns/elsewhere", so there is no match and no count.
  auto sub = node->create_subscription<Header>("/elsewhere", 10, [&](const Header &) {++received;});
  auto pub_other_topic = node->create_publisher<Header>("elsewhere", 10);  // "/ns/elsewhere"
  pub_other_topic->publish(Header());
  rclcpp::executors::SingleThreadedExecutor executor;
  executor.add_node(node);
  executor.spin_all(0s);
  EXPECT_EQ(received, 0);
  EXPECT_EQ(pub_other_topic->get_subscription_count(), 0u);
}

TEST_F(TopicsTest, EntitiesDestroyedWhileSpinningStopCleanly)
{
  // Spinning starts before the entities exist, so they are taken up while the executor runs.
  rclcpp::executors::MultiThreadedExecutor executor(rclcpp::ExecutorOptions(), 4);
  executor.add_node(node);
  std::thread spinner([&]() {executor.spin();});

  std::atomic<int> received{0};
  auto sub = node->create_subscription<Header>(
    "flow", 10, [&](const Header &) {
      ++received;
      std::this_thread::sleep_for(1ms);
    });
  auto pub = node->create_publisher<Header>("flow", 10);
  std::atomic<bool> publishing{true};
  std::thread publisher([&]() {
      while (publishing) {
        pub->publish(Header());
        std::this_thread::sleep_for(100us);
      }
    });
  // More than 20 deliveries shows the subscription is being served before it is dropped mid-flow.
  ASSERT_TRUE(wait_for([&]() {return received > 20;}));
  sub.reset();
  const int after_reset = received;
  std::this_thread::sleep_for(50ms);
  // At most the callback that was running at the reset finishes.
  EXPECT_LE(received - after_reset, 1);
  // The publishing thread is stopped before pub is reset, so it never publishes through a dropped
  // pointer.
  publishing = false;
  publisher.join();
  pub.reset();

  // cancel ends the spin without a shutdown; TearDown shuts down afterwards.
  executor.cancel();
  spinner.join();
}

TEST_F(TopicsTest, PublishAfterShutdownIsDropped)
{
  int received = 0;
  auto sub = node->create_subscription<Header>("late", 10, [&](const Header &) {++received;});
  auto pub = node->create_publisher<Header>("late", 10);
  // After shutdown, publish must not throw, and spinning afterwards delivers nothing.
  rclcpp::shutdown();
  EXPECT_NO_THROW(pub->publish(Header()));
  rclcpp::executors::SingleThreadedExecutor executor;
  executor.add_node(node);
  executor.spin_all(0s);
  EXPECT_EQ(received, 0);
}
