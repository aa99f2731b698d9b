// Copyright 2024 Brimvale robot software. Licensed under the Apache License 2.0.
#include "rclcpp/detail/node_common.hpp"

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "rclcpp/detail/graph.hpp"

namespace rclcpp
{
namespace detail
{

// node_parameters_ reads node_base_'s name, fully qualified name and arguments. Members are
// initialised in declaration order, so node_base_ must be declared before node_parameters_.
NodeCommon::NodeCommon(
  const std::string & node_name,
  const std::string & namespace_,
  const NodeOptions & options)
: node_base_(std::make_shared<node_interfaces::NodeBase>(node_name, namespace_, options)),
  node_parameters_(std::make_shared<node_interfaces::NodeParameters>(node_base_, options)),
  clock_(std::make_shared<rclcpp::Clock>(RCL_ROS_TIME)),
  node_options_(options)
{
  // Every rclcpp node has this parameter; simulated time is not offered here.
  if (!node_parameters_->has_parameter("use_sim_time")) {
    // The check is needed because automatically_declare_parameters_from_overrides may already have
    // declared it from an override, and declaring it twice throws
    // ParameterAlreadyDeclaredException.
    node_parameters_->declare_parameter("use_sim_time", rclcpp::ParameterValue(false));
  }
}

NodeCommon::~NodeCommon() = default;


const char *
NodeCommon::get_name() const
{
  return node_base_->get_name();
}

const char *
NodeCommon::get_namespace() const
{
  return node_base_->get_namespace();
}

const char *
NodeCommon::get_fully_qualified_name() const
{
  return node_base_->get_fully_qualified_name();
}

rclcpp::Logger
NodeCommon::get_logger() const
{
  // A Logger is made on each call from the node's dotted name, for example "robot.talker".
  return rclcpp::get_logger(node_base_->get_logger_name());
}

rclcpp::CallbackGroup::SharedPtr
NodeCommon::create_callback_group(
  rclcpp::CallbackGroupType group_type,
  bool automatically_add_to_executor_with_node)
{
  return node_base_->create_callback_group(group_type, automatically_add_to_executor_with_node);
}

void
NodeCommon::for_each_callback_group(
  const node_interfaces::NodeBaseInterface::CallbackGroupFunction & func)
{
  node_base_->for_each_callback_group(func);
}

const rclcpp::ParameterValue &
NodeCommon::declare_parameter(
  const std::string & name,
  const rclcpp::ParameterValue & default_value,
  const rcl_interfaces::msg::ParameterDescriptor & parameter_descriptor,
  bool ignore_override)
{
  return node_parameters_->declare_parameter(
    name, default_value, parameter_descriptor, ignore_override);
}

const rclcpp::ParameterValue &
NodeCommon::declare_parameter(
  const std::string & name,
  rclcpp::ParameterType type,
  const rcl_interfaces::msg::ParameterDescriptor & parameter_descriptor,
  bool ignore_override)
{
  return node_parameters_->declare_parameter(name, type, parameter_descriptor, ignore_override);
}

void
NodeCommon::undeclare_parameter(const std::string & name)
{
  node_parameters_->undeclare_parameter(name);
}

bool
NodeCommon::has_parameter(const std::string & name) const
{
  return node_parameters_->has_parameter(name);
}

rcl_interfaces::msg::SetParametersResult
NodeCommon::set_parameter(const rclcpp::Parameter & parameter)
{
  // Goes through set_parameters_atomically with one element. A read-only or wrong-type value comes
  // back in the result, while an undeclared name (when not allowed) or a call from inside a set
  // callback throws.
  return this->set_parameters_atomically({parameter});
}

std::vector<rcl_interfaces::msg::SetParametersResult>
NodeCommon::set_parameters(const std::vector<rclcpp::Parameter> & parameters)
{
  // Each parameter is set on its own, giving one result per input; earlier ones stay applied even
  // when a later one fails.
  return node_parameters_->set_parameters(parameters);
}

rcl_interfaces::msg::SetParametersResult
NodeCommon::set_parameters_atomically(const std::vector<rclcpp::Parameter> & parameters)
{
  return node_parameters_->set_parameters_atomically(parameters);
}

rclcpp::Parameter
NodeCommon::get_parameter(const std::string & name) const
{
  return node_parameters_->get_parameter(name);
}

bool
NodeCommon::get_parameter(const std::string & name, rclcpp::Parameter & parameter) const
{
  return node_parameters_->get_parameter(name, parameter);
}

std::vector<rclcpp::Parameter>
NodeCommon::get_parameters(const std::vector<std::string> & names) const
{
  return node_parameters_->get_parameters(names);
}

rcl_interfaces::msg::ParameterDescriptor
NodeCommon::describe_parameter(const std::string & name) const
{
  // describe_parameters returns one descriptor per name, or throws for an undeclared name when
  // undeclared parameters are not allowed. The size checks hold this method to exactly one result.
  auto result = node_parameters_->describe_parameters({name});
  if (0 == result.size()) {
    throw rclcpp::exceptions::ParameterNotDeclaredException(name);
  }
  if (result.size() > 1) {
    throw std::runtime_error("number of described parameters unexpectedly more than one");
  }
  return result.front();
}

std::vector<rcl_interfaces::msg::ParameterDescriptor>
NodeCommon::describe_parameters(const std::vector<std::string> & names) const
{
  return node_parameters_->describe_parameters(names);
}

std::vector<uint8_t>
NodeCommon::get_parameter_types(const std::vector<std::string> & names) const
{
  return node_parameters_->get_parameter_types(names);
}

rcl_interfaces::msg::ListParametersResult
NodeCommon::list_parameters(const std::vector<std::string> & prefixes, uint64_t depth) const
{
  return node_parameters_->list_parameters(prefixes, depth);
}

NodeCommon::OnSetParametersCallbackHandle::SharedPtr
NodeCommon::add_on_set_parameters_callback(OnParametersSetCallbackType callback)
{
  return node_parameters_->add_on_set_parameters_callback(callback);
}

void
NodeCommon::remove_on_set_parameters_callback(const OnSetParametersCallbackHandle * const callback)
{
  return node_parameters_->remove_on_set_parameters_callback(callback);
}

std::vector<std::string>
NodeCommon::get_node_names() const
{
  // Lists the names that every NodeBase in the process adds to the Graph in its constructor.
  return rclcpp::detail::Graph::get().node_names();
}

size_t
NodeCommon::count_publishers(const std::string & topic_name) const
{
  // The name is resolved against this node's namespace and name before the lookup, with is_service
  // false, so an empty name throws InvalidTopicNameError.
  return rclcpp::detail::Graph::get().count_publishers(
    node_base_->resolve_topic_or_service_name(topic_name, false));
}

size_t
NodeCommon::count_subscribers(const std::string & topic_name) const
{
  return rclcpp::detail::Graph::get().count_subscribers(
    node_base_->resolve_topic_or_service_name(topic_name, false));
}

rclcpp::Clock::SharedPtr
NodeCommon::get_clock()
{
  // Every caller shares one RCL_ROS_TIME clock, made in the constructor.
  return clock_;
}

rclcpp::Clock::ConstSharedPtr
NodeCommon::get_clock() const
{
  return clock_;
}

rclcpp::Time
NodeCommon::now() const
{
  return clock_->now();
}

rclcpp::node_interfaces::NodeBaseInterface::SharedPtr
NodeCommon::get_node_base_interface()
{
  // Returns the same NodeBase that node_parameters_ was built from.
  return node_base_;
}

rclcpp::node_interfaces::NodeParametersInterface::SharedPtr
NodeCommon::get_node_parameters_interface()
{
  return node_parameters_;
}

const rclcpp::NodeOptions &
NodeCommon::get_node_options() const
{
  return this->node_options_;
}

}  // namespace detail
}  // namespace rclcpp
