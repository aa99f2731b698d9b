// Copyright 2024 Brimvale robot software. Licensed under the Apache License 2.0.
//
// Measures the in-process executor (a benchmark, not a test):
//   1. publish -> callback latency (median and 99th percentile),
//   2. callback dispatch rate of an 8-thread MultiThreadedExecutor,
//   3. CPU time of an idle 8-thread executor serving one 10 ms timer.
// Usage: executor_benchmark [idle_seconds]   (default 10)
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "rclcpp/rclcpp.hpp"
#include "std_msgs/msg/header.hpp"

using std_msgs::msg::Header;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

namespace
{

int64_t
now_ns()
{
  // Reads the steady clock in nanoseconds; the publisher stamps with it and the callback subtracts
  // from it, so latencies compare readings of the same clock in one process.
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
    Clock::now().time_since_epoch()).count();
}

double
cpu_seconds()
{
  // RUSAGE_SELF covers every thread of the process, including the executor threads and the
  // publishing thread, so the figures are for the whole process.
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

/// Spins an 8-thread executor for the lifetime of the object.
class Spinner
{
public:
  // executor_ is declared before thread_, so it is fully built before the spin thread starts using
  // it.
  explicit Spinner(const rclcpp::Node::SharedPtr & node)
  : executor_(rclcpp::ExecutorOptions(), 8, true)
  {
    executor_.add_node(node);
    thread_ = std::thread([this]() {executor_.spin();});
  }
  ~Spinner()
  {
    // cancel must come first: spin() blocks, and join() would wait for it forever.
    executor_.cancel();
    thread_.join();
  }

private:
  rclcpp::executors::MultiThreadedExecutor executor_;
  std::thread thread_;
};

void
latency()
{
  auto node = std::make_shared<rclcpp::Node>("latency_bench");
  constexpr int kSamples = 20000;
  std::vector<int64_t> samples;
  samples.reserve(kSamples);
  std::mutex mutex;
  auto sub = node->create_subscription<Header>(
    "latency", rclcpp::QoS(rclcpp::KeepLast(100)).reliable(),
    [&](const Header & message) {
      // Rebuilds the send time from the stamp, e.g. t = 1234567890123 gives sec 1234 and nanosec
      // 567890123, which sum back to t.
      const int64_t sent = static_cast<int64_t>(message.stamp.sec) * 1000000000LL +
      message.stamp.nanosec;
      std::lock_guard<std::mutex> lock(mutex);
      samples.push_back(now_ns() - sent);
    });
  auto pub = node->create_publisher<Header>("latency", 100);
  Spinner spinner(node);
  // Gives the spin threads time to start before the first publish.
  std::this_thread::sleep_for(50ms);
  for (int i = 0; i < kSamples; ++i) {
    Header message;
    const int64_t t = now_ns();
    message.stamp.sec = static_cast<int32_t>(t / 1000000000LL);
    message.stamp.nanosec = static_cast<uint32_t>(t % 1000000000LL);
    pub->publish(message);
    // Spacing the messages means each sample measures one delivery rather than waiting behind a
    // backlog in the depth-100 queue.
    std::this_thread::sleep_for(50us);
  }
  // Lets the last callbacks land; the lock then keeps any late callback from appending while the
  // samples are sorted.
  std::this_thread::sleep_for(100ms);
  std::lock_guard<std::mutex> lock(mutex);
  std::sort(samples.begin(), samples.end());
  const auto at = [&samples](double q) {
      // Index truncates q*(n-1): with 20000 samples, 0.5 picks 9999 and 0.99 picks 19799.
      return samples[static_cast<size_t>(q * static_cast<double>(samples.size() - 1))] / 1000.0;
    };
  std::printf(
    "publish->callback latency: %zu samples, median %.1f us, p99 %.1f us, max %.1f us\n",
    samples.size(), at(0.5), at(0.99), samples.back() / 1000.0);
}

void
dispatch_rate()
{
  auto node = std::make_shared<rclcpp::Node>("rate_bench");
  constexpr int kTopics = 8;
  constexpr int kMessagesPerTopic = 25000;
  std::atomic<int> received{0};
  std::vector<rclcpp::CallbackGroup::SharedPtr> groups;
  std::vector<rclcpp::Subscription<Header>::SharedPtr> subscriptions;
  std::vector<rclcpp::Publisher<Header>::SharedPtr> publishers;
  for (int i = 0; i < kTopics; ++i) {
    // A separate mutually exclusive group per topic lets the 8 threads serve different topics at
    // once, while one topic's callbacks never overlap.
    groups.push_back(node->create_callback_group(rclcpp::CallbackGroupType::MutuallyExclusive));
    rclcpp::SubscriptionOptions options;
    options.callback_group = groups.back();
    const std::string topic = "rate" + std::to_string(i);
    subscriptions.push_back(
      node->create_subscription<Header>(
        topic, rclcpp::QoS(rclcpp::KeepAll()), [&](const Header &) {++received;}, options));
    publishers.push_back(node->create_publisher<Header>(topic, 10));
  }
  Spinner spinner(node);
  const auto start = Clock::now();
  const double cpu_start = cpu_seconds();
  Header message;
  for (int n = 0; n < kMessagesPerTopic; ++n) {
    for (auto & pub : publishers) {
      pub->publish(message);
    }
  }
  const int total = kTopics * kMessagesPerTopic;
  // Ends only once every callback has run, so the wall time covers both publishing and dispatch.
  while (received < total) {
    std::this_thread::sleep_for(100us);
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  std::printf(
    "dispatch rate (8 threads, %d topics in own groups, %d messages): %.0f callbacks/s, "
    "CPU %.2f s over %.2f s wall\n",
    kTopics, total, total / seconds, cpu_seconds() - cpu_start, seconds);
}

void
idle_cpu(int seconds)
{
  auto node = std::make_shared<rclcpp::Node>("idle_bench");
  std::atomic<int> ticks{0};
  auto timer = node->create_wall_timer(10ms, [&]() {++ticks;});
  Spinner spinner(node);
  // Skips startup, so only steady-state timer calls and CPU time are measured; about 100 calls per
  // second are expected.
  std::this_thread::sleep_for(100ms);
  const int ticks_start = ticks;
  const double cpu_start = cpu_seconds();
  std::this_thread::sleep_for(std::chrono::seconds(seconds));
  const double cpu = cpu_seconds() - cpu_start;
  // The share of one core is cpu/seconds, e.g. 0.05 s over 10 s prints 0.50%.
  std::printf(
    "idle executor (8 threads, one 10 ms timer) over %d s: %d timer calls, CPU %.3f s "
    "(%.2f%% of one core)\n",
    seconds, ticks - ticks_start, cpu, 100.0 * cpu / seconds);
}

}  // namespace

int
main(int argc, char ** argv)
{
  // atoi yields 0 for a non-numeric argument.
  const int idle_seconds = argc > 1 ? std::atoi(argv[1]) : 10;
  // Hands rclcpp only the program name and installs no signal handlers, so the idle-seconds
  // argument is never parsed as a ROS argument.
  rclcpp::init(1, argv, rclcpp::InitOptions(), rclcpp::SignalHandlerOptions::None);
  latency();
  dispatch_rate();
  idle_cpu(idle_seconds);
  rclcpp::shutdown();
  return 0;
}
