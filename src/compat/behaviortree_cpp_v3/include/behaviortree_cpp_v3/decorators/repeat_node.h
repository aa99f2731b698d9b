#pragma once

#include <string>

#include "behaviortree_cpp_v3/decorator_node.h"

namespace BT
{
/**
 * Ticks the child up to "num_cycles" times (-1: forever) while it succeeds, within one
 * tick as long as the child does not return RUNNING. FAILURE as soon as the child fails.
 */
class RepeatNode : public DecoratorNode
{
public:
  RepeatNode(const std::string& name, int NTries);

  RepeatNode(const std::string& name, const NodeConfiguration& config);

  ~RepeatNode() override = default;

  static PortsList providedPorts()
  {
    return {InputPort<int>(NUM_CYCLES,
                           "Repeat a successful child up to N times. "
                           "Use -1 to create an infinite loop.")};
  }

  void halt() override;

private:
  int num_cycles_;
  int repeat_count_;

  bool read_parameter_from_ports_;
  static constexpr const char* NUM_CYCLES = "num_cycles";

  NodeStatus tick() override;
};

}  // namespace BT
