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

/// One parameter's value as rcl keeps it while it merges the sources of one
/// command line: one value per type.
/**
 * A later source replaces only the value of its own type, and the node gets
 * the first value in ParameterType order (bool, integer, double, string, then
 * the arrays): `-p x:=[1] -p x:=[2]` gives [2], but `-p x:=5 -p x:=abc`
 * gives 5. A parameter that no source gave a value (`x:=[]`) holds none.
 */
class MergedParameterValue
{
public:
  /// Keeps `value` as the value of its type; PARAMETER_NOT_SET adds nothing.
  void merge(const rclcpp::ParameterValue & value);

  /// The value the node gets; PARAMETER_NOT_SET when no source gave one.
  rclcpp::ParameterValue resolve() const;

private:
  std::map<rclcpp::ParameterType, rclcpp::ParameterValue> by_type_;
};

/// The parameters that one command line (or one node's own arguments) gives.
///
/// Grouped by node key, the node name written before `ros__parameters` in a
/// params file or before the ':' of a `-p` rule ("/**" when a rule names no
/// node). Keys are kept in the order they first appear, across all `-p` rules
/// and `--params-file` files of the command line, and a node gets the keys that
/// match it in that order, the later winning. So a key given again later (a
/// "/**" rule after a file that already had "/**") stays in its first place.
/// Keys compare as written: "mine" and "/mine" are different keys.
class ParameterOverrides
{
public:
  using Parameters = std::map<std::string, MergedParameterValue>;

  /// The parameters under `node_key`, added after all other keys if new.
  Parameters & for_node_key(const std::string & node_key);

  /// Sets in `values` the parameters of every key that matches the node.
  /**
   * \throws exceptions::InvalidParameterValueException ("No parameter value
   *   set") for a matching parameter without a value
   */
  void apply(
    const std::string & node_fqn, std::map<std::string, rclcpp::ParameterValue> & values) const;

private:
  std::vector<std::pair<std::string, Parameters>> keys_;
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
  ParameterOverrides parameters;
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

/// Reads a parameter file in the ROS layout into `overrides`.
/**
 * \throws exceptions::RCLInvalidROSArgsError naming the file and line
 */
RCLCPP_PUBLIC
void
parse_parameter_file(const std::string & path, ParameterOverrides & overrides);

/// Parses the value of a `-p name:=value` rule the way rcl types YAML.
/**
 * \return PARAMETER_NOT_SET for a value that is empty YAML (an empty list,
 *   blanks or a comment): rcl takes such a rule and the node fails later
 * \throws std::invalid_argument for a value that no parameter can hold
 */
RCLCPP_PUBLIC
rclcpp::ParameterValue
parse_parameter_value(const std::string & text);

}  // namespace detail
}  // namespace rclcpp

#endif  // RCLCPP__DETAIL__ROS_ARGUMENTS_HPP_
