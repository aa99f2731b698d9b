#pragma once

#include <exception>
#include <string>

#include "behaviortree_cpp_v3/utils/strcat.hpp"
#include "behaviortree_cpp_v3/utils/string_view.hpp"

namespace BT
{
class BehaviorTreeException : public std::exception
{
public:
  explicit BehaviorTreeException(nonstd::string_view message) : message_(message) {}

  template <typename... SV>
  explicit BehaviorTreeException(const SV&... args) : message_(StrCat(args...))
  {
  }

  const char* what() const noexcept override
  {
    return message_.c_str();
  }

private:
  std::string message_;
};

/// Errors in the way the library is used (wrong types, wrong tree shape); thrown by the library.
class LogicError : public BehaviorTreeException
{
public:
  using BehaviorTreeException::BehaviorTreeException;
};

/// Errors that can only be detected while the program runs (bad XML, missing nodes).
class RuntimeError : public BehaviorTreeException
{
public:
  using BehaviorTreeException::BehaviorTreeException;
};

}  // namespace BT
