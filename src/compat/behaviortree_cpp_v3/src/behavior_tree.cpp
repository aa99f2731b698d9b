/*
 * Depth-first walks over a built tree: each node is visited before its children, a control node
 * leads to each of its children in order, and a decorator leads to its single child. The visitor
 * can receive const or mutable nodes; the printer writes one name per line, indented by depth.
 */
#include "behaviortree_cpp_v3/behavior_tree.h"

namespace BT
{
namespace
{
template <typename Node, typename Visitor>
void visitRecursively(Node* node, const Visitor& visitor)
{
  if (!node)
  {
    // A null root, or a null child of a control node, ends the walk with this error.
    throw LogicError("One of the children of a DecoratorNode or ControlNode is nullptr");
  }

  visitor(node);

  if (auto control = dynamic_cast<const ControlNode*>(node))
  {
    for (auto child : control->children())
    {
      visitRecursively(static_cast<Node*>(child), visitor);
    }
  }
  else if (auto decorator = dynamic_cast<const DecoratorNode*>(node))
  {
    // A decorator without a child is treated as a leaf here rather than as an error.
    if (decorator->child())
    {
      visitRecursively(static_cast<Node*>(const_cast<TreeNode*>(decorator->child())), visitor);
    }
  }
}
}  // namespace

void applyRecursiveVisitor(const TreeNode* root_node,
                           const std::function<void(const TreeNode*)>& visitor)
{
  visitRecursively(root_node, visitor);
}

void applyRecursiveVisitor(TreeNode* root_node, const std::function<void(TreeNode*)>& visitor)
{
  visitRecursively(root_node, visitor);
}

void printTreeRecursively(const TreeNode* root_node, std::ostream& stream)
{
  // Declared before the lambda is assigned, so the lambda can capture it by reference and call
  // itself.
  std::function<void(unsigned, const TreeNode*)> recursivePrint;

  recursivePrint = [&recursivePrint, &stream](unsigned indent, const TreeNode* node)
  {
    for (unsigned i = 0; i < indent; i++)
    {
      stream << "   ";
    }
    // Null nodes are printed as a marker instead of stopping the printout.
    if (!node)
    {
      stream << "!nullptr!" << std::endl;
      return;
    }
    stream << node->name() << std::endl;
    indent++;

    if (auto control = dynamic_cast<const ControlNode*>(node))
    {
      for (const auto& child : control->children())
      {
        recursivePrint(indent, child);
      }
    }
    else if (auto decorator = dynamic_cast<const DecoratorNode*>(node))
    {
      recursivePrint(indent, decorator->child());
    }
  };

  stream << "----------------" << std::endl;
  recursivePrint(0, root_node);
  stream << "----------------" << std::endl;
}

}  // namespace BT
