#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>
#include <unordered_map>

#include "behaviortree_cpp_v3/basic_types.h"
#include "behaviortree_cpp_v3/blackboard.h"
#include "behaviortree_cpp_v3/exceptions.h"

namespace BT
{
/// Port name to its value in the XML: a literal, an entry name in braces, or "=".
using PortsRemapping = std::unordered_map<std::string, std::string>;

/// What the factory gives each node: the blackboard and the port values of its XML element.
struct NodeConfiguration
{
  NodeConfiguration() {}

  Blackboard::Ptr blackboard;
  PortsRemapping input_ports;
  PortsRemapping output_ports;
};

/// Abstract base class for all the nodes of a tree.
class TreeNode
{
public:
  using Ptr = std::shared_ptr<TreeNode>;

  /**
   * @param name    name of the instance, not the type
   * @param config  blackboard and port remapping, given by the factory
   */
  TreeNode(std::string name, NodeConfiguration config);

  TreeNode(const TreeNode&) = delete;
  TreeNode& operator=(const TreeNode&) = delete;

  virtual ~TreeNode() = default;

  /// The method that should be used to invoke tick() and setStatus().
  virtual BT::NodeStatus executeTick();

  /// Interrupts a RUNNING node; the node ends IDLE.
  virtual void halt() = 0;

  bool isHalted() const;

  NodeStatus status() const;

  /// Name of the instance, not the type.
  const std::string& name() const;

  /// Blocks until the node is no longer IDLE and returns its status.
  BT::NodeStatus waitValidStatus();

  virtual NodeType type() const = 0;

  /// Unique identifier of the instance in this process.
  uint16_t UID() const;

  /// The ID the node type was registered with in the factory.
  const std::string& registrationName() const;

  const NodeConfiguration& config() const;

  /**
   * Reads an input port: the literal of the XML converted by convertFromString<T>, or the
   * value of the blackboard entry named in braces. Never throws: a port that is not
   * connected, an entry that is missing or empty, or a value that cannot be converted is
   * reported through the result's error().
   */
  template <typename T>
  Result getInput(const std::string& key, T& destination) const;

  /// Same as above, returning the value itself when it could be read.
  template <typename T>
  Optional<T> getInput(const std::string& key) const
  {
    T out{};
    auto res = getInput(key, out);
    return (res) ? Optional<T>(out) : nonstd::make_unexpected(res.error());
  }

  /// Writes an output port into the blackboard entry it is connected to.
  template <typename T>
  Result setOutput(const std::string& key, const T& value);

  /// True for "{key}" and "${key}".
  static bool isBlackboardPointer(StringView str);

  static StringView stripBlackboardPointer(StringView str);

  /// The blackboard key a port refers to: the port's own name for "=", the name in braces
  /// for a blackboard pointer, an error for a literal.
  static Optional<StringView> getRemappedKey(StringView port_name, StringView remapping_value);

protected:
  /// Method to be implemented by the user.
  virtual BT::NodeStatus tick() = 0;

  friend class BehaviorTreeFactory;
  friend class DecoratorNode;
  friend class ControlNode;
  friend class Tree;
  friend class XMLParser;

  /// Only the factory should call this.
  void setRegistrationID(StringView ID)
  {
    registration_ID_.assign(ID.data(), ID.size());
  }

  void modifyPortsRemapping(const PortsRemapping& new_remapping);

  void setStatus(NodeStatus new_status);

  /// Sets the status back to IDLE without calling halt().
  void resetStatus();

private:
  const std::string name_;
  NodeStatus status_;
  std::condition_variable state_condition_variable_;
  mutable std::mutex state_mutex_;
  NodeConfiguration config_;
  std::string registration_ID_;
  const uint16_t uid_;
};

//-------------------------------------------------------

template <typename T>
inline Result TreeNode::getInput(const std::string& key, T& destination) const
{
  auto remap_it = config_.input_ports.find(key);
  if (remap_it == config_.input_ports.end())
  {
    return nonstd::make_unexpected(
        StrCat("getInput() failed because "
               "NodeConfiguration::input_ports "
               "does not contain the key: [",
               key, "]"));
  }
  auto remapped_res = getRemappedKey(key, remap_it->second);
  try
  {
    if (!remapped_res)
    {
      destination = convertFromString<T>(remap_it->second);
      return {};
    }
    const auto& remapped_key = remapped_res.value();

    if (!config_.blackboard)
    {
      return nonstd::make_unexpected(
          "getInput() trying to access a Blackboard(BB) entry, "
          "but BB is invalid");
    }

    std::unique_lock<std::mutex> entry_lock(config_.blackboard->entryMutex());
    const Any* val = config_.blackboard->getAny(static_cast<std::string>(remapped_key));
    if (val && !val->empty())
    {
      if constexpr (!std::is_same<T, std::string>::value)
      {
        if (val->type() == typeid(std::string))
        {
          destination = convertFromString<T>(val->cast<std::string>());
          return {};
        }
      }
      destination = val->cast<T>();
      return {};
    }

    return nonstd::make_unexpected(
        StrCat("getInput() failed because it was unable to find the "
               "key [",
               key, "] remapped to [", remapped_key, "]"));
  }
  catch (std::exception& err)
  {
    return nonstd::make_unexpected(err.what());
  }
}

template <typename T>
inline Result TreeNode::setOutput(const std::string& key, const T& value)
{
  if (!config_.blackboard)
  {
    return nonstd::make_unexpected(
        "setOutput() failed: trying to access a "
        "Blackboard(BB) entry, but BB is invalid");
  }

  auto remap_it = config_.output_ports.find(key);
  if (remap_it == config_.output_ports.end())
  {
    return nonstd::make_unexpected(
        StrCat("setOutput() failed: NodeConfiguration::output_ports "
               "does not "
               "contain the key: [",
               key, "]"));
  }
  StringView remapped_key = remap_it->second;
  if (remapped_key == "=")
  {
    remapped_key = key;
  }
  if (isBlackboardPointer(remapped_key))
  {
    remapped_key = stripBlackboardPointer(remapped_key);
  }
  config_.blackboard->set(static_cast<std::string>(remapped_key), value);
  return {};
}

}  // namespace BT
