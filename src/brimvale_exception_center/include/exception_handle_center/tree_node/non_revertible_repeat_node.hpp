#ifndef EXCEPTION_HANDLE_CENTER__TREE_NODE__NON_REVERTIBLE_REPEAT_NODE_HPP_
#define EXCEPTION_HANDLE_CENTER__TREE_NODE__NON_REVERTIBLE_REPEAT_NODE_HPP_

#include <string>

#include "behaviortree_cpp_v3/action_node.h"

namespace exception_handle_center
{

// Base of the tree actions that are performed afresh on every tick of an
// error's tree and leave nothing to undo. tick() reads "current_err" and hands
// the number to Tick().
class NonRevertibleRepeatNode : public BT::SyncActionNode
{
public:
  NonRevertibleRepeatNode(const std::string & name, const BT::NodeConfiguration & config);

  BT::NodeStatus tick() override;
  virtual BT::NodeStatus Tick(int errornum) = 0;
};

// The three nodes below look the error up in their own action table of the
// registry under the ticked robot status and act on the error's text for that
// status. They answer FAILURE when the error has no such reaction or an empty
// text, and SUCCESS when a port cannot be read.

// Publishes the speak text on "robot_event" (code 60000).
class SpeakNode : public NonRevertibleRepeatNode
{
public:
  SpeakNode(const std::string & name, const BT::NodeConfiguration & config);

  static BT::PortsList providedPorts();
  BT::NodeStatus Tick(int errornum) override;
};

// Publishes the error number and display text on "robot_event" (code 60001).
class DisplayNode : public NonRevertibleRepeatNode
{
public:
  DisplayNode(const std::string & name, const BT::NodeConfiguration & config);

  static BT::PortsList providedPorts();
  BT::NodeStatus Tick(int errornum) override;
};

// Starts one AddMsgRemind call to the cloud and returns without waiting for
// it; the outcome is logged by the upload client's completion thread.
class UploadNode : public NonRevertibleRepeatNode
{
public:
  UploadNode(const std::string & name, const BT::NodeConfiguration & config);

  // Input "current_err" (int) and input "diag_robot_status" without a declared
  // type; shared by every repeatable action that reads the robot status.
  static BT::PortsList providedPorts();
  BT::NodeStatus Tick(int errornum) override;
};

}  // namespace exception_handle_center

#endif  // EXCEPTION_HANDLE_CENTER__TREE_NODE__NON_REVERTIBLE_REPEAT_NODE_HPP_
