#pragma once

#include <string>

#include "behaviortree_cpp_v3/control_node.h"

namespace BT
{
/**
 * A Sequence that re-ticks every child from the first one at each tick, so earlier
 * conditions can interrupt a RUNNING child (which is halted when a sibling before it
 * fails).
 */
class ReactiveSequence : public ControlNode
{
public:
  explicit ReactiveSequence(const std::string& name);

  ~ReactiveSequence() override = default;

private:
  BT::NodeStatus tick() override;
};

}  // namespace BT
