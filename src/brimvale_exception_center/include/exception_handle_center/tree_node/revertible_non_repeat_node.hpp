#ifndef EXCEPTION_HANDLE_CENTER__TREE_NODE__REVERTIBLE_NON_REPEAT_NODE_HPP_
#define EXCEPTION_HANDLE_CENTER__TREE_NODE__REVERTIBLE_NON_REPEAT_NODE_HPP_

#include <memory>
#include <string>

#include "behaviortree_cpp_v3/action_node.h"
#include "exception_handle_center/tree_node/node_action.hpp"

namespace exception_handle_center
{

// A tree action that makes the error being handled a holder of one shared
// revertible action: the first error performs it, later ones only join, and
// every holder is recorded so that the recovery can release it later.
class RevertibleNonRepeatNode : public BT::SyncActionNode
{
public:
  // Looks the action up by name in the node's node_actions; it stays null
  // when the node has no action of that name.
  RevertibleNonRepeatNode(
    const std::string & name, const BT::NodeConfiguration & config,
    const std::string & action_name);
  ~RevertibleNonRepeatNode() override;

  static BT::PortsList providedPorts();

  BT::NodeStatus tick() override;

  std::string action_name;
  std::shared_ptr<NonRepeatNodeAction> action;
};

class PauseTaskNode final : public RevertibleNonRepeatNode
{
public:
  PauseTaskNode(const std::string & name, const BT::NodeConfiguration & config);
};

class LockWheelNode final : public RevertibleNonRepeatNode
{
public:
  LockWheelNode(const std::string & name, const BT::NodeConfiguration & config);
};

class LockArmNode final : public RevertibleNonRepeatNode
{
public:
  LockArmNode(const std::string & name, const BT::NodeConfiguration & config);
};

}  // namespace exception_handle_center

#endif  // EXCEPTION_HANDLE_CENTER__TREE_NODE__REVERTIBLE_NON_REPEAT_NODE_HPP_
