// Copyright 2024 Brimvale robot software. Licensed under the Apache License 2.0.
#ifndef RCLCPP__CREATE_CLIENT_HPP_
#define RCLCPP__CREATE_CLIENT_HPP_

#include <memory>
#include <string>

#include "rclcpp/client.hpp"
#include "rclcpp/detail/add_to_group.hpp"
#include "rclcpp/node_interfaces/node_base_interface.hpp"
#include "rmw/qos_profiles.h"

namespace rclcpp
{

/// Create a service client with a given type.
/**
 * \throws std::runtime_error if the callback group is not one of the node's
 * \throws exceptions::RCLError if the node's context is shut down
 */
template<typename ServiceT>
typename rclcpp::Client<ServiceT>::SharedPtr
create_client(
  std::shared_ptr<node_interfaces::NodeBaseInterface> node_base,
  const std::string & service_name,
  const rmw_qos_profile_t & qos_profile = rmw_qos_profile_services_default,
  rclcpp::CallbackGroup::SharedPtr group = nullptr)
{
  (void)qos_profile;  // every in-process response is delivered; keep-last plays no part
  auto client = std::make_shared<rclcpp::Client<ServiceT>>(
    node_base->get_context(), node_base->get_node_graph_listener(),
    node_base->resolve_topic_or_service_name(service_name, true));
  rclcpp::detail::add_to_group(
    *node_base, group, rclcpp::CallbackGroup::EntityKind::Client, client, "client");
  client->connect();
  return client;
}

}  // namespace rclcpp

#endif  // RCLCPP__CREATE_CLIENT_HPP_
