/*
 * Tests that user-written node subclasses of each kind tick inside factory-built trees. It also
 * tests how a Tree behaves across ticks, halts and moves, and when two trees come from one text.
 * RunningSyncAction, Yes, LastWins and Twice are small nodes with fixed behaviour. ScriptedAction
 * comes from scripted_action.hpp; the tests set its answer and read its ticks and halts counters.
 * ScriptedTree wraps an XML body into a tree whose Scripted nodes are reached by name, as in
 * t["A"]. The index-based checks assume tree.nodes lists the root first, then the other nodes
 * depth-first in document order.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "behaviortree_cpp_v3/action_node.h"
#include "behaviortree_cpp_v3/bt_factory.h"
#include "behaviortree_cpp_v3/condition_node.h"
#include "behaviortree_cpp_v3/control_node.h"
#include "behaviortree_cpp_v3/decorator_node.h"
#include "scripted_action.hpp"

using BT::NodeStatus;
using bt_test::ScriptedAction;
using bt_test::ScriptedTree;

namespace
{
// A synchronous action may not return RUNNING; this one always does, so the library raises
// LogicError when it is ticked.
class RunningSyncAction : public BT::SyncActionNode
{
public:
  RunningSyncAction(const std::string& name, const BT::NodeConfiguration& config)
    : BT::SyncActionNode(name, config)
  {}
  static BT::PortsList providedPorts()
  {
    return {};
  }
  NodeStatus tick() override
  {
    return NodeStatus::RUNNING;
  }
};

class Yes : public BT::ConditionNode
{
public:
  Yes(const std::string& name, const BT::NodeConfiguration& config)
    : BT::ConditionNode(name, config)
  {}
  static BT::PortsList providedPorts()
  {
    return {};
  }
  NodeStatus tick() override
  {
    return NodeStatus::SUCCESS;
  }
};

// A user control node: succeeds when the last child does, ignoring the others.
class LastWins : public BT::ControlNode
{
public:
  LastWins(const std::string& name, const BT::NodeConfiguration& config)
    : BT::ControlNode(name, config)
  {}
  static BT::PortsList providedPorts()
  {
    return {};
  }
  // Ticks every child in order and keeps only the last status; with no children it returns
  // FAILURE. haltChildren afterwards resets the children, so none is left RUNNING into the next
  // tick.
  NodeStatus tick() override
  {
    NodeStatus last = NodeStatus::FAILURE;
    for (auto child : children_nodes_)
    {
      last = child->executeTick();
    }
    haltChildren();
    return last;
  }
};

// A user decorator: ticks its child twice per tick.
class Twice : public BT::DecoratorNode
{
public:
  Twice(const std::string& name, const BT::NodeConfiguration& config)
    : BT::DecoratorNode(name, config)
  {}
  static BT::PortsList providedPorts()
  {
    return {};
  }
  NodeStatus tick() override
  {
    // The first result is discarded, so the child is ticked twice per tick of this node and only
    // the second status counts.
    child_node_->executeTick();
    return child_node_->executeTick();
  }
};

// For this text tree.nodes is Sequence, A, B, so index 1 is A and index 2 is B in the tests below.
const char* kSequenceXml = R"(
  <root main_tree_to_execute="Main">
    <BehaviorTree ID="Main">
      <Sequence>
        <Scripted name="A"/>
        <Scripted name="B"/>
      </Sequence>
    </BehaviorTree>
  </root>)";
}  // namespace

TEST(Nodes, UserSubclassesOfEveryKindTick)
{
  BT::BehaviorTreeFactory factory;
  factory.registerNodeType<Yes>("Yes");
  factory.registerNodeType<LastWins>("LastWins");
  factory.registerNodeType<Twice>("Twice");
  factory.registerNodeType<ScriptedAction>("Scripted");

  // The nodes here are LastWins, Inverter, Yes, Twice and Scripted. The Inverter turns Yes's
  // SUCCESS into FAILURE, which LastWins ignores, so the result is the status of Twice's second
  // tick of A.
  auto tree = factory.createTreeFromText(R"(
    <root><BehaviorTree ID="T">
      <LastWins>
        <Inverter><Yes/></Inverter>
        <Twice><Scripted name="A"/></Twice>
      </LastWins>
    </BehaviorTree></root>)");
  EXPECT_EQ(tree.tickRoot(), NodeStatus::SUCCESS);

  auto& leaf = dynamic_cast<ScriptedAction&>(*tree.nodes.back());
  // Twice ticked A two times during the single tickRoot.
  EXPECT_EQ(leaf.ticks, 2);
  EXPECT_EQ(tree.rootNode()->type(), BT::NodeType::CONTROL);
  EXPECT_EQ(tree.nodes[1]->type(), BT::NodeType::DECORATOR);
  EXPECT_EQ(tree.nodes[2]->type(), BT::NodeType::CONDITION);
  EXPECT_EQ(leaf.type(), BT::NodeType::ACTION);
  EXPECT_EQ(leaf.registrationName(), "Scripted");
  EXPECT_EQ(leaf.name(), "A");
  EXPECT_EQ(tree.nodes[2]->name(), "Yes") << "without a name attribute the ID is the name";
}

TEST(Nodes, SyncActionReturningRunningIsALogicError)
{
  BT::BehaviorTreeFactory factory;
  factory.registerNodeType<RunningSyncAction>("Stuck");
  auto tree = factory.createTreeFromText(
      R"(<root><BehaviorTree ID="T"><Sequence><Stuck/></Sequence></BehaviorTree></root>)");
  // The Sequence ticks Stuck, and the RUNNING it returns from a sync action escapes tickRoot as
  // LogicError.
  EXPECT_THROW(tree.tickRoot(), BT::LogicError);
}

TEST(Nodes, NodeStatusAndNodeTypeConvertToText)
{
  EXPECT_EQ(BT::toStr(NodeStatus::RUNNING), "RUNNING");
  EXPECT_EQ(BT::convertFromString<NodeStatus>("FAILURE"), NodeStatus::FAILURE);
  EXPECT_EQ(BT::toStr(BT::NodeType::CONDITION), "Condition");
  EXPECT_EQ(BT::convertFromString<BT::NodeType>("Decorator"), BT::NodeType::DECORATOR);
  // A node name that is not a node type gives UNDEFINED rather than an error, while unknown status
  // text throws RuntimeError.
  EXPECT_EQ(BT::convertFromString<BT::NodeType>("Sequence"), BT::NodeType::UNDEFINED);
  EXPECT_THROW(BT::convertFromString<NodeStatus>("DONE"), BT::RuntimeError);
}

TEST(Tree, TickRootSetsAFinishedRootBackToIdle)
{
  ScriptedTree t(R"(<Sequence><Scripted name="A"/><Scripted name="B"/></Sequence>)");
  EXPECT_EQ(t.tree.tickRoot(), NodeStatus::SUCCESS);
  // A finished root is reset to IDLE, so the next tickRoot restarts the Sequence; a RUNNING root
  // keeps its status, as the last check shows.
  EXPECT_EQ(t.tree.rootNode()->status(), NodeStatus::IDLE);

  t["B"].answer = NodeStatus::FAILURE;
  EXPECT_EQ(t.tree.tickRoot(), NodeStatus::FAILURE);
  EXPECT_EQ(t.tree.rootNode()->status(), NodeStatus::IDLE);
  // Each tick started again from the first child.
  EXPECT_EQ(t["A"].ticks, 2);

  t["B"].answer = NodeStatus::RUNNING;
  EXPECT_EQ(t.tree.tickRoot(), NodeStatus::RUNNING);
  EXPECT_EQ(t.tree.rootNode()->status(), NodeStatus::RUNNING);
}

TEST(Tree, HaltTreeHaltsRunningNodesAndResetsEveryNode)
{
  ScriptedTree t(R"(<Sequence><Scripted name="A"/><Scripted name="B"/></Sequence>)");
  t["B"].answer = NodeStatus::RUNNING;
  ASSERT_EQ(t.tree.tickRoot(), NodeStatus::RUNNING);

  // haltTree halts B, the RUNNING node, and sets every node back to IDLE, including A, which had
  // already succeeded.
  t.tree.haltTree();
  EXPECT_GE(t["B"].halts, 1);
  for (const auto& node : t.tree.nodes)
  {
    EXPECT_EQ(node->status(), NodeStatus::IDLE) << node->name();
  }
  // After the halt the sequence starts from its first child again.
  t["B"].answer = NodeStatus::SUCCESS;
  EXPECT_EQ(t.tree.tickRoot(), NodeStatus::SUCCESS);
  // A ran once before the halt and once after it, giving 2.
  EXPECT_EQ(t["A"].ticks, 2);
}

TEST(Tree, RootBlackboardIsTheOneGivenAtCreation)
{
  BT::BehaviorTreeFactory factory;
  factory.registerNodeType<ScriptedAction>("Scripted");
  auto bb = BT::Blackboard::create();
  auto tree = factory.createTreeFromText(kSequenceXml, bb);
  EXPECT_EQ(tree.rootBlackboard(), bb);
  // A default-constructed Tree has no blackboard.
  EXPECT_EQ(BT::Tree().rootBlackboard(), nullptr);
}

TEST(Tree, IsMovableAndAnEmptyTreeRefusesToTick)
{
  BT::BehaviorTreeFactory factory;
  factory.registerNodeType<ScriptedAction>("Scripted");
  auto bb = BT::Blackboard::create();
  BT::Tree first = factory.createTreeFromText(kSequenceXml, bb);
  // The raw root pointer is kept to show that the move hands over the same node objects.
  const BT::TreeNode* root = first.rootNode();

  BT::Tree moved(std::move(first));
  EXPECT_EQ(moved.rootNode(), root);
  EXPECT_EQ(moved.rootBlackboard(), bb);
  EXPECT_EQ(moved.tickRoot(), NodeStatus::SUCCESS);

  BT::Tree assigned;
  assigned = std::move(moved);
  EXPECT_EQ(assigned.tickRoot(), NodeStatus::SUCCESS);

  // The moved-from tree is empty, and ticking an empty tree throws RuntimeError.
  EXPECT_EQ(first.rootNode(), nullptr);
  EXPECT_THROW(first.tickRoot(), BT::RuntimeError);
}

TEST(Tree, TreesFromOneTextAreIndependent)
{
  BT::BehaviorTreeFactory factory;
  factory.registerNodeType<ScriptedAction>("Scripted");
  auto bb1 = BT::Blackboard::create();
  auto bb2 = BT::Blackboard::create();
  auto tree1 = factory.createTreeFromText(kSequenceXml, bb1);
  auto tree2 = factory.createTreeFromText(kSequenceXml, bb2);

  // No node object may appear in both trees.
  std::set<const BT::TreeNode*> nodes1;
  for (const auto& node : tree1.nodes)
  {
    nodes1.insert(node.get());
  }
  for (const auto& node : tree2.nodes)
  {
    EXPECT_EQ(nodes1.count(node.get()), 0u);
  }

  // A RUNNING node in one tree leaves the other untouched.
  dynamic_cast<ScriptedAction&>(*tree1.nodes[2]).answer = NodeStatus::RUNNING;
  // Only tree1's B was set to RUNNING. tree2 stays IDLE and completes, ticking its A once.
  EXPECT_EQ(tree1.tickRoot(), NodeStatus::RUNNING);
  EXPECT_EQ(tree2.rootNode()->status(), NodeStatus::IDLE);
  EXPECT_EQ(tree2.tickRoot(), NodeStatus::SUCCESS);
  EXPECT_EQ(dynamic_cast<ScriptedAction&>(*tree2.nodes[1]).ticks, 1);
}
