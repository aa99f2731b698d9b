#ifndef EXCEPTION_HANDLE_CENTER__TREE_NODE__NON_REVERTIBLE_REPEAT_NODE_HPP_
#define EXCEPTION_HANDLE_CENTER__TREE_NODE__NON_REVERTIBLE_REPEAT_NODE_HPP_

#include <string>

#include "behaviortree_cpp_v3/action_node.h"

namespace exception_handle_center
{

// Base of the tree actions that are performed afresh on every tick of an
// error's tree and leave nothing to undo. tick() reads "current_err" and hands
// the number to Tick().
class NonRevertibleRepeatNode : public BT::SyncActionNode
{
public:
  NonRevertibleRepeatNode(const std::string & name, const BT::NodeConfiguration & config);

  BT::NodeStatus tick() override;
  virtual BT::NodeStatus Tick(int errornum) = 0;
};

}  // namespace exception_handle_center

#endif  // EXCEPTION_HANDLE_CENTER__TREE_NODE__NON_REVERTIBLE_REPEAT_NODE_HPP_
