// Copyright 2024 Brimvale robot software. Licensed under the Apache License 2.0.
#ifndef RCLCPP__NODE_INTERFACES__NODE_BASE_HPP_
#define RCLCPP__NODE_INTERFACES__NODE_BASE_HPP_

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "rclcpp/context.hpp"
#include "rclcpp/macros.hpp"
#include "rclcpp/node_interfaces/node_base_interface.hpp"
#include "rclcpp/node_options.hpp"
#include "rclcpp/visibility_control.hpp"

namespace rclcpp
{

namespace detail
{
struct RosArguments;
}  // namespace detail

namespace node_interfaces
{

/// Implementation of the NodeBase part of the Node API.
/**
 * Holds the node's resolved name and namespace (after `__node`/`__ns`
 * remapping), its callback groups and the ROS arguments that apply to it.
 */
class NodeBase : public NodeBaseInterface, public std::enable_shared_from_this<NodeBase>
{
public:
  RCLCPP_SMART_PTR_ALIASES_ONLY(NodeBase)

  /// \throws exceptions::RCLError when the context is not initialized
  /// \throws exceptions::InvalidNodeNameError, exceptions::InvalidNamespaceError
  RCLCPP_PUBLIC
  NodeBase(
    const std::string & node_name,
    const std::string & namespace_,
    const rclcpp::NodeOptions & options);

  RCLCPP_PUBLIC
  ~NodeBase() override;

  RCLCPP_PUBLIC
  const char * get_name() const override;

  RCLCPP_PUBLIC
  const char * get_namespace() const override;

  RCLCPP_PUBLIC
  const char * get_fully_qualified_name() const override;

  RCLCPP_PUBLIC
  rclcpp::Context::SharedPtr get_context() override;

  RCLCPP_PUBLIC
  rclcpp::CallbackGroup::SharedPtr
  create_callback_group(
    rclcpp::CallbackGroupType group_type,
    bool automatically_add_to_executor_with_node = true) override;

  RCLCPP_PUBLIC
  rclcpp::CallbackGroup::SharedPtr get_default_callback_group() override;

  RCLCPP_PUBLIC
  bool callback_group_in_node(rclcpp::CallbackGroup::SharedPtr group) override;

  RCLCPP_PUBLIC
  void for_each_callback_group(const CallbackGroupFunction & func) override;

  RCLCPP_PUBLIC
  std::atomic_bool & get_associated_with_executor_atomic() override;

  RCLCPP_PUBLIC
  bool get_use_intra_process_default() const override;

  RCLCPP_PUBLIC
  bool get_enable_topic_statistics_default() const override;

  RCLCPP_PUBLIC
  std::string
  resolve_topic_or_service_name(
    const std::string & name, bool is_service, bool only_expand = false) const override;

  RCLCPP_PUBLIC
  uint64_t get_callback_groups_generation() const override;

  RCLCPP_PUBLIC
  rclcpp::detail::NodeGraphListener::SharedPtr get_node_graph_listener() override;

  /// The node's logger name: its fully qualified name with dots for slashes,
  /// so "/ns/node" logs as "ns.node".
  RCLCPP_PUBLIC
  std::string
  get_logger_name() const;

  /// The ROS arguments that apply to this node: the global ones unless the
  /// options say otherwise, then the node's own.
  RCLCPP_PUBLIC
  const std::vector<std::shared_ptr<const rclcpp::detail::RosArguments>> &
  get_arguments() const;

private:
  RCLCPP_DISABLE_COPY(NodeBase)

  rclcpp::Context::SharedPtr context_;
  std::vector<std::shared_ptr<const rclcpp::detail::RosArguments>> arguments_;
  std::string name_;
  std::string namespace_;
  std::string fully_qualified_name_;
  bool use_intra_process_default_;
  bool enable_topic_statistics_default_;

  mutable std::mutex mutex_;
  std::vector<std::weak_ptr<rclcpp::CallbackGroup>> callback_groups_;
  rclcpp::CallbackGroup::SharedPtr default_callback_group_;
  std::atomic_bool associated_with_executor_{false};
  std::atomic<uint64_t> callback_groups_generation_{0};
  rclcpp::detail::NodeGraphListener::SharedPtr graph_listener_;
};

}  // namespace node_interfaces
}  // namespace rclcpp

#endif  // RCLCPP__NODE_INTERFACES__NODE_BASE_HPP_
