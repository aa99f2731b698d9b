#include "exception_handle_center/tree_node/revertible_non_repeat_node.hpp"

#include <mutex>
#include <string>

#include "exception_handle_center/exception_handle_center.hpp"

namespace exception_handle_center
{

RevertibleNonRepeatNode::RevertibleNonRepeatNode(
  const std::string & name, const BT::NodeConfiguration & config,
  const std::string & action_name)
: BT::SyncActionNode(name, config), action_name(action_name)
{
  // node_actions is complete before any tree is built and never changes, so
  // it is read here without a lock; find never inserts.
  const auto & actions = g_node->node_actions;
  const auto found = actions.find(action_name);
  if (found != actions.end()) {
    action = found->second;
  }
}

RevertibleNonRepeatNode::~RevertibleNonRepeatNode() = default;

BT::PortsList RevertibleNonRepeatNode::providedPorts()
{
  return {BT::InputPort<int>("current_err")};
}

BT::NodeStatus RevertibleNonRepeatNode::tick()
{
  int errornum = 0;
  if (!getInput("current_err", errornum)) {
    RCLCPP_INFO(g_node->get_logger(), "get cur_err failed, ignored");
    return BT::NodeStatus::SUCCESS;
  }
  if (!action) {
    // Only when configure found a service client missing: nothing can be
    // performed, and reporting success would hide that the robot is not held.
    RCLCPP_ERROR(
      g_node->get_logger(), "ErrorCode: %d, action %s not exist, error %d not handled", 101700015,
      action_name.c_str(), errornum);
    return BT::NodeStatus::FAILURE;
  }

  // Held across the service call: a second error reaching the same action
  // meanwhile waits, then joins the holders instead of calling again.
  std::lock_guard<std::mutex> lock(action->mutex);
  if (action->err_set.count(errornum) != 0) {
    RCLCPP_DEBUG(
      g_node->get_logger(), "Error %d already in %s err_set", errornum, action_name.c_str());
    return BT::NodeStatus::SUCCESS;
  }
  // Only the first holder performs the action; while it is in force, later
  // errors just join.
  if (action->err_set.empty() && action->DoActionUnlock() != BT::NodeStatus::SUCCESS) {
    return BT::NodeStatus::FAILURE;
  }
  action->err_set.insert(errornum);
  g_node->error_manager.RecorderErr(errornum);
  return BT::NodeStatus::SUCCESS;
}

PauseTaskNode::PauseTaskNode(const std::string & name, const BT::NodeConfiguration & config)
: RevertibleNonRepeatNode(name, config, "pause_task_action")
{
}

LockWheelNode::LockWheelNode(const std::string & name, const BT::NodeConfiguration & config)
: RevertibleNonRepeatNode(name, config, "lock_wheel_action")
{
}

LockArmNode::LockArmNode(const std::string & name, const BT::NodeConfiguration & config)
: RevertibleNonRepeatNode(name, config, "lock_arm")
{
}

}  // namespace exception_handle_center
