#pragma once

#include <string>

#include "behaviortree_cpp_v3/control_node.h"

namespace BT
{
/**
 * Ticks its children in order while they succeed. A RUNNING child is ticked again on the
 * next tick, without re-ticking the children before it. FAILURE halts all children and
 * restarts from the first one on the next tick. SUCCESS when all children succeed.
 */
class SequenceNode : public ControlNode
{
public:
  explicit SequenceNode(const std::string& name);

  ~SequenceNode() override = default;

  void halt() override;

private:
  BT::NodeStatus tick() override;

  size_t current_child_idx_;
};

}  // namespace BT
