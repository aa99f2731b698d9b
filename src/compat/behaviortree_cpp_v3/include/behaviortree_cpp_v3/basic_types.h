#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <iostream>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

#include "behaviortree_cpp_v3/exceptions.h"
#include "behaviortree_cpp_v3/utils/demangle_util.h"
#include "behaviortree_cpp_v3/utils/expected.hpp"
#include "behaviortree_cpp_v3/utils/safe_any.hpp"
#include "behaviortree_cpp_v3/utils/strcat.hpp"
#include "behaviortree_cpp_v3/utils/string_view.hpp"

namespace BT
{
/// Enumerates the possible types of nodes.
enum class NodeType
{
  UNDEFINED = 0,
  ACTION,
  CONDITION,
  CONTROL,
  DECORATOR,
  SUBTREE
};

/// Enumerates the states every node can be in after execution during a particular
/// time step. IDLE is the state before the first tick and after a halt.
enum class NodeStatus
{
  IDLE = 0,
  RUNNING,
  SUCCESS,
  FAILURE
};

enum class PortDirection
{
  INPUT,
  OUTPUT,
  INOUT
};

using StringView = nonstd::string_view;

/// Expected-style result: a value, or the message that tells why there is none.
template <typename T>
using Optional = nonstd::expected<T, std::string>;

/// Success, or the message that tells why the operation failed.
using Result = Optional<void>;

/**
 * Conversion from text, used for literal port values written in the XML.
 *
 * Specialise it in namespace BT for your own types. A type without a specialisation
 * can only be passed through the blackboard: reading a literal for it fails.
 */
template <typename T>
inline T convertFromString(StringView /*str*/)
{
  throw LogicError(
      "You didn't implement the template specialization of "
      "convertFromString for this type: ",
      demangle(typeid(T)));
}

template <>
std::string convertFromString<std::string>(StringView str);

template <>
const char* convertFromString<const char*>(StringView str);

template <>
int convertFromString<int>(StringView str);

template <>
unsigned convertFromString<unsigned>(StringView str);

template <>
long convertFromString<long>(StringView str);

template <>
unsigned long convertFromString<unsigned long>(StringView str);

template <>
long long convertFromString<long long>(StringView str);

template <>
unsigned long long convertFromString<unsigned long long>(StringView str);

template <>
float convertFromString<float>(StringView str);

template <>
double convertFromString<double>(StringView str);

/// Accepts "true"/"True"/"TRUE"/"1" and "false"/"False"/"FALSE"/"0".
template <>
bool convertFromString<bool>(StringView str);

/// Numbers separated by ';', e.g. "1;2;3".
template <>
std::vector<int> convertFromString<std::vector<int>>(StringView str);

template <>
std::vector<double> convertFromString<std::vector<double>>(StringView str);

template <>
NodeStatus convertFromString<NodeStatus>(StringView str);

/// "Action", "Condition", "Control", "Decorator", "SubTree"/"SubTreePlus"; UNDEFINED otherwise.
template <>
NodeType convertFromString<NodeType>(StringView str);

template <>
PortDirection convertFromString<PortDirection>(StringView str);

using StringConverter = std::function<Any(StringView)>;

using StringConvertersMap = std::unordered_map<const std::type_info*, StringConverter>;

template <typename T>
inline StringConverter GetAnyFromStringFunctor()
{
  return [](StringView str) { return Any(convertFromString<T>(str)); };
}

template <>
inline StringConverter GetAnyFromStringFunctor<void>()
{
  return {};
}

//------------------------------------------------------------------

template <typename T>
std::string toStr(T value)
{
  if constexpr (std::is_constructible<std::string, T>::value)
  {
    return std::string(value);
  }
  else
  {
    return std::to_string(value);
  }
}

std::string toStr(std::string value);

template <>
std::string toStr<NodeStatus>(NodeStatus status);

/// NodeStatus as text, optionally with ANSI colours.
std::string toStr(NodeStatus status, bool colored);

template <>
std::string toStr<PortDirection>(PortDirection direction);

template <>
std::string toStr<NodeType>(NodeType type);

std::ostream& operator<<(std::ostream& os, const NodeStatus& status);

std::ostream& operator<<(std::ostream& os, const NodeType& type);

std::ostream& operator<<(std::ostream& os, const PortDirection& type);

/// Splits a string at each delimiter; the pieces view the original string.
std::vector<StringView> splitString(const StringView& strToSplit, char delimeter);

//------------------------------------------------------------------

/// What the manifest knows about one port: direction, optional type, description, default.
class PortInfo
{
public:
  /// A port without a declared type: any value (or literal text) is accepted.
  PortInfo(PortDirection direction = PortDirection::INOUT) : type_(direction), info_(nullptr) {}

