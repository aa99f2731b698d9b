#pragma once

#include <string>

#include "behaviortree_cpp_v3/action_node.h"

namespace BT
{
/**
 * Writes the text of "value" into the entry named by "output_key", e.g.
 * <SetBlackboard output_key="the_key" value="42"/>. When the entry was declared with a
 * typed port the text is converted to that type.
 */
class SetBlackboard : public SyncActionNode
{
public:
  SetBlackboard(const std::string& name, const NodeConfiguration& config)
    : SyncActionNode(name, config)
  {
    setRegistrationID("SetBlackboard");
  }

  static PortsList providedPorts()
  {
    return {InputPort("value",
                      "Value represented as a string. convertFromString must be "
                      "implemented."),
            BidirectionalPort("output_key",
                              "Name of the blackboard entry where the value "
                              "should be written")};
  }

private:
  BT::NodeStatus tick() override;
};

}  // namespace BT
