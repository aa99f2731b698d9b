// Copyright 2024 Brimvale robot software. Licensed under the Apache License 2.0.
#include "rclcpp/detail/ros_arguments.hpp"

#include <cctype>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "rcutils/allocator.h"
#include "rcutils/error_handling.h"
#include "rcutils/logging.h"
#include "rclcpp/exceptions.hpp"

namespace rclcpp
{
namespace detail
{

namespace
{

[[noreturn]] void
throw_invalid(const std::string & message)
{
  throw exceptions::RCLInvalidROSArgsError(
    RCL_RET_INVALID_ROS_ARGS, message, "failed to initialize rcl");
}

/// Splits "[node:]left:=right"; false when there is no ":=".
bool
split_rule(
  const std::string & rule, std::string & node, std::string & left, std::string & right)
{
  const auto assign = rule.find(":=");
  if (assign == std::string::npos) {
    return false;
  }
  left = rule.substr(0, assign);
  right = rule.substr(assign + 2);
  const auto colon = left.find(':');
  if (colon != std::string::npos) {
    node = left.substr(0, colon);
    left = left.substr(colon + 1);
  } else {
    node.clear();
  }
  return true;
}

int
parse_log_level(const std::string & flag, const std::string & text)
{
  int severity = 0;
  rcutils_ret_t ret = rcutils_logging_severity_level_from_string(
    text.c_str(), rcutils_get_default_allocator(), &severity);
  if (ret != RCUTILS_RET_OK) {
    rcutils_reset_error();
    throw_invalid(
      "Argument following " + flag + " is not a valid log level: '" + text + "'");
  }
  return severity;
}

const std::string &
flag_value(const std::vector<std::string> & arguments, size_t & i, const std::string & what)
{
  if (i + 1 >= arguments.size()) {
    throw_invalid(
      "Couldn't parse trailing " + arguments[i] + " flag. No " + what + " was given.");
  }
  return arguments[++i];
}

/// The end of the rcl word that starts at `pos`, or `pos` if none does: a
/// letter or '_', then letters, digits and '_'. rcl's lexer reads a leading
/// "__" as the start of __node, __ns and the like, never as a word.
size_t
word_end(const std::string & text, size_t pos)
{
  auto is_word_char = [](char c) {
      return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
    };
  if (pos >= text.size() || std::isdigit(static_cast<unsigned char>(text[pos])) != 0 ||
    !is_word_char(text[pos]) || text.compare(pos, 2, "__") == 0)
  {
    return pos;
  }
  while (pos < text.size() && is_word_char(text[pos])) {
    ++pos;
  }
  return pos;
}

/// Reads `[node:]name:=value` with rcl's grammar: the node is one word, the
/// name is runs of words and '/' joined by single dots ("a.b", "a/b", "/a");
/// wildcards, a namespaced node ("/node:", "ns/node:") and any other
/// character are refused rather than taken as part of a name.
void
parse_parameter_rule(const std::string & flag, const std::string & rule, RosArguments & out)
{
  auto refuse = [&flag, &rule](const std::string & why) {
      throw_invalid(
        "Couldn't parse parameter override rule: '" + flag + " " + rule + "'. Error: " + why);
    };
  std::string node_key = "/**";
  size_t pos = word_end(rule, 0);
  if (pos > 0 && rule.compare(pos, 1, ":") == 0 && rule.compare(pos, 2, ":=") != 0) {
    node_key = rule.substr(0, pos);
    ++pos;
  } else {
    pos = 0;
  }
  const size_t name_start = pos;
  while (true) {
    const size_t segment_start = pos;
    while (pos < rule.size()) {
      const size_t end = rule[pos] == '/' ? pos + 1 : word_end(rule, pos);
      if (end == pos) {
        break;
      }
      pos = end;
    }
    if (pos == segment_start) {
      refuse(
        rule.compare(pos, 1, "*") == 0 ?
        "wildcards are not allowed in a parameter name" :
        "expected a name at index " + std::to_string(pos));
    }
    if (rule.compare(pos, 2, ":=") == 0) {
      break;
    }
    if (rule.compare(pos, 1, ".") != 0) {
      refuse(
        pos < rule.size() ?
        "unexpected '" + rule.substr(pos, 1) + "' at index " + std::to_string(pos) :
        "expected [node:]name:=value");
    }
    ++pos;
  }
  const std::string name = rule.substr(name_start, pos - name_start);
  rclcpp::ParameterValue value;
  try {
    value = parse_parameter_value(rule.substr(pos + 2));
  } catch (const std::invalid_argument & error) {
    refuse(error.what());
  }
  out.parameters.for_node_key(node_key)[name].merge(value);
}

void
parse_remap_rule(const std::string & flag, const std::string & rule, RosArguments & out)
{
  RemapRule remap;
  if (!split_rule(rule, remap.node_name, remap.from, remap.to) ||
    remap.from.empty() || remap.to.empty())
  {
    throw_invalid(
      "Couldn't parse remap rule: '" + flag + " " + rule + "'. Error: expected [node:]from:=to");
  }
  out.remaps.push_back(remap);
}

void
parse_log_level_rule(const std::string & flag, const std::string & rule, RosArguments & out)
{
  const auto assign = rule.find(":=");
  if (assign == std::string::npos) {
    out.default_log_level = parse_log_level(flag, rule);
    return;
  }
  const std::string name = rule.substr(0, assign);
  if (name.empty()) {
    throw_invalid("Couldn't parse log level rule: '" + flag + " " + rule + "'");
  }
  out.logger_levels.emplace_back(name, parse_log_level(flag, rule.substr(assign + 2)));
}

// ROS flags that select logging outputs or security enclaves; nothing here
// writes to rosout or uses enclaves, so they are accepted and have no effect.
const std::set<std::string> kFlagsWithoutValue = {
  "--enable-rosout-logs", "--disable-rosout-logs",
  "--enable-stdout-logs", "--disable-stdout-logs",
  "--enable-external-lib-logs", "--disable-external-lib-logs",
};
const std::set<std::string> kIgnoredFlagsWithValue = {
  "-e", "--enclave", "--log-config-file", "--log-file-name",
};

}  // namespace

RosArguments
parse_ros_arguments(const std::vector<std::string> & arguments)
{
  RosArguments out;
  std::vector<std::string> unknown;
  bool in_ros_section = false;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string & argument = arguments[i];
    if (argument == "--ros-args") {
      in_ros_section = true;
      continue;
    }
    if (!in_ros_section) {
      out.non_ros_arguments.push_back(argument);
      continue;
    }
    if (argument == "--") {
      in_ros_section = false;
      continue;
    }
    if (argument == "-p" || argument == "--param") {
      parse_parameter_rule(argument, flag_value(arguments, i, "parameter override"), out);
    } else if (argument == "--params-file") {
      parse_parameter_file(flag_value(arguments, i, "parameter file"), out.parameters);
    } else if (argument == "-r" || argument == "--remap") {
      parse_remap_rule(argument, flag_value(arguments, i, "remap rule"), out);
    } else if (argument == "--log-level") {
      parse_log_level_rule(argument, flag_value(arguments, i, "log level"), out);
    } else if (kFlagsWithoutValue.count(argument) != 0) {
      continue;
    } else if (kIgnoredFlagsWithValue.count(argument) != 0) {
      flag_value(arguments, i, "value");
    } else {
      unknown.push_back(argument);
    }
  }
  if (!unknown.empty()) {
    throw exceptions::UnknownROSArgsError(std::move(unknown));
  }
  return out;
}

namespace
{

/// Matches '/'-separated segments; "*" is one segment, "**" any number.
bool
segments_match(
  const std::vector<std::string> & pattern, size_t p,
  const std::vector<std::string> & name, size_t n)
{
  if (p == pattern.size()) {
    return n == name.size();
  }
  if (pattern[p] == "**") {
    for (size_t skip = n; skip <= name.size(); ++skip) {
      if (segments_match(pattern, p + 1, name, skip)) {
        return true;
      }
    }
    return false;
  }
  if (n == name.size()) {
    return false;
  }
  if (pattern[p] != "*" && pattern[p] != name[n]) {
    return false;
  }
  return segments_match(pattern, p + 1, name, n + 1);
}

std::vector<std::string>
split_segments(const std::string & name)
{
  std::vector<std::string> segments;
  std::string current;
  for (char c : name) {
    if (c == '/') {
      if (!current.empty()) {
        segments.push_back(current);
      }
      current.clear();
    } else {
      current += c;
    }
  }
  if (!current.empty()) {
    segments.push_back(current);
  }
  return segments;
}

/// Whether a node key selects a node; a key without a leading '/' is taken
/// from the root ("mine" selects /mine, not /ns/mine).
bool
node_key_matches(const std::string & node_key, const std::string & node_fqn)
{
  return segments_match(split_segments(node_key), 0, split_segments(node_fqn), 0);
}

}  // namespace

void
MergedParameterValue::merge(const rclcpp::ParameterValue & value)
{
  if (value.get_type() != rclcpp::PARAMETER_NOT_SET) {
    by_type_[value.get_type()] = value;
  }
}

rclcpp::ParameterValue
MergedParameterValue::resolve() const
{
  // ParameterType's order is the order in which rclcpp looks at rcl's values.
  return by_type_.empty() ? rclcpp::ParameterValue() : by_type_.begin()->second;
}

ParameterOverrides::Parameters &
ParameterOverrides::for_node_key(const std::string & node_key)
{
  for (auto & entry : keys_) {
    if (entry.first == node_key) {
      return entry.second;
    }
  }
  keys_.emplace_back(node_key, Parameters{});
  return keys_.back().second;
}

void
ParameterOverrides::apply(
  const std::string & node_fqn, std::map<std::string, rclcpp::ParameterValue> & values) const
{
  for (const auto & entry : keys_) {
    if (!node_key_matches(entry.first, node_fqn)) {
      continue;
    }
    for (const auto & parameter : entry.second) {
      auto value = parameter.second.resolve();
      if (value.get_type() == rclcpp::PARAMETER_NOT_SET) {
        throw exceptions::InvalidParameterValueException("No parameter value set");
      }
      values[parameter.first] = std::move(value);
    }
  }
}

}  // namespace detail
}  // namespace rclcpp