  PortInfo(PortDirection direction, const std::type_info& type_info, StringConverter conv)
    : type_(direction), info_(&type_info), converter_(std::move(conv))
  {
  }

  PortDirection direction() const
  {
    return type_;
  }

  /// The declared type, or nullptr for an untyped port.
  const std::type_info* type() const
  {
    return info_;
  }

  /// The text converted to the port's type; an empty Any when the port has no converter.
  Any parseString(const char* str) const;

  Any parseString(const std::string& str) const;

  Any parseString(StringView str) const;

  template <typename T>
  Any parseString(const T&) const
  {
    // Only text can be parsed.
    return {};
  }

  void setDescription(StringView description)
  {
    description_ = static_cast<std::string>(description);
  }

  void setDefaultValue(StringView default_value_as_string)
  {
    default_value_ = static_cast<std::string>(default_value_as_string);
  }

  const std::string& description() const
  {
    return description_;
  }

  const std::string& defaultValue() const
  {
    return default_value_;
  }

private:
  PortDirection type_;
  const std::type_info* info_;
  StringConverter converter_;
  std::string description_;
  std::string default_value_;
};

template <typename T = void>
std::pair<std::string, PortInfo> CreatePort(PortDirection direction, StringView name,
                                            StringView description = {})
{
  std::pair<std::string, PortInfo> out;
  if constexpr (std::is_same<T, void>::value)
  {
    out = {nonstd::to_string(name), PortInfo(direction)};
  }
  else
  {
    out = {nonstd::to_string(name), PortInfo(direction, typeid(T), GetAnyFromStringFunctor<T>())};
  }
  if (!description.empty())
  {
    out.second.setDescription(description);
  }
  return out;
}

//----------

template <typename T = void>
inline std::pair<std::string, PortInfo> InputPort(StringView name, StringView description = {})
{
  return CreatePort<T>(PortDirection::INPUT, name, description);
}

template <typename T = void>
inline std::pair<std::string, PortInfo> OutputPort(StringView name, StringView description = {})
{
  return CreatePort<T>(PortDirection::OUTPUT, name, description);
}

template <typename T = void>
inline std::pair<std::string, PortInfo> BidirectionalPort(StringView name,
                                                          StringView description = {})
{
  return CreatePort<T>(PortDirection::INOUT, name, description);
}

//----------

template <typename T = void>
inline std::pair<std::string, PortInfo> InputPort(StringView name, const T& default_value,
                                                  StringView description)
{
  auto out = CreatePort<T>(PortDirection::INPUT, name, description);
  out.second.setDefaultValue(BT::toStr(default_value));
  return out;
}

template <typename T = void>
inline std::pair<std::string, PortInfo> BidirectionalPort(StringView name, const T& default_value,
                                                          StringView description)
{
  auto out = CreatePort<T>(PortDirection::INOUT, name, description);
  out.second.setDefaultValue(BT::toStr(default_value));
  return out;
}

//----------

using PortsList = std::unordered_map<std::string, PortInfo>;

template <typename T, typename = void>
struct has_static_method_providedPorts : std::false_type
{
};

template <typename T>
struct has_static_method_providedPorts<
    T, typename std::enable_if<std::is_same<decltype(T::providedPorts()), PortsList>::value>::type>
  : std::true_type
{
};

template <typename T>
inline PortsList getProvidedPorts()
{
  if constexpr (has_static_method_providedPorts<T>::value)
  {
    return T::providedPorts();
  }
  else
  {
    return {};
  }
}

using TimePoint = std::chrono::high_resolution_clock::time_point;
using Duration = std::chrono::high_resolution_clock::duration;

}  // namespace BT
