#ifndef EXCEPTION_HANDLE_CENTER__TREE_NODE__ACTION_CONDITION_NODE_HPP_
#define EXCEPTION_HANDLE_CENTER__TREE_NODE__ACTION_CONDITION_NODE_HPP_

#include <string>

#include "behaviortree_cpp_v3/condition_node.h"
#include "exception_handle_center/error/error_manager.hpp"

namespace exception_handle_center
{

// Base of the IsNeed conditions: is a reaction configured for the error being
// handled under the robot status of the moment? tick() reads both ports and
// hands them to Tick(), which answers from one action table of the registry.
class ActionConditionNode : public BT::ConditionNode
{
public:
  ActionConditionNode(const std::string & name, const BT::NodeConfiguration & config);
  ~ActionConditionNode() override = default;

  static BT::PortsList providedPorts();

  BT::NodeStatus tick() override;
  virtual BT::NodeStatus Tick(int errornum, int status) = 0;

protected:
  // SUCCESS, after the INFO line found_format (error number, status, 1), when
  // the registry's `table` lists errornum under status; FAILURE otherwise.
  // Find only: the tables are shared by every worker without a lock.
  static BT::NodeStatus FindReaction(
    StatusErrorMap ErrorManager::* table, int errornum, int status, const char * found_format);
};

// One IsNeed condition: the registry table it consults and the INFO line it
// logs when the reaction is configured.
template<StatusErrorMap ErrorManager::* Table, const char * FoundFormat>
class ReactionConditionNode final : public ActionConditionNode
{
public:
  using ActionConditionNode::ActionConditionNode;

  BT::NodeStatus Tick(int errornum, int status) override
  {
    return FindReaction(Table, errornum, status, FoundFormat);
  }
};

// The INFO lines name the reaction; the wheel lock's line calls it
// IsNeedStopMove, since locking the wheels is what stops the robot moving.
inline constexpr char kIsNeedSpeakLine[] = "errornum : %d, status : %d, IsNeedSpeak : %d";
inline constexpr char kIsNeedUploadLine[] = "errornum : %d, status : %d, IsNeedUpload : %d";
inline constexpr char kIsNeedPauseTaskLine[] = "errornum : %d, status : %d, IsNeedPauseTask : %d";
inline constexpr char kIsNeedLockWheelLine[] = "errornum : %d, status : %d, IsNeedStopMove : %d";
inline constexpr char kIsNeedReturnTmpPointLine[] =
  "errornum : %d, status : %d, IsNeedReturnTmpPoint : %d";
inline constexpr char kIsNeedDisplayLine[] = "errornum : %d, status : %d, IsNeedDisplay : %d";
inline constexpr char kIsNeedCancelCurTaskLine[] =
  "errornum : %d, status : %d, IsNeedCancelCurTask : %d";
inline constexpr char kIsNeedLockArmLine[] = "errornum : %d, status : %d, IsNeedLockArm : %d";
inline constexpr char kIsNeedRestartServiceLine[] =
  "errornum : %d, status : %d, IsNeedRestartService : %d";
inline constexpr char kIsNeedStopProcterLine[] =
  "errornum : %d, status : %d, IsNeedStopProcter : %d";
inline constexpr char kIsNeedTrigTempSupplyLine[] =
  "errornum : %d, status : %d, IsNeedTrigTempSupply : %d";

using IsNeedSpeakNode = ReactionConditionNode<&ErrorManager::speak_errors, kIsNeedSpeakLine>;
using IsNeedUploadNode = ReactionConditionNode<&ErrorManager::upload_errors, kIsNeedUploadLine>;
using IsNeedPauseTaskNode =
  ReactionConditionNode<&ErrorManager::pause_task_errors, kIsNeedPauseTaskLine>;
using IsNeedLockWheel =
  ReactionConditionNode<&ErrorManager::lock_wheel_errors, kIsNeedLockWheelLine>;
using IsNeedReturnTmpPoint =
  ReactionConditionNode<&ErrorManager::return_tmp_point_errors, kIsNeedReturnTmpPointLine>;
using IsNeedDisplayNode = ReactionConditionNode<&ErrorManager::display_errors, kIsNeedDisplayLine>;
using IsNeedCancelCurTask =
  ReactionConditionNode<&ErrorManager::cancel_cur_task_errors, kIsNeedCancelCurTaskLine>;
using IsNeedLockArm = ReactionConditionNode<&ErrorManager::lock_arm_errors, kIsNeedLockArmLine>;
using IsNeedRestartService =
  ReactionConditionNode<&ErrorManager::restart_service_errors, kIsNeedRestartServiceLine>;
using IsNeedStopProcter =
  ReactionConditionNode<&ErrorManager::stop_procter_errors, kIsNeedStopProcterLine>;
using IsNeedTrigTempSupply =
  ReactionConditionNode<&ErrorManager::trig_temp_supply_errors, kIsNeedTrigTempSupplyLine>;

}  // namespace exception_handle_center

#endif  // EXCEPTION_HANDLE_CENTER__TREE_NODE__ACTION_CONDITION_NODE_HPP_
