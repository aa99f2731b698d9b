#ifndef EXCEPTION_HANDLE_CENTER__TREE_NODE__REGISTER_NODES_HPP_
#define EXCEPTION_HANDLE_CENTER__TREE_NODE__REGISTER_NODES_HPP_

#include "behaviortree_cpp_v3/bt_factory.h"

namespace exception_handle_center
{

// Registers the system's 26 tree node types with the factory under the IDs
// that the tree file uses. The factory keeps the library's built-in types.
void RegisterTreeNodes(BT::BehaviorTreeFactory & factory);

}  // namespace exception_handle_center

#endif  // EXCEPTION_HANDLE_CENTER__TREE_NODE__REGISTER_NODES_HPP_
