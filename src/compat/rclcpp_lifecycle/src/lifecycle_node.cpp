// Copyright 2024 Brimvale robot software. Licensed under the Apache License 2.0.
#include "rclcpp_lifecycle/lifecycle_node.hpp"

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "lifecycle_msgs/msg/state.hpp"
#include "lifecycle_node_interface_impl.hpp"
#include "rclcpp/detail/graph.hpp"
#include "state_machine.hpp"

namespace rclcpp_lifecycle
{

using CallbackReturn = node_interfaces::LifecycleNodeInterface::CallbackReturn;

LifecycleNode::LifecycleNode(
  const std::string & node_name,
  const rclcpp::NodeOptions & options,
  bool enable_communication_interface)
: LifecycleNode(node_name, "", options, enable_communication_interface)
{}

LifecycleNode::LifecycleNode(
  const std::string & node_name,
  const std::string & namespace_,
  const rclcpp::NodeOptions & options,
  bool enable_communication_interface)
: node_base_(std::make_shared<rclcpp::node_interfaces::NodeBase>(node_name, namespace_, options)),
  node_parameters_(
    std::make_shared<rclcpp::node_interfaces::NodeParameters>(node_base_, options)),
  clock_(std::make_shared<rclcpp::Clock>(RCL_ROS_TIME)),
  node_options_(options),
  impl_(std::make_unique<LifecycleNodeInterfaceImpl>(node_base_))
{
  // Every rclcpp node has this parameter; simulated time is not offered here.
  if (!node_parameters_->has_parameter("use_sim_time")) {
    node_parameters_->declare_parameter("use_sim_time", rclcpp::ParameterValue(false));
  }

  impl_->init(enable_communication_interface);

  // The virtual callbacks are bound once; overrides in the derived class are
  // what run.
  using std::placeholders::_1;
  register_on_configure(std::bind(&LifecycleNodeInterface::on_configure, this, _1));
  register_on_cleanup(std::bind(&LifecycleNodeInterface::on_cleanup, this, _1));
  register_on_shutdown(std::bind(&LifecycleNodeInterface::on_shutdown, this, _1));
  register_on_activate(std::bind(&LifecycleNodeInterface::on_activate, this, _1));
  register_on_deactivate(std::bind(&LifecycleNodeInterface::on_deactivate, this, _1));
  register_on_error(std::bind(&LifecycleNodeInterface::on_error, this, _1));
}

LifecycleNode::~LifecycleNode()
{
  // release sub-interfaces in an order that allows them to consult with node_base during tear-down
  impl_.reset();
}

const char *
LifecycleNode::get_name() const
{
  return node_base_->get_name();
}

const char *
LifecycleNode::get_namespace() const
{
  return node_base_->get_namespace();
}

const char *
LifecycleNode::get_fully_qualified_name() const
{
  return node_base_->get_fully_qualified_name();
}

rclcpp::Logger
LifecycleNode::get_logger() const
{
  return rclcpp::get_logger(node_base_->get_logger_name());
}

rclcpp::CallbackGroup::SharedPtr
LifecycleNode::create_callback_group(
  rclcpp::CallbackGroupType group_type,
  bool automatically_add_to_executor_with_node)
{
  return node_base_->create_callback_group(group_type, automatically_add_to_executor_with_node);
}

void
LifecycleNode::for_each_callback_group(
  const rclcpp::node_interfaces::NodeBaseInterface::CallbackGroupFunction & func)
{
  node_base_->for_each_callback_group(func);
}

const rclcpp::ParameterValue &
LifecycleNode::declare_parameter(
  const std::string & name,
  const rclcpp::ParameterValue & default_value,
  const rcl_interfaces::msg::ParameterDescriptor & parameter_descriptor,
  bool ignore_override)
{
  return node_parameters_->declare_parameter(
    name, default_value, parameter_descriptor, ignore_override);
}

const rclcpp::ParameterValue &
LifecycleNode::declare_parameter(
  const std::string & name,
  rclcpp::ParameterType type,
  const rcl_interfaces::msg::ParameterDescriptor & parameter_descriptor,
  bool ignore_override)
{
  return node_parameters_->declare_parameter(name, type, parameter_descriptor, ignore_override);
}

void
LifecycleNode::undeclare_parameter(const std::string & name)
{
  node_parameters_->undeclare_parameter(name);
}

bool
LifecycleNode::has_parameter(const std::string & name) const
{
  return node_parameters_->has_parameter(name);
}

rcl_interfaces::msg::SetParametersResult
LifecycleNode::set_parameter(const rclcpp::Parameter & parameter)
{
  return this->set_parameters_atomically({parameter});
}

std::vector<rcl_interfaces::msg::SetParametersResult>
LifecycleNode::set_parameters(const std::vector<rclcpp::Parameter> & parameters)
{
  return node_parameters_->set_parameters(parameters);
}

rcl_interfaces::msg::SetParametersResult
LifecycleNode::set_parameters_atomically(const std::vector<rclcpp::Parameter> & parameters)
{
  return node_parameters_->set_parameters_atomically(parameters);
}

rclcpp::Parameter
LifecycleNode::get_parameter(const std::string & name) const
{
  return node_parameters_->get_parameter(name);
}

bool
LifecycleNode::get_parameter(const std::string & name, rclcpp::Parameter & parameter) const
{
  return node_parameters_->get_parameter(name, parameter);
}

std::vector<rclcpp::Parameter>
LifecycleNode::get_parameters(const std::vector<std::string> & names) const
{
  return node_parameters_->get_parameters(names);
}

rcl_interfaces::msg::ParameterDescriptor
LifecycleNode::describe_parameter(const std::string & name) const
{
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
LifecycleNode::describe_parameters(const std::vector<std::string> & names) const
{
  return node_parameters_->describe_parameters(names);
}

std::vector<uint8_t>
LifecycleNode::get_parameter_types(const std::vector<std::string> & names) const
{
  return node_parameters_->get_parameter_types(names);
}

rcl_interfaces::msg::ListParametersResult
LifecycleNode::list_parameters(const std::vector<std::string> & prefixes, uint64_t depth) const
{
  return node_parameters_->list_parameters(prefixes, depth);
}

rclcpp_lifecycle::LifecycleNode::OnSetParametersCallbackHandle::SharedPtr
LifecycleNode::add_on_set_parameters_callback(OnParametersSetCallbackType callback)
{
  return node_parameters_->add_on_set_parameters_callback(callback);
}

void
LifecycleNode::remove_on_set_parameters_callback(
  const OnSetParametersCallbackHandle * const callback)
{
  node_parameters_->remove_on_set_parameters_callback(callback);
}

std::vector<std::string>
LifecycleNode::get_node_names() const
{
  return rclcpp::detail::Graph::get().node_names();
}

size_t
LifecycleNode::count_publishers(const std::string & topic_name) const
{
  return rclcpp::detail::Graph::get().count_publishers(
    node_base_->resolve_topic_or_service_name(topic_name, false));
}

size_t
LifecycleNode::count_subscribers(const std::string & topic_name) const
{
  return rclcpp::detail::Graph::get().count_subscribers(
    node_base_->resolve_topic_or_service_name(topic_name, false));
}

rclcpp::Clock::SharedPtr
LifecycleNode::get_clock()
{
  return clock_;
}

rclcpp::Clock::ConstSharedPtr
LifecycleNode::get_clock() const
{
  return clock_;
}

rclcpp::Time
LifecycleNode::now() const
{
  return clock_->now();
}

rclcpp::node_interfaces::NodeBaseInterface::SharedPtr
LifecycleNode::get_node_base_interface()
{
  return node_base_;
}

rclcpp::node_interfaces::NodeParametersInterface::SharedPtr
LifecycleNode::get_node_parameters_interface()
{
  return node_parameters_;
}

const rclcpp::NodeOptions &
LifecycleNode::get_node_options() const
{
  return node_options_;
}

////
bool
LifecycleNode::register_on_configure(std::function<CallbackReturn(const State &)> fcn)
{
  return impl_->register_callback(
    lifecycle_msgs::msg::State::TRANSITION_STATE_CONFIGURING, std::move(fcn));
}

bool
LifecycleNode::register_on_cleanup(std::function<CallbackReturn(const State &)> fcn)
{
  return impl_->register_callback(
    lifecycle_msgs::msg::State::TRANSITION_STATE_CLEANINGUP, std::move(fcn));
}

bool
LifecycleNode::register_on_shutdown(std::function<CallbackReturn(const State &)> fcn)
{
  return impl_->register_callback(
    lifecycle_msgs::msg::State::TRANSITION_STATE_SHUTTINGDOWN, std::move(fcn));
}

bool
LifecycleNode::register_on_activate(std::function<CallbackReturn(const State &)> fcn)
{
  return impl_->register_callback(
    lifecycle_msgs::msg::State::TRANSITION_STATE_ACTIVATING, std::move(fcn));
}

bool
LifecycleNode::register_on_deactivate(std::function<CallbackReturn(const State &)> fcn)
{
  return impl_->register_callback(
    lifecycle_msgs::msg::State::TRANSITION_STATE_DEACTIVATING, std::move(fcn));
}

bool
LifecycleNode::register_on_error(std::function<CallbackReturn(const State &)> fcn)
{
  return impl_->register_callback(
    lifecycle_msgs::msg::State::TRANSITION_STATE_ERRORPROCESSING, std::move(fcn));
}

const State &
LifecycleNode::get_current_state()
{
  return impl_->get_current_state();
}

std::vector<State>
LifecycleNode::get_available_states()
{
  return impl_->get_available_states();
}

std::vector<Transition>
LifecycleNode::get_available_transitions()
{
  return impl_->get_available_transitions();
}

std::vector<Transition>
LifecycleNode::get_transition_graph()
{
  return impl_->get_transition_graph();
}

const State &
LifecycleNode::trigger_transition(const Transition & transition)
{
  return trigger_transition(transition.id());
}

const State &
LifecycleNode::trigger_transition(
  const Transition & transition, CallbackReturn & cb_return_code)
{
  return trigger_transition(transition.id(), cb_return_code);
}

const State &
LifecycleNode::trigger_transition(uint8_t transition_id)
{
  CallbackReturn cb_return_code = CallbackReturn::SUCCESS;
  return impl_->trigger_transition(transition_id, cb_return_code);
}

const State &
LifecycleNode::trigger_transition(uint8_t transition_id, CallbackReturn & cb_return_code)
{
  return impl_->trigger_transition(transition_id, cb_return_code);
}

const State &
LifecycleNode::configure()
{
  CallbackReturn cb_return_code = CallbackReturn::SUCCESS;
  return configure(cb_return_code);
}

const State &
LifecycleNode::configure(CallbackReturn & cb_return_code)
{
  return impl_->trigger_transition(detail::DefaultStateMachine::kConfigureLabel, cb_return_code);
}

const State &
LifecycleNode::cleanup()
{
  CallbackReturn cb_return_code = CallbackReturn::SUCCESS;
  return cleanup(cb_return_code);
}

const State &
LifecycleNode::cleanup(CallbackReturn & cb_return_code)
{
  return impl_->trigger_transition(detail::DefaultStateMachine::kCleanupLabel, cb_return_code);
}

const State &
LifecycleNode::activate()
{
  CallbackReturn cb_return_code = CallbackReturn::SUCCESS;
  return activate(cb_return_code);
}

const State &
LifecycleNode::activate(CallbackReturn & cb_return_code)
{
  return impl_->trigger_transition(detail::DefaultStateMachine::kActivateLabel, cb_return_code);
}

const State &
LifecycleNode::deactivate()
{
  CallbackReturn cb_return_code = CallbackReturn::SUCCESS;
  return deactivate(cb_return_code);
}

const State &
LifecycleNode::deactivate(CallbackReturn & cb_return_code)
{
  return impl_->trigger_transition(
    detail::DefaultStateMachine::kDeactivateLabel, cb_return_code);
}

const State &
LifecycleNode::shutdown()
{
  CallbackReturn cb_return_code = CallbackReturn::SUCCESS;
  return shutdown(cb_return_code);
}

const State &
LifecycleNode::shutdown(CallbackReturn & cb_return_code)
{
  return impl_->trigger_transition(detail::DefaultStateMachine::kShutdownLabel, cb_return_code);
}

CallbackReturn
LifecycleNode::on_activate(const State &)
{
  for_each_managed_entity([](ManagedEntityInterface & entity) {entity.on_activate();});
  return CallbackReturn::SUCCESS;
}

CallbackReturn
LifecycleNode::on_deactivate(const State &)
{
  for_each_managed_entity([](ManagedEntityInterface & entity) {entity.on_deactivate();});
  return CallbackReturn::SUCCESS;
}

void
LifecycleNode::for_each_managed_entity(const std::function<void(ManagedEntityInterface &)> & func)
{
  // Called outside the lock: an entity may do anything, even create another.
  std::vector<std::shared_ptr<ManagedEntityInterface>> entities;
  {
    std::lock_guard<std::mutex> lock(managed_entities_mutex_);
    for (const auto & weak_entity : weak_managed_entities_) {
      if (auto entity = weak_entity.lock()) {
        entities.push_back(std::move(entity));
      }
    }
  }
  for (const auto & entity : entities) {
    func(*entity);
  }
}

void
LifecycleNode::add_managed_entity(
  std::weak_ptr<rclcpp_lifecycle::ManagedEntityInterface> managed_entity)
{
  std::lock_guard<std::mutex> lock(managed_entities_mutex_);
  weak_managed_entities_.erase(
    std::remove_if(
      weak_managed_entities_.begin(), weak_managed_entities_.end(),
      [](const std::weak_ptr<ManagedEntityInterface> & weak) {return weak.expired();}),
    weak_managed_entities_.end());
  weak_managed_entities_.push_back(std::move(managed_entity));
}

void
LifecycleNode::add_timer_handle(std::shared_ptr<rclcpp::TimerBase> timer)
{
  std::lock_guard<std::mutex> lock(managed_entities_mutex_);
  weak_timers_.push_back(timer);
}

}  // namespace rclcpp_lifecycle
