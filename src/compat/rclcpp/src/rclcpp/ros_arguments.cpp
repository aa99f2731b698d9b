// Copyright 2024 Brimvale robot software. Licensed under the Apache License 2.0.
#include "rclcpp/detail/ros_arguments.hpp"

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

void
parse_parameter_rule(const std::string & flag, const std::string & rule, RosArguments & out)
{
  std::string node;
  std::string name;
  std::string value_text;
  if (!split_rule(rule, node, name, value_text) || name.empty()) {
    throw_invalid(
      "Couldn't parse parameter override rule: '" + flag + " " + rule +
      "'. Error: expected [node:]name:=value");
  }
  rclcpp::ParameterValue value;
  try {
    value = parse_parameter_value(value_text);
  } catch (const std::invalid_argument & error) {
    throw_invalid(
      "Couldn't parse parameter override rule: '" + flag + " " + rule +
      "'. Error: " + error.what());
  }
  std::string pattern = "/**";
  if (!node.empty()) {
    pattern = node.front() == '/' ? node : "/" + node;
  }
  out.parameters.push_back(ParameterRule{pattern, name, value});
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
      auto rules = parse_parameter_file(flag_value(arguments, i, "parameter file"));
      out.parameters.insert(out.parameters.end(), rules.begin(), rules.end());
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

}  // namespace

bool
node_pattern_matches(const std::string & pattern, const std::string & node_fqn)
{
  if (pattern == "/**") {
    return true;
  }
  return segments_match(split_segments(pattern), 0, split_segments(node_fqn), 0);
}

void
apply_parameter_rules(
  const std::vector<ParameterRule> & rules,
  const std::string & node_fqn,
  std::map<std::string, rclcpp::ParameterValue> & values)
{
  for (const auto & rule : rules) {
    if (rule.node_pattern == "/**") {
      values[rule.name] = rule.value;
    }
  }
  for (const auto & rule : rules) {
    if (rule.node_pattern != "/**" && node_pattern_matches(rule.node_pattern, node_fqn)) {
      values[rule.name] = rule.value;
    }
  }
}

}  // namespace detail
}  // namespace rclcpp
