// Copyright 2024 Brimvale robot software. Licensed under the Apache License 2.0.
#ifndef RCLCPP__DETAIL__NODE_COMMON_IMPL_HPP_
#define RCLCPP__DETAIL__NODE_COMMON_IMPL_HPP_

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "rclcpp/create_client.hpp"
#include "rclcpp/create_service.hpp"
#include "rclcpp/create_subscription.hpp"
#include "rclcpp/create_timer.hpp"
#include "rclcpp/detail/typed_parameters.hpp"

#ifndef RCLCPP__DETAIL__NODE_COMMON_HPP_
#include "rclcpp/detail/node_common.hpp"
#endif

namespace rclcpp
{
namespace detail
{

// Forwards to rclcpp::create_subscription together with the node's base interface, so NodeCommon
// holds no subscription state of its own. The callback is perfectly forwarded, so an rvalue
// callback is moved in rather than copied.
template<typename MessageT, typename CallbackT, typename AllocatorT, typename SubscriptionT>
std::shared_ptr<SubscriptionT>
NodeCommon::create_subscription(
  const std::string & topic_name,
  const rclcpp::QoS & qos,
  CallbackT && callback,
  const SubscriptionOptionsWithAllocator<AllocatorT> & options)
{
  return rclcpp::create_subscription<MessageT, CallbackT, AllocatorT, SubscriptionT>(
    node_base_, topic_name, qos, std::forward<CallbackT>(callback), options);
}

template<typename DurationRepT, typename DurationT, typename CallbackT>
typename rclcpp::WallTimer<CallbackT>::SharedPtr
NodeCommon::create_wall_timer(
  std::chrono::duration<DurationRepT, DurationT> period,
  CallbackT callback,
  rclcpp::CallbackGroup::SharedPtr group)
{
  // Unlike the other factories here, the timer receives node_base_ as a raw pointer from get()
  // rather than as the shared pointer, while the callback is taken by value and moved on.
  return rclcpp::create_wall_timer(period, std::move(callback), group, node_base_.get());
}

// Clients and services are configured with an rmw_qos_profile_t, whereas subscriptions take an
// rclcpp::QoS.
template<typename ServiceT>
typename Client<ServiceT>::SharedPtr
NodeCommon::create_client(
  const std::string & service_name,
  const rmw_qos_profile_t & qos_profile,
  rclcpp::CallbackGroup::SharedPtr group)
{
  return rclcpp::create_client<ServiceT>(node_base_, service_name, qos_profile, group);
}

template<typename ServiceT, typename CallbackT>
typename rclcpp::Service<ServiceT>::SharedPtr
NodeCommon::create_service(
  const std::string & service_name,
  CallbackT && callback,
  const rmw_qos_profile_t & qos_profile,
  rclcpp::CallbackGroup::SharedPtr group)
{
  // Passes the service type and the deduced callback type explicitly, and forwards the callback as
  // create_subscription does.
  return rclcpp::create_service<ServiceT, CallbackT>(
    node_base_, service_name, std::forward<CallbackT>(callback), qos_profile, group);
}

template<typename ParameterT>
auto
NodeCommon::declare_parameter(
  const std::string & name,
  const ParameterT & default_value,
  const rcl_interfaces::msg::ParameterDescriptor & parameter_descriptor,
  bool ignore_override)
{
  // The auto return type is whatever get<ParameterT>() yields in declare_parameter_with_default,
  // so it need not be ParameterT itself.
  return rclcpp::detail::declare_parameter_with_default(
    *node_parameters_, name, default_value, parameter_descriptor, ignore_override);
}

template<typename ParameterT>
auto
NodeCommon::declare_parameter(
  const std::string & name,
  const rcl_interfaces::msg::ParameterDescriptor & parameter_descriptor,
  bool ignore_override)
{
  // There is no default value, so the parameter has a value only if the interface supplies one.
  // Otherwise it throws UninitializedStaticallyTypedParameterException.
  return rclcpp::detail::declare_parameter_of_type<ParameterT>(
    *node_parameters_, name, parameter_descriptor, ignore_override);
}

template<typename ParameterT>
std::vector<ParameterT>
NodeCommon::declare_parameters(
  const std::string & namespace_,
  const std::map<std::string, ParameterT> & parameters,
  bool ignore_overrides)
{
  // Each map key is prefixed with the namespace plus a dot, so {"gain": 2} under "ctrl" declares
  // "ctrl.gain". The vector comes back in map key order.
  return rclcpp::detail::declare_parameters(
    *node_parameters_, namespace_, parameters, ignore_overrides);
}

template<typename ParameterT>
bool
NodeCommon::get_parameter(const std::string & name, ParameterT & parameter) const
{
  // If the parameter is not found, `parameter` keeps its old value and the call returns false.
  return rclcpp::detail::get_parameter(*node_parameters_, name, parameter);
}

template<typename ParameterT>
bool
NodeCommon::get_parameter_or(
  const std::string & name,
  ParameterT & parameter,
  const ParameterT & alternative_value) const
{
  // The return value still reports whether the parameter existed, even though `parameter` is
  // always written.
  return rclcpp::detail::get_parameter_or(*node_parameters_, name, parameter, alternative_value);
}

template<typename ParameterT>
ParameterT
NodeCommon::get_parameter_or(
  const std::string & name,
  const ParameterT & alternative_value) const
{
  // ParameterT must be default-constructible. The default value never reaches the caller, because
  // the call below assigns either the found value or the alternative.
  ParameterT parameter;
  get_parameter_or(name, parameter, alternative_value);
  return parameter;
}

template<typename ParameterT>
bool
NodeCommon::get_parameters(
  const std::string & prefix,
  std::map<std::string, ParameterT> & values) const
{
  // Existing entries in `values` whose keys are not returned are kept. Returned keys overwrite
  // existing ones.
  return rclcpp::detail::get_parameters_by_prefix(*node_parameters_, prefix, values);
}

}  // namespace detail
}  // namespace rclcpp

#endif  // RCLCPP__DETAIL__NODE_COMMON_IMPL_HPP_
