/*
 * Implements the reaction nodes that ask a peer ROS 2 service to act on an error. Returning to a
 * temporary point, cancelling the current task and triggering temporary supply go to the task
 * centre; stopping the procter goes to the bottom controller; restarting a system service goes to
 * the service controller. Each node takes its client from g_node when it is constructed and does
 * its work in Tick(errornum), returning SUCCESS or FAILURE from the call's outcome. Only the
 * service controller's success flag is examined. Ports are borrowed from PauseTaskNode or
 * UploadNode rather than declared here.
 */
#include "exception_handle_center/tree_node/service_call_node.hpp"

#include <cstdint>
#include <memory>
#include <string>

#include "exception_handle_center/diag_robot_status.hpp"
#include "exception_handle_center/error/brimvale_error.hpp"
#include "exception_handle_center/exception_handle_center.hpp"
#include "exception_handle_center/parameter_names.hpp"
#include "exception_handle_center/tree_node/node_action.hpp"
#include "exception_handle_center/tree_node/revertible_non_repeat_node.hpp"

namespace exception_handle_center
{

namespace
{

// Replies of the task centre and the service controller are awaited this long.
constexpr int64_t kReplyTimeoutMs = 10000;

// Task centre requests (type, cmd).
constexpr int kReturnTmpPointType = 10;
constexpr int kReturnTmpPointCmd = 105;
constexpr int kCancelTaskType = 7;
constexpr int kCancelTaskCmd = 503;
constexpr int kTempSupplyType = 400;
constexpr int kTempSupplyCmd = 103;

// Service controller request restarting a system service.
constexpr int kRestartServiceCtrlType = 2;

using brimvale_protocol::srv::BottomInteractSrv;
using brimvale_protocol::srv::ServiceCtrl;
using brimvale_protocol::srv::TaskCenterSrv;

// The task centre's answer is not examined: any reply counts as done.
BT::NodeStatus CallTaskCenter(
  const std::shared_ptr<rclcpp::Client<TaskCenterSrv>> & client, int type, int cmd,
  int error_code, const char * error_format)
{
  common_util::SrvReqResp<TaskCenterSrv> srv;
  srv.request->type = type;
  srv.request->cmd = cmd;
  // The error code and format go to CallPeerService along with the call; each format here holds
  // one %d, matched to that code.
  return CallPeerService(g_node, client, srv, kReplyTimeoutMs, error_code, error_format) ?
         BT::NodeStatus::SUCCESS : BT::NodeStatus::FAILURE;
}

// The error as the restart table lists it under the status, or null.
std::shared_ptr<BrimvaleError> FindRestartError(int errornum, int status)
{
  // The table is keyed first by robot status, then by error number: error 4101 under status 2 is
  // found only if the status-2 entry lists 4101.
  const StatusErrorMap & restart_errors = g_node->error_manager.restart_service_errors;
  const auto status_errors = restart_errors.find(status);
  if (status_errors == restart_errors.end()) {
    return nullptr;
  }
  const auto error = status_errors->second.find(errornum);
  // A miss at either level gives null, which the caller treats as a failure.
  return error == status_errors->second.end() ? nullptr : error->second;
}

}  // namespace

ReturnTmpPointNode::ReturnTmpPointNode(
  const std::string & name, const BT::NodeConfiguration & config)
: NonRevertibleRepeatNode(name, config), client(g_node->task_center_client)
{
}

ReturnTmpPointNode::~ReturnTmpPointNode() = default;

BT::PortsList ReturnTmpPointNode::providedPorts()
{
  // PauseTaskNode's list holds only the int input current_err, so this node reads no robot status.
  return PauseTaskNode::providedPorts();
}

BT::NodeStatus ReturnTmpPointNode::Tick(int errornum)
{
  RCLCPP_INFO(g_node->get_logger(), "errornum %d, do return tmp point action", errornum);
  return CallTaskCenter(
    client, kReturnTmpPointType, kReturnTmpPointCmd, 101700016,
    "ErrorCode: %d, Return tmp point node distribute failed");
}

CancelCurTaskNode::CancelCurTaskNode(
  const std::string & name, const BT::NodeConfiguration & config)
: NonRevertibleRepeatNode(name, config), client(g_node->task_center_client)
{
}

CancelCurTaskNode::~CancelCurTaskNode() = default;

BT::PortsList CancelCurTaskNode::providedPorts()
{
  return PauseTaskNode::providedPorts();
}

BT::NodeStatus CancelCurTaskNode::Tick(int errornum)
{
  RCLCPP_INFO(g_node->get_logger(), "errornum %d, do cancel cur task action", errornum);
  return CallTaskCenter(
    client, kCancelTaskType, kCancelTaskCmd, 101700017,
    "ErrorCode: %d, cancel cur task distribute failed");
}

TrigTempSupply::TrigTempSupply(const std::string & name, const BT::NodeConfiguration & config)
: NonRevertibleRepeatNode(name, config), client(g_node->task_center_client)
{
}

TrigTempSupply::~TrigTempSupply() = default;

BT::PortsList TrigTempSupply::providedPorts()
{
  return UploadNode::providedPorts();
}

// The error number is ignored, and unlike its siblings this node logs nothing before the call; a
// failed call reports 101700016, the same code as ReturnTmpPoint.
BT::NodeStatus TrigTempSupply::Tick(int /*errornum*/)
{
  return CallTaskCenter(
    client, kTempSupplyType, kTempSupplyCmd, 101700016,
    "ErrorCode: %d, trig temp supply node distribute failed");
}

StopProcterNode::StopProcterNode(const std::string & name, const BT::NodeConfiguration & config)
: NonRevertibleRepeatNode(name, config), client(g_node->bottom_operate_client)
{
}

StopProcterNode::~StopProcterNode() = default;

BT::PortsList StopProcterNode::providedPorts()
{
  return PauseTaskNode::providedPorts();
}

BT::NodeStatus StopProcterNode::Tick(int errornum)
{
  RCLCPP_INFO(g_node->get_logger(), "errornum %d, do stop procter action", errornum);
  // The all-zero request is the bottom controller's stop command.
  common_util::SrvReqResp<BottomInteractSrv> srv;
  // Unlike the task centre calls, this timeout comes from a parameter rather than the fixed 10000
  // ms.
  const int64_t timeout_ms = TimeoutMillisFromParameter(ParameterNames::stop_procter_timeout);
  return CallPeerService(
    g_node, client, srv, timeout_ms, 101700012, "ErrorCode: %d, DoStopProcterNode failed") ?
         BT::NodeStatus::SUCCESS : BT::NodeStatus::FAILURE;
}

RestartSystemdServiceNode::RestartSystemdServiceNode(
  const std::string & name, const BT::NodeConfiguration & config)
: NonRevertibleRepeatNode(name, config), client(g_node->service_ctrl_client)
{
}

RestartSystemdServiceNode::~RestartSystemdServiceNode() = default;

BT::PortsList RestartSystemdServiceNode::providedPorts()
{
  // Tick below reads diag_robot_status, so UploadNode's list must declare it; without it getInput
  // fails, and the node logs and returns SUCCESS.
  return UploadNode::providedPorts();
}

BT::NodeStatus RestartSystemdServiceNode::Tick(int errornum)
{
  const auto logger = g_node->get_logger();
  RCLCPP_INFO(logger, "errornum %d, do restart service action", errornum);

  diag_robot_status::DiagRobotStatus status = diag_robot_status::None;
  if (!getInput("diag_robot_status", status)) {
    RCLCPP_INFO(logger, "get robot_status failed, ignored");
    // A missing status is passed over as success, whereas a status with no restart entry below
    // fails.
    return BT::NodeStatus::SUCCESS;
  }
  const auto error = FindRestartError(errornum, status);
  if (!error) {
    RCLCPP_INFO(logger, "can not find error %d in need restart service err list", errornum);
    return BT::NodeStatus::FAILURE;
  }

  // The service name is looked up under the same status a second time, inside the error's own
  // status_actions; a missing entry and an empty name both end in FAILURE without any call.
  const auto action = error->status_actions.find(status);
  const std::string service_name =
    action == error->status_actions.end() ? std::string() : action->second.restart_service_name;
  if (service_name.empty()) {
    RCLCPP_INFO(logger, "Error %d restart service name is null", errornum);
    return BT::NodeStatus::FAILURE;
  }

  common_util::SrvReqResp<ServiceCtrl> srv;
  srv.request->ctrl_type = kRestartServiceCtrlType;
  srv.request->service_name = service_name;
  // Unlike the other peers, the service controller tells whether the restart
  // worked; a refused restart is a failure of this reaction.
  if (common_util::SyncCallService(g_node, client, srv, kReplyTimeoutMs) &&
    srv.response->success)
  {
    return BT::NodeStatus::SUCCESS;
  }
  // Reached both when the call itself fails or times out and when the controller answers with
  // success false.
  RCLCPP_ERROR(
    logger, "ErrorCode: %d, restart service %s failed", 101700020, service_name.c_str());
  return BT::NodeStatus::FAILURE;
}

}  // namespace exception_handle_center
