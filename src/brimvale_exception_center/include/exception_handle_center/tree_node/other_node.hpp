#ifndef EXCEPTION_HANDLE_CENTER__TREE_NODE__OTHER_NODE_HPP_
#define EXCEPTION_HANDLE_CENTER__TREE_NODE__OTHER_NODE_HPP_

#include <string>

#include "behaviortree_cpp_v3/action_node.h"
#include "behaviortree_cpp_v3/condition_node.h"
#include "exception_handle_center/diag_robot_status.hpp"

namespace exception_handle_center
{

namespace detail
{
// Shared by every MatchRobotStatus: reads "diag_robot_status" and compares it
// with `expected`; an unreadable port logs its INFO line and fails.
BT::NodeStatus MatchStatusPort(
  const BT::TreeNode & node, diag_robot_status::DiagRobotStatus expected);
}  // namespace detail

// Succeeds when the robot status entry holds N, so that a tree can branch on
// the robot status itself.
template<diag_robot_status::DiagRobotStatus N>
class MatchRobotStatus final : public BT::ConditionNode
{
public:
  MatchRobotStatus(const std::string & name, const BT::NodeConfiguration & config)
  : BT::ConditionNode(name, config)
  {
  }

  static BT::PortsList providedPorts()
  {
    return {BT::InputPort<diag_robot_status::DiagRobotStatus>("diag_robot_status")};
  }

  BT::NodeStatus tick() override
  {
    return detail::MatchStatusPort(*this, N);
  }
};

// Sets the robot status entry to None for the rest of the tick, so that the
// following nodes use the reactions configured without a status.
class ClearRobotStatusNode final : public BT::SyncActionNode
{
public:
  ClearRobotStatusNode(const std::string & name, const BT::NodeConfiguration & config);

  static BT::PortsList providedPorts();

  BT::NodeStatus tick() override;
};

}  // namespace exception_handle_center

#endif  // EXCEPTION_HANDLE_CENTER__TREE_NODE__OTHER_NODE_HPP_
