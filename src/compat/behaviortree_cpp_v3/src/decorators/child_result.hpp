#pragma once

// Result mapping and looping shared by the library's one-child decorators.

#include "behaviortree_cpp_v3/decorator_node.h"

namespace BT
{
namespace detail
{
/// Maps a finished child's status; RUNNING passes through and IDLE is a broken child.
inline NodeStatus mapChildResult(NodeStatus child_status, NodeStatus on_success,
                                 NodeStatus on_failure)
{
  switch (child_status)
  {
    case NodeStatus::SUCCESS:
      return on_success;
    case NodeStatus::FAILURE:
      return on_failure;
    case NodeStatus::RUNNING:
      return NodeStatus::RUNNING;
    case NodeStatus::IDLE:
      break;
  }
  throw LogicError("A child node must never return IDLE");
}

/**
 * Ticks the child again, within the same tick, each time it answers `repeat_on`, until
 * `count` reaches `limit` (-1: no limit). Repeat loops on SUCCESS, RetryUntilSuccessful on
 * FAILURE. The other answer ends the loop at once and is returned; an exhausted loop
 * returns `repeat_on`. `count` survives a RUNNING child and is reset when the loop ends.
 */
inline NodeStatus loopChild(DecoratorNode& node, int& count, int limit, NodeStatus repeat_on)
{
  bool do_loop = count < limit || limit == -1;
  while (do_loop)
  {
    const NodeStatus child_status = node.child()->executeTick();
    switch (child_status)
    {
      case NodeStatus::RUNNING:
        return NodeStatus::RUNNING;
      case NodeStatus::IDLE:
        throw LogicError("A child node must never return IDLE");
      case NodeStatus::SUCCESS:
      case NodeStatus::FAILURE:
        node.resetChild();
        if (child_status != repeat_on)
        {
          count = 0;
          return child_status;
        }
        count++;
        do_loop = count < limit || limit == -1;
        break;
    }
  }
  count = 0;
  return repeat_on;
}

}  // namespace detail
}  // namespace BT
