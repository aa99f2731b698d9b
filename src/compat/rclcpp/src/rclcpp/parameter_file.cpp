// Copyright 2024 Brimvale robot software. Licensed under the Apache License 2.0.
//
// Parameter values and params files, read the way rcl_yaml_param_parser reads
// them and with the YAML library it uses (libyaml), whose events keep each
// scalar's style. A quoted scalar is a string. A plain one is a bool (y, yes,
// on, true and their negatives, in rcl's casings), else an integer as strtol
// reads it in base 0 (0x1F is 31, 010 is octal 8), else a double as strtod
// reads it (08, 1e3, inf; .inf and .nan too), else a string: YAML's null and
// ~ are the strings "null" and "~". A list holds scalars of one type, and an
// empty list or map is a parameter without a value.
#include <yaml.h>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <new>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "rclcpp/detail/ros_arguments.hpp"
#include "rclcpp/exceptions.hpp"

namespace rclcpp
{
namespace detail
{

namespace
{

const char kParametersKey[] = "ros__parameters";

/// A YAML text that rcl would refuse, and the line (1-based) where.
class YamlError : public std::runtime_error
{
public:
  YamlError(int line, const std::string & what)
  : std::runtime_error(what), line(line)
  {}

  int line;
};

/// One libyaml event, copied out so that libyaml's own is freed at once.
struct YamlEvent
{
  yaml_event_type_t type = YAML_NO_EVENT;
  /// The text of a scalar.
  std::string value;
  /// A single- or double-quoted scalar.
  bool quoted = false;
  int line = 0;
};

/// The events of one YAML text; aliases are refused, as rcl refuses them.
class YamlEventReader
{
public:
  explicit YamlEventReader(std::string text)
  : text_(std::move(text))
  {
    if (yaml_parser_initialize(&parser_) == 0) {
      throw std::bad_alloc();
    }
    yaml_parser_set_input_string(
      &parser_, reinterpret_cast<const unsigned char *>(text_.data()), text_.size());
  }

  ~YamlEventReader() {yaml_parser_delete(&parser_);}

  YamlEventReader(const YamlEventReader &) = delete;
  YamlEventReader & operator=(const YamlEventReader &) = delete;

