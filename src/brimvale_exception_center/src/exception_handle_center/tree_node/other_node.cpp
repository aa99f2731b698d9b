#include "exception_handle_center/tree_node/other_node.hpp"

#include <exception>
#include <string>

#include "exception_handle_center/exception_handle_center.hpp"

namespace exception_handle_center
{

namespace detail
{

BT::NodeStatus MatchStatusPort(
  const BT::TreeNode & node, diag_robot_status::DiagRobotStatus expected)
{
  diag_robot_status::DiagRobotStatus status = diag_robot_status::None;
  if (!node.getInput("diag_robot_status", status)) {
    RCLCPP_INFO(g_node->get_logger(), "get robot_status failed, ignored");
    return BT::NodeStatus::FAILURE;
  }
  return status == expected ? BT::NodeStatus::SUCCESS : BT::NodeStatus::FAILURE;
}

}  // namespace detail

ClearRobotStatusNode::ClearRobotStatusNode(
  const std::string & name, const BT::NodeConfiguration & config)
: BT::SyncActionNode(name, config)
{
}

BT::PortsList ClearRobotStatusNode::providedPorts()
{
  return {BT::OutputPort<diag_robot_status::DiagRobotStatus>("diag_robot_status")};
}

BT::NodeStatus ClearRobotStatusNode::tick()
{
  // Whatever comes of the write, the tree goes on: an output that is not
  // connected writes nothing, and a blackboard that refuses the value (an
  // entry of another type) must not end the worker's tick.
  try {
    static_cast<void>(setOutput("diag_robot_status", diag_robot_status::None));
  } catch (const std::exception &) {
  }
  return BT::NodeStatus::SUCCESS;
}

}  // namespace exception_handle_center
