/*
 * Ticks all children on each tick and decides by counting their results against a success
 * threshold and a failure threshold. Finished children are recorded in skip_list_, and on later
 * ticks only their stored status is read, until the node finishes or is halted. The thresholds
 * come from the constructor or, on every tick, from the input ports; a negative threshold counts
 * back from the number of children.
 */
#include "behaviortree_cpp_v3/controls/parallel_node.h"

#include <algorithm>

namespace BT
{
// Namespace-scope definitions of the static port-name constants, which older language standards
// need when the constants are odr-used.
constexpr const char* ParallelNode::THRESHOLD_FAILURE;
constexpr const char* ParallelNode::THRESHOLD_SUCCESS;

ParallelNode::ParallelNode(const std::string& name, unsigned success_threshold,
                           unsigned failure_threshold)
  : ControlNode::ControlNode(name, {})
  , success_threshold_(static_cast<int>(success_threshold))
  , failure_threshold_(static_cast<int>(failure_threshold))
  , read_parameter_from_ports_(false)
{
  setRegistrationID("Parallel");
}

ParallelNode::ParallelNode(const std::string& name, const NodeConfiguration& config)
  : ControlNode::ControlNode(name, config)
  , success_threshold_(1)
  , failure_threshold_(1)
  , read_parameter_from_ports_(true)
{
}

NodeStatus ParallelNode::tick()
{
  if (read_parameter_from_ports_)
  {
    // The ports are read on every tick and replace the constructor's defaults; a missing port
    // throws.
    if (!getInput(THRESHOLD_SUCCESS, success_threshold_))
    {
      throw RuntimeError("Missing parameter [", THRESHOLD_SUCCESS, "] in ParallelNode");
    }
    if (!getInput(THRESHOLD_FAILURE, failure_threshold_))
    {
      throw RuntimeError("Missing parameter [", THRESHOLD_FAILURE, "] in ParallelNode");
    }
  }

  size_t success_children_num = 0;
  size_t failure_children_num = 0;

  const size_t children_count = children_nodes_.size();

  // Thresholds larger than the number of children are refused before any child is ticked.
  if (children_count < successThreshold())
  {
    throw LogicError("Number of children is less than threshold. Can never succeed.");
  }
  if (children_count < failureThreshold())
  {
    throw LogicError("Number of children is less than threshold. Can never fail.");
  }

  setStatus(NodeStatus::RUNNING);

  for (size_t i = 0; i < children_count; i++)
  {
    TreeNode* child_node = children_nodes_[i];

    // A child that finished keeps its result and is not ticked again; its result still
    // counts towards the thresholds.
    const bool in_skip_list = (skip_list_.count(i) != 0);
    const NodeStatus child_status = in_skip_list ? child_node->status() : child_node->executeTick();

    switch (child_status)
    {
      case NodeStatus::SUCCESS:
        skip_list_.insert(i);
        success_children_num++;
        // Example: three children, success threshold 2. First tick: child 0 gives SUCCESS and
        // children 1 and 2 give RUNNING, so the node is RUNNING with skip_list_ {0}. Second tick:
        // child 0 is skipped but counts again, child 1 gives SUCCESS for a count of 2, so all
        // children are halted and SUCCESS is returned.
        if (success_children_num == successThreshold())
        {
          skip_list_.clear();
          haltChildren();
          return NodeStatus::SUCCESS;
        }
        break;
      case NodeStatus::FAILURE:
        skip_list_.insert(i);
        // Example: five children, success threshold 3. A third failure makes 3 > 5 - 3, so three
        // successes are no longer possible and the node fails even if failureThreshold() is
        // higher.
        failure_children_num++;
        // Fail when success is no longer possible or enough children failed.
        if ((failure_children_num > children_count - successThreshold()) ||
            (failure_children_num == failureThreshold()))
        {
          skip_list_.clear();
          haltChildren();
          return NodeStatus::FAILURE;
        }
        break;
      case NodeStatus::RUNNING:
        break;
      case NodeStatus::IDLE:
        throw LogicError("A child node must never return IDLE");
    }
  }

  // No threshold was reached: unfinished children keep running and the skip list carries over to
  // the next tick.
  return NodeStatus::RUNNING;
}

void ParallelNode::halt()
{
  skip_list_.clear();
  ControlNode::halt();
}

size_t ParallelNode::successThreshold() const
{
  // Negative values count from the end: with 4 children, -1 gives 4 + (-1) + 1 = 4, every child,
  // and -2 gives 3; results below zero are clamped to 0.
  if (success_threshold_ < 0)
  {
    return static_cast<size_t>(
        std::max(static_cast<int>(children_nodes_.size()) + success_threshold_ + 1, 0));
  }
  return static_cast<size_t>(success_threshold_);
}

size_t ParallelNode::failureThreshold() const
{
  if (failure_threshold_ < 0)
  {
    return static_cast<size_t>(
        std::max(static_cast<int>(children_nodes_.size()) + failure_threshold_ + 1, 0));
  }
  return static_cast<size_t>(failure_threshold_);
}

void ParallelNode::setSuccessThreshold(int threshold_M)
{
  success_threshold_ = threshold_M;
}

void ParallelNode::setFailureThreshold(int threshold_M)
{
  failure_threshold_ = threshold_M;
}

}  // namespace BT