  YamlEvent next()
  {
    yaml_event_t event;
    if (yaml_parser_parse(&parser_, &event) == 0) {
      throw YamlError(
              static_cast<int>(parser_.problem_mark.line) + 1,
              parser_.problem != nullptr ? parser_.problem : "malformed YAML");
    }
    YamlEvent out;
    out.type = event.type;
    out.line = static_cast<int>(event.start_mark.line) + 1;
    if (event.type == YAML_SCALAR_EVENT) {
      out.value.assign(
        reinterpret_cast<const char *>(event.data.scalar.value), event.data.scalar.length);
      out.quoted = event.data.scalar.style == YAML_SINGLE_QUOTED_SCALAR_STYLE ||
        event.data.scalar.style == YAML_DOUBLE_QUOTED_SCALAR_STYLE;
    }
    yaml_event_delete(&event);
    if (out.type == YAML_ALIAS_EVENT) {
      throw YamlError(out.line, "aliases are not supported");
    }
    return out;
  }

private:
  std::string text_;
  yaml_parser_t parser_;
};

const std::set<std::string> kTrueWords = {
  "Y", "y", "yes", "Yes", "YES", "true", "True", "TRUE", "on", "On", "ON"};
const std::set<std::string> kFalseWords = {
  "N", "n", "no", "No", "NO", "false", "False", "FALSE", "off", "Off", "OFF"};

bool
read_integer(const std::string & text, int64_t & out)
{
  errno = 0;
  char * end = nullptr;
  const long long value = std::strtoll(text.c_str(), &end, 0);  // NOLINT(runtime/int)
  if (errno != 0 || end == text.c_str() || *end != '\0') {
    return false;
  }
  out = static_cast<int64_t>(value);
  return true;
}

bool
read_double(const std::string & text, double & out)
{
  // YAML's own spellings; strtod reads "inf" and "nan" but not these.
  static const std::set<std::string> kInfinities = {
    ".inf", ".Inf", ".INF", "+.inf", "+.Inf", "+.INF"};
  static const std::set<std::string> kNegativeInfinities = {"-.inf", "-.Inf", "-.INF"};
  static const std::set<std::string> kNans = {".nan", ".NaN", ".NAN"};
  if (kInfinities.count(text) != 0) {
    out = HUGE_VAL;
    return true;
  }
  if (kNegativeInfinities.count(text) != 0) {
    out = -HUGE_VAL;
    return true;
  }
  if (kNans.count(text) != 0) {
    out = std::nan("");
    return true;
  }
  // Out of range (1e400) is no double: such a value stays a string.
  errno = 0;
  char * end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  if (errno != 0 || end == text.c_str() || *end != '\0') {
    return false;
  }
  out = value;
  return true;
}

rclcpp::ParameterValue
scalar_value(const YamlEvent & scalar)
{
  const std::string & text = scalar.value;
  if (scalar.quoted) {
    return rclcpp::ParameterValue(text);
  }
  if (text.empty()) {
    throw YamlError(scalar.line, "no value");
  }
  if (kTrueWords.count(text) != 0) {
    return rclcpp::ParameterValue(true);
  }
  if (kFalseWords.count(text) != 0) {
    return rclcpp::ParameterValue(false);
  }
  int64_t integer = 0;
  if (read_integer(text, integer)) {
    return rclcpp::ParameterValue(integer);
  }
  double real = 0.0;
  if (read_double(text, real)) {
    return rclcpp::ParameterValue(real);
  }
  return rclcpp::ParameterValue(text);
}

template<typename T>
rclcpp::ParameterValue
array_of(const std::vector<rclcpp::ParameterValue> & elements)
{
  std::vector<T> values;
  values.reserve(elements.size());
  for (const auto & element : elements) {
    values.push_back(element.get<T>());
  }
  return rclcpp::ParameterValue(values);
}

/// Reads the rest of a list whose start was just read; an empty list has no value.
rclcpp::ParameterValue
read_list(YamlEventReader & events)
{
  std::vector<rclcpp::ParameterValue> elements;
  for (auto event = events.next(); event.type != YAML_SEQUENCE_END_EVENT; event = events.next()) {
    if (event.type != YAML_SCALAR_EVENT) {
      throw YamlError(event.line, "a list may hold only scalars, not lists or maps");
    }
    auto element = scalar_value(event);
    if (!elements.empty() && element.get_type() != elements.front().get_type()) {
      throw YamlError(
              event.line, "the elements of a list must be of one type: '" + event.value +
              "' is " + rclcpp::to_string(element.get_type()) + " after " +
              rclcpp::to_string(elements.front().get_type()));
    }
    elements.push_back(element);
  }
  if (elements.empty()) {
    return rclcpp::ParameterValue();
  }
  switch (elements.front().get_type()) {
    case rclcpp::PARAMETER_BOOL:
      return array_of<bool>(elements);
    case rclcpp::PARAMETER_INTEGER:
      return array_of<int64_t>(elements);
    case rclcpp::PARAMETER_DOUBLE:
      return array_of<double>(elements);
    default:
      return array_of<std::string>(elements);
  }
}

bool
is_name_character(char c)
{
  return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}

/// Why a node name or namespace token of a params file is refused, or "" if it is not.
std::string
name_token_fault(const std::string & token, const std::string & what)
{
  if (token == "*" || token == "**") {
    return "";
  }
  for (char c : token) {
    if (!is_name_character(c)) {
      return what + " '" + token + "' may hold only letters, digits, '_' and the wildcards * and **";
    }
  }
  if (!token.empty() && std::isdigit(static_cast<unsigned char>(token.front())) != 0) {
    return what + " '" + token + "' must not start with a digit";
  }
  return "";
}

/// Refuses the node keys that rcl refuses: "/ns/pn*", "my-node", "1abc", "//a", "/ns/mine/".
void
check_node_key(const std::string & node_key, int line)
{
  if (node_key == "*" || node_key == "**") {
    return;
  }
  const std::string absolute = node_key.front() == '/' ? node_key : "/" + node_key;
  const size_t last_slash = absolute.rfind('/');
  const std::string name_space = absolute.substr(0, last_slash + 1);
  const std::string node_name = absolute.substr(last_slash + 1);
  if (name_space.find("//") != std::string::npos) {
    throw YamlError(line, "node key '" + node_key + "' repeats '/'");
  }
  std::string fault;
  size_t start = 1;
  for (size_t slash = name_space.find('/', start); slash != std::string::npos && fault.empty();
    start = slash + 1, slash = name_space.find('/', start))
  {
    fault = name_token_fault(name_space.substr(start, slash - start), "namespace part");
  }
  if (fault.empty()) {
    fault = node_name.empty() ?
      "node key '" + node_key + "' has an empty node name" :
      name_token_fault(node_name, "node name");
  }
  if (!fault.empty()) {
    throw YamlError(line, fault);
  }
}

/// A key nested below another adds a namespace level: "/ns" then "mine" is
/// "/ns/mine", and so is "/ns/" then "mine".
std::string
join_node_key(const std::string & outer, const std::string & inner)
{
  if (outer.empty()) {
    return inner;
  }
  return outer.back() == '/' ? outer + inner : outer + "/" + inner;
}

/// Reads the documents of a params file: maps of node names, possibly nested
/// as namespaces, down to `ros__parameters` and its map of parameters, whose
/// nested maps give dotted names.
class ParameterFileReader
{
public:
  ParameterFileReader(std::string text, ParameterOverrides & overrides)
  : events_(std::move(text)), overrides_(overrides)
  {}

