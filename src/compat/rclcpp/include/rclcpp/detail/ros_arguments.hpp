// Copyright 2024 Brimvale robot software. Licensed under the Apache License 2.0.
#ifndef RCLCPP__DETAIL__ROS_ARGUMENTS_HPP_
#define RCLCPP__DETAIL__ROS_ARGUMENTS_HPP_

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "rclcpp/parameter_value.hpp"
#include "rclcpp/visibility_control.hpp"

namespace rclcpp
{
namespace detail
{

/// One parameter value for the nodes that a node-name pattern selects.
struct ParameterRule
{
  /// "/**" for every node, else a fully qualified name that may hold * and **.
  std::string node_pattern;
  std::string name;
  rclcpp::ParameterValue value;
};

/// A name remapping rule `[node:]from:=to`.
struct RemapRule
{
  /// Empty for every node, else the node name the rule is limited to.
  std::string node_name;
  std::string from;
  std::string to;
};

/// The ROS arguments of one command line (or of one node's options).
struct RosArguments
{
  /// In the order they were given; a later rule for the same node and name wins.
  std::vector<ParameterRule> parameters;
  std::vector<RemapRule> remaps;
  /// Default logger level from `--log-level LEVEL`.
  std::optional<int> default_log_level;
  /// Per-logger levels from `--log-level NAME:=LEVEL`.
  std::vector<std::pair<std::string, int>> logger_levels;
  /// Arguments outside the --ros-args sections, program name included.
  std::vector<std::string> non_ros_arguments;
};

/// Parses a command line.
/**
 * \throws exceptions::UnknownROSArgsError for arguments inside --ros-args that
 *   are not ROS arguments
 * \throws exceptions::RCLInvalidROSArgsError for a malformed argument or an
 *   unreadable or malformed parameter file; the message names the argument,
 *   or the file and line
 */
RCLCPP_PUBLIC
RosArguments
parse_ros_arguments(const std::vector<std::string> & arguments);

/// Reads a parameter file in the ROS layout into rules.
/**
 * \throws exceptions::RCLInvalidROSArgsError naming the file and line
 */
RCLCPP_PUBLIC
std::vector<ParameterRule>
parse_parameter_file(const std::string & path);

/// Parses one value written the way YAML types it (`-p name:=value`).
/**
 * \throws std::invalid_argument for a value that has no parameter type
 */
RCLCPP_PUBLIC
rclcpp::ParameterValue
parse_parameter_value(const std::string & text);

/// Whether a node-name pattern of a parameter rule selects a node.
RCLCPP_PUBLIC
bool
node_pattern_matches(const std::string & pattern, const std::string & node_fqn);

/// The parameter values that the rules give a node: "/**" rules first, then
/// the rules naming the node, each in order, so the later one wins.
RCLCPP_PUBLIC
void
apply_parameter_rules(
  const std::vector<ParameterRule> & rules,
  const std::string & node_fqn,
  std::map<std::string, rclcpp::ParameterValue> & values);

}  // namespace detail
}  // namespace rclcpp

#endif  // RCLCPP__DETAIL__ROS_ARGUMENTS_HPP_
