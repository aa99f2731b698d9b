// Copyright 2024 Brimvale robot software. Licensed under the Apache License 2.0.
//
// Parameter values the way ROS reads them from YAML: a plain scalar becomes
// a bool, an integer, a double or else a string; a quoted scalar is always a
// string; a sequence becomes an array whose elements must share one type.
#include <yaml-cpp/yaml.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "rclcpp/detail/ros_arguments.hpp"
#include "rclcpp/exceptions.hpp"

namespace rclcpp
{
namespace detail
{

namespace
{

const std::set<std::string> kTrueWords = {
  "Y", "y", "yes", "Yes", "YES", "true", "True", "TRUE", "on", "On", "ON"};
const std::set<std::string> kFalseWords = {
  "N", "n", "no", "No", "NO", "false", "False", "FALSE", "off", "Off", "OFF"};

bool
parse_integer(const std::string & text, int64_t & out)
{
  if (text.empty()) {
    return false;
  }
  errno = 0;
  char * end = nullptr;
  const long long value = std::strtoll(text.c_str(), &end, 10);  // NOLINT(runtime/int)
  if (errno != 0 || end == text.c_str() || *end != '\0') {
    return false;
  }
  out = static_cast<int64_t>(value);
  return true;
}

bool
parse_double(const std::string & text, double & out)
{
  if (text == ".nan" || text == ".NaN" || text == ".NAN") {
    out = std::nan("");
    return true;
  }
  if (text == ".inf" || text == ".Inf" || text == ".INF" || text == "+.inf") {
    out = HUGE_VAL;
    return true;
  }
  if (text == "-.inf" || text == "-.Inf" || text == "-.INF") {
    out = -HUGE_VAL;
    return true;
  }
  if (text.empty()) {
    return false;
  }
  errno = 0;
  char * end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  if (errno != 0 || end == text.c_str() || *end != '\0') {
    return false;
  }
  out = value;
  return true;
}

/// A scalar's value; `quoted` scalars are strings whatever they contain.
rclcpp::ParameterValue
scalar_value(const std::string & text, bool quoted)
{
  if (quoted) {
    return rclcpp::ParameterValue(text);
  }
  if (kTrueWords.count(text) != 0) {
    return rclcpp::ParameterValue(true);
  }
  if (kFalseWords.count(text) != 0) {
    return rclcpp::ParameterValue(false);
  }
  int64_t integer = 0;
  if (parse_integer(text, integer)) {
    return rclcpp::ParameterValue(integer);
  }
  double real = 0.0;
  if (parse_double(text, real)) {
    return rclcpp::ParameterValue(real);
  }
  return rclcpp::ParameterValue(text);
}

bool
is_quoted(const YAML::Node & node)
{
  return node.Tag() == "!";
}

/// A YAML value node as a parameter value; std::invalid_argument if it has no type.
rclcpp::ParameterValue
node_value(const YAML::Node & node)
{
  if (node.IsScalar()) {
    return scalar_value(node.Scalar(), is_quoted(node));
  }
  if (node.IsNull()) {
    throw std::invalid_argument("a parameter needs a value");
  }
  if (!node.IsSequence()) {
    throw std::invalid_argument("a parameter value must be a scalar or a sequence");
  }
  if (node.size() == 0) {
    throw std::invalid_argument("an empty sequence has no parameter type");
  }
  std::vector<rclcpp::ParameterValue> elements;
  for (const auto & element : node) {
    if (!element.IsScalar()) {
      throw std::invalid_argument("sequence elements must be scalars");
    }
    elements.push_back(scalar_value(element.Scalar(), is_quoted(element)));
  }
  const auto type = elements.front().get_type();
  for (const auto & element : elements) {
    if (element.get_type() != type) {
      throw std::invalid_argument("sequence elements must all be of one type");
    }
  }
  switch (type) {
    case rclcpp::PARAMETER_BOOL: {
        std::vector<bool> values;
        for (const auto & e : elements) {values.push_back(e.get<bool>());}
        return rclcpp::ParameterValue(values);
      }
    case rclcpp::PARAMETER_INTEGER: {
        std::vector<int64_t> values;
        for (const auto & e : elements) {values.push_back(e.get<int64_t>());}
        return rclcpp::ParameterValue(values);
      }
    case rclcpp::PARAMETER_DOUBLE: {
        std::vector<double> values;
        for (const auto & e : elements) {values.push_back(e.get<double>());}
        return rclcpp::ParameterValue(values);
      }
    default: {
        std::vector<std::string> values;
        for (const auto & e : elements) {values.push_back(e.get<std::string>());}
        return rclcpp::ParameterValue(values);
      }
  }
}

class FileError : public std::runtime_error
{
public:
  FileError(const YAML::Mark & mark, const std::string & what)
  : std::runtime_error(what), line(mark.is_null() ? 0 : mark.line + 1)
  {}