  void read()
  {
    events_.next();  // stream start
    for (auto event = events_.next(); event.type != YAML_STREAM_END_EVENT;
      event = events_.next())
    {
      const auto root = events_.next();
      if (root.type != YAML_MAPPING_START_EVENT) {
        throw YamlError(root.line, "expected a map of node names");
      }
      read_node_map("");
      events_.next();  // document end
    }
  }

private:
  void read_node_map(const std::string & node_key)
  {
    bool parameters_read = false;
    for (auto key = events_.next(); key.type != YAML_MAPPING_END_EVENT; key = events_.next()) {
      if (key.type != YAML_SCALAR_EVENT) {
        throw YamlError(key.line, "a node name must be a scalar, not a list or map");
      }
      if (parameters_read) {
        // rcl cannot go back from a node's parameters to more node names.
        throw YamlError(
                key.line, "nothing may follow 'ros__parameters' below '" + node_key + "'");
      }
      if (key.value.empty()) {
        throw YamlError(key.line, "empty node name");
      }
      const auto value = events_.next();
      if (key.value == kParametersKey) {
        if (node_key.empty()) {
          throw YamlError(key.line, "'ros__parameters' must be below a node name");
        }
        check_node_key(node_key, key.line);
        if (value.type != YAML_MAPPING_START_EVENT) {
          throw YamlError(value.line, "expected a map of parameters");
        }
        read_parameter_map(overrides_.for_node_key(node_key), "");
        parameters_read = true;
        continue;
      }
      if (value.type != YAML_MAPPING_START_EVENT) {
        throw YamlError(
                value.line, "expected a map below node name '" + key.value +
                "', then 'ros__parameters'");
      }
      read_node_map(join_node_key(node_key, key.value));
    }
  }

  /// Reads the rest of a map of parameters; false if it was empty.
  bool read_parameter_map(ParameterOverrides::Parameters & parameters, const std::string & prefix)
  {
    bool any = false;
    for (auto key = events_.next(); key.type != YAML_MAPPING_END_EVENT; key = events_.next()) {
      any = true;
      if (key.type != YAML_SCALAR_EVENT || key.value.empty()) {
        throw YamlError(key.line, "a parameter name must be a non-empty scalar");
      }
      const std::string name = prefix.empty() ? key.value : prefix + "." + key.value;
      const auto value = events_.next();
      if (value.type == YAML_MAPPING_START_EVENT) {
        if (!read_parameter_map(parameters, name)) {
          // `name: {}` is a parameter without a value, as `name: []` is.
          parameters.try_emplace(name);
        }
        continue;
      }
      try {
        parameters[name].merge(
          value.type == YAML_SEQUENCE_START_EVENT ? read_list(events_) : scalar_value(value));
      } catch (const YamlError & error) {
        throw YamlError(
                value.type == YAML_SCALAR_EVENT ? key.line : error.line,
                "parameter '" + name + "': " + error.what());
      }
    }
    return any;
  }

  YamlEventReader events_;
  ParameterOverrides & overrides_;
};

}  // namespace

rclcpp::ParameterValue
parse_parameter_value(const std::string & text)
{
  if (text.empty()) {
    throw std::invalid_argument("no value given");
  }
  try {
    YamlEventReader events(text);
    events.next();  // stream start
    if (events.next().type == YAML_STREAM_END_EVENT) {
      // Blanks or a comment: rcl takes the rule, and the node fails later.
      return rclcpp::ParameterValue();
    }
    const auto node = events.next();
    rclcpp::ParameterValue value;
    if (node.type == YAML_SCALAR_EVENT) {
      value = scalar_value(node);
    } else if (node.type == YAML_SEQUENCE_START_EVENT) {
      value = read_list(events);
    } else {
      throw YamlError(node.line, "a parameter value must be a scalar or a list, not a map");
    }
    events.next();  // document end
    if (events.next().type != YAML_STREAM_END_EVENT) {
      throw YamlError(node.line, "a parameter value must be one YAML document");
    }
    return value;
  } catch (const YamlError & error) {
    throw std::invalid_argument(error.what());
  }
}

void
parse_parameter_file(const std::string & path, ParameterOverrides & overrides)
{
  auto fail = [&path](int line, const std::string & what) -> void {
      std::string message = "Couldn't parse params file: '" + path + "'";
      if (line > 0) {
        message += " line " + std::to_string(line);
      }
      message += ": " + what;
      throw exceptions::RCLInvalidROSArgsError(
              RCL_RET_INVALID_ROS_ARGS, message, "failed to initialize rcl");
    };

  std::ifstream stream(path);
  if (!stream) {
    fail(0, "the file cannot be read");
  }
  std::string text{std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
  try {
    ParameterFileReader(std::move(text), overrides).read();
  } catch (const YamlError & error) {
    fail(error.line, error.what());
  }
}

}  // namespace detail
}  // namespace rclcpp
