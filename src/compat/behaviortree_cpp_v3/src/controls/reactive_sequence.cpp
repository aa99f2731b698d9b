/*
 * ReactiveSequence ticks its children again from the first on every tick and stops at the first
 * one that does not succeed.
 */
#include "behaviortree_cpp_v3/controls/reactive_sequence.h"

#include "tick_children.hpp"

namespace BT
{
ReactiveSequence::ReactiveSequence(const std::string& name) : ControlNode::ControlNode(name, {})
{
  setRegistrationID("ReactiveSequence");
}

NodeStatus ReactiveSequence::tick()
{
  setStatus(NodeStatus::RUNNING);
  return detail::tickReactively(*this, NodeStatus::SUCCESS);
}

}  // namespace BT
