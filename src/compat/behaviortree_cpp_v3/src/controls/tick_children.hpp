#pragma once

// The two ways the library's sequences and fallbacks walk their children. A sequence is
// the walk that continues on SUCCESS, a fallback the one that continues on FAILURE.

#include "behaviortree_cpp_v3/control_node.h"

namespace BT
{
namespace detail
{
/// What a walk with memory does when a child stops it with the opposite status.
enum class OnStop
{
  Rewind,  // halt every child, the next tick starts from the first one
  Resume   // halt the stopping child and the ones after it; the next tick ticks it again
};

inline void throwIdleChild()
{
  throw LogicError("A child node must never return IDLE");
}

/**
 * Walk with memory (Sequence, SequenceStar, Fallback): children that already answered
 * `continue_status` are not ticked again while a later child is RUNNING.
 * Answers `continue_status` when every child did, the stopping status otherwise.
 */
inline NodeStatus tickInOrder(ControlNode& node, size_t& current_child_idx,
                              NodeStatus continue_status, OnStop on_stop)
{
  const auto& children = node.children();
  while (current_child_idx < children.size())
  {
    const NodeStatus child_status = children[current_child_idx]->executeTick();
    if (child_status == NodeStatus::IDLE)
    {
      throwIdleChild();
    }
    if (child_status == NodeStatus::RUNNING)
    {
      return child_status;
    }
    if (child_status != continue_status)
    {
      if (on_stop == OnStop::Rewind)
      {
        node.haltChildren();
        current_child_idx = 0;
      }
      else
      {
        for (size_t i = current_child_idx; i < children.size(); i++)
        {
          node.haltChild(i);
        }
      }
      return child_status;
    }
    current_child_idx++;
  }

  node.haltChildren();
  current_child_idx = 0;
  return continue_status;
}

/**
 * Reactive walk (ReactiveSequence, ReactiveFallback): every tick starts from the first
 * child. A RUNNING child halts the children after it and sets the ones before it, which
 * finished in this tick, back to IDLE: they are ticked afresh next time.
 */
inline NodeStatus tickReactively(ControlNode& node, NodeStatus continue_status)
{
  const auto& children = node.children();
  for (size_t index = 0; index < children.size(); index++)
  {
    const NodeStatus child_status = children[index]->executeTick();
    if (child_status == NodeStatus::IDLE)
    {
      throwIdleChild();
    }
    if (child_status == NodeStatus::RUNNING)
    {
      for (size_t i = 0; i < children.size(); i++)
      {
        if (i != index)
        {
          node.haltChild(i);
        }
      }
      return child_status;
    }
    if (child_status != continue_status)
    {
      node.haltChildren();
      return child_status;
    }
  }
  node.haltChildren();
  return continue_status;
}

}  // namespace detail
}  // namespace BT
