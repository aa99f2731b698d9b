// Copyright 2024 Brimvale robot software. Licensed under the Apache License 2.0.
#include "rclcpp/executors/multi_threaded_executor.hpp"

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <thread>
#include <vector>

namespace rclcpp
{
namespace executors
{

// A number_of_threads of 0 means one thread per hardware thread, with at least two: on an 8-core
// machine 8 threads run, and if hardware_concurrency() reports 0 the max still gives 2.
MultiThreadedExecutor::MultiThreadedExecutor(
  const rclcpp::ExecutorOptions & options,
  size_t number_of_threads,
  bool yield_before_execute,
  std::chrono::nanoseconds next_exec_timeout)
: rclcpp::Executor(options),
  yield_before_execute_(yield_before_execute),
  next_exec_timeout_(next_exec_timeout)
{
  number_of_threads_ = number_of_threads > 0 ?
    number_of_threads :
    std::max(std::thread::hardware_concurrency(), 2U);
}

MultiThreadedExecutor::~MultiThreadedExecutor() {}

void
MultiThreadedExecutor::spin()
{
  // exchange() sets the flag and returns its old value, so a second spin() throws at once and
  // leaves the running spin untouched.
  if (spinning.exchange(true)) {
    throw std::runtime_error("spin() called while already spinning");
  }
  SpinningGuard guard(spinning);
  look_for_new_groups();
  // Cleared before any worker starts, so an error left from an earlier spin is not rethrown.
  first_error_ = nullptr;
  std::vector<std::thread> threads;
  size_t thread_id = 0;
  // The calling thread is the last worker: with 2 threads, one std::thread runs run(0) and the
  // caller runs run(1).
  for (; thread_id < number_of_threads_ - 1; ++thread_id) {
    threads.emplace_back(&MultiThreadedExecutor::run, this, thread_id);
  }
  run(thread_id);
  for (auto & thread : threads) {
    thread.join();
  }
  // Rethrown only after every worker has joined, so no thread still uses the executor.
  if (first_error_) {
    std::rethrow_exception(first_error_);
  }
}

size_t
MultiThreadedExecutor::get_number_of_threads()
{
  return number_of_threads_;
}

void
MultiThreadedExecutor::run(size_t /*this_thread_number*/)
{
  try {
    // Each worker leaves once the context stops or spinning is cleared, for example by cancel()
    // from another worker's catch block.
    while (rclcpp::ok(this->context_) && spinning.load()) {
      rclcpp::AnyExecutable any_exec;
      // A timeout with nothing ready just rechecks the loop condition.
      if (!get_next_executable(any_exec, next_exec_timeout_)) {
        continue;
      }
      if (yield_before_execute_) {
        std::this_thread::yield();
      }
      execute_any_executable(any_exec);
    }
  } catch (...) {
    // A callback threw: stop every thread, and let spin() rethrow the first
    // error once all threads are joined.
    {
      std::lock_guard<std::mutex> lock(error_mutex_);
      if (!first_error_) {
        first_error_ = std::current_exception();
      }
    }
    cancel();
  }
}

}  // namespace executors
}  // namespace rclcpp
