/*
 * Base of every node: holds its name, its configuration, a process-wide numeric ID and its status.
 * A mutex guards the status, so other threads may read it or block in waitValidStatus until a tick
 * sets a non-IDLE value. executeTick runs the subclass's tick and stores the answer. The static
 * helpers read port remapping strings, where "{key}" or "${key}" names a blackboard entry and "="
 * means the port's own name.
 */
#include "behaviortree_cpp_v3/tree_node.h"

#include <atomic>

namespace BT
{
namespace
{
uint16_t getUID()
{
  // Atomic, so nodes built on different threads get distinct IDs; it is 16 bits wide, so after
  // 64536 increments from 1000 the count wraps to 0.
  static std::atomic<uint16_t> uid{1000};
  return uid++;
}
}  // namespace

TreeNode::TreeNode(std::string name, NodeConfiguration config)
  : name_(std::move(name)), status_(NodeStatus::IDLE), config_(std::move(config)), uid_(getUID())
{
}

NodeStatus TreeNode::executeTick()
{
  const NodeStatus new_status = tick();
  setStatus(new_status);
  return new_status;
}

void TreeNode::setStatus(NodeStatus new_status)
{
  {
    std::unique_lock<std::mutex> lock(state_mutex_);
    status_ = new_status;
  }
  // Notified after the lock is released; this wakes any waitValidStatus caller to recheck the
  // status.
  state_condition_variable_.notify_all();
}

void TreeNode::resetStatus()
{
  setStatus(NodeStatus::IDLE);
}

NodeStatus TreeNode::status() const
{
  std::lock_guard<std::mutex> lock(state_mutex_);
  return status_;
}

bool TreeNode::isHalted() const
{
  return status() == NodeStatus::IDLE;
}

NodeStatus TreeNode::waitValidStatus()
{
  std::unique_lock<std::mutex> lock(state_mutex_);
  state_condition_variable_.wait(lock, [this] { return status_ != NodeStatus::IDLE; });
  return status_;
}

const std::string& TreeNode::name() const
{
  return name_;
}

uint16_t TreeNode::UID() const
{
  return uid_;
}

const std::string& TreeNode::registrationName() const
{
  return registration_ID_;
}

const NodeConfiguration& TreeNode::config() const
{
  return config_;
}

void TreeNode::modifyPortsRemapping(const PortsRemapping& new_remapping)
{
  for (const auto& new_it : new_remapping)
  {
    auto it = config_.input_ports.find(new_it.first);
    if (it != config_.input_ports.end())
    {
      it->second = new_it.second;
    }
    it = config_.output_ports.find(new_it.first);
    if (it != config_.output_ports.end())
    {
      it->second = new_it.second;
    }
  }
}

bool TreeNode::isBlackboardPointer(StringView str)
{
  const auto size = str.size();
  if (size >= 3 && str.back() == '}')
  {
    if (str[0] == '{')
    {
      return true;
    }
    if (size >= 4 && str[0] == '$' && str[1] == '{')
    {
      return true;
    }
  }
  return false;
}

StringView TreeNode::stripBlackboardPointer(StringView str)
{
  const auto size = str.size();
  if (size >= 3 && str.back() == '}')
  {
    if (str[0] == '{')
    {
      // "{goal}" has size 6, so substr(1, 4) yields "goal"; "${goal}" has size 7, and substr(2, 4)
      // also yields "goal".
      return str.substr(1, size - 2);
    }
    if (str[0] == '$' && str[1] == '{')
    {
      return str.substr(2, size - 3);
    }
  }
  return {};
}

Optional<StringView> TreeNode::getRemappedKey(StringView port_name, StringView remapping_value)
{
  if (remapping_value == "=")
  {
    return {port_name};
  }
  if (isBlackboardPointer(remapping_value))
  {
    return {stripBlackboardPointer(remapping_value)};
  }
  return nonstd::make_unexpected("Not a blackboard pointer");
}

}  // namespace BT
