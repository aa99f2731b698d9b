// Copyright 2024 Brimvale robot software. Licensed under the Apache License 2.0.
#include "rclcpp/node_interfaces/node_base.hpp"

#include <algorithm>
#include <cctype>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "rclcpp/detail/graph.hpp"
#include "rclcpp/detail/middleware_lifetime.hpp"
#include "rclcpp/detail/ros_arguments.hpp"
#include "rclcpp/exceptions.hpp"

namespace rclcpp
{
namespace node_interfaces
{

namespace
{

// Accepts letters, digits and '_'; the unsigned char cast keeps a negative char from reaching
// isalnum, which only takes values representable as unsigned char.
bool
is_name_char(char c)
{
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// Checks run in this order: empty, then each character (the error carries its index), then the
// first character. "my-node" fails at index 2 and "9lives" at index 0.
void
validate_node_name(const std::string & name)
{
  if (name.empty()) {
    throw exceptions::InvalidNodeNameError(name.c_str(), "node name must not be empty", 0);
  }
  for (size_t i = 0; i < name.size(); ++i) {
    if (!is_name_char(name[i])) {
      throw exceptions::InvalidNodeNameError(
        name.c_str(),
        "node name must not contain characters other than alphanumerics or '_'", i);
    }
  }
  if (std::isdigit(static_cast<unsigned char>(name[0]))) {
    throw exceptions::InvalidNodeNameError(
      name.c_str(), "node name must not start with a number", 0);
  }
}

// Expects a namespace already given a leading '/' by normalize_namespace; a relative "a" would
// pass here. Each '/' must be followed by something other than the end, another '/' or a digit:
// "/a/" reports index 2, and "/a//b" and "/a/1b" report index 3.
void
validate_namespace(const std::string & ns)
{
  if (ns == "/") {
    return;
  }
  for (size_t i = 0; i < ns.size(); ++i) {
    const char c = ns[i];
    if (c == '/') {
      if (i + 1 == ns.size()) {
        throw exceptions::InvalidNamespaceError(
          ns.c_str(), "namespace must not end with a forward slash", i);
      }
      if (ns[i + 1] == '/') {
        throw exceptions::InvalidNamespaceError(
          ns.c_str(), "namespace must not contain repeated forward slashes", i + 1);
      }
      if (std::isdigit(static_cast<unsigned char>(ns[i + 1]))) {
        throw exceptions::InvalidNamespaceError(
          ns.c_str(), "namespace must not have a token that starts with a number", i + 1);
      }
    } else if (!is_name_char(c)) {
      throw exceptions::InvalidNamespaceError(
        ns.c_str(),
        "namespace must not contain characters other than alphanumerics, '_', or '/'", i);
    }
  }
}

// An empty namespace becomes the root "/", and "robot" becomes "/robot". A leading slash is kept
// as given, so "/robot/" is left for validate_namespace to refuse.
std::string
normalize_namespace(const std::string & ns)
{
  if (ns.empty()) {
    return "/";
  }
  if (ns.front() != '/') {
    return "/" + ns;
  }
  return ns;
}

/// The first remap rule for `from` that applies to the node, local arguments first.
const rclcpp::detail::RemapRule *
find_remap(
  const std::vector<std::shared_ptr<const rclcpp::detail::RosArguments>> & arguments,
  const std::string & node_name,
  const std::function<bool(const rclcpp::detail::RemapRule &)> & matches)
{
  // Walks the argument sets from the back, so the node-local set that the constructor pushes last
  // wins over the global one. Within one set the first matching rule wins, and a rule with an
  // empty node_name applies to every node.
  for (auto it = arguments.rbegin(); it != arguments.rend(); ++it) {
    for (const auto & rule : (*it)->remaps) {
      if ((rule.node_name.empty() || rule.node_name == node_name) && matches(rule)) {
        return &rule;
      }
    }
  }
  return nullptr;
}

}  // namespace

NodeBase::NodeBase(
  const std::string & node_name,
  const std::string & requested_namespace,
  const rclcpp::NodeOptions & options)
: context_(options.context()),
  use_intra_process_default_(options.use_intra_process_comms()),
  enable_topic_statistics_default_(options.enable_topic_statistics())
{
  // A null or invalid context is refused before anything is registered in the Graph.
  if (!context_ || !context_->is_valid()) {
    throw exceptions::RCLError(
      RCL_RET_NOT_INIT,
      "the given context is not valid, either rcl_init() was not called or rcl_shutdown() "
      "was called.",
      "failed to create guard condition");
  }
  // Runs before the node can be destroyed, so abort_if_middleware_gone in the destructor has a
  // marker to check.
  rclcpp::detail::middleware_started();
  graph_listener_ = std::make_shared<rclcpp::detail::NodeGraphListener>(context_);
  if (options.use_global_arguments()) {
    if (auto global = context_->get_global_arguments()) {
      arguments_.push_back(global);
    }
  }
  if (!options.arguments().empty()) {
    // Local arguments are parsed with "node" placed first and pushed after the global set, which
    // is why find_remap prefers them.
    std::vector<std::string> local = {"node"};
    local.insert(local.end(), options.arguments().begin(), options.arguments().end());
    arguments_.push_back(
      std::make_shared<rclcpp::detail::RosArguments>(rclcpp::detail::parse_ros_arguments(local)));
  }

  // The requested name and namespace are checked before any remap, so an invalid requested name
  // throws even when a __node rule would replace it.
  validate_node_name(node_name);
  std::string ns = normalize_namespace(requested_namespace);
  validate_namespace(ns);

  name_ = node_name;
  namespace_ = ns;
  // The __node and __ns lookups match rules against the requested node_name, and a remapped name
  // is validated the same way as the requested one.
  if (auto rule = find_remap(
      arguments_, node_name,
      [](const rclcpp::detail::RemapRule & r) {return r.from == "__node";}))
  {
    validate_node_name(rule->to);
    name_ = rule->to;
  }
  if (auto rule = find_remap(
      arguments_, node_name,
      [](const rclcpp::detail::RemapRule & r) {return r.from == "__ns";}))
  {
    // A __ns target may be relative, so it is normalised before it is validated.
    namespace_ = normalize_namespace(rule->to);
    validate_namespace(namespace_);
  }
  // The root namespace needs no separator: "/" with "talker" gives "/talker", while "/robot" with
  // "talker" gives "/robot/talker".
  fully_qualified_name_ = namespace_ == "/" ? "/" + name_ : namespace_ + "/" + name_;

  // callback_groups_ holds weak pointers, so default_callback_group_ is what keeps the default
  // group alive. The list still includes it, so for_each_callback_group visits it.
  default_callback_group_ = std::make_shared<rclcpp::CallbackGroup>(
    rclcpp::CallbackGroupType::MutuallyExclusive);
  callback_groups_.push_back(default_callback_group_);
  // The destructor removes the same fully qualified name from the process-wide Graph.
  rclcpp::detail::Graph::get().add_node(fully_qualified_name_);
}

NodeBase::~NodeBase()
{
  // Aborts with a message if static destruction has already passed the middleware, before the
  // Graph is touched.
  rclcpp::detail::abort_if_middleware_gone("node", fully_qualified_name_.c_str());
  rclcpp::detail::Graph::get().remove_node(fully_qualified_name_);
}

const char *
NodeBase::get_name() const
{
  return name_.c_str();
}

const char *
NodeBase::get_namespace() const
{
  return namespace_.c_str();
}

const char *
NodeBase::get_fully_qualified_name() const
{
  return fully_qualified_name_.c_str();
}

rclcpp::Context::SharedPtr
NodeBase::get_context()
{
  return context_;
}

rclcpp::CallbackGroup::SharedPtr
NodeBase::create_callback_group(
  rclcpp::CallbackGroupType group_type,
  bool automatically_add_to_executor_with_node)
{
  auto group = std::make_shared<rclcpp::CallbackGroup>(
    group_type, automatically_add_to_executor_with_node);
  std::lock_guard<std::mutex> lock(mutex_);
  callback_groups_.push_back(group);
  // Bumped under the same lock as the push, so a reader that sees a new generation can find the
  // new group.
  ++callback_groups_generation_;
  return group;
}

rclcpp::CallbackGroup::SharedPtr
NodeBase::get_default_callback_group()
{
  return default_callback_group_;
}

bool
NodeBase::callback_group_in_node(rclcpp::CallbackGroup::SharedPtr group)
{
  std::lock_guard<std::mutex> lock(mutex_);
  // Matches by pointer identity; entries whose group has expired are skipped.
  for (const auto & weak_group : callback_groups_) {
    auto cur_group = weak_group.lock();
    if (cur_group && (cur_group == group)) {
      return true;
    }
  }
  return false;
}

void
NodeBase::for_each_callback_group(const CallbackGroupFunction & func)
{
  // Expired entries are pruned and the live groups copied out under the lock. func then runs with
  // mutex_ released, so it may call create_callback_group without deadlocking, and the copies keep
  // each group alive while func runs.
  std::vector<rclcpp::CallbackGroup::SharedPtr> groups;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    callback_groups_.erase(
      std::remove_if(
        callback_groups_.begin(), callback_groups_.end(),
        [](const rclcpp::CallbackGroup::WeakPtr & weak) {return weak.expired();}),
      callback_groups_.end());
    for (const auto & weak_group : callback_groups_) {
      if (auto group = weak_group.lock()) {
        groups.push_back(std::move(group));
      }
    }
  }
  for (const auto & group : groups) {
    func(group);
  }
}

std::atomic_bool &
NodeBase::get_associated_with_executor_atomic()
{
  return associated_with_executor_;
}

bool
NodeBase::get_use_intra_process_default() const
{
  return use_intra_process_default_;
}

bool
NodeBase::get_enable_topic_statistics_default() const
{
  return enable_topic_statistics_default_;
}

std::string
NodeBase::resolve_topic_or_service_name(
  const std::string & name, bool is_service, bool only_expand) const
{
  if (name.empty()) {
    if (is_service) {
      throw exceptions::InvalidServiceNameError(name.c_str(), "service name must not be empty", 0);
    }
    throw exceptions::InvalidTopicNameError(name.c_str(), "topic name must not be empty", 0);
  }
  // For node "/robot/talker": "~" gives "/robot/talker", "~/cmd" gives "/robot/talker/cmd",
  // "/odom" is kept, and "chatter" gives "/robot/chatter". In the root namespace "chatter" gives
  // "/chatter".
  auto expand = [this](const std::string & input) {
      if (input == "~") {
        return fully_qualified_name_;
      }
      if (input.rfind("~/", 0) == 0) {
        return fully_qualified_name_ + input.substr(1);
      }
      if (input.front() == '/') {
        return input;
      }
      return (namespace_ == "/" ? std::string() : namespace_) + "/" + input;
    };
  std::string expanded = expand(name);
  // Only a trailing slash is rejected here. The size check lets "/" through, and the index is
  // reported in the caller's unexpanded name.
  if (expanded.size() > 1 && expanded.back() == '/') {
    const char * reason = "name must not end with a forward slash";
    if (is_service) {
      throw exceptions::InvalidServiceNameError(name.c_str(), reason, name.size() - 1);
    }
    throw exceptions::InvalidTopicNameError(name.c_str(), reason, name.size() - 1);
  }
  if (only_expand) {
    return expanded;
  }
  // Each rule's `from` is expanded the same way and compared with the expanded name, so "chatter"
  // and "/robot/chatter" hit the same rule; its target is expanded too. The lookup uses name_, the
  // remapped node name, and skips the __node and __ns rules.
  auto rule = find_remap(
    arguments_, name_,
    [&expand, &expanded](const rclcpp::detail::RemapRule & r) {
      return r.from != "__node" && r.from != "__ns" && expand(r.from) == expanded;
    });
  if (rule) {
    return expand(rule->to);
  }
  return expanded;
}

uint64_t
NodeBase::get_callback_groups_generation() const
{
  return callback_groups_generation_.load();
}

rclcpp::detail::NodeGraphListener::SharedPtr
NodeBase::get_node_graph_listener()
{
  return graph_listener_;
}

std::string
NodeBase::get_logger_name() const
{
  // Drops the leading '/' and turns the other slashes into dots: "/robot/talker" gives
  // "robot.talker".
  std::string name = fully_qualified_name_.substr(1);
  for (auto & c : name) {
    if (c == '/') {
      c = '.';
    }
  }
  return name;
}

const std::vector<std::shared_ptr<const rclcpp::detail::RosArguments>> &
NodeBase::get_arguments() const
{
  return arguments_;
}

}  // namespace node_interfaces
}  // namespace rclcpp
