// Copyright 2024 Brimvale robot software. Licensed under the Apache License 2.0.
#include "lifecycle_node_interface_impl.hpp"

#include <exception>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "lifecycle_msgs/msg/state.hpp"
#include "lifecycle_msgs/msg/transition_description.hpp"
#include "rclcpp/create_publisher.hpp"
#include "rclcpp/create_service.hpp"
#include "rclcpp/logging.hpp"
#include "rcutils/logging_macros.h"

namespace rclcpp_lifecycle
{

namespace
{

// Copies the id and label into message form. The get_state and get_available_states services use
// it, and so do the transition events.
lifecycle_msgs::msg::State
to_msg(const State & state)
{
  lifecycle_msgs::msg::State msg;
  msg.id = state.id();
  msg.label = state.label();
  return msg;
}

// Start and goal are looked up with DefaultStateMachine::state, which throws std::out_of_range for
// an unknown id. Every edge in the table uses ids that states() contains, so these lookups find
// their state.
lifecycle_msgs::msg::TransitionDescription
to_msg(const detail::TransitionEdge & edge)
{
  lifecycle_msgs::msg::TransitionDescription msg;
  msg.transition.id = edge.id;
  msg.transition.label = edge.label;
  msg.start_state = to_msg(detail::DefaultStateMachine::state(edge.start));
  msg.goal_state = to_msg(detail::DefaultStateMachine::state(edge.goal));
  return msg;
}

}  // namespace

// current_state_ points into the function-local static states table, so the pointer stays valid
// for the whole process. The node starts in unconfigured. The publisher and services stay null
// until init(true).
LifecycleNode::LifecycleNodeInterfaceImpl::LifecycleNodeInterfaceImpl(
  std::shared_ptr<rclcpp::node_interfaces::NodeBaseInterface> node_base,
  rclcpp::Logger logger)
: node_base_(std::move(node_base)),
  logger_(std::move(logger)),
  current_state_(
    &detail::DefaultStateMachine::state(lifecycle_msgs::msg::State::PRIMARY_STATE_UNCONFIGURED))
{}

LifecycleNode::LifecycleNodeInterfaceImpl::~LifecycleNodeInterfaceImpl() = default;

void
LifecycleNode::LifecycleNodeInterfaceImpl::init(bool enable_communication_interface)
{
  // With false, no publisher exists, and publish_transition returns early. Transitions still run,
  // but they send no events.
  if (!enable_communication_interface) {
    return;
  }
  using lifecycle_msgs::srv::ChangeState;
  using lifecycle_msgs::srv::GetAvailableStates;
  using lifecycle_msgs::srv::GetAvailableTransitions;
  using lifecycle_msgs::srv::GetState;

  // The publisher keeps a history of 10 events.
  transition_event_publisher_ = rclcpp::create_publisher<lifecycle_msgs::msg::TransitionEvent>(
    node_base_, "~/transition_event", rclcpp::QoS(10));

  // Each service lambda captures this, so a service must not outlive this object. The services are
  // members, so they go when it goes.
  srv_change_state_ = rclcpp::create_service<ChangeState>(
    node_base_, "~/change_state",
    [this](
      const std::shared_ptr<ChangeState::Request> req,
      std::shared_ptr<ChangeState::Response> resp) {on_change_state(req, resp);},
    rmw_qos_profile_services_default, nullptr);

  srv_get_state_ = rclcpp::create_service<GetState>(
    node_base_, "~/get_state",
    [this](
      const std::shared_ptr<GetState::Request>,
      std::shared_ptr<GetState::Response> resp) {
      // get_current_state takes the state machine lock, so the reply is a consistent snapshot of
      // one state.
      resp->current_state = to_msg(get_current_state());
    },
    rmw_qos_profile_services_default, nullptr);

  srv_get_available_states_ = rclcpp::create_service<GetAvailableStates>(
    node_base_, "~/get_available_states",
    [this](
      const std::shared_ptr<GetAvailableStates::Request>,
      std::shared_ptr<GetAvailableStates::Response> resp) {
      // get_available_states drops unknown, so the reply holds the other 10 of the 11 table
      // states.
      for (const auto & state : get_available_states()) {
        resp->available_states.push_back(to_msg(state));
      }
    },
    rmw_qos_profile_services_default, nullptr);

  srv_get_available_transitions_ = rclcpp::create_service<GetAvailableTransitions>(
    node_base_, "~/get_available_transitions",
    [this](
      const std::shared_ptr<GetAvailableTransitions::Request>,
      std::shared_ptr<GetAvailableTransitions::Response> resp) {
      // The current id is read once. Edges are then listed in table order. From unconfigured this
      // gives configure, then the unconfigured shutdown.
      const uint8_t current = get_current_state().id();
      for (const auto & edge : detail::DefaultStateMachine::edges()) {
        if (edge.start == current) {
          resp->available_transitions.push_back(to_msg(edge));
        }
      }
    },
    rmw_qos_profile_services_default, nullptr);

  // Reuses the GetAvailableTransitions type, but ignores the current state and returns all 25
  // edges. It reads only the static table, so it captures nothing.
  srv_get_transition_graph_ = rclcpp::create_service<GetAvailableTransitions>(
    node_base_, "~/get_transition_graph",
    [](
      const std::shared_ptr<GetAvailableTransitions::Request>,
      std::shared_ptr<GetAvailableTransitions::Response> resp) {
      for (const auto & edge : detail::DefaultStateMachine::edges()) {
        resp->available_transitions.push_back(to_msg(edge));
      }
    },
    rmw_qos_profile_services_default, nullptr);
}

bool
LifecycleNode::LifecycleNodeInterfaceImpl::register_callback(uint8_t state_id, Callback callback)
{
  // A second registration for the same state id replaces the first. The result is always true.
  std::lock_guard<std::recursive_mutex> lock(state_machine_mutex_);
  cb_map_[state_id] = std::move(callback);
  return true;
}

void
LifecycleNode::LifecycleNodeInterfaceImpl::on_change_state(
  const std::shared_ptr<lifecycle_msgs::srv::ChangeState::Request> req,
  std::shared_ptr<lifecycle_msgs::srv::ChangeState::Response> resp)
{
  std::uint8_t transition_id;
  {
    std::lock_guard<std::recursive_mutex> lock(state_machine_mutex_);
    // The id is read first, so it is the one used when the label is empty.
    transition_id = req->transition.id;
    // A label, when given, takes precedence over the id: tools fill in only
    // the label and leave the id at zero.
    if (req->transition.label.size() != 0) {
      // find_edge_by_label locks the same recursive mutex again on this thread, which is allowed.
      // If no edge matches, it logs the rcl_lifecycle warning.
      auto edge = find_edge_by_label(req->transition.label);
      if (edge == nullptr) {
        // An unknown label fails before any transition starts. Only the warning is logged, and
        // nothing appears under the node's logger.
        resp->success = false;
        return;
      }
      transition_id = edge->id;
    }
  }
  // Preset to ERROR. A refused start returns before change_state writes this value.
  CallbackReturn cb_return_code = CallbackReturn::ERROR;
  bool started = change_state(transition_id, cb_return_code);
  // A started transition whose callback returned FAILURE makes change_state return true. The reply
  // still says false, because success needs both a start and SUCCESS.
  resp->success = started && cb_return_code == CallbackReturn::SUCCESS;
}

const State &
LifecycleNode::LifecycleNodeInterfaceImpl::get_current_state()
{
  // The returned reference points into the static table and stays valid after the lock is
  // released. Another thread may move current_state_ before the caller reads it.
  std::lock_guard<std::recursive_mutex> lock(state_machine_mutex_);
  return *current_state_;
}

std::vector<State>
LifecycleNode::LifecycleNodeInterfaceImpl::get_available_states() const
{
  std::vector<State> states;
  for (const auto & state : detail::DefaultStateMachine::states()) {
    // Skips unknown. The caller gets 10 states, the count the tests expect.
    if (state.id() != lifecycle_msgs::msg::State::PRIMARY_STATE_UNKNOWN) {
      states.push_back(state);
    }
  }
  return states;
}

std::vector<Transition>
LifecycleNode::LifecycleNodeInterfaceImpl::get_available_transitions()
{
  // Uses one snapshot of the state. A concurrent transition can make the list stale by the time it
  // returns.
  const uint8_t current = get_current_state().id();
  std::vector<Transition> transitions;
  for (const auto & edge : detail::DefaultStateMachine::edges()) {
    if (edge.start == current) {
      transitions.push_back(detail::DefaultStateMachine::to_transition(edge));
    }
  }
  return transitions;
}

std::vector<Transition>
LifecycleNode::LifecycleNodeInterfaceImpl::get_transition_graph() const
{
  std::vector<Transition> transitions;
  for (const auto & edge : detail::DefaultStateMachine::edges()) {
    transitions.push_back(detail::DefaultStateMachine::to_transition(edge));
  }
  return transitions;
}

bool
LifecycleNode::LifecycleNodeInterfaceImpl::take_edge(const detail::TransitionEdge & edge)
{
  // Refuses an edge that does not leave the current state, with no move and no event. Every caller
  // holds state_machine_mutex_ when it calls this.
  if (edge.start != current_state_->id()) {
    return false;
  }
  // The state moves before the event is built. The event therefore goes out while the lock is
  // still held.
  current_state_ = &detail::DefaultStateMachine::state(edge.goal);
  publish_transition(edge);
  return true;
}

void
LifecycleNode::LifecycleNodeInterfaceImpl::publish_transition(const detail::TransitionEdge & edge)
{
  // Null when init(false) was called.
  if (!transition_event_publisher_) {
    return;
  }
  lifecycle_msgs::msg::TransitionEvent event;
  event.transition.id = edge.id;
  event.transition.label = edge.label;
  event.start_state = to_msg(detail::DefaultStateMachine::state(edge.start));
  event.goal_state = to_msg(detail::DefaultStateMachine::state(edge.goal));
  transition_event_publisher_->publish(event);
}

const char *
LifecycleNode::LifecycleNodeInterfaceImpl::label_for_return_code(CallbackReturn cb_return_code)
{
  // Turns a callback result into the label of the edge that leaves the transition state. ERROR,
  // and any value other than SUCCESS or FAILURE, selects the error label.
  switch (cb_return_code) {
    case CallbackReturn::SUCCESS:
      return detail::DefaultStateMachine::kSuccessLabel;
    case CallbackReturn::FAILURE:
      return detail::DefaultStateMachine::kFailureLabel;
    default:
      return detail::DefaultStateMachine::kErrorLabel;
  }
}

bool
LifecycleNode::LifecycleNodeInterfaceImpl::change_state(
  uint8_t transition_id, CallbackReturn & cb_return_code)
{
  // A copy, because take_edge moves current_state_ away from this state. The callbacks must still
  // be told which state the transition started from.
  State initial_state;
  uint8_t current_state_id;
  {
    std::lock_guard<std::recursive_mutex> lock(state_machine_mutex_);
    // keep the initial state to pass to a transition callback
    initial_state = *current_state_;
    // The lookup uses the current state and the id. For example, activate from unconfigured finds
    // nothing, because only configure and the unconfigured shutdown leave that state.
    auto edge = detail::DefaultStateMachine::find(current_state_->id(), transition_id);
    if (edge == nullptr) {
      // rcl_lifecycle warns under its own name; rclcpp_lifecycle adds the
      // error it got back under the node's logger.
      RCUTILS_LOG_WARN_NAMED(
        "rcl_lifecycle", "No transition matching %u found for current state %s",
        transition_id, current_state_->label().c_str());
      RCLCPP_ERROR(
        logger_, "Unable to start transition %u from current state %s: "
        "Transition is not registered.", transition_id, current_state_->label().c_str());
      return false;
    }
    // Enters the transition state, such as configuring. Until the second step, a concurrent
    // configure, activate, deactivate, cleanup or shutdown request finds no edge from that state
    // and is refused.
    take_edge(*edge);
    // Since we may need to call the "on_error" callback, we need to keep the
    // current state here in order to pass it to it.
    current_state_id = current_state_->id();
  }

  // The callback runs without the lock. Other threads can read the transition state meanwhile, and
  // their requests are refused.
  cb_return_code = execute_callback(current_state_id, initial_state);

  {
    std::lock_guard<std::recursive_mutex> lock(state_machine_mutex_);
    // Second step: follow the edge labelled by the result. For example, FAILURE in configuring
    // takes the failure edge back to unconfigured, and ERROR leads to errorprocessing.
    auto edge = detail::DefaultStateMachine::find(
      current_state_->id(), label_for_return_code(cb_return_code));
    // If either check fails, the node stays in the transition state and change_state reports
    // false, even though the callback has already run.
    if (edge == nullptr || !take_edge(*edge)) {
      RCLCPP_ERROR(
        logger_, "Failed to finish transition %u. Current state is now: %s",
        transition_id, current_state_->label().c_str());
      return false;
    }
    // Equals errorprocessing when the callback returned ERROR.
    current_state_id = current_state_->id();
  }

  // Error processing looks up its callback under the errorprocessing id. It passes the primary
  // state the transition started from, not the transition state.
  if (cb_return_code == CallbackReturn::ERROR) {
    RCLCPP_WARN(logger_, "Error occurred while doing error handling.");

    // on_error's result picks the next edge: SUCCESS goes to unconfigured, and FAILURE or ERROR (a
    // throw included) go to finalized. cb_return_code keeps the first callback's ERROR.
    auto error_cb_code = execute_callback(current_state_id, initial_state);
    std::lock_guard<std::recursive_mutex> lock(state_machine_mutex_);
    auto edge = detail::DefaultStateMachine::find(
      current_state_->id(), label_for_return_code(error_cb_code));
    if (edge == nullptr || !take_edge(*edge)) {
      RCLCPP_ERROR(logger_, "Failed to call cleanup on error state");
      return false;
    }
  }
  // This true holds in both cases where the actual callback
  // was successful or not, since at this point we have a valid transistion
  // to either a new primary state or error state
  return true;
}

LifecycleNode::LifecycleNodeInterfaceImpl::CallbackReturn
LifecycleNode::LifecycleNodeInterfaceImpl::execute_callback(
  uint8_t state_id, const State & previous_state)
{
  // in case no callback was attached, we forward directly
  auto cb_success = CallbackReturn::SUCCESS;

  // A copy is taken under the lock, so a concurrent register_callback cannot replace the function
  // while it runs unlocked.
  Callback callback;
  {
    std::lock_guard<std::recursive_mutex> lock(state_machine_mutex_);
    auto it = cb_map_.find(state_id);
    if (it != cb_map_.end()) {
      callback = it->second;
    }
  }
  // A state with no registered callback counts as SUCCESS, and the transition moves straight on.
  if (callback) {
    try {
      // The callback receives its own copy of the state, not the caller's reference.
      cb_success = callback(State(previous_state));
    } catch (const std::exception & e) {
      RCLCPP_ERROR(logger_, "Caught exception in callback for transition %d", state_id);
      RCLCPP_ERROR(logger_, "Original error: %s", e.what());
      cb_success = CallbackReturn::ERROR;
    }
  }
  return cb_success;
}

const State &
LifecycleNode::LifecycleNodeInterfaceImpl::trigger_transition(
  uint8_t transition_id, CallbackReturn & cb_return_code)
{
  // The result of change_state is ignored. A refused request returns the unchanged current state
  // and leaves cb_return_code as the caller set it.
  change_state(transition_id, cb_return_code);
  return get_current_state();
}

const State &
LifecycleNode::LifecycleNodeInterfaceImpl::trigger_transition(
  const char * transition_label, CallbackReturn & cb_return_code)
{
  const detail::TransitionEdge * edge;
  {
    std::lock_guard<std::recursive_mutex> lock(state_machine_mutex_);
    // The edge pointer refers to the static table and stays valid after unlocking. change_state
    // looks the id up again against whatever state is current then.
    edge = find_edge_by_label(transition_label);
  }
  // Without a matching edge nothing runs. The caller gets the current state and an untouched
  // cb_return_code.
  if (edge) {
    change_state(edge->id, cb_return_code);
  }
  return get_current_state();
}

const detail::TransitionEdge *
LifecycleNode::LifecycleNodeInterfaceImpl::find_edge_by_label(const std::string & label)
{
  std::lock_guard<std::recursive_mutex> lock(state_machine_mutex_);
  // Each label occurs at most once per start state. A lookup of shutdown therefore picks the one
  // shutdown edge of three that leaves the current primary state.
  auto edge = detail::DefaultStateMachine::find(current_state_->id(), label);
  if (edge == nullptr) {
    RCUTILS_LOG_WARN_NAMED(
      "rcl_lifecycle", "No transition matching %s found for current state %s",
      label.c_str(), current_state_->label().c_str());
  }
  return edge;
}

}  // namespace rclcpp_lifecycle
