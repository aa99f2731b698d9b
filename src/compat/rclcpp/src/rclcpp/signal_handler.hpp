// Copyright 2024 Brimvale robot software. Licensed under the Apache License 2.0.
#ifndef RCLCPP__SIGNAL_HANDLER_HPP_
#define RCLCPP__SIGNAL_HANDLER_HPP_

#include <semaphore.h>
#include <signal.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "rclcpp/utilities.hpp"

namespace rclcpp
{
namespace detail
{

/// SIGINT/SIGTERM handling that shuts the contexts down.
/**
 * The handler itself only posts a semaphore (async-signal-safe); a separate
 * thread waits on it and performs the shutdown, which takes locks and logs.
 * A handler that was installed before ours is still called after ours.
 */
class SignalHandler
{
public:
  static SignalHandler & get();

  bool install(SignalHandlerOptions options);
  bool uninstall();
  bool is_installed();
  SignalHandlerOptions get_current_signal_handler_options();

  ~SignalHandler();

private:
  SignalHandler();

  static void signal_handler(int signum, siginfo_t * info, void * context);
  static void call_previous_handler(
    const struct sigaction & previous, int signum, siginfo_t * info, void * context);
  void deferred_signal_handler();
  void stop_deferred_thread();

  std::mutex install_mutex_;
  bool installed_{false};
  SignalHandlerOptions options_{SignalHandlerOptions::None};
  struct sigaction old_sigint_ {};
  struct sigaction old_sigterm_ {};

  sem_t semaphore_;
  std::atomic<int> last_signal_{0};
  std::atomic<bool> stop_{false};
  std::thread deferred_thread_;
};

}  // namespace detail
}  // namespace rclcpp

#endif  // RCLCPP__SIGNAL_HANDLER_HPP_
