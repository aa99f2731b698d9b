#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "behaviortree_cpp_v3/behavior_tree.h"

namespace BT
{
/// The function that creates a node instance from its name and configuration.
using NodeBuilder =
    std::function<std::unique_ptr<TreeNode>(const std::string&, const NodeConfiguration&)>;

/// What the factory knows about a registered node type.
struct TreeNodeManifest
{
  NodeType type;
  std::string registration_ID;
  PortsList ports;
  std::string description;
};

template <typename T>
using has_default_constructor = typename std::is_constructible<T, const std::string&>;

template <typename T>
using has_params_constructor =
    typename std::is_constructible<T, const std::string&, const NodeConfiguration&>;

/// The builder registerNodeType() uses: the (name, config) constructor, or the (name)
/// constructor when the node has one and its XML element sets no port.
template <typename T>
inline NodeBuilder CreateBuilder()
{
  return [](const std::string& name, const NodeConfiguration& config) -> std::unique_ptr<TreeNode>
  {
    if constexpr (has_default_constructor<T>::value && has_params_constructor<T>::value)
    {
      if (config.input_ports.empty() && config.output_ports.empty())
      {
        return std::make_unique<T>(name);
      }
      return std::make_unique<T>(name, config);
    }
    else if constexpr (has_params_constructor<T>::value)
    {
      return std::make_unique<T>(name, config);
    }
    else
    {
      return std::make_unique<T>(name);
    }
  };
}

template <typename T>
inline TreeNodeManifest CreateManifest(const std::string& ID,
                                       PortsList portlist = getProvidedPorts<T>())
{
  return {getType<T>(), ID, portlist, {}};
}

/**
 * A tree built by the factory. It owns its nodes (root first) and the blackboards of its
 * SubTrees (the root blackboard first). Movable, not copyable.
 */
class Tree
{
public:
  std::vector<TreeNode::Ptr> nodes;
  std::vector<Blackboard::Ptr> blackboard_stack;
  std::unordered_map<std::string, TreeNodeManifest> manifests;

  Tree() {}

  Tree(const Tree&) = delete;
  Tree& operator=(const Tree&) = delete;

  Tree(Tree&& other) noexcept;
  Tree& operator=(Tree&& other) noexcept;

  /// Halts the nodes that are still running.
  ~Tree();

  /// Halts every node of the tree and sets it to IDLE.
  void haltTree();

  TreeNode* rootNode() const;

  /**
   * Ticks the root once. A root that returns SUCCESS or FAILURE is set back to IDLE, so the
   * next tick starts again from the root. Throws RuntimeError for an empty tree.
   */
  NodeStatus tickRoot();

  /// Ticks the root until it is no longer RUNNING, sleeping between ticks.
  NodeStatus tickRootWhileRunning(
      std::chrono::milliseconds sleep_time = std::chrono::milliseconds(10));

  /// The blackboard the tree was created with, or nullptr for an empty tree.
  Blackboard::Ptr rootBlackboard();

private:
  void clear() noexcept;
};

/**
 * Registry of node types and builder of trees from XML.
 *
 * A default-constructed factory knows the built-in nodes (Sequence, Fallback, Inverter,
 * SubTree, ...); add your own with registerNodeType<T>(ID).
 */
class BehaviorTreeFactory
{
public:
  BehaviorTreeFactory();

  /// Removes a registered type; false when the ID is unknown or a built-in node.
  bool unregisterBuilder(const std::string& ID);

  /// The most generic way to register a node type; throws BehaviorTreeException when the ID
  /// is already registered.
  void registerBuilder(const TreeNodeManifest& manifest, const NodeBuilder& builder);

  template <typename T>
  void registerBuilder(const std::string& ID, const NodeBuilder& builder)
  {
    auto manifest = CreateManifest<T>(ID);
    registerBuilder(manifest, builder);
  }

  /// Registers a synchronous action whose tick is the given function.
  void registerSimpleAction(const std::string& ID,
                            const SimpleActionNode::TickFunctor& tick_functor,
                            PortsList ports = {});

  /// Registers a condition whose tick is the given function.
  void registerSimpleCondition(const std::string& ID,
                               const SimpleConditionNode::TickFunctor& tick_functor,
                               PortsList ports = {});

  /// Creates one node of a registered type; throws RuntimeError for an unknown ID.
  std::unique_ptr<TreeNode> instantiateTreeNode(const std::string& name, const std::string& ID,
                                                const NodeConfiguration& config) const;

  /// Registers a node class: its kind comes from its base class, its ports from its static
  /// providedPorts(), and it is built with its (name, config) constructor.
  template <typename T>
  void registerNodeType(const std::string& ID)
  {
    static_assert(
        std::is_base_of<ActionNodeBase, T>::value || std::is_base_of<ControlNode, T>::value ||
            std::is_base_of<DecoratorNode, T>::value || std::is_base_of<ConditionNode, T>::value,
        "[registerNode]: accepts only classed derived from either ActionNodeBase, "
        "DecoratorNode, ControlNode or ConditionNode");

    static_assert(!std::is_abstract<T>::value,
                  "[registerNode]: Some methods are pure virtual. "
                  "Did you override the methods tick() and halt()?");

    constexpr bool default_constructable = has_default_constructor<T>::value;
    constexpr bool param_constructable = has_params_constructor<T>::value;
    constexpr bool has_static_ports_list = has_static_method_providedPorts<T>::value;

    static_assert(default_constructable || param_constructable,
                  "[registerNode]: the registered class must have at least one of these two "
                  "constructors: (const std::string&, const NodeConfiguration&) or (const "
                  "std::string&).");

    static_assert(!(has_static_ports_list && !param_constructable),
                  "[registerNode]: you MUST implement the constructor: "
                  "(const std::string&, const NodeConfiguration&)");

    static_assert(!(param_constructable && !has_static_ports_list),
                  "[registerNode]: you MUST implement the method: "
                  "  static PortsList providedPorts();");

    registerBuilder(CreateManifest<T>(ID), CreateBuilder<T>());
  }

  /// All the registered builders, by ID.
  const std::unordered_map<std::string, NodeBuilder>& builders() const;

  /// All the registered manifests, by ID.
  const std::unordered_map<std::string, TreeNodeManifest>& manifests() const;

  /// The IDs of the nodes a default-constructed factory has.
  const std::set<std::string>& builtinNodes() const;

  /**
   * Builds the main tree of an XML text with the given root blackboard.
   * Throws RuntimeError for malformed XML or an unknown node ID or port, std::runtime_error
   * when the main tree or a SubTree names no tree, and LogicError when ports of two types
   * meet on an entry through a SubTree remapping.
   */
  Tree createTreeFromText(const std::string& text,
                          Blackboard::Ptr blackboard = Blackboard::create());

  /// Same as createTreeFromText(), reading the XML from a file.
  Tree createTreeFromFile(const std::string& file_path,
                          Blackboard::Ptr blackboard = Blackboard::create());

private:
  std::unordered_map<std::string, NodeBuilder> builders_;
  std::unordered_map<std::string, TreeNodeManifest> manifests_;
  std::set<std::string> builtin_IDs_;
};

}  // namespace BT
