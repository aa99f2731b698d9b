// Copyright 2024 Brimvale robot software. Licensed under the Apache License 2.0.
//
// The typed parameter operations that rclcpp::Node and
// rclcpp_lifecycle::LifecycleNode both offer, written once over the
// node's parameters interface.
#ifndef RCLCPP__DETAIL__TYPED_PARAMETERS_HPP_
#define RCLCPP__DETAIL__TYPED_PARAMETERS_HPP_

#include <map>
#include <string>
#include <vector>

#include "rcl_interfaces/msg/parameter_descriptor.hpp"
#include "rclcpp/exceptions.hpp"
#include "rclcpp/node_interfaces/node_parameters_interface.hpp"
#include "rclcpp/parameter.hpp"
#include "rclcpp/parameter_value.hpp"

namespace rclcpp
{
namespace detail
{

template<typename ParameterT>
auto
declare_parameter_with_default(
  rclcpp::node_interfaces::NodeParametersInterface & parameters,
  const std::string & name,
  const ParameterT & default_value,
  const rcl_interfaces::msg::ParameterDescriptor & parameter_descriptor,
  bool ignore_override)
{
  try {
    // The interface may replace the default with an override. Reading the result back as
    // ParameterT is what can throw ParameterTypeException.
    return parameters.declare_parameter(
      name,
      rclcpp::ParameterValue(default_value),
      parameter_descriptor,
      ignore_override
    ).template get<ParameterT>();
  } catch (const ParameterTypeException & ex) {
    // Rethrows as InvalidParameterTypeException so that the message names the parameter.
    throw exceptions::InvalidParameterTypeException(name, ex.what());
  }
}

template<typename ParameterT>
auto
declare_parameter_of_type(
  rclcpp::node_interfaces::NodeParametersInterface & parameters,
  const std::string & name,
  const rcl_interfaces::msg::ParameterDescriptor & parameter_descriptor,
  bool ignore_override)
{
  // take advantage of parameter value template magic to get
  // the correct rclcpp::ParameterType from ParameterT
  rclcpp::ParameterValue value{ParameterT{}};
  // A value-initialized ParameterT only selects the ParameterType, and the parameter is declared
  // with that type and no value.
  try {
    return parameters.declare_parameter(
      name,
      value.get_type(),
      parameter_descriptor,
      ignore_override
    ).template get<ParameterT>();
  } catch (const ParameterTypeException &) {
    // Reached when get<ParameterT>() fails on the declared result, which is reported as an
    // uninitialized statically typed parameter.
    throw exceptions::UninitializedStaticallyTypedParameterException(name);
  }
}

template<typename ParameterT>
std::vector<ParameterT>
declare_parameters(
  rclcpp::node_interfaces::NodeParametersInterface & parameters,
  const std::string & namespace_,
  const std::map<std::string, ParameterT> & values,
  bool ignore_overrides)
{
  std::vector<ParameterT> result;
  // An empty namespace adds no dot, so key "a" stays "a" rather than ".a".
  std::string normalized_namespace = namespace_.empty() ? "" : (namespace_ + ".");
  // Keys are visited in the map's sorted order, so {"b": 2, "a": 1} yields [1, 2].
  for (const auto & element : values) {
    result.push_back(
      static_cast<ParameterT>(
        declare_parameter_with_default(
          parameters, normalized_namespace + element.first, element.second,
          rcl_interfaces::msg::ParameterDescriptor(), ignore_overrides)));
  }
  return result;
}

template<typename ParameterT>
bool
get_parameter(
  const rclcpp::node_interfaces::NodeParametersInterface & parameters,
  const std::string & name,
  ParameterT & parameter)
{
  rclcpp::Parameter parameter_variant;
  // Assignment happens only on success, so on a miss the caller's `parameter` is left untouched.
  bool result = parameters.get_parameter(name, parameter_variant);
  if (result) {
    // Nothing is caught here, so any exception from get_value<ParameterT>() reaches the caller.
    parameter = static_cast<ParameterT>(parameter_variant.get_value<ParameterT>());
  }
  return result;
}

template<typename ParameterT>
bool
get_parameter_or(
  const rclcpp::node_interfaces::NodeParametersInterface & parameters,
  const std::string & name,
  ParameterT & parameter,
  const ParameterT & alternative_value)
{
  bool got_parameter = get_parameter(parameters, name, parameter);
  if (!got_parameter) {
    // The alternative is written only when the lookup failed. A found value of another type throws
    // before reaching this point.
    parameter = alternative_value;
  }
  return got_parameter;
}

template<typename ParameterT>
bool
get_parameters_by_prefix(
  const rclcpp::node_interfaces::NodeParametersInterface & parameters,
  const std::string & prefix,
  std::map<std::string, ParameterT> & values)
{
  std::map<std::string, rclcpp::Parameter> params;
  bool result = parameters.get_parameters_by_prefix(prefix, params);
  if (result) {
    for (const auto & param : params) {
      // A conversion that throws partway through leaves `values` holding the entries already
      // converted.
      values[param.first] = static_cast<ParameterT>(param.second.get_value<ParameterT>());
    }
  }
  // When the interface reports false, `values` is not modified at all.
  return result;
}

}  // namespace detail
}  // namespace rclcpp

#endif  // RCLCPP__DETAIL__TYPED_PARAMETERS_HPP_
