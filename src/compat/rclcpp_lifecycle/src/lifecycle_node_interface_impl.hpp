// Copyright 2024 Brimvale robot software. Licensed under the Apache License 2.0.
#ifndef LIFECYCLE_NODE_INTERFACE_IMPL_HPP_
#define LIFECYCLE_NODE_INTERFACE_IMPL_HPP_

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "lifecycle_msgs/msg/transition_event.hpp"
#include "lifecycle_msgs/srv/change_state.hpp"
#include "lifecycle_msgs/srv/get_available_states.hpp"
#include "lifecycle_msgs/srv/get_available_transitions.hpp"
#include "lifecycle_msgs/srv/get_state.hpp"
#include "rclcpp/logger.hpp"
#include "rclcpp/node_interfaces/node_base_interface.hpp"
#include "rclcpp/publisher.hpp"
#include "rclcpp/service.hpp"
#include "rclcpp_lifecycle/lifecycle_node.hpp"
#include "state_machine.hpp"

namespace rclcpp_lifecycle
{

/// The node's state machine, its transition callbacks and its lifecycle services.
/**
 * Transitions may be requested from any thread. The state-machine lock is
 * not held while a callback runs, so a second request that arrives during a
 * transition finds a transition state and is refused, as rcl_lifecycle does.
 */
class LifecycleNode::LifecycleNodeInterfaceImpl
{
  using CallbackReturn = node_interfaces::LifecycleNodeInterface::CallbackReturn;
  using Callback = std::function<CallbackReturn(const State &)>;

public:
  /// \param logger the node's logger, which reports failed transitions
  LifecycleNodeInterfaceImpl(
    std::shared_ptr<rclcpp::node_interfaces::NodeBaseInterface> node_base,
    rclcpp::Logger logger);

  ~LifecycleNodeInterfaceImpl();

  /// Creates the lifecycle services and the transition-event publisher when asked.
  void init(bool enable_communication_interface);

  bool register_callback(uint8_t state_id, Callback callback);

  const State & get_current_state();

  std::vector<State> get_available_states() const;

  std::vector<Transition> get_available_transitions();

  std::vector<Transition> get_transition_graph() const;

  const State & trigger_transition(uint8_t transition_id, CallbackReturn & cb_return_code);

  const State & trigger_transition(const char * transition_label, CallbackReturn & cb_return_code);

private:
  /// Runs one transition through its callback and, on ERROR, through on_error.
  /**
   * \return false when the transition does not start from the current state
   */
  bool change_state(uint8_t transition_id, CallbackReturn & cb_return_code);

  CallbackReturn execute_callback(uint8_t state_id, const State & previous_state);

  /// Follows an edge from the current state; false if there is none.
  bool take_edge(const detail::TransitionEdge & edge);

  void publish_transition(const detail::TransitionEdge & edge);

  static const char * label_for_return_code(CallbackReturn cb_return_code);

  void on_change_state(
    const std::shared_ptr<lifecycle_msgs::srv::ChangeState::Request> req,
    std::shared_ptr<lifecycle_msgs::srv::ChangeState::Response> resp);

  /// The edge with this label leaving the current state; rcl_lifecycle warns if there is none.
  const detail::TransitionEdge * find_edge_by_label(const std::string & label);

  std::shared_ptr<rclcpp::node_interfaces::NodeBaseInterface> node_base_;
  const rclcpp::Logger logger_;

  std::recursive_mutex state_machine_mutex_;
  const State * current_state_;
  std::map<uint8_t, Callback> cb_map_;

  rclcpp::Publisher<lifecycle_msgs::msg::TransitionEvent>::SharedPtr transition_event_publisher_;
  rclcpp::Service<lifecycle_msgs::srv::ChangeState>::SharedPtr srv_change_state_;
  rclcpp::Service<lifecycle_msgs::srv::GetState>::SharedPtr srv_get_state_;
  rclcpp::Service<lifecycle_msgs::srv::GetAvailableStates>::SharedPtr srv_get_available_states_;
  rclcpp::Service<lifecycle_msgs::srv::GetAvailableTransitions>::SharedPtr
    srv_get_available_transitions_;
  rclcpp::Service<lifecycle_msgs::srv::GetAvailableTransitions>::SharedPtr
    srv_get_transition_graph_;
};

}  // namespace rclcpp_lifecycle

#endif  // LIFECYCLE_NODE_INTERFACE_IMPL_HPP_
