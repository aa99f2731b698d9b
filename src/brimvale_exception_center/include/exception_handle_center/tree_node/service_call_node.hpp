#ifndef EXCEPTION_HANDLE_CENTER__TREE_NODE__SERVICE_CALL_NODE_HPP_
#define EXCEPTION_HANDLE_CENTER__TREE_NODE__SERVICE_CALL_NODE_HPP_

#include <memory>
#include <string>

#include "brimvale_protocol/srv/bottom_interact_srv.hpp"
#include "brimvale_protocol/srv/service_ctrl.hpp"
#include "brimvale_protocol/srv/task_center_srv.hpp"
#include "exception_handle_center/tree_node/non_revertible_repeat_node.hpp"
#include "rclcpp/rclcpp.hpp"

// Tree actions that make one synchronous call of a peer's service every time
// a tree reaches them. Nothing is recorded and nothing is undone later. Each
// node shares one of the node object's clients, copied when the tree is built.

namespace exception_handle_center
{

// Sends the robot back to a temporary point through the task centre.
class ReturnTmpPointNode final : public NonRevertibleRepeatNode
{
public:
  ReturnTmpPointNode(const std::string & name, const BT::NodeConfiguration & config);
  ~ReturnTmpPointNode() override;

  static BT::PortsList providedPorts();

  BT::NodeStatus Tick(int errornum) override;

  std::shared_ptr<rclcpp::Client<brimvale_protocol::srv::TaskCenterSrv>> client;
};

// Cancels the task centre's current task.
class CancelCurTaskNode final : public NonRevertibleRepeatNode
{
public:
  CancelCurTaskNode(const std::string & name, const BT::NodeConfiguration & config);
  ~CancelCurTaskNode() override;

  static BT::PortsList providedPorts();

  BT::NodeStatus Tick(int errornum) override;

  std::shared_ptr<rclcpp::Client<brimvale_protocol::srv::TaskCenterSrv>> client;
};

// Asks the task centre for a temporary supply.
class TrigTempSupply final : public NonRevertibleRepeatNode
{
public:
  TrigTempSupply(const std::string & name, const BT::NodeConfiguration & config);
  ~TrigTempSupply() override;

  static BT::PortsList providedPorts();

  BT::NodeStatus Tick(int errornum) override;

  std::shared_ptr<rclcpp::Client<brimvale_protocol::srv::TaskCenterSrv>> client;
};

// Stops the procter through the bottom controller; the reply wait is the
// "stop_procter_timeout" parameter, read at every tick.
class StopProcterNode final : public NonRevertibleRepeatNode
{
public:
  StopProcterNode(const std::string & name, const BT::NodeConfiguration & config);
  ~StopProcterNode() override;

  static BT::PortsList providedPorts();

  BT::NodeStatus Tick(int errornum) override;

  std::shared_ptr<rclcpp::Client<brimvale_protocol::srv::BottomInteractSrv>> client;
};

// Restarts the system service configured for the error under the robot
// status, through the service controller; succeeds only when the controller
// reports the restart done.
class RestartSystemdServiceNode final : public NonRevertibleRepeatNode
{
public:
  RestartSystemdServiceNode(const std::string & name, const BT::NodeConfiguration & config);
  ~RestartSystemdServiceNode() override;

  static BT::PortsList providedPorts();

  BT::NodeStatus Tick(int errornum) override;

  std::shared_ptr<rclcpp::Client<brimvale_protocol::srv::ServiceCtrl>> client;
};

}  // namespace exception_handle_center

#endif  // EXCEPTION_HANDLE_CENTER__TREE_NODE__SERVICE_CALL_NODE_HPP_
