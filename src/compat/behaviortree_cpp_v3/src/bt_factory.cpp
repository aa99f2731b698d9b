/*
 * Registry of node builders and their manifests, keyed by registration ID, plus the Tree that
 * holds the instantiated nodes. The constructor registers the built-in nodes and protects their
 * IDs from unregistering; registerBuilder and the simple action and condition helpers add more.
 * createTreeFromText and createTreeFromFile pass the XML to an XMLParser built on this factory and
 * copy the manifests into the returned Tree. A Tree ticks its first node as the root and halts
 * every node before its nodes and blackboards are released.
 */
#include "behaviortree_cpp_v3/bt_factory.h"

#include <thread>

#include "behaviortree_cpp_v3/xml_parsing.h"

namespace BT
{
BehaviorTreeFactory::BehaviorTreeFactory()
{
  registerNodeType<FallbackNode>("Fallback");
  registerNodeType<SequenceNode>("Sequence");
  registerNodeType<SequenceStarNode>("SequenceStar");
  registerNodeType<ParallelNode>("Parallel");
  registerNodeType<ReactiveSequence>("ReactiveSequence");
  registerNodeType<ReactiveFallback>("ReactiveFallback");
  registerNodeType<IfThenElseNode>("IfThenElse");

  registerNodeType<InverterNode>("Inverter");
  registerNodeType<RetryNode>("RetryUntilSuccessful");
  registerNodeType<RepeatNode>("Repeat");

  registerNodeType<ForceSuccessNode>("ForceSuccess");
  registerNodeType<ForceFailureNode>("ForceFailure");

  registerNodeType<AlwaysSuccessNode>("AlwaysSuccess");
  registerNodeType<AlwaysFailureNode>("AlwaysFailure");
  registerNodeType<SetBlackboard>("SetBlackboard");

  registerNodeType<SubtreeNode>("SubTree");

  // Runs after all the built-in registrations, so only these IDs become built-in and later
  // registrations stay removable.
  for (const auto& it : builders_)
  {
    builtin_IDs_.insert(it.first);
  }
}

bool BehaviorTreeFactory::unregisterBuilder(const std::string& ID)
{
  // Built-in IDs are never removed; false is also returned for an ID that is not registered.
  if (builtin_IDs_.count(ID) != 0)
  {
    return false;
  }
  auto it = builders_.find(ID);
  if (it == builders_.end())
  {
    return false;
  }
  builders_.erase(ID);
  manifests_.erase(ID);
  return true;
}

void BehaviorTreeFactory::registerBuilder(const TreeNodeManifest& manifest,
                                          const NodeBuilder& builder)
{
  auto it = builders_.find(manifest.registration_ID);
  if (it != builders_.end())
  {
    // A duplicate is refused rather than replaced; a non-built-in ID must be unregistered before
    // it can be registered again.
    throw BehaviorTreeException("ID [", manifest.registration_ID, "] already registered");
  }

  builders_.insert({manifest.registration_ID, builder});
  manifests_.insert({manifest.registration_ID, manifest});
}

void BehaviorTreeFactory::registerSimpleAction(const std::string& ID,
                                               const SimpleActionNode::TickFunctor& tick_functor,
                                               PortsList ports)
{
  // The functor is captured by value, so each node the builder creates receives its own copy.
  NodeBuilder builder = [tick_functor](const std::string& name, const NodeConfiguration& config)
  { return std::make_unique<SimpleActionNode>(name, tick_functor, config); };

  TreeNodeManifest manifest = {NodeType::ACTION, ID, std::move(ports), {}};
  registerBuilder(manifest, builder);
}

void BehaviorTreeFactory::registerSimpleCondition(
    const std::string& ID, const SimpleConditionNode::TickFunctor& tick_functor, PortsList ports)
{
  NodeBuilder builder = [tick_functor](const std::string& name, const NodeConfiguration& config)
  { return std::make_unique<SimpleConditionNode>(name, tick_functor, config); };

  TreeNodeManifest manifest = {NodeType::CONDITION, ID, std::move(ports), {}};
  registerBuilder(manifest, builder);
}

std::unique_ptr<TreeNode> BehaviorTreeFactory::instantiateTreeNode(
    const std::string& name, const std::string& ID, const NodeConfiguration& config) const
{
  auto it = builders_.find(ID);
  if (it == builders_.end())
  {
    throw RuntimeError("BehaviorTreeFactory: ID [", ID, "] not registered");
  }

  std::unique_ptr<TreeNode> node = it->second(name, config);
  // Every built node is stamped with the ID it was registered under, whatever its constructor set.
  node->setRegistrationID(ID);
  return node;
}

const std::unordered_map<std::string, NodeBuilder>& BehaviorTreeFactory::builders() const
{
  return builders_;
}

const std::unordered_map<std::string, TreeNodeManifest>& BehaviorTreeFactory::manifests() const
{
  return manifests_;
}

const std::set<std::string>& BehaviorTreeFactory::builtinNodes() const
{
  return builtin_IDs_;
}

Tree BehaviorTreeFactory::createTreeFromText(const std::string& text, Blackboard::Ptr blackboard)
{
  XMLParser parser(*this);
  parser.loadFromText(text);
  auto tree = parser.instantiateTree(blackboard);
  // The tree gets a copy of the manifests as they stand now; later registrations do not reach it.
  tree.manifests = this->manifests();
  return tree;
}

Tree BehaviorTreeFactory::createTreeFromFile(const std::string& file_path,
                                             Blackboard::Ptr blackboard)
{
  XMLParser parser(*this);
  parser.loadFromFile(file_path);
  auto tree = parser.instantiateTree(blackboard);
  tree.manifests = this->manifests();
  return tree;
}

//------------------------------------------------------------------

Tree::Tree(Tree&& other) noexcept
{
  (*this) = std::move(other);
}

Tree& Tree::operator=(Tree&& other) noexcept
{
  if (this != &other)
  {
    // The target's own nodes are halted and released before the other tree's nodes are taken over.
    clear();
    nodes = std::move(other.nodes);
    blackboard_stack = std::move(other.blackboard_stack);
    manifests = std::move(other.manifests);
    // The source is left empty, so its destructor has nothing to halt.
    other.nodes.clear();
    other.blackboard_stack.clear();
    other.manifests.clear();
  }
  return *this;
}

Tree::~Tree()
{
  clear();
}

void Tree::clear() noexcept
{
  if (!nodes.empty())
  {
    try
    {
      haltTree();
    }
    catch (...)
    {
      // A node whose halt() throws must not abort the destruction of the tree.
    }
  }
  // The nodes are released before the blackboards; the manifests are kept.
  nodes.clear();
  blackboard_stack.clear();
}

void Tree::haltTree()
{
  TreeNode* root = rootNode();
  if (!root)
  {
    return;
  }
  // The halt propagates to all the nodes if they are implemented correctly,
  // but make sure every node ends IDLE.
  root->halt();
  root->setStatus(NodeStatus::IDLE);

  // The visitor reaches the root first, so the root is halted and reset a second time.
  auto visitor = [](TreeNode* node)
  {
    node->halt();
    node->setStatus(NodeStatus::IDLE);
  };
  applyRecursiveVisitor(root, visitor);
}

TreeNode* Tree::rootNode() const
{
  // The first node is taken as the root.
  return nodes.empty() ? nullptr : nodes.front().get();
}

NodeStatus Tree::tickRoot()
{
  TreeNode* root = rootNode();
  if (!root)
  {
    throw RuntimeError("Empty Tree");
  }
  const NodeStatus ret = root->executeTick();
  if (ret == NodeStatus::SUCCESS || ret == NodeStatus::FAILURE)
  {
    // A finished root goes back to IDLE, so the next tickRoot starts it afresh; a RUNNING root
    // keeps its state.
    root->setStatus(NodeStatus::IDLE);
  }
  return ret;
}

NodeStatus Tree::tickRootWhileRunning(std::chrono::milliseconds sleep_time)
{
  NodeStatus status = tickRoot();
  while (status == NodeStatus::RUNNING)
  {
    // The first tick happens at once and the sleep only separates later ticks, so a tree that
    // finishes in one tick never sleeps.
    std::this_thread::sleep_for(sleep_time);
    status = tickRoot();
  }
  return status;
}

Blackboard::Ptr Tree::rootBlackboard()
{
  return blackboard_stack.empty() ? nullptr : blackboard_stack.front();
}

}  // namespace BT
