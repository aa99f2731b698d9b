/*
 * Text conversions for port values and for the tree's enums. The convertFromString specialisations
 * turn attribute or blackboard text into typed values: numbers go through a strict from_chars
 * parser that ignores surrounding whitespace and throws on anything else, and lists are split on
 * ';'. The toStr overloads and stream operators convert the other way, and demangle renders type
 * names for error messages. PortInfo::parseString calls the converter a port was declared with and
 * yields an empty Any when there is none.
 */
#include "behaviortree_cpp_v3/basic_types.h"

#include <cxxabi.h>

#include <charconv>
#include <cstdlib>
#include <memory>

namespace BT
{
namespace
{
// Strips spaces, tabs and line breaks at both ends; empty text, or text made only of them, gives
// an empty view.
StringView trim(StringView str)
{
  const auto first = str.find_first_not_of(" \t\r\n");
  if (first == StringView::npos)
  {
    return {};
  }
  const auto last = str.find_last_not_of(" \t\r\n");
  return str.substr(first, last - first + 1);
}

// Strict number parsing: the whole text must be the number, so "12abc" is refused
// rather than silently read as 12.
template <typename T>
T parseNumber(StringView text)
{
  const StringView str = trim(text);
  T value{};
  const char* begin = str.data();
  const char* end = str.data() + str.size();
  // from_chars refuses a leading '+', so it is skipped here: " +42 " trims to "+42" and parses as
  // 42, while a lone "+" leaves nothing to parse and throws.
  if (!str.empty() && *begin == '+')
  {
    ++begin;
  }
  const auto [ptr, ec] = std::from_chars(begin, end, value);
  // Refused are empty text, text from_chars cannot read (such as a '-' for an unsigned type),
  // values out of range for T, and trailing characters; the message quotes the untrimmed input.
  if (str.empty() || ec != std::errc() || ptr != end)
  {
    throw RuntimeError("convertFromString(): invalid number [", text, "] for type [",
                       demangle(typeid(T)), "]");
  }
  return value;
}

template <typename T>
std::vector<T> parseNumbers(StringView str)
{
  // Each ';'-separated part must be a valid number: "1;2;3" gives {1,2,3}, "1;;3" throws on the
  // empty middle part, and empty text gives an empty vector.
  std::vector<T> output;
  for (const auto& part : splitString(str, ';'))
  {
    output.push_back(parseNumber<T>(part));
  }
  return output;
}
}  // namespace

std::string demangle(const char* name)
{
  int status = 0;
  // __cxa_demangle returns a malloc'd buffer, so the unique_ptr releases it with std::free; status
  // 0 means success.
  std::unique_ptr<char, void (*)(void*)> res{abi::__cxa_demangle(name, nullptr, nullptr, &status),
                                             std::free};
  if (status != 0 || !res)
  {
    // A name that cannot be demangled is returned unchanged.
    return std::string(name);
  }
  // Error messages about entry types read better with the common alias.
  std::string out(res.get());
  const std::string long_string =
      "std::__cxx11::basic_string<char, std::char_traits<char>, "
      "std::allocator<char> >";
  // The search restarts from the beginning after each replacement, so every occurrence is
  // replaced, including those nested in template arguments.
  for (auto pos = out.find(long_string); pos != std::string::npos; pos = out.find(long_string))
  {
    out.replace(pos, long_string.size(), "std::string");
  }
  return out;
}

template <>
std::string convertFromString<std::string>(StringView str)
{
  return std::string(str.data(), str.size());
}

template <>
const char* convertFromString<const char*>(StringView str)
{
  // The text belongs to the XML attribute (or the blackboard string) it came from.
  return str.data();
}

template <>
int convertFromString<int>(StringView str)
{
  return parseNumber<int>(str);
}

template <>
unsigned convertFromString<unsigned>(StringView str)
{
  return parseNumber<unsigned>(str);
}

template <>
long convertFromString<long>(StringView str)
{
  return parseNumber<long>(str);
}

template <>
unsigned long convertFromString<unsigned long>(StringView str)
{
  return parseNumber<unsigned long>(str);
}

template <>
long long convertFromString<long long>(StringView str)
{
  return parseNumber<long long>(str);
}

template <>
unsigned long long convertFromString<unsigned long long>(StringView str)
{
  return parseNumber<unsigned long long>(str);
}

template <>
float convertFromString<float>(StringView str)
{
  return parseNumber<float>(str);
}

template <>
double convertFromString<double>(StringView str)
{
  return parseNumber<double>(str);
}

template <>
bool convertFromString<bool>(StringView str)
{
  // Whitespace around the word is ignored, but only the listed spellings count: " True " is true,
  // while "yes" and "tRue" throw.
  const StringView s = trim(str);
  if (s == "true" || s == "True" || s == "TRUE" || s == "1")
  {
    return true;
  }
  if (s == "false" || s == "False" || s == "FALSE" || s == "0")
  {
    return false;
  }
  throw RuntimeError("convertFromString(): invalid bool conversion [", str, "]");
}

template <>
std::vector<int> convertFromString<std::vector<int>>(StringView str)
{
  return parseNumbers<int>(str);
}

template <>
std::vector<double> convertFromString<std::vector<double>>(StringView str)
{
  return parseNumbers<double>(str);
}

template <>
NodeStatus convertFromString<NodeStatus>(StringView str)
{
  for (auto status :
       {NodeStatus::IDLE, NodeStatus::RUNNING, NodeStatus::SUCCESS, NodeStatus::FAILURE})
  {
    // The match is exact and case sensitive, with no trimming: "SUCCESS" converts, but "success"
    // and " SUCCESS" throw.
    if (toStr(status) == str)
    {
      return status;
    }
  }
  throw RuntimeError("Cannot convert this to NodeStatus: ", str);
}

template <>
NodeType convertFromString<NodeType>(StringView str)
{
  if (str == "Action")
  {
    return NodeType::ACTION;
  }
  if (str == "Condition")
  {
    return NodeType::CONDITION;
  }
  if (str == "Control")
  {
    return NodeType::CONTROL;
  }
  if (str == "Decorator")
  {
    return NodeType::DECORATOR;
  }
  if (str == "SubTree" || str == "SubTreePlus")
  {
    return NodeType::SUBTREE;
  }
  // Unknown text is not an error here; the caller gets UNDEFINED.
  return NodeType::UNDEFINED;
}

template <>
PortDirection convertFromString<PortDirection>(StringView str)
{
  if (str == "Input" || str == "INPUT")
  {
    return PortDirection::INPUT;
  }
  if (str == "Output" || str == "OUTPUT")
  {
    return PortDirection::OUTPUT;
  }
  // Anything unrecognised, including "InOut", falls through to INOUT.
  return PortDirection::INOUT;
}

std::string toStr(std::string value)
{
  return value;
}

template <>
std::string toStr<NodeStatus>(NodeStatus status)
{
  switch (status)
  {
    case NodeStatus::SUCCESS:
      return "SUCCESS";
    case NodeStatus::FAILURE:
      return "FAILURE";
    case NodeStatus::RUNNING:
      return "RUNNING";
    case NodeStatus::IDLE:
      return "IDLE";
  }
  // Reached only for a value outside the four named statuses.
  return "";
}

std::string toStr(NodeStatus status, bool colored)
{
  if (!colored)
  {
    return toStr(status);
  }
  switch (status)
  {
    case NodeStatus::SUCCESS:
      return "\x1b[32m"
             "SUCCESS"
             "\x1b[0m";  // green
    case NodeStatus::FAILURE:
      return "\x1b[31m"
             "FAILURE"
             "\x1b[0m";  // red
    case NodeStatus::RUNNING:
      return "\x1b[33m"
             "RUNNING"
             "\x1b[0m";  // yellow
    case NodeStatus::IDLE:
      return "\x1b[36m"
             "IDLE"
             "\x1b[0m";  // cyan
  }
  return "Undefined";
}

template <>
std::string toStr<PortDirection>(PortDirection direction)
{
  switch (direction)
  {
    case PortDirection::INPUT:
      return "Input";
    case PortDirection::OUTPUT:
      return "Output";
    case PortDirection::INOUT:
      return "InOut";
  }
  return "InOut";
}

template <>
std::string toStr<NodeType>(NodeType type)
{
  switch (type)
  {
    case NodeType::ACTION:
      return "Action";
    case NodeType::CONDITION:
      return "Condition";
    case NodeType::DECORATOR:
      return "Decorator";
    case NodeType::CONTROL:
      return "Control";
    case NodeType::SUBTREE:
      return "SubTree";
    case NodeType::UNDEFINED:
      break;
  }
  return "Undefined";
}

std::ostream& operator<<(std::ostream& os, const NodeStatus& status)
{
  return os << toStr(status);
}

std::ostream& operator<<(std::ostream& os, const NodeType& type)
{
  return os << toStr(type);
}

std::ostream& operator<<(std::ostream& os, const PortDirection& type)
{
  return os << toStr(type);
}

// Splits at every delimiter without trimming and keeps empty pieces: "a;;b" gives {"a","","b"} and
// ";a" gives {"","a"}. A trailing delimiter adds nothing, so "a;" gives {"a"}, and empty text
// gives no pieces. The views point into strToSplit and must not outlive it.
std::vector<StringView> splitString(const StringView& strToSplit, char delimeter)
{
  std::vector<StringView> splitted_strings;
  splitted_strings.reserve(4);
  size_t pos = 0;
  while (pos < strToSplit.size())
  {
    size_t new_pos = strToSplit.find_first_of(delimeter, pos);
    if (new_pos == StringView::npos)
    {
      new_pos = strToSplit.size();
    }
    splitted_strings.push_back(strToSplit.substr(pos, new_pos - pos));
    pos = new_pos + 1;
  }
  return splitted_strings;
}

Any PortInfo::parseString(const char* str) const
{
  return parseString(StringView(str));
}

Any PortInfo::parseString(const std::string& str) const
{
  return parseString(StringView(str));
}

Any PortInfo::parseString(StringView str) const
{
  // Without a converter the result is empty; Blackboard::setEntry treats an empty result as text
  // the type cannot take.
  if (converter_)
  {
    return converter_(str);
  }
  return {};
}

}  // namespace BT
