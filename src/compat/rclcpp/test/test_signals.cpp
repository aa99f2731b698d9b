// Copyright 2024 Brimvale robot software. Licensed under the Apache License 2.0.
//
// SIGINT and SIGTERM shut ROS down and end every spin; a handler that the
// program installs after init replaces rclcpp's.
#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <memory>
#include <thread>

#include "rclcpp/rclcpp.hpp"
#include "wait_for.hpp"

using namespace std::chrono_literals;

namespace
{

// Counts calls of own_handler for the whole program, so the second test expects 1 and then 2; it
// is atomic because a signal handler writes it.
std::atomic<int> g_own_handler_calls{0};

void
own_handler(int)
{
  ++g_own_handler_calls;
}

// Parameterised by the signal number. TearDown shuts down, so a test that fails before raising the
// signal still leaves no running context for the next test.
class SignalsTest : public ::testing::TestWithParam<int>
{
protected:
  void TearDown() override
  {
    rclcpp::shutdown();
  }
};

}  // namespace

TEST_P(SignalsTest, SignalEndsSpinInEveryThread)
{
  rclcpp::init(0, nullptr, rclcpp::InitOptions(), rclcpp::SignalHandlerOptions::All);
  EXPECT_TRUE(rclcpp::signal_handlers_installed());
  auto node = std::make_shared<rclcpp::Node>("signalled");
  std::atomic<int> ticks{0};
  auto timer = node->create_wall_timer(1ms, [&]() {++ticks;});
  rclcpp::executors::MultiThreadedExecutor executor(rclcpp::ExecutorOptions(), 8);
  executor.add_node(node);
  std::thread spinner([&]() {executor.spin();});
  // More than two ticks proves the executor threads are spinning, so the join below checks that
  // the signal ends a spin that is already running.
  ASSERT_TRUE(wait_for([&]() {return ticks > 2;}));

  // The handler installed by init shuts the default context down, and that ends spin in all eight
  // threads, so join returns.
  std::raise(GetParam());
  spinner.join();
  EXPECT_FALSE(rclcpp::ok());
  EXPECT_EQ(rclcpp::contexts::get_global_default_context()->shutdown_reason(), "signal handler");
}

INSTANTIATE_TEST_SUITE_P(SigintAndSigterm, SignalsTest, ::testing::Values(SIGINT, SIGTERM));

TEST(SignalOptionsTest, HandlerInstalledAfterInitReplacesRclcpps)
{
  struct sigaction original {};
  // Saves the handler from before init so it can be restored at the end; otherwise own_handler
  // would stay installed for later tests.
  sigaction(SIGINT, nullptr, &original);
  rclcpp::init(0, nullptr, rclcpp::InitOptions(), rclcpp::SignalHandlerOptions::All);
  std::signal(SIGINT, own_handler);
  std::raise(SIGINT);
  EXPECT_EQ(g_own_handler_calls, 1);
  // Gives any shutdown that the signal might trigger time to happen before ok() is checked.
  std::this_thread::sleep_for(20ms);
  EXPECT_TRUE(rclcpp::ok());
  rclcpp::shutdown();
  // Shutting down does not take the program's handler away.
  std::raise(SIGINT);
  EXPECT_EQ(g_own_handler_calls, 2);
  sigaction(SIGINT, &original, nullptr);
}

TEST(SignalOptionsTest, NoneInstallsNothing)
{
  rclcpp::init(0, nullptr, rclcpp::InitOptions(), rclcpp::SignalHandlerOptions::None);
  EXPECT_FALSE(rclcpp::signal_handlers_installed());
  rclcpp::shutdown();
}
