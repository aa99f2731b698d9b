#pragma once

#include <string>

#include "behaviortree_cpp_v3/control_node.h"

namespace BT
{
/**
 * Ticks its children in order until one succeeds (SUCCESS) or all fail (FAILURE).
 * A RUNNING child is ticked again on the next tick without re-ticking earlier children.
 */
class FallbackNode : public ControlNode
{
public:
  explicit FallbackNode(const std::string& name);

  ~FallbackNode() override = default;

  void halt() override;

private:
  BT::NodeStatus tick() override;

  size_t current_child_idx_;
};

}  // namespace BT
