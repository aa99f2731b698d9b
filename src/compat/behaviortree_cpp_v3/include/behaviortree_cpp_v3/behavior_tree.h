#pragma once

#include <functional>
#include <ostream>
#include <type_traits>

#include "behaviortree_cpp_v3/controls/fallback_node.h"
#include "behaviortree_cpp_v3/controls/if_then_else_node.h"
#include "behaviortree_cpp_v3/controls/parallel_node.h"
#include "behaviortree_cpp_v3/controls/reactive_fallback.h"
#include "behaviortree_cpp_v3/controls/reactive_sequence.h"
#include "behaviortree_cpp_v3/controls/sequence_node.h"
#include "behaviortree_cpp_v3/controls/sequence_star_node.h"

#include "behaviortree_cpp_v3/action_node.h"
#include "behaviortree_cpp_v3/condition_node.h"

#include "behaviortree_cpp_v3/decorators/force_failure_node.h"
#include "behaviortree_cpp_v3/decorators/force_success_node.h"
#include "behaviortree_cpp_v3/decorators/inverter_node.h"
#include "behaviortree_cpp_v3/decorators/repeat_node.h"
#include "behaviortree_cpp_v3/decorators/retry_node.h"
#include "behaviortree_cpp_v3/decorators/subtree_node.h"

#include "behaviortree_cpp_v3/actions/always_failure_node.h"
#include "behaviortree_cpp_v3/actions/always_success_node.h"
#include "behaviortree_cpp_v3/actions/set_blackboard_node.h"

namespace BT
{
/// Calls the visitor on the node and, depth first, on all the nodes below it.
void applyRecursiveVisitor(const TreeNode* root_node,
                           const std::function<void(const TreeNode*)>& visitor);

void applyRecursiveVisitor(TreeNode* root_node, const std::function<void(TreeNode*)>& visitor);

/// Prints the names of the nodes, indented by depth.
void printTreeRecursively(const TreeNode* root_node, std::ostream& stream = std::cout);

/// The node kind of a node class, derived from its base class.
template <typename T>
inline NodeType getType()
{
  // clang-format off
  if (std::is_base_of<ActionNodeBase, T>::value) return NodeType::ACTION;
  if (std::is_base_of<ConditionNode, T>::value)  return NodeType::CONDITION;
  if (std::is_base_of<SubtreeNode, T>::value)    return NodeType::SUBTREE;
  if (std::is_base_of<DecoratorNode, T>::value)  return NodeType::DECORATOR;
  if (std::is_base_of<ControlNode, T>::value)    return NodeType::CONTROL;
  return NodeType::UNDEFINED;
  // clang-format on
}

}  // namespace BT
