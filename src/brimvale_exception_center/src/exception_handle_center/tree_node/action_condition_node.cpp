/*
 * A behaviour-tree condition node that reads the current error number and the robot's diagnostic
 * status from its ports and hands both to Tick. FindReaction is the shared lookup, given a pointer
 * to one of the ErrorManager tables.
 */
#include "exception_handle_center/tree_node/action_condition_node.hpp"

#include <string>

#include "exception_handle_center/diag_robot_status.hpp"
#include "exception_handle_center/exception_handle_center.hpp"

namespace exception_handle_center
{

ActionConditionNode::ActionConditionNode(
  const std::string & name, const BT::NodeConfiguration & config)
: BT::ConditionNode(name, config)
{
}

BT::PortsList ActionConditionNode::providedPorts()
{
  return {
    BT::InputPort<int>("current_err"),
    BT::InputPort<diag_robot_status::DiagRobotStatus>("diag_robot_status"),
  };
}

BT::NodeStatus ActionConditionNode::tick()
{
  int errornum = 0;
  // A missing port is FAILURE, so the branch guarded by this condition does not run.
  if (!getInput("current_err", errornum)) {
    RCLCPP_INFO(g_node->get_logger(), "get cur_err failed, ignored");
    return BT::NodeStatus::FAILURE;
  }
  diag_robot_status::DiagRobotStatus status = diag_robot_status::None;
  if (!getInput("diag_robot_status", status)) {
    RCLCPP_INFO(g_node->get_logger(), "get robot_status failed, ignored");
    return BT::NodeStatus::FAILURE;
  }
  // The status goes on as an int, the key type the tables are searched with.
  return Tick(errornum, static_cast<int>(status));
}

// Looks up status first, then the error under it; a miss at either level is FAILURE. Example: a
// table mapping status 2 to {1001} gives SUCCESS for (1001, 2) and FAILURE for (1001, 1).
BT::NodeStatus ActionConditionNode::FindReaction(
  StatusErrorMap ErrorManager::* table, int errornum, int status, const char * found_format)
{
  const StatusErrorMap & errors_by_status = g_node->error_manager.*table;
  const auto status_errors = errors_by_status.find(status);
  if (status_errors == errors_by_status.end()) {
    return BT::NodeStatus::FAILURE;
  }
  if (status_errors->second.find(errornum) == status_errors->second.end()) {
    return BT::NodeStatus::FAILURE;
  }
  // found_format receives errornum, status and the literal 1, in that order, so it must hold three
  // int conversions.
  RCLCPP_INFO(g_node->get_logger(), found_format, errornum, status, 1);
  return BT::NodeStatus::SUCCESS;
}

}  // namespace exception_handle_center
