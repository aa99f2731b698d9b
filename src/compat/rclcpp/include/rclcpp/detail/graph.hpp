// Copyright 2024 Brimvale robot software. Licensed under the Apache License 2.0.
#ifndef RCLCPP__DETAIL__GRAPH_HPP_
#define RCLCPP__DETAIL__GRAPH_HPP_

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <set>
#include <memory>
#include <mutex>
#include <string>
#include <typeindex>
#include <vector>

#include "rclcpp/visibility_control.hpp"

namespace rclcpp
{

class SubscriptionBase;
class ServiceBase;
class ClientBase;

namespace detail
{

/// The subscriptions of one topic name, shared by its publishers.
struct TopicEntry
{
  std::mutex mutex;
  std::vector<std::weak_ptr<SubscriptionBase>> subscriptions;
  size_t publisher_count{0};
};

/// The one in-process ROS graph: topics, services, clients and node names.
/**
 * Nothing here crosses the process boundary; every node of every context in
 * the process meets every other one here, the way nodes on one DDS domain would.
 */
class Graph
{
public:
  RCLCPP_PUBLIC
  static Graph & get();

  /// The entry of a topic, created on first use; entries live as long as the process.
  RCLCPP_PUBLIC
  std::shared_ptr<TopicEntry> topic(const std::string & topic_name);

  RCLCPP_PUBLIC
  size_t count_publishers(const std::string & topic_name);

  RCLCPP_PUBLIC
  size_t count_subscribers(const std::string & topic_name);

  RCLCPP_PUBLIC
  void add_service(const std::string & service_name, const std::shared_ptr<ServiceBase> & service);

  RCLCPP_PUBLIC
  void remove_service(const std::string & service_name, const ServiceBase * service);

  /// A live server of this name and type, or nullptr.
  RCLCPP_PUBLIC
  std::shared_ptr<ServiceBase> find_service(
    const std::string & service_name, std::type_index service_type) const;

  /// Every live server of this name and type, oldest first.
  /**
   * A request goes to all of them, as over DDS: a server that its owner has
   * just released but an executor thread still holds would otherwise take the
   * request and drop it with itself, while the server offered in its place
   * never hears of it.
   */
  RCLCPP_PUBLIC
  std::vector<std::shared_ptr<ServiceBase>> find_services(
    const std::string & service_name, std::type_index service_type) const;

  RCLCPP_PUBLIC
  size_t count_services(const std::string & service_name) const;

  /// Registers a client so that servers can route responses to it; returns its id.
  RCLCPP_PUBLIC
  int64_t add_client(const std::shared_ptr<ClientBase> & client);

  RCLCPP_PUBLIC
  void remove_client(int64_t client_id);

  RCLCPP_PUBLIC
  std::shared_ptr<ClientBase> find_client(int64_t client_id) const;

  RCLCPP_PUBLIC
  void add_node(const std::string & fully_qualified_name);

  RCLCPP_PUBLIC
  void remove_node(const std::string & fully_qualified_name);

  RCLCPP_PUBLIC
  std::vector<std::string> node_names() const;

  /// Counter of graph changes, for wait_for_change().
  RCLCPP_PUBLIC
  uint64_t change_count() const;

  /// Blocks until the graph changes after `seen` or the deadline passes.
  RCLCPP_PUBLIC
  void wait_for_change(uint64_t seen, std::chrono::steady_clock::time_point deadline) const;

  /// Wakes every waiter, for example because a context shut down.
  RCLCPP_PUBLIC
  void notify_change();

private:
  Graph() = default;

  void changed_locked();

  mutable std::mutex mutex_;
  mutable std::condition_variable change_condition_;
  uint64_t changes_{0};
  std::map<std::string, std::shared_ptr<TopicEntry>> topics_;
  std::multimap<std::string, std::weak_ptr<ServiceBase>> services_;
  std::map<int64_t, std::weak_ptr<ClientBase>> clients_;
  int64_t next_client_id_{1};
  std::multiset<std::string> nodes_;
};

}  // namespace detail
}  // namespace rclcpp

#endif  // RCLCPP__DETAIL__GRAPH_HPP_
