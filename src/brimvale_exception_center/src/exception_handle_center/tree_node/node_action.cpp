/*
 * Builds the error reactions that change robot state (pausing the current task, locking the
 * wheels, locking the arm) and registers one of each on g_node by name. Each reaction pairs a
 * locking call with an undo call over a peer service. NonRepeatNodeAction::DoAction guards the
 * locking call, and each subclass supplies DoActionUnlock and RecoveryAction. Replies are awaited
 * either for a fixed 10000 ms or for a seconds parameter read at each call. NodeActionInit needs
 * g_node and its three service clients to exist first.
 */
#include "exception_handle_center/tree_node/node_action.hpp"

#include <memory>
#include <string>
#include <utility>

#include "exception_handle_center/exception_handle_center.hpp"
#include "exception_handle_center/parameter_names.hpp"

namespace exception_handle_center
{

namespace
{

// Replies to undo requests and to the task centre are not configurable.
constexpr int64_t kFixedReplyTimeoutMs = 10000;

// Task centre request (type, cmd) pausing and resuming the current task.
constexpr int kTaskCenterTaskType = 7;
constexpr int kPauseTaskCmd = 504;
constexpr int kResumeTaskCmd = 505;

// Bottom controller request locking or unlocking the wheels.
constexpr int kWheelLockOperation = 8;
constexpr int kWheelLocked = 2;
constexpr int kWheelUnlocked = 1;

// Each call builds a new request, so pause and resume never share one.
common_util::SrvReqResp<brimvale_protocol::srv::TaskCenterSrv> TaskRequest(int cmd)
{
  common_util::SrvReqResp<brimvale_protocol::srv::TaskCenterSrv> srv;
  srv.request->type = kTaskCenterTaskType;
  srv.request->cmd = cmd;
  return srv;
}

common_util::SrvReqResp<brimvale_protocol::srv::BottomInteractSrv> WheelRequest(int lock_state)
{
  common_util::SrvReqResp<brimvale_protocol::srv::BottomInteractSrv> srv;
  srv.request->operate_type = kWheelLockOperation;
  srv.request->lock_state = lock_state;
  return srv;
}

common_util::SrvReqResp<std_srvs::srv::SetBool> ArmRequest(bool lock)
{
  common_util::SrvReqResp<std_srvs::srv::SetBool> srv;
  srv.request->data = lock;
  return srv;
}

// Turns the bool from CallPeerService into the tree's result.
BT::NodeStatus ToStatus(bool done)
{
  return done ? BT::NodeStatus::SUCCESS : BT::NodeStatus::FAILURE;
}

}  // namespace

NonRepeatNodeAction::NonRepeatNodeAction(const std::string & name)
: name(name)
{
}

// Only the first error reaches the locking call. If that call fails, nothing is recorded, so the
// next error tries again. Example: error 5 locks successfully and err_set becomes {5}; error 7
// then returns true with no call, and 7 is not added.
bool NonRepeatNodeAction::DoAction(const int & errornum)
{
  // Other errors hold it: the robot is already in that state.
  if (!err_set.empty()) {
    return true;
  }
  if (DoActionUnlock() != BT::NodeStatus::SUCCESS) {
    return false;
  }
  err_set.insert(errornum);
  return true;
}

PauseTaskAction::PauseTaskAction(
  const std::string & name,
  std::shared_ptr<rclcpp::Client<brimvale_protocol::srv::TaskCenterSrv>> client)
: NonRepeatNodeAction(name), client(std::move(client))
{
}

BT::NodeStatus PauseTaskAction::DoActionUnlock()
{
  RCLCPP_INFO(g_node->get_logger(), "DoPauseTaskAction");
  auto srv = TaskRequest(kPauseTaskCmd);
  // Waits the fixed 10000 ms. The number after the time-out is the code for the failure format's
  // %d.
  return ToStatus(
    CallPeerService(
      g_node, client, srv, kFixedReplyTimeoutMs, 101700010,
      "ErrorCode: %d, DoPauseTaskAction failed"));
}

bool PauseTaskAction::RecoveryAction()
{
  RCLCPP_INFO(g_node->get_logger(), "Do recovery task");
  auto srv = TaskRequest(kResumeTaskCmd);
  return CallPeerService(
    g_node, client, srv, kFixedReplyTimeoutMs, 101700011, "ErrorCode: %d, Do recovery task failed");
}

LockWheelAction::LockWheelAction(
  const std::string & name,
  std::shared_ptr<rclcpp::Client<brimvale_protocol::srv::BottomInteractSrv>> client)
: NonRepeatNodeAction(name), client(std::move(client))
{
}

BT::NodeStatus LockWheelAction::DoActionUnlock()
{
  RCLCPP_INFO(g_node->get_logger(), "DoLockWheelAction");
  auto srv = WheelRequest(kWheelLocked);
  // The wait comes from lock_wheel_timeout, read again at each lock.
  return ToStatus(
    CallPeerService(
      g_node, client, srv, TimeoutMillisFromParameter(ParameterNames::lock_wheel_timeout),
      101700012, "ErrorCode: %d, DoLockWheelAction failed"));
}

bool LockWheelAction::RecoveryAction()
{
  // Unlocking waits the fixed time whatever the lock time-out says: a robot
  // left locked is worse than a slow answer.
  RCLCPP_INFO(g_node->get_logger(), "Do unlock wheel");
  auto srv = WheelRequest(kWheelUnlocked);
  return CallPeerService(
    g_node, client, srv, kFixedReplyTimeoutMs, 101700013, "ErrorCode: %d, unlock wheel failed");
}

LockArmAction::LockArmAction(
  const std::string & name, std::shared_ptr<rclcpp::Client<std_srvs::srv::SetBool>> client)
: NonRepeatNodeAction(name), client(std::move(client))
{
}

BT::NodeStatus LockArmAction::DoActionUnlock()
{
  RCLCPP_INFO(g_node->get_logger(), "do lock arm");
  auto srv = ArmRequest(true);
  return ToStatus(
    CallPeerService(
      g_node, client, srv, TimeoutMillisFromParameter(ParameterNames::lock_arm_timeout),
      101700018, "ErrorCode: %d, DoLockArm failed"));
}

bool LockArmAction::RecoveryAction()
{
  RCLCPP_INFO(g_node->get_logger(), "do unlock arm");
  auto srv = ArmRequest(false);
  // Unlike the wheel, unlocking the arm waits as long as locking it does.
  return CallPeerService(
    g_node, client, srv, TimeoutMillisFromParameter(ParameterNames::lock_arm_timeout),
    101700019, "ErrorCode: %d, DoUnlockArm failed");
}

// In rclcpp, get_parameter throws for an undeclared name and as_int throws for a non-integer
// value, so the parameter must be declared as an integer before any action uses it.
int64_t TimeoutMillisFromParameter(const std::string & parameter_name)
{
  // Read at every call, so a value changed at run time applies to the next call.
  return common_util::SecondsToMillis(g_node->get_parameter(parameter_name).as_int());
}

bool NodeActionInit()
{
  // Local copies, so the null check and the constructors below see the same clients.
  auto task_center_client = g_node->task_center_client;
  auto bottom_operate_client = g_node->bottom_operate_client;
  auto estop_client = g_node->estop_client;
  // All three clients are needed: if any is null, no action is registered and init fails.
  if (!task_center_client || !bottom_operate_client || !estop_client) {
    RCLCPP_ERROR(g_node->get_logger(), "ErrorCode: %d, ros srv client is nullptr", 101700015);
    return false;
  }

  auto pause_task = std::make_shared<PauseTaskAction>("pause_task_action", task_center_client);
  auto lock_wheel = std::make_shared<LockWheelAction>("lock_wheel_action", bottom_operate_client);
  // The arm is locked through the SetBool service held in estop_client: true locks it, false
  // unlocks it.
  auto lock_arm = std::make_shared<LockArmAction>("lock_arm", estop_client);

  // The names given above are the registry keys. A second NodeActionInit leaves the first objects
  // registered.
  g_node->RegisterNodeAction(pause_task);
  g_node->RegisterNodeAction(lock_wheel);
  g_node->RegisterNodeAction(lock_arm);
  return true;
}

void ExceptionHandleCenter::RegisterNodeAction(std::shared_ptr<NonRepeatNodeAction> action)
{
  // The first action registered under a name stays; emplace never replaces.
  const std::string key = action->name;
  node_actions.emplace(key, std::move(action));
}

}  // namespace exception_handle_center
