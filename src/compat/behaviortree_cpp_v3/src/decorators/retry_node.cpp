#include "behaviortree_cpp_v3/decorators/retry_node.h"

namespace BT
{
constexpr const char* RetryNode::NUM_ATTEMPTS;

RetryNode::RetryNode(const std::string& name, int NTries)
  : DecoratorNode(name, {}), max_attempts_(NTries), try_count_(0), read_parameter_from_ports_(false)
{
  setRegistrationID("RetryUntilSuccessful");
}

RetryNode::RetryNode(const std::string& name, const NodeConfiguration& config)
  : DecoratorNode(name, config), max_attempts_(0), try_count_(0), read_parameter_from_ports_(true)
{}

void RetryNode::halt()
{
  try_count_ = 0;
  DecoratorNode::halt();
}

NodeStatus RetryNode::tick()
{
  if (read_parameter_from_ports_)
  {
    if (!getInput(NUM_ATTEMPTS, max_attempts_))
    {
      throw RuntimeError("Missing parameter [", NUM_ATTEMPTS, "] in RetryNode");
    }
  }

  bool do_loop = try_count_ < max_attempts_ || max_attempts_ == -1;
  setStatus(NodeStatus::RUNNING);

  while (do_loop)
  {
    const NodeStatus child_state = child_node_->executeTick();

    switch (child_state)
    {
      case NodeStatus::SUCCESS:
        try_count_ = 0;
        resetChild();
        return NodeStatus::SUCCESS;
      case NodeStatus::FAILURE:
        try_count_++;
        do_loop = try_count_ < max_attempts_ || max_attempts_ == -1;
        resetChild();
        break;
      case NodeStatus::RUNNING:
        return NodeStatus::RUNNING;
      case NodeStatus::IDLE:
        throw LogicError("A child node must never return IDLE");
    }
  }

  try_count_ = 0;
  return NodeStatus::FAILURE;
}

}  // namespace BT
