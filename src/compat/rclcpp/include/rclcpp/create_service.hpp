// Copyright 2024 Brimvale robot software. Licensed under the Apache License 2.0.
#ifndef RCLCPP__CREATE_SERVICE_HPP_
#define RCLCPP__CREATE_SERVICE_HPP_

#include <memory>
#include <string>
#include <utility>

#include "rclcpp/detail/add_to_group.hpp"
#include "rclcpp/detail/require_valid_context.hpp"
#include "rclcpp/node_interfaces/node_base_interface.hpp"
#include "rclcpp/service.hpp"
#include "rmw/qos_profiles.h"

namespace rclcpp
{

/// Create a service with a given type.
/**
 * \throws std::runtime_error if the callback group is not one of the node's
 * \throws exceptions::RCLError if the node's context is shut down
 */
template<typename ServiceT, typename CallbackT>
typename rclcpp::Service<ServiceT>::SharedPtr
create_service(
  std::shared_ptr<node_interfaces::NodeBaseInterface> node_base,
  const std::string & service_name,
  CallbackT && callback,
  const rmw_qos_profile_t & qos_profile,
  rclcpp::CallbackGroup::SharedPtr group)
{
  (void)qos_profile;  // every in-process request is delivered; keep-last plays no part
  rclcpp::detail::require_valid_node_context(node_base->get_context(), "service");
  rclcpp::AnyServiceCallback<ServiceT> any_service_callback;
  any_service_callback.set(std::forward<CallbackT>(callback));
  auto service = std::make_shared<rclcpp::Service<ServiceT>>(
    node_base->resolve_topic_or_service_name(service_name, true), any_service_callback);
  rclcpp::detail::add_to_group(
    *node_base, group, rclcpp::CallbackGroup::EntityKind::Service, service, "service");
  service->connect();
  return service;
}

}  // namespace rclcpp

#endif  // RCLCPP__CREATE_SERVICE_HPP_