  int line;
};

/// Collects the parameters below `ros__parameters`; nested maps give dotted names.
void
collect_parameters(
  const YAML::Node & node, const std::string & prefix, const std::string & node_pattern,
  std::vector<ParameterRule> & rules)
{
  if (!node.IsMap()) {
    throw FileError(node.Mark(), "expected a map of parameters");
  }
  for (const auto & entry : node) {
    const std::string name = prefix.empty() ?
      entry.first.Scalar() : prefix + "." + entry.first.Scalar();
    if (entry.second.IsMap()) {
      collect_parameters(entry.second, name, node_pattern, rules);
      continue;
    }
    try {
      rules.push_back(ParameterRule{node_pattern, name, node_value(entry.second)});
    } catch (const std::invalid_argument & error) {
      throw FileError(
        entry.second.Mark().is_null() ? entry.first.Mark() : entry.second.Mark(),
        "parameter '" + name + "': " + error.what());
    }
  }
}

/// Walks node names (possibly nested as namespaces) down to `ros__parameters`.
void
collect_nodes(
  const YAML::Node & node, const std::string & path, std::vector<ParameterRule> & rules)
{
  if (!node.IsMap()) {
    throw FileError(node.Mark(), "expected a map of node names");
  }
  for (const auto & entry : node) {
    const std::string key = entry.first.Scalar();
    if (key == "ros__parameters") {
      if (path.empty()) {
        throw FileError(entry.first.Mark(), "'ros__parameters' must be below a node name");
      }
      collect_parameters(entry.second, "", path, rules);
      continue;
    }
    std::string segment = key;
    while (!segment.empty() && segment.front() == '/') {
      segment.erase(segment.begin());
    }
    while (!segment.empty() && segment.back() == '/') {
      segment.pop_back();
    }
    if (segment.empty()) {
      throw FileError(entry.first.Mark(), "empty node name '" + key + "'");
    }
    collect_nodes(entry.second, path + "/" + segment, rules);
  }
}

}  // namespace

rclcpp::ParameterValue
parse_parameter_value(const std::string & text)
{
  if (text.empty()) {
    throw std::invalid_argument("no value given");
  }
  YAML::Node node;
  try {
    node = YAML::Load(text);
  } catch (const YAML::Exception & error) {
    throw std::invalid_argument(error.msg);
  }
  if (node.IsNull()) {
    // "null" or "~" as a plain word: ROS takes the word itself.
    return rclcpp::ParameterValue(text);
  }
  if (node.IsMap()) {
    // "a: b" is no map here: a value written on the command line is kept as text.
    return rclcpp::ParameterValue(text);
  }
  return node_value(node);
}

std::vector<ParameterRule>
parse_parameter_file(const std::string & path)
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
  std::vector<ParameterRule> rules;
  try {
    YAML::Node root = YAML::Load(stream);
    if (root.IsNull()) {
      return rules;
    }
    collect_nodes(root, "", rules);
  } catch (const YAML::Exception & error) {
    fail(error.mark.is_null() ? 0 : error.mark.line + 1, error.msg);
  } catch (const FileError & error) {
    fail(error.line, error.what());
  }
  return rules;
}

}  // namespace detail
}  // namespace rclcpp
