/*
 * Ticks its child again, within one tick, each time it succeeds, until the cycle count is reached,
 * and then answers SUCCESS. The count comes from the constructor or from the NUM_CYCLES port read
 * on every tick, and -1 means no limit. A FAILURE ends the loop at once and is returned.
 * repeat_count_ survives a RUNNING child, and halt clears it.
 */
#include "behaviortree_cpp_v3/decorators/repeat_node.h"

#include "child_result.hpp"

namespace BT
{
constexpr const char* RepeatNode::NUM_CYCLES;

RepeatNode::RepeatNode(const std::string& name, int NTries)
  : DecoratorNode(name, {})
  , num_cycles_(NTries)
  , repeat_count_(0)
  , read_parameter_from_ports_(false)
{
  setRegistrationID("Repeat");
}

RepeatNode::RepeatNode(const std::string& name, const NodeConfiguration& config)
  : DecoratorNode(name, config), num_cycles_(0), repeat_count_(0), read_parameter_from_ports_(true)
{
}

NodeStatus RepeatNode::tick()
{
  if (read_parameter_from_ports_)
  {
    if (!getInput(NUM_CYCLES, num_cycles_))
    {
      throw RuntimeError("Missing parameter [", NUM_CYCLES, "] in RepeatNode");
    }
  }

  setStatus(NodeStatus::RUNNING);
  return detail::loopChild(*this, repeat_count_, num_cycles_, NodeStatus::SUCCESS);
}

void RepeatNode::halt()
{
  repeat_count_ = 0;
  DecoratorNode::halt();
}

}  // namespace BT
