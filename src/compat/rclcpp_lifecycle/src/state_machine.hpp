// Copyright 2024 Brimvale robot software. Licensed under the Apache License 2.0.
#ifndef STATE_MACHINE_HPP_
#define STATE_MACHINE_HPP_

#include <cstdint>
#include <string>
#include <vector>

#include "rclcpp_lifecycle/state.hpp"
#include "rclcpp_lifecycle/transition.hpp"

namespace rclcpp_lifecycle
{
namespace detail
{

/// One edge of the lifecycle graph.
struct TransitionEdge
{
  uint8_t id;
  const char * label;
  uint8_t start;
  uint8_t goal;
};

/// The standard lifecycle graph: four primary states, six transition states
/// and the transitions between them, as every ROS 2 managed node has them.
class DefaultStateMachine
{
public:
  static const char * const kConfigureLabel;
  static const char * const kCleanupLabel;
  static const char * const kActivateLabel;
  static const char * const kDeactivateLabel;
  static const char * const kShutdownLabel;
  static const char * const kSuccessLabel;
  static const char * const kFailureLabel;
  static const char * const kErrorLabel;

  /// The state object of an id; the objects live for the whole process.
  static const State & state(uint8_t id);

  static const std::vector<State> & states();

  static const std::vector<TransitionEdge> & edges();

  /// The edge with this id leaving `start`, or nullptr.
  static const TransitionEdge * find(uint8_t start, uint8_t transition_id);

  /// The edge with this label leaving `start`, or nullptr.
  static const TransitionEdge * find(uint8_t start, const std::string & label);

  static Transition to_transition(const TransitionEdge & edge);
};

}  // namespace detail
}  // namespace rclcpp_lifecycle

#endif  // STATE_MACHINE_HPP_
