// Copyright 2024 Brimvale robot software. Licensed under the Apache License 2.0.
#include "rclcpp/detail/graph.hpp"

#include <string>
#include <vector>

#include "rclcpp/client.hpp"
#include "rclcpp/service.hpp"

namespace rclcpp
{
namespace detail
{

// Keeps one process-wide registry of topics, services, clients and node names behind a single
// mutex. Topic entries are created on first lookup and carry their own mutex for their counts.
// Services and clients are held by weak pointer, so expired ones are skipped or pruned. Adding or
// removing services or nodes bumps a change counter and wakes waiters. Callers read change_count
// and then block in wait_for_change until the counter moves or a deadline passes.
Graph &
Graph::get()
{
  // Never destroyed: contexts, nodes and entities that are released during
  // static destruction still reach it.
  static Graph * graph = new Graph();
  return *graph;
}

std::shared_ptr<TopicEntry>
Graph::topic(const std::string & topic_name)
{
  std::lock_guard<std::mutex> lock(mutex_);
  // operator[] inserts an empty slot for an unknown name, which is then filled, so a topic entry
  // exists from its first query onward.
  auto & entry = topics_[topic_name];
  if (!entry) {
    entry = std::make_shared<TopicEntry>();
  }
  return entry;
}

size_t
Graph::count_publishers(const std::string & topic_name)
{
  // Even a count query creates the topic entry if it is missing.
  auto entry = topic(topic_name);
  std::lock_guard<std::mutex> lock(entry->mutex);
  // Publishers are a plain counter, but subscribers are weak pointers whose live ones are counted
  // below.
  return entry->publisher_count;
}

size_t
Graph::count_subscribers(const std::string & topic_name)
{
  auto entry = topic(topic_name);
  std::lock_guard<std::mutex> lock(entry->mutex);
  size_t count = 0;
  for (const auto & weak : entry->subscriptions) {
    if (!weak.expired()) {
      ++count;
    }
  }
  return count;
}

void
Graph::add_service(const std::string & service_name, const std::shared_ptr<ServiceBase> & service)
{
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The multimap allows several services under one name; find_service returns the first live one
    // of the matching type.
    services_.emplace(service_name, service);
    changed_locked();
  }
  change_condition_.notify_all();
}

void
Graph::remove_service(const std::string & service_name, const ServiceBase * service)
{
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto range = services_.equal_range(service_name);
    for (auto it = range.first; it != range.second; ) {
      auto live = it->second.lock();
      // Besides the given service, this also drops any expired entries under the same name.
      if (!live || live.get() == service) {
        it = services_.erase(it);
      } else {
        ++it;
      }
    }
    // The change is counted even when nothing was erased.
    changed_locked();
  }
  change_condition_.notify_all();
}

std::shared_ptr<ServiceBase>
Graph::find_service(const std::string & service_name, std::type_index service_type) const
{
  std::lock_guard<std::mutex> lock(mutex_);
  auto range = services_.equal_range(service_name);
  for (auto it = range.first; it != range.second; ++it) {
    auto service = it->second.lock();
    if (service && service->get_service_type() == service_type) {
      return service;
    }
  }
  return nullptr;
}

std::vector<std::shared_ptr<ServiceBase>>
Graph::find_services(const std::string & service_name, std::type_index service_type) const
{
  std::vector<std::shared_ptr<ServiceBase>> found;
  std::lock_guard<std::mutex> lock(mutex_);
  auto range = services_.equal_range(service_name);
  for (auto it = range.first; it != range.second; ++it) {
    auto service = it->second.lock();
    if (service && service->get_service_type() == service_type) {
      found.push_back(std::move(service));
    }
  }
  return found;
}

size_t
Graph::count_services(const std::string & service_name) const
{
  std::lock_guard<std::mutex> lock(mutex_);
  size_t count = 0;
  auto range = services_.equal_range(service_name);
  for (auto it = range.first; it != range.second; ++it) {
    if (!it->second.expired()) {
      ++count;
    }
  }
  return count;
}

int64_t
Graph::add_client(const std::shared_ptr<ClientBase> & client)
{
  std::lock_guard<std::mutex> lock(mutex_);
  // Ids come from a counter that only grows, so a removed client's id is never handed out again.
  const int64_t id = next_client_id_++;
  clients_.emplace(id, client);
  return id;
}

void
Graph::remove_client(int64_t client_id)
{
  std::lock_guard<std::mutex> lock(mutex_);
  clients_.erase(client_id);
}

std::shared_ptr<ClientBase>
Graph::find_client(int64_t client_id) const
{
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = clients_.find(client_id);
  if (it == clients_.end()) {
    return nullptr;
  }
  // An id whose client has expired yields null, the same as an unknown id.
  return it->second.lock();
}

void
Graph::add_node(const std::string & fully_qualified_name)
{
  {
    std::lock_guard<std::mutex> lock(mutex_);
    nodes_.insert(fully_qualified_name);
    changed_locked();
  }
  change_condition_.notify_all();
}

void
Graph::remove_node(const std::string & fully_qualified_name)
{
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = nodes_.find(fully_qualified_name);
    if (it != nodes_.end()) {
      nodes_.erase(it);
    }
    changed_locked();
  }
  change_condition_.notify_all();
}

std::vector<std::string>
Graph::node_names() const
{
  std::lock_guard<std::mutex> lock(mutex_);
  return std::vector<std::string>(nodes_.begin(), nodes_.end());
}

uint64_t
Graph::change_count() const
{
  std::lock_guard<std::mutex> lock(mutex_);
  return changes_;
}

void
Graph::wait_for_change(uint64_t seen, std::chrono::steady_clock::time_point deadline) const
{
  std::unique_lock<std::mutex> lock(mutex_);
  // This returns as soon as changes_ differs from seen. Reading change_count before a lookup and
  // passing it here means a change made in between is not missed.
  change_condition_.wait_until(lock, deadline, [this, seen] {return changes_ != seen;});
}

void
Graph::notify_change()
{
  {
    std::lock_guard<std::mutex> lock(mutex_);
    changed_locked();
  }
  change_condition_.notify_all();
}

void
Graph::changed_locked()
{
  ++changes_;
}

}  // namespace detail
}  // namespace rclcpp
