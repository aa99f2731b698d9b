// Copyright 2024 Brimvale robot software. Licensed under the Apache License 2.0.
//
// Wall timers: firing in their group, cancel and reset, destruction, bad periods.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <thread>

#include "rclcpp/rclcpp.hpp"
#include "wait_for.hpp"

using namespace std::chrono_literals;

namespace
{

class TimersTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    rclcpp::init(0, nullptr, rclcpp::InitOptions(), rclcpp::SignalHandlerOptions::None);
    node = std::make_shared<rclcpp::Node>("timers");
    // Before spinning: an executor that spins already would take up a group
    // made now only when something else woke it.
    group = node->create_callback_group(rclcpp::CallbackGroupType::MutuallyExclusive);
    executor = std::make_shared<rclcpp::executors::MultiThreadedExecutor>(
      rclcpp::ExecutorOptions(), 4);
    executor->add_node(node);
    spinner = std::thread([this]() {executor->spin();});
  }

  void TearDown() override
  {
    rclcpp::shutdown();
    spinner.join();
  }

  rclcpp::Node::SharedPtr node;
  rclcpp::CallbackGroup::SharedPtr group;
  rclcpp::executors::MultiThreadedExecutor::SharedPtr executor;
  std::thread spinner;
  // Outlives every callback: spinning stops in TearDown.
  std::atomic<int> ticks{0};
};

}  // namespace

TEST_F(TimersTest, TimerCreatedWhileSpinningFiresRepeatedlyInItsGroup)
{
  rclcpp::TimerBase::SharedPtr timer = node->create_wall_timer(2ms, [this]() {++ticks;}, group);
  EXPECT_TRUE(wait_for([&]() {return ticks >= 5;}));
}

TEST_F(TimersTest, CallbackMayTakeTheTimer)
{
  auto timer = node->create_wall_timer(
    1ms, [this](rclcpp::TimerBase & self) {
      if (++ticks == 3) {
        self.cancel();
      }
    });
  ASSERT_TRUE(wait_for([&]() {return timer->is_canceled();}));
  std::this_thread::sleep_for(20ms);
  EXPECT_EQ(ticks, 3);
  timer->reset();
  EXPECT_TRUE(wait_for([&]() {return ticks > 3;}));
}

TEST_F(TimersTest, DestroyedTimerStopsFiring)
{
  auto timer = node->create_wall_timer(1ms, [this]() {++ticks;});
  ASSERT_TRUE(wait_for([&]() {return ticks >= 3;}));
  timer.reset();
  const int after_reset = ticks;
  std::this_thread::sleep_for(30ms);
  EXPECT_LE(ticks - after_reset, 1);
}

TEST_F(TimersTest, NegativePeriodIsRefused)
{
  EXPECT_THROW(node->create_wall_timer(-1ms, []() {}), std::invalid_argument);
}

TEST_F(TimersTest, GroupOfAnotherNodeIsRefused)
{
  auto other = std::make_shared<rclcpp::Node>("other");
  auto foreign = other->create_callback_group(rclcpp::CallbackGroupType::MutuallyExclusive);
  EXPECT_THROW(node->create_wall_timer(1ms, []() {}, foreign), std::runtime_error);
}
