/*
 * Ticks its child again, within one tick, each time it fails, until max_attempts_ is reached, and
 * then answers FAILURE. The limit comes from the constructor or from the NUM_ATTEMPTS port read on
 * every tick, and -1 means no limit. A SUCCESS ends the loop at once. try_count_ survives a
 * RUNNING child, and halt clears it.
 */
#include "behaviortree_cpp_v3/decorators/retry_node.h"

#include "child_result.hpp"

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
{
}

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

  setStatus(NodeStatus::RUNNING);
  return detail::loopChild(*this, try_count_, max_attempts_, NodeStatus::FAILURE);
}

}  // namespace BT
