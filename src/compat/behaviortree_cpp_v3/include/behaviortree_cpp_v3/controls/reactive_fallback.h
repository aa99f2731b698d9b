#pragma once

#include <string>

#include "behaviortree_cpp_v3/control_node.h"

namespace BT
{
/**
 * A Fallback that re-ticks every child from the first one at each tick: an earlier child
 * that now succeeds halts the RUNNING one.
 */
class ReactiveFallback : public ControlNode
{
public:
  explicit ReactiveFallback(const std::string& name);

  ~ReactiveFallback() override = default;

private:
  BT::NodeStatus tick() override;
};

}  // namespace BT
