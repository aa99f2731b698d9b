/*
 * Writes the text of the value port through the output_key port; a missing port throws, otherwise
 * the node succeeds at once.
 */
#include "behaviortree_cpp_v3/actions/set_blackboard_node.h"

namespace BT
{
NodeStatus SetBlackboard::tick()
{
  std::string key, value;
  if (!getInput("output_key", key))
  {
    throw RuntimeError("missing port [output_key]");
  }
  if (!getInput("value", value))
  {
    throw RuntimeError("missing port [value]");
  }
  setOutput("output_key", value);
  return NodeStatus::SUCCESS;
}

}  // namespace BT
