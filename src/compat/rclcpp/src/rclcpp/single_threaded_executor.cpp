// Copyright 2024 Brimvale robot software. Licensed under the Apache License 2.0.
#include "rclcpp/executors/single_threaded_executor.hpp"

#include <stdexcept>

namespace rclcpp
{
namespace executors
{

SingleThreadedExecutor::SingleThreadedExecutor(const rclcpp::ExecutorOptions & options)
: rclcpp::Executor(options) {}

SingleThreadedExecutor::~SingleThreadedExecutor() {}

void
SingleThreadedExecutor::spin()
{
  // exchange claims the flag atomically, so a second concurrent spin() throws without disturbing
  // the first.
  if (spinning.exchange(true)) {
    throw std::runtime_error("spin() called while already spinning");
  }
  SpinningGuard guard(spinning);
  look_for_new_groups();
  // The loop ends when the context stops being ok or another thread clears spinning; a round with
  // nothing ready simply loops again.
  while (rclcpp::ok(this->context_) && spinning.load()) {
    rclcpp::AnyExecutable any_executable;
    if (get_next_executable(any_executable)) {
      execute_any_executable(any_executable);
    }
  }
}

}  // namespace executors
}  // namespace rclcpp
