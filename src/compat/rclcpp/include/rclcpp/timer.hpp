// Copyright 2024 Brimvale robot software. Licensed under the Apache License 2.0.
#ifndef RCLCPP__TIMER_HPP_
#define RCLCPP__TIMER_HPP_

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <type_traits>
#include <utility>

#include "rclcpp/clock.hpp"
#include "rclcpp/context.hpp"
#include "rclcpp/detail/executable.hpp"
#include "rclcpp/macros.hpp"
#include "rclcpp/visibility_control.hpp"

namespace rclcpp
{

/// A periodic trigger on the steady clock.
/**
 * The executor runs the callback when the period has elapsed. Missed
 * periods are skipped rather than run in a burst, and a timer never runs
 * concurrently with itself, even in a reentrant group. Dropping the last
 * reference to a timer stops it.
 */
class TimerBase : public detail::Executable
{
public:
  RCLCPP_SMART_PTR_DEFINITIONS_NOT_COPYABLE(TimerBase)

  /// \throws std::invalid_argument if the period is negative
  RCLCPP_PUBLIC
  explicit TimerBase(
    Clock::SharedPtr clock,
    std::chrono::nanoseconds period,
    rclcpp::Context::SharedPtr context);

  RCLCPP_PUBLIC
  ~TimerBase() override;

  /// Cancel the timer; it does not fire again until reset().
  RCLCPP_PUBLIC
  void
  cancel();

  /// Return the timer cancellation state.
  RCLCPP_PUBLIC
  bool
  is_canceled();

  /// Ensure the timer is not canceled and restart its period from now.
  RCLCPP_PUBLIC
  void
  reset();

  /// Call the callback function when the timer signal is emitted.
  RCLCPP_PUBLIC
  virtual void
  execute_callback() = 0;

  RCLCPP_PUBLIC
  std::shared_ptr<const rclcpp::Clock>
  get_clock() const;

  /// Check how long the timer has until its next scheduled callback.
  RCLCPP_PUBLIC
  std::chrono::nanoseconds
  time_until_trigger();

  /// Is the clock steady (i.e. is the time between ticks constant?)
  RCLCPP_PUBLIC
  bool is_steady();

  /// Check if the timer is ready to trigger the callback.
  RCLCPP_PUBLIC
  bool is_ready();

  RCLCPP_PUBLIC
  std::shared_ptr<void> take_ready_work(TimePoint now) override;

  RCLCPP_PUBLIC
  bool has_ready_work(TimePoint now) const override;

  RCLCPP_PUBLIC
  void execute(std::shared_ptr<void> work) override;

  RCLCPP_PUBLIC
  bool next_deadline(TimePoint & deadline) const override;

protected:
  Clock::SharedPtr clock_;

private:
  const std::chrono::nanoseconds period_;
  mutable std::mutex mutex_;
  TimePoint next_call_;
  bool canceled_{false};
  bool running_{false};
};

using VoidCallbackType = std::function<void ()>;
using TimerCallbackType = std::function<void (TimerBase &)>;

/// Generic timer. Periodically executes a user-specified callback.
template<
  typename FunctorT,
  typename std::enable_if<
    std::is_invocable_v<FunctorT &> || std::is_invocable_v<FunctorT &, TimerBase &>
  >::type * = nullptr
>
class GenericTimer : public TimerBase
{
public:
  RCLCPP_SMART_PTR_DEFINITIONS(GenericTimer)

  /// Default constructor.
  explicit GenericTimer(
    Clock::SharedPtr clock, std::chrono::nanoseconds period, FunctorT && callback,
    rclcpp::Context::SharedPtr context
  )
  : TimerBase(clock, period, context), callback_(std::forward<FunctorT>(callback))
  {}

  ~GenericTimer() override
  {
    // Stop the timer from running.
    cancel();
  }

  void
  execute_callback() override
  {
    if constexpr (std::is_invocable_v<FunctorT &>) {
      callback_();
    } else {
      callback_(*this);
    }
  }

protected:
  RCLCPP_DISABLE_COPY(GenericTimer)

  FunctorT callback_;
};

template<
  typename FunctorT,
  typename std::enable_if<
    std::is_invocable_v<FunctorT &> || std::is_invocable_v<FunctorT &, TimerBase &>
  >::type * = nullptr
>
class WallTimer : public GenericTimer<FunctorT>
{
public:
  RCLCPP_SMART_PTR_DEFINITIONS(WallTimer)

  WallTimer(
    std::chrono::nanoseconds period,
    FunctorT && callback,
    rclcpp::Context::SharedPtr context)
  : GenericTimer<FunctorT>(
      std::make_shared<Clock>(RCL_STEADY_TIME), period, std::move(callback), context)
  {}

protected:
  RCLCPP_DISABLE_COPY(WallTimer)
};

}  // namespace rclcpp

#endif  // RCLCPP__TIMER_HPP_
