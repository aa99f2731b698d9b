/*
 * Registers every node type the exception trees can name with a BehaviorTree.CPP factory, binding
 * each class to the element name a tree XML file uses. The factory resolves XML elements only
 * through these registrations, so this must run on a factory before any tree is built from it.
 * Conditions and actions come from the included headers, and MatchRobotStatus is instantiated once
 * per robot status, which gives three separately named types.
 */
#include "exception_handle_center/tree_node/register_nodes.hpp"

#include "exception_handle_center/diag_robot_status.hpp"
#include "exception_handle_center/tree_node/action_condition_node.hpp"
#include "exception_handle_center/tree_node/non_revertible_repeat_node.hpp"
#include "exception_handle_center/tree_node/other_node.hpp"
#include "exception_handle_center/tree_node/revertible_non_repeat_node.hpp"
#include "exception_handle_center/tree_node/service_call_node.hpp"

namespace exception_handle_center
{

// BehaviorTree.CPP refuses a second registration of the same name, so call this once per factory.
void RegisterTreeNodes(BT::BehaviorTreeFactory & factory)
{
  // Each condition comes right before its action.
  factory.registerNodeType<IsNeedUploadNode>("IsNeedUpload");
  factory.registerNodeType<UploadNode>("Upload");
  factory.registerNodeType<IsNeedSpeakNode>("IsNeedSpeak");
  factory.registerNodeType<SpeakNode>("Speak");
  factory.registerNodeType<IsNeedPauseTaskNode>("IsNeedPauseTask");
  factory.registerNodeType<PauseTaskNode>("PauseTask");
  factory.registerNodeType<IsNeedLockWheel>("IsNeedLockWheel");
  factory.registerNodeType<LockWheelNode>("LockWheel");
  factory.registerNodeType<IsNeedReturnTmpPoint>("IsNeedReturnTmpPoint");
  factory.registerNodeType<ReturnTmpPointNode>("ReturnTmpPoint");
  factory.registerNodeType<IsNeedTrigTempSupply>("IsNeedTrigTempSupply");
  factory.registerNodeType<TrigTempSupply>("TrigTempSupply");
  factory.registerNodeType<IsNeedDisplayNode>("IsNeedDisplay");
  factory.registerNodeType<DisplayNode>("Display");
  factory.registerNodeType<IsNeedCancelCurTask>("IsNeedCancelCurTask");
  factory.registerNodeType<CancelCurTaskNode>("CancelCurTask");
  factory.registerNodeType<IsNeedLockArm>("IsNeedLockArm");
  factory.registerNodeType<LockArmNode>("LockArm");
  factory.registerNodeType<IsNeedRestartService>("IsNeedRestartService");
  factory.registerNodeType<RestartSystemdServiceNode>("RestartSystemdService");
  factory.registerNodeType<IsNeedStopProcter>("IsNeedStopProcter");
  factory.registerNodeType<StopProcterNode>("StopProcter");
  // ClearRobotStatus has no condition: it only writes None to its diag_robot_status output and
  // always succeeds.
  factory.registerNodeType<ClearRobotStatusNode>("ClearRobotStatus");

  factory.registerNodeType<MatchRobotStatus<diag_robot_status::Idle>>("MatchRobotStatusIdle");
  // The registered name reads 2dMap although the status is Map2d; tree files must use the name as
  // written here.
  factory.registerNodeType<MatchRobotStatus<diag_robot_status::Map2d>>("MatchRobotStatus2dMap");
  factory.registerNodeType<MatchRobotStatus<diag_robot_status::NoMapWork>>(
    "MatchRobotStatusNoMapWork");
}

}  // namespace exception_handle_center
