// Copyright 2024 Brimvale robot software. Licensed under the Apache License 2.0.
#include "state_machine.hpp"

#include <stdexcept>
#include <string>
#include <vector>

#include "lifecycle_msgs/msg/state.hpp"
#include "lifecycle_msgs/msg/transition.hpp"

namespace rclcpp_lifecycle
{
namespace detail
{

using S = lifecycle_msgs::msg::State;
using T = lifecycle_msgs::msg::Transition;

// Edges keep these pointers as their labels. find(start, label) compares by content, so a caller's
// std::string needs only the same text, not the same pointer.
const char * const DefaultStateMachine::kConfigureLabel = "configure";
const char * const DefaultStateMachine::kCleanupLabel = "cleanup";
const char * const DefaultStateMachine::kActivateLabel = "activate";
const char * const DefaultStateMachine::kDeactivateLabel = "deactivate";
const char * const DefaultStateMachine::kShutdownLabel = "shutdown";
// The three result labels are shared by all six transition states. label_for_return_code maps a
// callback result to one of them.
const char * const DefaultStateMachine::kSuccessLabel = "transition_success";
const char * const DefaultStateMachine::kFailureLabel = "transition_failure";
const char * const DefaultStateMachine::kErrorLabel = "transition_error";

const std::vector<State> &
DefaultStateMachine::states()
{
  // A function-local static, built once on first use with thread-safe initialisation and kept
  // until the process ends. That lifetime is what makes current_state_ and the returned references
  // usable. unknown comes first, and get_available_states skips it.
  static const std::vector<State> all = {
    State(S::PRIMARY_STATE_UNKNOWN, "unknown"),
    State(S::PRIMARY_STATE_UNCONFIGURED, "unconfigured"),
    State(S::PRIMARY_STATE_INACTIVE, "inactive"),
    State(S::PRIMARY_STATE_ACTIVE, "active"),
    State(S::PRIMARY_STATE_FINALIZED, "finalized"),
    State(S::TRANSITION_STATE_CONFIGURING, "configuring"),
    State(S::TRANSITION_STATE_CLEANINGUP, "cleaningup"),
    State(S::TRANSITION_STATE_SHUTTINGDOWN, "shuttingdown"),
    State(S::TRANSITION_STATE_ACTIVATING, "activating"),
    State(S::TRANSITION_STATE_DEACTIVATING, "deactivating"),
    State(S::TRANSITION_STATE_ERRORPROCESSING, "errorprocessing"),
  };
  return all;
}

const State &
DefaultStateMachine::state(uint8_t id)
{
  // A linear search over the 11 entries; the first match wins.
  for (const auto & candidate : states()) {
    if (candidate.id() == id) {
      return candidate;
    }
  }
  // Reached only for an id missing from the table. No edge uses such an id.
  throw std::out_of_range("no lifecycle state with id " + std::to_string(id));
}

const std::vector<TransitionEdge> &
DefaultStateMachine::edges()
{
  // 25 edges, each (start, id) pair and each (start, label) pair unique, so both find overloads
  // have at most one match. Table order is the order the listings return. A failed shutdown still
  // finalizes, and error processing ends in unconfigured on success and finalized otherwise.
  static const std::vector<TransitionEdge> all = {
    {T::TRANSITION_CONFIGURE, kConfigureLabel,
      S::PRIMARY_STATE_UNCONFIGURED, S::TRANSITION_STATE_CONFIGURING},
    {T::TRANSITION_ON_CONFIGURE_SUCCESS, kSuccessLabel,
      S::TRANSITION_STATE_CONFIGURING, S::PRIMARY_STATE_INACTIVE},
    {T::TRANSITION_ON_CONFIGURE_FAILURE, kFailureLabel,
      S::TRANSITION_STATE_CONFIGURING, S::PRIMARY_STATE_UNCONFIGURED},
    {T::TRANSITION_ON_CONFIGURE_ERROR, kErrorLabel,
      S::TRANSITION_STATE_CONFIGURING, S::TRANSITION_STATE_ERRORPROCESSING},

    {T::TRANSITION_CLEANUP, kCleanupLabel,
      S::PRIMARY_STATE_INACTIVE, S::TRANSITION_STATE_CLEANINGUP},
    {T::TRANSITION_ON_CLEANUP_SUCCESS, kSuccessLabel,
      S::TRANSITION_STATE_CLEANINGUP, S::PRIMARY_STATE_UNCONFIGURED},
    {T::TRANSITION_ON_CLEANUP_FAILURE, kFailureLabel,
      S::TRANSITION_STATE_CLEANINGUP, S::PRIMARY_STATE_INACTIVE},
    {T::TRANSITION_ON_CLEANUP_ERROR, kErrorLabel,
      S::TRANSITION_STATE_CLEANINGUP, S::TRANSITION_STATE_ERRORPROCESSING},

    {T::TRANSITION_ACTIVATE, kActivateLabel,
      S::PRIMARY_STATE_INACTIVE, S::TRANSITION_STATE_ACTIVATING},
    {T::TRANSITION_ON_ACTIVATE_SUCCESS, kSuccessLabel,
      S::TRANSITION_STATE_ACTIVATING, S::PRIMARY_STATE_ACTIVE},
    {T::TRANSITION_ON_ACTIVATE_FAILURE, kFailureLabel,
      S::TRANSITION_STATE_ACTIVATING, S::PRIMARY_STATE_INACTIVE},
    {T::TRANSITION_ON_ACTIVATE_ERROR, kErrorLabel,
      S::TRANSITION_STATE_ACTIVATING, S::TRANSITION_STATE_ERRORPROCESSING},

    {T::TRANSITION_DEACTIVATE, kDeactivateLabel,
      S::PRIMARY_STATE_ACTIVE, S::TRANSITION_STATE_DEACTIVATING},
    {T::TRANSITION_ON_DEACTIVATE_SUCCESS, kSuccessLabel,
      S::TRANSITION_STATE_DEACTIVATING, S::PRIMARY_STATE_INACTIVE},
    {T::TRANSITION_ON_DEACTIVATE_FAILURE, kFailureLabel,
      S::TRANSITION_STATE_DEACTIVATING, S::PRIMARY_STATE_ACTIVE},
    {T::TRANSITION_ON_DEACTIVATE_ERROR, kErrorLabel,
      S::TRANSITION_STATE_DEACTIVATING, S::TRANSITION_STATE_ERRORPROCESSING},

    {T::TRANSITION_UNCONFIGURED_SHUTDOWN, kShutdownLabel,
      S::PRIMARY_STATE_UNCONFIGURED, S::TRANSITION_STATE_SHUTTINGDOWN},
    {T::TRANSITION_INACTIVE_SHUTDOWN, kShutdownLabel,
      S::PRIMARY_STATE_INACTIVE, S::TRANSITION_STATE_SHUTTINGDOWN},
    {T::TRANSITION_ACTIVE_SHUTDOWN, kShutdownLabel,
      S::PRIMARY_STATE_ACTIVE, S::TRANSITION_STATE_SHUTTINGDOWN},
    {T::TRANSITION_ON_SHUTDOWN_SUCCESS, kSuccessLabel,
      S::TRANSITION_STATE_SHUTTINGDOWN, S::PRIMARY_STATE_FINALIZED},
    {T::TRANSITION_ON_SHUTDOWN_FAILURE, kFailureLabel,
      S::TRANSITION_STATE_SHUTTINGDOWN, S::PRIMARY_STATE_FINALIZED},
    {T::TRANSITION_ON_SHUTDOWN_ERROR, kErrorLabel,
      S::TRANSITION_STATE_SHUTTINGDOWN, S::TRANSITION_STATE_ERRORPROCESSING},

    {T::TRANSITION_ON_ERROR_SUCCESS, kSuccessLabel,
      S::TRANSITION_STATE_ERRORPROCESSING, S::PRIMARY_STATE_UNCONFIGURED},
    {T::TRANSITION_ON_ERROR_FAILURE, kFailureLabel,
      S::TRANSITION_STATE_ERRORPROCESSING, S::PRIMARY_STATE_FINALIZED},
    {T::TRANSITION_ON_ERROR_ERROR, kErrorLabel,
      S::TRANSITION_STATE_ERRORPROCESSING, S::PRIMARY_STATE_FINALIZED},
  };
  return all;
}

const TransitionEdge *
DefaultStateMachine::find(uint8_t start, uint8_t transition_id)
{
  // Returns a pointer into the static vector, valid for the process lifetime, or nullptr when no
  // edge matches.
  for (const auto & edge : edges()) {
    if (edge.start == start && edge.id == transition_id) {
      return &edge;
    }
  }
  return nullptr;
}

const TransitionEdge *
DefaultStateMachine::find(uint8_t start, const std::string & label)
{
  for (const auto & edge : edges()) {
    // std::string == const char* compares contents, so labels match by text.
    if (edge.start == start && label == edge.label) {
      return &edge;
    }
  }
  return nullptr;
}

Transition
DefaultStateMachine::to_transition(const TransitionEdge & edge)
{
  // The table states are copied, so the Transition owns its own start and goal values.
  return Transition(edge.id, edge.label, State(state(edge.start)), State(state(edge.goal)));
}

}  // namespace detail
}  // namespace rclcpp_lifecycle
