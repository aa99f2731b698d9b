// Dispatch figures of the active node on the real 8-thread executor:
//  1. latency from publishing a configured fault on "exception_handle" to the
//     first condition node of its tree running, at the default 10 ms period
//     (1000 faults, one at a time, sent at random phases of the timer);
//  2. sustained rate: faults published at a fixed rate for a few seconds,
//     counting how many were handed to a worker and the backlog left;
//  3. CPU use of the idle active node with three workers, over 10 s.

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "rclcpp/rclcpp.hpp"
#include "rcutils/logging.h"

#include "core_support/probe_nodes.hpp"
#include "exception_handle_center/exception_handle_center.hpp"
#include "exception_handle_center/grpc/error_upload.hpp"

namespace
{

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
using exception_handle_center::g_node;

double CpuSeconds()
{
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec +
         usage.ru_stime.tv_usec / 1e6;
}

std::size_t QueueSize()
{
  std::lock_guard<std::mutex> lock(g_node->wait_handle_mutex);
  return g_node->wait_handle_errors.size();
}

}  // namespace

int main()
{
  setenv("AMENT_PREFIX_PATH", CORE_TEST_PREFIX, 1);
  const char * args[] = {"core_dispatch_bench", "--ros-args", "--params-file",
    CORE_TEST_PARAMS, "-p", "main_tree_xml:=/core_trees/probe_tree.xml"};
  rclcpp::init(6, args);
  rcutils_logging_set_default_logger_level(RCUTILS_LOG_SEVERITY_WARN);

  g_node = std::make_shared<exception_handle_center::ExceptionHandleCenter>();
  auto executor = std::make_shared<rclcpp::executors::MultiThreadedExecutor>(
    rclcpp::ExecutorOptions(), 8, true, std::chrono::nanoseconds(-1));
  executor->add_node(g_node->get_node_base_interface(), true);
  auto peer = std::make_shared<rclcpp::Node>("core_bench_peer");
  auto publisher = peer->create_publisher<brimvale_protocol::msg::ExceptionHandle>(
    "exception_handle", rclcpp::QoS(rclcpp::KeepLast(100)));
  executor->add_node(peer);
  g_node->configure();
  core_support::RegisterProbeNodes(g_node->factory);
  if (g_node->activate().id() != 3) {
    std::fprintf(stderr, "activation failed\n");
    return 1;
  }
  std::thread spinner([&] {executor->spin();});

  brimvale_protocol::msg::ExceptionHandle fault;
  fault.error_code = 4102;

  // 1. Latency. The probe records when it runs; the first tree node is it.
  {
    std::mt19937 random(7);
    std::uniform_int_distribution<int> phase_us(0, 10000);
    std::vector<double> latency_ms;
    for (int i = 0; i < 1000; ++i) {
      std::this_thread::sleep_for(std::chrono::microseconds(phase_us(random)));
      const auto seen = core_support::Probe::Seen().size();
      const auto sent = Clock::now();
      publisher->publish(fault);
      if (!core_support::Probe::WaitForSeen(seen + 1, 10s)) {
        std::fprintf(stderr, "fault %d never reached a worker\n", i);
        return 1;
      }
      latency_ms.push_back(
        std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
    }
    std::sort(latency_ms.begin(), latency_ms.end());
    std::printf(
      "latency fault -> first condition (1000 faults, 10 ms period): median %.2f ms, "
      "p99 %.2f ms, max %.2f ms\n", latency_ms[500], latency_ms[989], latency_ms.back());
  }

  // 2. Sustained rate.
  for (const int rate : {50, 90, 100, 120, 200}) {
    core_support::Probe::Reset();
    const auto period = std::chrono::nanoseconds(1000000000 / rate);
    const int total = rate * 5;
    auto next = Clock::now();
    for (int i = 0; i < total; ++i) {
      publisher->publish(fault);
      next += period;
      std::this_thread::sleep_until(next);
    }
    const auto backlog = QueueSize();
    // Drain, then count what reached a worker.
    const auto drain_until = Clock::now() + 30s;
    while (QueueSize() != 0 && Clock::now() < drain_until) {
      std::this_thread::sleep_for(10ms);
    }
    core_support::Probe::WaitForSeen(total, 5s);
    std::printf(
      "rate %3d/s for 5 s: published %d, handled %zu, backlog at the end of sending %zu\n",
      rate, total, core_support::Probe::Seen().size(), backlog);
  }

  // 3. Idle CPU.
  {
    std::this_thread::sleep_for(1s);
    const double cpu_before = CpuSeconds();
    const auto start = Clock::now();
    std::this_thread::sleep_for(10s);
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf(
      "idle active node, 3 workers: %.2f %% of one core over %.0f s\n",
      100.0 * (CpuSeconds() - cpu_before) / wall, wall);
  }
  std::fflush(stdout);

  g_node->deactivate();
  executor->cancel();
  spinner.join();
  executor.reset();
  exception_handle_center::ReleaseErrorUploadClient();
  g_node.reset();
  rclcpp::shutdown();
  return 0;
}
