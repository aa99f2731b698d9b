// Copyright 2024 Brimvale robot software. Licensed under the Apache License 2.0.
#include "rclcpp/time.hpp"

#include <limits>
#include <stdexcept>
#include <string>

#include "rclcpp/utilities.hpp"

namespace rclcpp
{

namespace
{

// Nanoseconds per second, used both to build the single int64 count and to split it back into
// seconds and nanoseconds.
constexpr int64_t kNsPerSecond = 1000000000LL;

// Throws instead of returning false, so every comparison operator that calls it fails on times
// from different clock types.
void
check_same_clock(const Time & lhs, const Time & rhs)
{
  if (lhs.get_clock_type() != rhs.get_clock_type()) {
    throw std::runtime_error("can't compare times with different time sources");
  }
}

}  // namespace

// The count is built before the sign check, and nanoseconds is added as given without carrying
// into seconds, so (1, 1500000000) stores 2500000000 ns, the same as (2, 500000000).
Time::Time(int32_t seconds, uint32_t nanoseconds, rcl_clock_type_t clock_type)
: nanoseconds_(static_cast<int64_t>(seconds) * kNsPerSecond + nanoseconds),
  clock_type_(clock_type)
{
  if (seconds < 0) {
    throw std::runtime_error("cannot store a negative time point in rclcpp::Time");
  }
}

Time::Time(int64_t nanoseconds, rcl_clock_type_t clock_type)
: nanoseconds_(nanoseconds), clock_type_(clock_type)
{
  if (nanoseconds < 0) {
    throw std::runtime_error("cannot store a negative time point in rclcpp::Time");
  }
}

Time::Time(const Time & rhs) = default;

Time::Time(Time && rhs) noexcept = default;

// Same combination as the seconds/nanoseconds constructor, but here the sign is checked before
// nanoseconds_ is written.
Time::Time(const builtin_interfaces::msg::Time & time_msg, rcl_clock_type_t clock_type)
: clock_type_(clock_type)
{
  if (time_msg.sec < 0) {
    throw std::runtime_error("cannot store a negative time point in rclcpp::Time");
  }
  nanoseconds_ = static_cast<int64_t>(time_msg.sec) * kNsPerSecond + time_msg.nanosec;
}

Time::~Time() = default;

// The constructors here reject negative counts, so division and remainder both stay non-negative:
// 1500000000 ns gives sec 1 and nanosec 500000000.
Time::operator builtin_interfaces::msg::Time() const
{
  builtin_interfaces::msg::Time msg_time;
  msg_time.sec = static_cast<int32_t>(nanoseconds_ / kNsPerSecond);
  msg_time.nanosec = static_cast<uint32_t>(nanoseconds_ % kNsPerSecond);
  return msg_time;
}

Time &
Time::operator=(const Time & rhs) = default;

// Builds a Time from the message with that constructor's default clock type, so this object's
// clock type is replaced rather than kept.
Time &
Time::operator=(const builtin_interfaces::msg::Time & time_msg)
{
  *this = Time(time_msg);
  return *this;
}

Time &
Time::operator=(Time && rhs) noexcept = default;

bool
Time::operator==(const rclcpp::Time & rhs) const
{
  check_same_clock(*this, rhs);
  return nanoseconds_ == rhs.nanoseconds_;
}

bool
Time::operator!=(const rclcpp::Time & rhs) const
{
  // Goes through operator==, so it also throws on mismatched clock types instead of returning
  // true.
  return !(*this == rhs);
}

bool
Time::operator<(const rclcpp::Time & rhs) const
{
  check_same_clock(*this, rhs);
  return nanoseconds_ < rhs.nanoseconds_;
}

bool
Time::operator<=(const rclcpp::Time & rhs) const
{
  check_same_clock(*this, rhs);
  return nanoseconds_ <= rhs.nanoseconds_;
}

bool
Time::operator>=(const rclcpp::Time & rhs) const
{
  check_same_clock(*this, rhs);
  return nanoseconds_ >= rhs.nanoseconds_;
}

bool
Time::operator>(const rclcpp::Time & rhs) const
{
  check_same_clock(*this, rhs);
  return nanoseconds_ > rhs.nanoseconds_;
}

// The overflow and underflow checks guard only the int64 sum. A sum that is merely negative, such
// as 5 s plus a -7 s Duration, passes them and then makes the Time constructor throw
// runtime_error. This object's clock type is kept.
Time
Time::operator+(const rclcpp::Duration & rhs) const
{
  if (rclcpp::add_will_overflow(rhs.nanoseconds(), this->nanoseconds())) {
    throw std::overflow_error("addition leads to int64_t overflow");
  }
  if (rclcpp::add_will_underflow(rhs.nanoseconds(), this->nanoseconds())) {
    throw std::underflow_error("addition leads to int64_t underflow");
  }
  return Time(this->nanoseconds() + rhs.nanoseconds(), this->get_clock_type());
}

// Unlike a Time result, the Duration may be negative: 3 s minus 5 s gives -2 s. Mismatched clocks
// are checked here directly, with a message that names subtraction.
Duration
Time::operator-(const rclcpp::Time & rhs) const
{
  if (clock_type_ != rhs.clock_type_) {
    throw std::runtime_error("can't subtract times with different time sources");
  }
  if (rclcpp::sub_will_overflow(nanoseconds_, rhs.nanoseconds_)) {
    throw std::overflow_error("time subtraction leads to int64_t overflow");
  }
  if (rclcpp::sub_will_underflow(nanoseconds_, rhs.nanoseconds_)) {
    throw std::underflow_error("time subtraction leads to int64_t underflow");
  }
  return Duration::from_nanoseconds(nanoseconds_ - rhs.nanoseconds_);
}

// A result below zero, such as 2 s minus 3 s, passes the int64 checks and then makes the Time
// constructor throw. The clock type is kept.
Time
Time::operator-(const rclcpp::Duration & rhs) const
{
  if (rclcpp::sub_will_overflow(nanoseconds_, rhs.nanoseconds())) {
    throw std::overflow_error("time subtraction leads to int64_t overflow");
  }
  if (rclcpp::sub_will_underflow(nanoseconds_, rhs.nanoseconds())) {
    throw std::underflow_error("time subtraction leads to int64_t underflow");
  }
  return Time(nanoseconds_ - rhs.nanoseconds(), clock_type_);
}

// If operator+ throws, the assignment never happens and this object is left unchanged.
Time &
Time::operator+=(const rclcpp::Duration & rhs)
{
  *this = *this + rhs;
  return *this;
}

Time &
Time::operator-=(const rclcpp::Duration & rhs)
{
  *this = *this - rhs;
  return *this;
}

rcl_time_point_value_t
Time::nanoseconds() const
{
  return nanoseconds_;
}

Time
Time::max(rcl_clock_type_t clock_type)
{
  // The largest value the message conversion can express: INT32_MAX seconds plus 999999999 ns.
  return Time(std::numeric_limits<int32_t>::max(), 999999999, clock_type);
}

double
Time::seconds() const
{
  // A double has a 53-bit mantissa, so past about 2^53 ns (roughly 104 days) the result no longer
  // resolves single nanoseconds.
  return std::chrono::duration<double>(std::chrono::nanoseconds(nanoseconds_)).count();
}

rcl_clock_type_t
Time::get_clock_type() const
{
  return clock_type_;
}

Time
operator+(const rclcpp::Duration & lhs, const rclcpp::Time & rhs)
{
  // Lets a Duration appear on the left; the work and checks are those of Time + Duration.
  return rhs + lhs;
}

}  // namespace rclcpp
