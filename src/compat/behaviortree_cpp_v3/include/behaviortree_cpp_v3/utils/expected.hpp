/*
 * Holds either a value or an error. make_unexpected wraps an error so that an expected can be
 * built in its error state, while a default or value-constructed expected holds the value.
 * expected<T, E> keeps both in one variant, with index 0 for the value and index 1 for the error.
 * expected<void, E> stores only an optional error, so its default state is success. value() throws
 * bad_expected_access carrying the error when no value is held, and error() should only be called
 * after has_value() returned false.
 */
#pragma once

// The subset of nonstd::expected (expected-lite) that BehaviorTree.CPP 3.x exposes
// through BT::Optional<T> and BT::Result.

#include <exception>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

namespace nonstd
{
template <typename E>
class unexpected_type
{
public:
  // The constraint excludes another unexpected_type, so copying or moving one uses the implicit
  // copy and move constructors instead of nesting it.
  template <typename G = E,
            typename = std::enable_if_t<std::is_constructible<E, G&&>::value &&
                                        !std::is_same<std::decay_t<G>, unexpected_type>::value>>
  constexpr explicit unexpected_type(G&& error) : error_(std::forward<G>(error))
  {
  }

  constexpr const E& value() const&
  {
    return error_;
  }
  E& value() &
  {
    return error_;
  }
  E&& value() &&
  {
    return std::move(error_);
  }

private:
  E error_;
};

// Decaying the argument turns make_unexpected("text") into unexpected_type<const char*>, which
// still converts into an expected whose error type is std::string through the converting error
// constructors below.
template <typename E>
constexpr unexpected_type<std::decay_t<E>> make_unexpected(E&& error)
{
  return unexpected_type<std::decay_t<E>>(std::forward<E>(error));
}

template <typename E>
class bad_expected_access;

template <>
class bad_expected_access<void> : public std::exception
{
public:
  const char* what() const noexcept override
  {
    return "bad_expected_access";
  }
};

template <typename E>
class bad_expected_access : public bad_expected_access<void>
{
public:
  explicit bad_expected_access(E error) : error_(std::move(error)) {}
  const E& error() const
  {
    return error_;
  }

private:
  E error_;
};

template <typename T, typename E>
class expected
{
  // Keeps the value constructor from capturing another expected or std::in_place_t, and allows it
  // only when T is constructible from U.
  template <typename U>
  using not_self = std::enable_if_t<!std::is_same<std::decay_t<U>, expected>::value &&
                                    !std::is_same<std::decay_t<U>, std::in_place_t>::value &&
                                    std::is_constructible<T, U&&>::value>;

public:
  using value_type = T;
  using error_type = E;

  // Value-initializes T in the value slot, so a default-constructed expected<int, E> holds 0 and
  // counts as success.
  template <typename U = T, typename = std::enable_if_t<std::is_default_constructible<U>::value>>
  constexpr expected() : storage_(std::in_place_index<0>)
  {
  }

  template <typename U = T, typename = not_self<U>>
  constexpr expected(U&& value) : storage_(std::in_place_index<0>, std::forward<U>(value))
  {
  }

  template <typename G, typename = std::enable_if_t<std::is_constructible<E, const G&>::value>>
  constexpr expected(const unexpected_type<G>& error)
    : storage_(std::in_place_index<1>, error.value())
  {
  }

  // Moves the error out of an rvalue unexpected_type instead of copying it.
  template <typename G, typename = std::enable_if_t<std::is_constructible<E, G&&>::value>>
  constexpr expected(unexpected_type<G>&& error)
    : storage_(std::in_place_index<1>, std::move(error).value())
  {
  }

  constexpr bool has_value() const noexcept
  {
    return storage_.index() == 0;
  }
  constexpr explicit operator bool() const noexcept
  {
    return has_value();
  }

  const T& value() const&
  {
    check();
    return std::get<0>(storage_);
  }
  T& value() &
  {
    check();
    return std::get<0>(storage_);
  }
  T&& value() &&
  {
    check();
    return std::move(std::get<0>(storage_));
  }

  const E& error() const&
  {
    return std::get<1>(storage_);
  }
  E& error() &
  {
    return std::get<1>(storage_);
  }

  const T& operator*() const&
  {
    return value();
  }
  T& operator*() &
  {
    return value();
  }
  const T* operator->() const
  {
    return &value();
  }
  T* operator->()
  {
    return &value();
  }

  template <typename U>
  T value_or(U&& fallback) const&
  {
    // Never throws bad_expected_access: on error it converts the fallback to T and returns that
    // instead.
    return has_value() ? std::get<0>(storage_) : static_cast<T>(std::forward<U>(fallback));
  }

private:
  void check() const
  {
    if (!has_value())
    {
      // The thrown exception carries a copy of the stored error, which remains in the expected.
      throw bad_expected_access<E>(std::get<1>(storage_));
    }
  }

  // Indexed access keeps expected<std::string, std::string> (BT::Optional<std::string>)
  // unambiguous.
  std::variant<T, E> storage_;
};

template <typename E>
class expected<void, E>
{
public:
  using value_type = void;
  using error_type = E;

  // No error is stored, so a plain `return {};` in functions returning Result reports success.
  constexpr expected() = default;

  template <typename G, typename = std::enable_if_t<std::is_constructible<E, const G&>::value>>
  constexpr expected(const unexpected_type<G>& error) : error_(error.value())
  {
  }

  template <typename G, typename = std::enable_if_t<std::is_constructible<E, G&&>::value>>
  constexpr expected(unexpected_type<G>&& error) : error_(std::move(error).value())
  {
  }

  constexpr bool has_value() const noexcept
  {
    return !error_.has_value();
  }
  constexpr explicit operator bool() const noexcept
  {
    return has_value();
  }

  // Returns nothing; it exists only to throw when an error is held.
  void value() const
  {
    if (error_)
    {
      throw bad_expected_access<E>(*error_);
    }
  }

  const E& error() const
  {
    return *error_;
  }
  E& error()
  {
    return *error_;
  }

private:
  std::optional<E> error_;
};

}  // namespace nonstd
