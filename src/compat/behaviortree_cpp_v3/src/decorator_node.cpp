/*
 * Keeps the one child of a decorator and manages its lifecycle. setChild attaches the child once.
 * resetChild halts a RUNNING child and sets it to IDLE, and halt does the same and also sets the
 * decorator to IDLE. executeTick runs the subclass's tick, then resets a child that finished with
 * SUCCESS or FAILURE.
 */
#include "behaviortree_cpp_v3/decorator_node.h"

namespace BT
{
DecoratorNode::DecoratorNode(const std::string& name, const NodeConfiguration& config)
  : TreeNode(name, config), child_node_(nullptr)
{
}

void DecoratorNode::setChild(TreeNode* child)
{
  if (child_node_)
  {
    throw BehaviorTreeException("Decorator [", name(), "] has already a child assigned");
  }
  child_node_ = child;
}

const TreeNode* DecoratorNode::child() const
{
  return child_node_;
}

TreeNode* DecoratorNode::child()
{
  return child_node_;
}

void DecoratorNode::halt()
{
  haltChild();
  setStatus(NodeStatus::IDLE);
}

void DecoratorNode::haltChild()
{
  resetChild();
}

void DecoratorNode::resetChild()
{
  if (!child_node_)
  {
    return;
  }
  if (child_node_->status() == NodeStatus::RUNNING)
  {
    child_node_->halt();
  }
  child_node_->resetStatus();
}

NodeStatus DecoratorNode::executeTick()
{
  // Checking here lets every subclass tick use child_node_ without its own null check.
  if (!child_node_)
  {
    throw LogicError("Decorator [", name(), "] has no child");
  }
  NodeStatus status = TreeNode::executeTick();
  const NodeStatus child_status = child_node_->status();
  if (child_status == NodeStatus::SUCCESS || child_status == NodeStatus::FAILURE)
  {
    child_node_->resetStatus();
  }
  return status;
}

}  // namespace BT
