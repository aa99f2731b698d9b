// Copyright 2024 Brimvale robot software. Licensed under the Apache License 2.0.
#ifndef RCLCPP__DETAIL__WAKE_SIGNAL_HPP_
#define RCLCPP__DETAIL__WAKE_SIGNAL_HPP_

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace rclcpp
{
namespace detail
{

/// The condition an executor's threads sleep on.
/**
 * Entities signal it when they get work (a message, a request, a response,
 * a new timer). The executor scans for work while holding `mutex`, so a
 * signal that comes in during a scan is seen by the next wait through
 * `generation`, and no wake-up is lost. Whoever signals must hold no lock
 * of its own at that moment: the scan takes entity locks inside `mutex`.
 */
struct WakeSignal
{
  std::mutex mutex;
  std::condition_variable condition;
  uint64_t generation{0};

  void notify()
  {
    {
      std::lock_guard<std::mutex> lock(mutex);
      ++generation;
    }
    condition.notify_one();
  }

  void notify_all()
  {
    {
      std::lock_guard<std::mutex> lock(mutex);
      ++generation;
    }
    condition.notify_all();
  }
};

}  // namespace detail
}  // namespace rclcpp

#endif  // RCLCPP__DETAIL__WAKE_SIGNAL_HPP_
