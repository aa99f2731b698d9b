// Copyright 2024 Brimvale robot software. Licensed under the Apache License 2.0.
#include "rclcpp_lifecycle/lifecycle_node.hpp"

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "lifecycle_msgs/msg/state.hpp"
#include "lifecycle_msgs/msg/transition.hpp"
#include "rclcpp/detail/middleware_lifetime.hpp"
#include "lifecycle_node_interface_impl.hpp"
#include "state_machine.hpp"

namespace rclcpp_lifecycle
{

using CallbackReturn = node_interfaces::LifecycleNodeInterface::CallbackReturn;

// Delegates with an empty namespace, so all setup lives in the namespaced constructor.
LifecycleNode::LifecycleNode(
  const std::string & node_name,
  const rclcpp::NodeOptions & options,
  bool enable_communication_interface)
: LifecycleNode(node_name, "", options, enable_communication_interface)
{}

// Base classes are built before members, so node_base_ and get_logger() from NodeCommon are
// already valid when impl_ is constructed from them.
LifecycleNode::LifecycleNode(
  const std::string & node_name,
  const std::string & namespace_,
  const rclcpp::NodeOptions & options,
  bool enable_communication_interface)
: rclcpp::detail::NodeCommon(node_name, namespace_, options),
  impl_(std::make_unique<LifecycleNodeInterfaceImpl>(node_base_, get_logger()))
{
  // Done before any callback is registered, so every register_callback below acts on an
  // initialized impl_.
  impl_->init(enable_communication_interface);

  // The virtual callbacks are bound once; overrides in the derived class are
  // what run.
  using std::placeholders::_1;
  register_on_configure(std::bind(&LifecycleNodeInterface::on_configure, this, _1));
  register_on_cleanup(std::bind(&LifecycleNodeInterface::on_cleanup, this, _1));
  register_on_shutdown(std::bind(&LifecycleNodeInterface::on_shutdown, this, _1));
  // This binding reaches LifecycleNode::on_activate unless a subclass overrides it; a subclass
  // override that does not call the base version never activates the lifecycle publishers, so they
  // keep dropping messages.
  register_on_activate(std::bind(&LifecycleNodeInterface::on_activate, this, _1));
  register_on_deactivate(std::bind(&LifecycleNodeInterface::on_deactivate, this, _1));
  register_on_error(std::bind(&LifecycleNodeInterface::on_error, this, _1));
}

// Managed entities and timers are held only weakly, so destroying the node does not destroy
// publishers or timers still owned elsewhere.
LifecycleNode::~LifecycleNode()
{
  // Before the lifecycle services go, so that the message names the node.
  rclcpp::detail::abort_if_middleware_gone("node", get_fully_qualified_name());
  // release sub-interfaces in an order that allows them to consult with node_base during tear-down
  impl_.reset();
}

// Each register_on_* method keys its callback by the intermediate state the transition passes
// through, e.g. configure runs in TRANSITION_STATE_CONFIGURING, and passes on whatever
// impl_->register_callback returns.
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
  // Keyed by TRANSITION_STATE_ERRORPROCESSING, the state entered when a transition callback
  // returns ERROR or throws.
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

// Only the id of the passed Transition is used; its label, start and goal states play no part.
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
  // Overloads without an out-parameter pass a local code that is then discarded, so the caller
  // learns the outcome only from the returned state: e.g. a configure callback returning FAILURE
  // leaves the node back in unconfigured with no other signal.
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
  // Same pattern as trigger_transition: the local code exists only to satisfy the out-parameter
  // overload.
  CallbackReturn cb_return_code = CallbackReturn::SUCCESS;
  return configure(cb_return_code);
}

const State &
LifecycleNode::configure(CallbackReturn & cb_return_code)
{
  return impl_->trigger_transition(
    lifecycle_msgs::msg::Transition::TRANSITION_CONFIGURE, cb_return_code);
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
  return impl_->trigger_transition(
    lifecycle_msgs::msg::Transition::TRANSITION_CLEANUP, cb_return_code);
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
  return impl_->trigger_transition(
    lifecycle_msgs::msg::Transition::TRANSITION_ACTIVATE, cb_return_code);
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
    lifecycle_msgs::msg::Transition::TRANSITION_DEACTIVATE, cb_return_code);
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
  // By label: each primary state has its own shutdown transition.
  return impl_->trigger_transition(detail::DefaultStateMachine::kShutdownLabel, cb_return_code);
}

// Default activation: every managed entity that is still alive is switched on, and the callback
// always reports SUCCESS, never FAILURE.
CallbackReturn
LifecycleNode::on_activate(const State &)
{
  for_each_managed_entity([](ManagedEntityInterface & entity) {entity.on_activate();});
  return CallbackReturn::SUCCESS;
}

CallbackReturn
LifecycleNode::on_deactivate(const State &)
{
  // Mirrors on_activate; a deactivated LifecyclePublisher then drops messages and warns once until
  // it is activated again.
  for_each_managed_entity([](ManagedEntityInterface & entity) {entity.on_deactivate();});
  return CallbackReturn::SUCCESS;
}

// Snapshots the live entities under the lock, then runs func on the snapshot without it.
void
LifecycleNode::for_each_managed_entity(const std::function<void(ManagedEntityInterface &)> & func)
{
  // Called outside the lock: an entity may do anything, even create another.
  std::vector<std::shared_ptr<ManagedEntityInterface>> entities;
  {
    std::lock_guard<std::mutex> lock(managed_entities_mutex_);
    for (const auto & weak_entity : weak_managed_entities_) {
      // Expired entries are only skipped here; they are removed from the list in
      // add_managed_entity.
      if (auto entity = weak_entity.lock()) {
        // Holding a shared_ptr in the snapshot keeps each entity alive while func runs, even if
        // its owner releases it meanwhile.
        entities.push_back(std::move(entity));
      }
    }
  }
  // An entity added while this loop runs is not in the snapshot, so it misses this activation or
  // deactivation.
  for (const auto & entity : entities) {
    func(*entity);
  }
}

// Prunes expired weak pointers on each add, so the list holds the live entities plus any that
// expired since the last add. Adding the same entity twice keeps both entries, and
// for_each_managed_entity then calls it twice.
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
  // Converted to a weak pointer on insertion, so the node does not extend the timer's life; timers
  // share managed_entities_mutex_ with the entity list, and expired timers are not pruned here.
  weak_timers_.push_back(timer);
}

}  // namespace rclcpp_lifecycle
