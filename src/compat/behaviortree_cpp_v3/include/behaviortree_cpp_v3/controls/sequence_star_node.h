#pragma once

#include <string>

#include "behaviortree_cpp_v3/control_node.h"

namespace BT
{
/**
 * Like Sequence, but a FAILURE does not rewind: the next tick starts again from the
 * child that failed. Only a halt or a completed sequence starts from the first child.
 */
class SequenceStarNode : public ControlNode
{
public:
  explicit SequenceStarNode(const std::string& name);

  ~SequenceStarNode() override = default;

  void halt() override;

private:
  BT::NodeStatus tick() override;

  size_t current_child_idx_;
};

}  // namespace BT
