// Copyright 2024 Brimvale robot software. Licensed under the Apache License 2.0.
#include "rclcpp/timer.hpp"

#include <memory>
#include <stdexcept>

#include "rclcpp/contexts/default_context.hpp"
#include "rclcpp/exceptions.hpp"

namespace rclcpp
{

// The schedule uses std::chrono::steady_clock time points; in this file clock_ is only stored and
// returned by get_clock. A null context falls back to the global default context, and an
// uninitialized or shut-down context makes construction throw.
TimerBase::TimerBase(
  Clock::SharedPtr clock,
  std::chrono::nanoseconds period,
  rclcpp::Context::SharedPtr context)
: clock_(std::move(clock)),
  period_(period),
  next_call_(std::chrono::steady_clock::now() + period)
{
  if (period < std::chrono::nanoseconds::zero()) {
    throw std::invalid_argument("timer period cannot be negative");
  }
  if (!context) {
    context = rclcpp::contexts::get_global_default_context();
  }
  // rcl gives every timer a guard condition of the context: none after shutdown.
  if (!context->is_valid()) {
    throw exceptions::RCLError(
      RCL_RET_NOT_INIT,
      "the given context is not valid, either rcl_init() was not called or rcl_shutdown() "
      "was called.",
      "Couldn't initialize rcl timer handle");
  }
}

TimerBase::~TimerBase() = default;

void
TimerBase::cancel()
{
  std::lock_guard<std::mutex> lock(mutex_);
  canceled_ = true;
}

bool
TimerBase::is_canceled()
{
  std::lock_guard<std::mutex> lock(mutex_);
  return canceled_;
}

// Clears cancellation and restarts the period from now, not from the old deadline. notify_executor
// runs after the lock is released, so mutex_ is not held during it.
void
TimerBase::reset()
{
  {
    std::lock_guard<std::mutex> lock(mutex_);
    canceled_ = false;
    next_call_ = std::chrono::steady_clock::now() + period_;
  }
  notify_executor();
}

std::shared_ptr<const rclcpp::Clock>
TimerBase::get_clock() const
{
  return clock_;
}

// Returns nanoseconds::max() while canceled; once the deadline has passed, the result is negative.
std::chrono::nanoseconds
TimerBase::time_until_trigger()
{
  std::lock_guard<std::mutex> lock(mutex_);
  if (canceled_) {
    return std::chrono::nanoseconds::max();
  }
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
    next_call_ - std::chrono::steady_clock::now());
}

bool
TimerBase::is_steady()
{
  return true;
}

// Unlike has_ready_work, this ignores running_ and reads the current time itself.
bool
TimerBase::is_ready()
{
  std::lock_guard<std::mutex> lock(mutex_);
  return !canceled_ && std::chrono::steady_clock::now() >= next_call_;
}

// Returns null when the timer is canceled, a call is still running, or now is before the deadline.
// Otherwise it marks the timer running and returns a non-null token, so no second token is handed
// out until execute clears running_.
std::shared_ptr<void>
TimerBase::take_ready_work(TimePoint now)
{
  std::lock_guard<std::mutex> lock(mutex_);
  if (canceled_ || running_ || now < next_call_) {
    return nullptr;
  }
  // Next call one period on; periods that were missed entirely are skipped.
  next_call_ += period_;
  // Example: period 100 ms, deadline 1000, now 1350. The deadline first becomes 1100, behind is
  // 250, and 250/100 is 2, so the deadline moves by 300 to 1400, the first slot after now.
  if (next_call_ <= now && period_ > std::chrono::nanoseconds::zero()) {
    const auto behind = now - next_call_;
    next_call_ += period_ * (behind / period_ + 1);
  } else if (period_ == std::chrono::nanoseconds::zero()) {
    next_call_ = now;
  }
  running_ = true;
  return std::make_shared<bool>(true);
}

bool
TimerBase::has_ready_work(TimePoint now) const
{
  std::lock_guard<std::mutex> lock(mutex_);
  return !canceled_ && !running_ && now >= next_call_;
}

void
TimerBase::execute(std::shared_ptr<void> /*work*/)
{
  // The guard clears running_ in its destructor, so the flag is reset even when execute_callback
  // throws.
  struct RunningReset
  {
    TimerBase & timer;
    ~RunningReset()
    {
      std::lock_guard<std::mutex> lock(timer.mutex_);
      timer.running_ = false;
    }
  } reset_running{*this};
  execute_callback();
}

bool
TimerBase::next_deadline(TimePoint & deadline) const
{
  std::lock_guard<std::mutex> lock(mutex_);
  // No deadline is reported while canceled or running, matching the cases where take_ready_work
  // hands out nothing.
  if (canceled_ || running_) {
    return false;
  }
  deadline = next_call_;
  return true;
}

}  // namespace rclcpp
