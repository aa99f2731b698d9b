// What the storm found beneath the node: an executor thread that goes to
// sleep keeps a strong reference to every entity it looked at, so a
// subscription (or timer, or service) that its owner has dropped goes on
// receiving and running callbacks until that thread wakes with work. The
// node drops its subscriptions, timer and service at deactivation and makes
// new ones at activation; in between both generations are served, and a
// fault published once is queued two or three times.
//
// rclcpp drops an entity the moment its last owner lets go of it: a callback
// already running finishes, no new one starts. Disabled until the stand-in
// executor releases what it collected before it waits
// (src/compat/rclcpp/src/rclcpp/executor.cpp, get_next_executable: `keep`
// lives across the condition wait).

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "brimvale_protocol/msg/exception_handle.hpp"
#include "rclcpp/rclcpp.hpp"

namespace
{

using brimvale_protocol::msg::ExceptionHandle;
using namespace std::chrono_literals;

template<typename Predicate>
bool WaitUntil(Predicate done)
{
  const auto until = std::chrono::steady_clock::now() + 30s;
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) {
      return false;
    }
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

TEST(DroppedEntity, DISABLED_ASubscriptionDroppedWhileTheExecutorSleepsRunsNoMoreCallbacks)
{
  rclcpp::init(0, nullptr);
  auto node = std::make_shared<rclcpp::Node>("dropped_entity");
  rclcpp::executors::MultiThreadedExecutor executor(rclcpp::ExecutorOptions(), 2);
  executor.add_node(node);
  std::thread spinner([&executor]() {executor.spin();});

  std::atomic<int> received{0};
  auto subscription = node->create_subscription<ExceptionHandle>(
    "dropped_entity_topic", rclcpp::QoS(10),
    [&received](const std::shared_ptr<ExceptionHandle>) {++received;});
  auto publisher = node->create_publisher<ExceptionHandle>("dropped_entity_topic", 10);

  publisher->publish(ExceptionHandle());
  ASSERT_TRUE(WaitUntil([&received]() {return received.load() == 1;}));
  // Both executor threads go back to sleep, having looked at the subscription.
  std::this_thread::sleep_for(200ms);

  subscription.reset();
  publisher->publish(ExceptionHandle());
  // A live subscription would have run its callback long before this.
  std::this_thread::sleep_for(500ms);
  EXPECT_EQ(received.load(), 1) << "the dropped subscription still ran its callback";
  EXPECT_EQ(publisher->get_subscription_count(), 0u) << "the dropped subscription is alive";

  executor.cancel();
  spinner.join();
  rclcpp::shutdown();
}

}  // namespace
