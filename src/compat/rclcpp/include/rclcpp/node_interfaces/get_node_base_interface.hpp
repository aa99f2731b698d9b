// Copyright 2024 Brimvale robot software. Licensed under the Apache License 2.0.
#ifndef RCLCPP__NODE_INTERFACES__GET_NODE_BASE_INTERFACE_HPP_
#define RCLCPP__NODE_INTERFACES__GET_NODE_BASE_INTERFACE_HPP_

#include <memory>
#include <type_traits>

#include "rclcpp/node_interfaces/node_base_interface.hpp"

namespace rclcpp
{
namespace node_interfaces
{

namespace detail
{

template<typename T>
struct is_pointer_like : std::is_pointer<T> {};
template<typename T>
struct is_pointer_like<std::shared_ptr<T>>: std::true_type {};
template<typename T>
struct is_pointer_like<std::unique_ptr<T>>: std::true_type {};

}  // namespace detail

/// Get the NodeBaseInterface as a shared pointer from a node, a pointer to a
/// node or the interface itself.
template<typename NodeType>
std::shared_ptr<NodeBaseInterface>
get_node_base_interface(NodeType && node)
{
  using Plain = std::remove_cv_t<std::remove_reference_t<NodeType>>;
  if constexpr (std::is_convertible_v<Plain, std::shared_ptr<NodeBaseInterface>>) {
    return node;
  } else if constexpr (detail::is_pointer_like<Plain>::value) {
    return node->get_node_base_interface();
  } else {
    return node.get_node_base_interface();
  }
}

}  // namespace node_interfaces
}  // namespace rclcpp

#endif  // RCLCPP__NODE_INTERFACES__GET_NODE_BASE_INTERFACE_HPP_
