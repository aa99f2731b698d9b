#pragma once

#include <deque>
#include <map>
#include <string>

#include "behaviortree_cpp_v3/bt_factory.h"

namespace bt_test
{
/// An asynchronous-style action whose answers the test scripts; it counts ticks and halts.
class ScriptedAction : public BT::ActionNodeBase
{
public:
  ScriptedAction(const std::string& name, const BT::NodeConfiguration& config)
    : BT::ActionNodeBase(name, config)
  {
  }

  static BT::PortsList providedPorts()
  {
    return {};
  }

  void halt() override
  {
    ++halts;
    setStatus(BT::NodeStatus::IDLE);
  }

  /// Answers taken one per tick; `answer` once the script is used up.
  std::deque<BT::NodeStatus> script;
  BT::NodeStatus answer = BT::NodeStatus::SUCCESS;
  int ticks = 0;
  int halts = 0;

protected:
  BT::NodeStatus tick() override
  {
    ++ticks;
    if (script.empty())
    {
      return answer;
    }
    const auto next = script.front();
    script.pop_front();
    return next;
  }
};

/// A tree whose leaves are <Scripted name="..."/>, reachable by name.
struct ScriptedTree
{
  explicit ScriptedTree(const std::string& body)
  {
    factory.registerNodeType<ScriptedAction>("Scripted");
    tree = factory.createTreeFromText("<root><BehaviorTree ID=\"T\">" + body +
                                      "</BehaviorTree></root>");
    for (const auto& node : tree.nodes)
    {
      if (auto leaf = dynamic_cast<ScriptedAction*>(node.get()))
      {
        leaves[leaf->name()] = leaf;
      }
    }
  }

  ScriptedAction& operator[](const std::string& name)
  {
    return *leaves.at(name);
  }

  BT::BehaviorTreeFactory factory;
  BT::Tree tree;
  std::map<std::string, ScriptedAction*> leaves;
};

}  // namespace bt_test
