#pragma once

#include <any>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <variant>

#include "behaviortree_cpp_v3/utils/convert_impl.hpp"
#include "behaviortree_cpp_v3/utils/demangle_util.h"
#include "behaviortree_cpp_v3/utils/expected.hpp"
#include "behaviortree_cpp_v3/utils/strcat.hpp"

namespace BT
{
/**
 * Type-erased value stored in a blackboard entry.
 *
 * Unlike std::any it remembers the type it was created with (type()) and allows the
 * safe conversions the library offers between numbers and enums: a value stored as an
 * enum can be read as int and the other way round, as long as nothing is lost.
 */
class Any
{
  // Arithmetic and enum values keep a numeric copy so they can be converted without
  // knowing their static type.
  using Number = std::variant<std::monostate, int64_t, uint64_t, double>;

  template <typename T>
  static constexpr bool is_number = std::is_arithmetic<T>::value || std::is_enum<T>::value;

public:
  Any() = default;

  explicit Any(const char* str) : Any(std::string(str)) {}

  template <typename T, typename = std::enable_if_t<!std::is_same<std::decay_t<T>, Any>::value &&
                                                    !std::is_array<T>::value>>
  explicit Any(const T& value) : any_(value), type_(&typeid(T)), number_(toNumber(value))
  {
  }

  bool empty() const noexcept
  {
    return !any_.has_value();
  }

  /// The type the value was stored with; typeid(void) when empty.
  const std::type_info& type() const noexcept
  {
    return *type_;
  }

  /// The type actually held; the same as type() in this implementation.
  const std::type_info& castedType() const noexcept
  {
    return any_.type();
  }

  bool isNumber() const noexcept
  {
    return number_.index() != 0;
  }

  bool isString() const noexcept
  {
    return *type_ == typeid(std::string);
  }

  /// The stored value as T, converting numbers safely; throws std::runtime_error otherwise.
  template <typename T>
  T cast() const
  {
    if (empty())
    {
      throw std::runtime_error("Any::cast failed because it is empty");
    }
    if (*type_ == typeid(T))
    {
      return std::any_cast<const T&>(any_);
    }
    auto res = convert<T>();
    if (!res)
    {
      throw std::runtime_error(res.error());
    }
    return res.value();
  }

  /// Like cast(), but reports a failed conversion instead of throwing.
  template <typename T>
  nonstd::expected<T, std::string> convert() const
  {
    if (*type_ == typeid(T))
    {
      return std::any_cast<const T&>(any_);
    }
    try
    {
      if constexpr (is_number<T>)
      {
        if (isNumber())
        {
          return std::visit([](auto n) -> T { return fromNumber<T>(n); }, number_);
        }
      }
      else if constexpr (std::is_same<T, std::string>::value)
      {
        if (auto i = std::get_if<int64_t>(&number_))
        {
          return std::to_string(*i);
        }
        if (auto u = std::get_if<uint64_t>(&number_))
        {
          return std::to_string(*u);
        }
        if (auto d = std::get_if<double>(&number_))
        {
          return std::to_string(*d);
        }
      }
    }
    catch (const std::exception& err)
    {
      return nonstd::make_unexpected(StrCat("[Any::convert]: ", err.what(), " (from [",
                                            demangle(*type_), "] to [", demangle(typeid(T)), "])"));
    }
    return nonstd::make_unexpected(StrCat("[Any::convert]: no known safe conversion between [",
                                          demangle(*type_), "] and [", demangle(typeid(T)), "]"));
  }

private:
  template <typename T>
  static Number toNumber(const T& value)
  {
    if constexpr (std::is_enum<T>::value)
    {
      return toNumber(static_cast<std::underlying_type_t<T>>(value));
    }
    else if constexpr (std::is_floating_point<T>::value)
    {
      return static_cast<double>(value);
    }
    else if constexpr (std::is_integral<T>::value && std::is_signed<T>::value)
    {
      return static_cast<int64_t>(value);
    }
    else if constexpr (std::is_integral<T>::value)
    {
      return static_cast<uint64_t>(value);
    }
    else
    {
      return std::monostate{};
    }
  }

  template <typename T, typename N>
  static T fromNumber(N number)
  {
    if constexpr (std::is_same<N, std::monostate>::value)
    {
      throw std::runtime_error("not a number");
    }
    else if constexpr (std::is_enum<T>::value)
    {
      return static_cast<T>(details::convertNumber<N, std::underlying_type_t<T>>(number));
    }
    else
    {
      return details::convertNumber<N, T>(number);
    }
  }

  std::any any_;
  const std::type_info* type_ = &typeid(void);
  Number number_;
};

}  // namespace BT
