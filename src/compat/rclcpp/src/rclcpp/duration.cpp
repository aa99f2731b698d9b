// Copyright 2024 Brimvale robot software. Licensed under the Apache License 2.0.
#include "rclcpp/duration.hpp"

#include <cmath>
#include <limits>
#include <stdexcept>

#include "rclcpp/utilities.hpp"

namespace rclcpp
{

namespace
{
constexpr int64_t kNsPerSecond = 1000000000LL;
}  // namespace

// Nanoseconds are not limited to below one second: (1, 1500000000) gives 2.5 s.
Duration::Duration(int32_t seconds, uint32_t nanoseconds)
: nanoseconds_(static_cast<int64_t>(seconds) * kNsPerSecond + nanoseconds)
{}

Duration::Duration(std::chrono::nanoseconds nanoseconds)
: nanoseconds_(nanoseconds.count())
{}

Duration::Duration(const builtin_interfaces::msg::Duration & duration_msg)
: nanoseconds_(static_cast<int64_t>(duration_msg.sec) * kNsPerSecond + duration_msg.nanosec)
{}

Duration::Duration()
: nanoseconds_(0)
{}

Duration::operator builtin_interfaces::msg::Duration() const
{
  builtin_interfaces::msg::Duration msg_duration;
  constexpr rcl_duration_value_t kDivisor = kNsPerSecond;
  constexpr int32_t max_s = std::numeric_limits<int32_t>::max();
  constexpr int32_t min_s = std::numeric_limits<int32_t>::min();
  constexpr uint32_t max_ns = kNsPerSecond - 1;
  // The split keeps nanosec within 0..999999999. For -1.5 s, std::div gives quot -1 and rem
  // -500000000, so the negative branch yields sec -2 and nanosec 500000000.
  const auto result = std::div(nanoseconds_, kDivisor);
  if (result.rem >= 0) {
    // saturate if we will overflow
    if (result.quot > max_s) {
      msg_duration.sec = max_s;
      msg_duration.nanosec = max_ns;
    } else {
      msg_duration.sec = static_cast<int32_t>(result.quot);
      msg_duration.nanosec = static_cast<uint32_t>(result.rem);
    }
  } else {
    if (result.quot <= min_s) {
      msg_duration.sec = min_s;
      msg_duration.nanosec = 0u;
    } else {
      msg_duration.sec = static_cast<int32_t>(result.quot - 1);
      msg_duration.nanosec = static_cast<uint32_t>(kDivisor + result.rem);
    }
  }
  return msg_duration;
}

Duration &
Duration::operator=(const builtin_interfaces::msg::Duration & duration_msg)
{
  *this = Duration(duration_msg);
  return *this;
}

bool
Duration::operator==(const rclcpp::Duration & rhs) const
{
  return nanoseconds_ == rhs.nanoseconds_;
}

bool
Duration::operator!=(const rclcpp::Duration & rhs) const
{
  return nanoseconds_ != rhs.nanoseconds_;
}

bool
Duration::operator<(const rclcpp::Duration & rhs) const
{
  return nanoseconds_ < rhs.nanoseconds_;
}

bool
Duration::operator<=(const rclcpp::Duration & rhs) const
{
  return nanoseconds_ <= rhs.nanoseconds_;
}

bool
Duration::operator>=(const rclcpp::Duration & rhs) const
{
  return nanoseconds_ >= rhs.nanoseconds_;
}

bool
Duration::operator>(const rclcpp::Duration & rhs) const
{
  return nanoseconds_ > rhs.nanoseconds_;
}

namespace
{

// Only operands of the same sign can overflow, so mixed signs pass. Magnitudes are compared in
// uint64, where the sum cannot wrap for valid inputs. Two positives throw overflow_error, two
// negatives throw underflow_error.
void
bounds_check_duration_sum(int64_t lhsns, int64_t rhsns, uint64_t max)
{
  auto abs_lhs = static_cast<uint64_t>(std::abs(lhsns));
  auto abs_rhs = static_cast<uint64_t>(std::abs(rhsns));

  if (lhsns > 0 && rhsns > 0) {
    if (abs_lhs + abs_rhs > max) {
      throw std::overflow_error("addition leads to int64_t overflow");
    }
  } else if (lhsns < 0 && rhsns < 0) {
    if (abs_lhs + abs_rhs > max) {
      throw std::underflow_error("addition leads to int64_t underflow");
    }
  }
}

// Only a magnitude above 1 can grow the value. For dns 5e18 and scale 2, max/2 is about 4.61e18,
// below 5e18, so it throws. The sign of the product chooses overflow or underflow.
void
bounds_check_duration_scale(int64_t dns, double scale, uint64_t max)
{
  auto abs_dns = static_cast<uint64_t>(std::abs(dns));
  auto abs_scale = std::abs(scale);
  if (abs_scale > 1.0 && abs_dns >
    static_cast<uint64_t>(static_cast<long double>(max) / static_cast<long double>(abs_scale)))
  {
    if ((dns > 0 && scale > 0) || (dns < 0 && scale < 0)) {
      throw std::overflow_error("duration scaling leads to int64_t overflow");
    } else {
      throw std::underflow_error("duration scaling leads to int64_t underflow");
    }
  }
}

}  // namespace

Duration
Duration::operator+(const rclcpp::Duration & rhs) const
{
  bounds_check_duration_sum(
    this->nanoseconds_, rhs.nanoseconds_, std::numeric_limits<rcl_duration_value_t>::max());
  return Duration::from_nanoseconds(nanoseconds_ + rhs.nanoseconds_);
}

Duration &
Duration::operator+=(const rclcpp::Duration & rhs)
{
  *this = *this + rhs;
  return *this;
}

Duration
Duration::operator-(const rclcpp::Duration & rhs) const
{
  // Subtraction reuses the sum check by negating rhs.
  bounds_check_duration_sum(
    this->nanoseconds_, -rhs.nanoseconds_, std::numeric_limits<rcl_duration_value_t>::max());
  return Duration::from_nanoseconds(nanoseconds_ - rhs.nanoseconds_);
}

Duration &
Duration::operator-=(const rclcpp::Duration & rhs)
{
  *this = *this - rhs;
  return *this;
}

Duration
Duration::operator-() const
{
  return Duration::from_nanoseconds(-nanoseconds_);
}

Duration
Duration::operator*(double scale) const
{
  // NaN or infinity is rejected first, because the bounds check cannot rank them.
  if (!std::isfinite(scale)) {
    throw std::runtime_error("abnormal scale in rclcpp::Duration");
  }
  bounds_check_duration_scale(
    this->nanoseconds_, scale, std::numeric_limits<rcl_duration_value_t>::max());
  long double scale_ld = static_cast<long double>(scale);
  // The product is formed in long double and truncated toward zero.
  return Duration::from_nanoseconds(
    static_cast<rcl_duration_value_t>(static_cast<long double>(nanoseconds_) * scale_ld));
}

Duration &
Duration::operator*=(double scale)
{
  *this = *this * scale;
  return *this;
}

Duration
Duration::max()
{
  // This is INT32_MAX seconds plus 999999999 ns, the largest value a message can carry, far below
  // the int64 limit.
  return Duration(std::numeric_limits<int32_t>::max(), 999999999);
}

rcl_duration_value_t
Duration::nanoseconds() const
{
  return nanoseconds_;
}

double
Duration::seconds() const
{
  // A double holds about 15 to 16 significant digits, so large nanosecond counts lose their low
  // digits.
  return std::chrono::duration<double>(std::chrono::nanoseconds(nanoseconds_)).count();
}

Duration
Duration::from_seconds(double seconds)
{
  // Truncates toward zero: 1.5 gives 1500000000 ns.
  return Duration::from_nanoseconds(static_cast<int64_t>(seconds * 1e9));
}

Duration
Duration::from_nanoseconds(rcl_duration_value_t nanoseconds)
{
  return Duration(std::chrono::nanoseconds(nanoseconds));
}

Duration
Duration::from_rmw_time(rmw_time_t duration)
{
  // The arithmetic is done in uint64, because sec is unsigned, and the result is then cast to the
  // signed type.
  return Duration::from_nanoseconds(
    static_cast<rcl_duration_value_t>(duration.sec * kNsPerSecond + duration.nsec));
}

rmw_time_t
Duration::to_rmw_time() const
{
  // Negative spans throw; otherwise 2.5 s splits into sec 2 and nsec 500000000.
  if (nanoseconds_ < 0) {
    throw std::runtime_error("rmw_time_t cannot be negative");
  }
  rmw_time_t result;
  result.sec = static_cast<uint64_t>(nanoseconds_ / kNsPerSecond);
  result.nsec = static_cast<uint64_t>(nanoseconds_ % kNsPerSecond);
  return result;
}

}  // namespace rclcpp
