#ifndef EXCEPTION_HANDLE_CENTER__TREE_NODE__NODE_ACTION_HPP_
#define EXCEPTION_HANDLE_CENTER__TREE_NODE__NODE_ACTION_HPP_

#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "behaviortree_cpp_v3/basic_types.h"
#include "brimvale_protocol/srv/bottom_interact_srv.hpp"
#include "brimvale_protocol/srv/task_center_srv.hpp"
#include "common_util/util_lifecycle.hpp"
#include "rclcpp/rclcpp.hpp"
#include "rclcpp_lifecycle/lifecycle_node.hpp"
#include "std_srvs/srv/set_bool.hpp"

namespace exception_handle_center
{

// A robot action that holds the robot (paused task, locked wheels, locked
// arm) and exists once in the process, shared by every error that needs it.
// It is in force while err_set is not empty; the recovery undoes it when the
// last holder is released.
//
// Callers hold `mutex` around every operation, so an action is performed,
// joined or undone one step at a time; the operations take no lock themselves.
// Instances are made with std::make_shared of the concrete class and owned by
// shared pointers only, hence the protected, non-virtual destructor.
class NonRepeatNodeAction
{
public:
  explicit NonRepeatNodeAction(const std::string & name);

  NonRepeatNodeAction(const NonRepeatNodeAction &) = delete;
  NonRepeatNodeAction & operator=(const NonRepeatNodeAction &) = delete;

  // Performs the action with one service call: SUCCESS when a reply came.
  // Leaves err_set alone.
  virtual BT::NodeStatus DoActionUnlock() = 0;

  // Performs the action for errornum only when nobody holds it; errornum then
  // becomes its only holder. True when the action is in force afterwards.
  virtual bool DoAction(const int & errornum);

  // Undoes the action with one service call: true when a reply came. Leaves
  // err_set alone.
  virtual bool RecoveryAction() = 0;

  const std::string name;
  std::set<int> err_set;
  std::mutex mutex;

protected:
  ~NonRepeatNodeAction() = default;
};

// Pauses the task centre's current task, and ends the pause.
class PauseTaskAction final : public NonRepeatNodeAction
{
public:
  PauseTaskAction(
    const std::string & name,
    std::shared_ptr<rclcpp::Client<brimvale_protocol::srv::TaskCenterSrv>> client);

  BT::NodeStatus DoActionUnlock() override;
  bool RecoveryAction() override;

  std::shared_ptr<rclcpp::Client<brimvale_protocol::srv::TaskCenterSrv>> client;
};

// Locks and unlocks the wheels through the bottom controller.
class LockWheelAction final : public NonRepeatNodeAction
{
public:
  LockWheelAction(
    const std::string & name,
    std::shared_ptr<rclcpp::Client<brimvale_protocol::srv::BottomInteractSrv>> client);

  BT::NodeStatus DoActionUnlock() override;
  bool RecoveryAction() override;

  std::shared_ptr<rclcpp::Client<brimvale_protocol::srv::BottomInteractSrv>> client;
};

// Locks and unlocks the arm through the emergency-stop service.
class LockArmAction final : public NonRepeatNodeAction
{
public:
  LockArmAction(
    const std::string & name, std::shared_ptr<rclcpp::Client<std_srvs::srv::SetBool>> client);

  BT::NodeStatus DoActionUnlock() override;
  bool RecoveryAction() override;

  std::shared_ptr<rclcpp::Client<std_srvs::srv::SetBool>> client;
};

// Makes the three shared actions on the node's clients and enters them in
// node_actions. False, with nothing registered, when a client is missing.
bool NodeActionInit();

// Reads an integer parameter of the node holding seconds and returns the
// reply wait in milliseconds (saturated, never wrapped).
int64_t TimeoutMillisFromParameter(const std::string & parameter_name);

// One synchronous call of a peer's service on behalf of a tree action or a
// shared action. On failure logs, after SyncCallService's own line, the
// caller's ERROR line `error_format`, which reads "ErrorCode: %d, ..." and
// takes the code alone.
template<typename ServiceT>
bool CallPeerService(
  const std::shared_ptr<rclcpp_lifecycle::LifecycleNode> & node,
  const std::shared_ptr<rclcpp::Client<ServiceT>> & client,
  common_util::SrvReqResp<ServiceT> & srv,
  int64_t timeout_ms,
  int error_code,
  const char * error_format)
{
  if (common_util::SyncCallService(node, client, srv, timeout_ms)) {
    return true;
  }
  RCLCPP_ERROR(node->get_logger(), error_format, error_code);
  return false;
}

}  // namespace exception_handle_center

#endif  // EXCEPTION_HANDLE_CENTER__TREE_NODE__NODE_ACTION_HPP_
