#pragma once

#include <cmath>
#include <limits>
#include <stdexcept>
#include <type_traits>

namespace BT
{
namespace details
{
// Integer comparisons that are correct across signedness (std::cmp_* arrives only in C++20).
template <typename A, typename B>
constexpr bool lessThan(A a, B b)
{
  if constexpr (std::is_signed<A>::value == std::is_signed<B>::value)
  {
    return a < b;
  }
  else if constexpr (std::is_signed<A>::value)
  {
    return a < 0 || static_cast<std::make_unsigned_t<A>>(a) < b;
  }
  else
  {
    return b >= 0 && a < static_cast<std::make_unsigned_t<B>>(b);
  }
}

/// Converts one arithmetic value into another and refuses any conversion that loses
/// information: out-of-range integers, truncated fractions and non-0/1 values into bool.
template <typename SRC, typename DST>
inline DST convertNumber(SRC source)
{
  static_assert(std::is_arithmetic<SRC>::value && std::is_arithmetic<DST>::value,
                "convertNumber works on arithmetic types");
  if constexpr (std::is_same<DST, bool>::value)
  {
    if (source != SRC(0) && source != SRC(1))
    {
      throw std::runtime_error("Implicit casting to bool is not allowed");
    }
    return source == SRC(1);
  }
  else if constexpr (std::is_integral<DST>::value && std::is_integral<SRC>::value)
  {
    if (lessThan(source, std::numeric_limits<DST>::min()) ||
        lessThan(std::numeric_limits<DST>::max(), source))
    {
      throw std::runtime_error("Value outside the max/min numerical limit");
    }
    return static_cast<DST>(source);
  }
  else if constexpr (std::is_integral<DST>::value)
  {
    // floating point source
    if (!std::isfinite(source) || std::trunc(source) != source)
    {
      throw std::runtime_error("Floating point truncated");
    }
    const long double value = source;
    if (value < static_cast<long double>(std::numeric_limits<DST>::min()) ||
        value > static_cast<long double>(std::numeric_limits<DST>::max()))
    {
      throw std::runtime_error("Value outside the max/min numerical limit");
    }
    return static_cast<DST>(source);
  }
  else
  {
    // floating point destination
    if constexpr (std::is_floating_point<SRC>::value && sizeof(DST) < sizeof(SRC))
    {
      if (std::isfinite(source) && std::fabs(source) > std::numeric_limits<DST>::max())
      {
        throw std::runtime_error("Value outside the max/min numerical limit");
      }
    }
    return static_cast<DST>(source);
  }
}

}  // namespace details
}  // namespace BT
