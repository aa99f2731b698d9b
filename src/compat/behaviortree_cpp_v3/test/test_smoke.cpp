/*
 * Checks end to end that a lambda condition and a lambda action, both registered with the factory,
 * tick once inside a Sequence to SUCCESS, with the action run exactly once.
 */
#include <gtest/gtest.h>

#include "behaviortree_cpp_v3/bt_factory.h"

TEST(Smoke, SequenceOfConditionAndAction)
{
  BT::BehaviorTreeFactory factory;
  int calls = 0;
  factory.registerSimpleCondition("Check", [](BT::TreeNode&) { return BT::NodeStatus::SUCCESS; });
  factory.registerSimpleAction("Act", [&calls](BT::TreeNode&) {
    ++calls;
    return BT::NodeStatus::SUCCESS;
  });
  // main_tree_to_execute picks "Main" as the tree to build.
  auto tree = factory.createTreeFromText(R"(
    <root main_tree_to_execute="Main">
      <BehaviorTree ID="Main"><Sequence><Check/><Action ID="Act"/></Sequence></BehaviorTree>
    </root>)");
  EXPECT_EQ(tree.tickRoot(), BT::NodeStatus::SUCCESS);
  EXPECT_EQ(calls, 1);
}
