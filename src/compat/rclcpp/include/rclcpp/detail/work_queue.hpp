// Copyright 2024 Brimvale robot software. Licensed under the Apache License 2.0.
#ifndef RCLCPP__DETAIL__WORK_QUEUE_HPP_
#define RCLCPP__DETAIL__WORK_QUEUE_HPP_

#include <atomic>
#include <deque>
#include <mutex>
#include <optional>
#include <utility>

namespace rclcpp
{
namespace detail
{

/// The incoming items of one entity (messages, requests or responses).
/**
 * `empty()` reads an atomic count, so an executor can look at many queues
 * without taking their locks.
 */
template<typename T>
class WorkQueue
{
public:
  /// Appends an item; with a limit above zero the oldest items beyond it are dropped.
  void push(T item, size_t limit = 0)
  {
    std::lock_guard<std::mutex> lock(mutex_);
    items_.push_back(std::move(item));
    if (limit > 0) {
      while (items_.size() > limit) {
        items_.pop_front();
      }
    }
    size_.store(items_.size());
  }

  std::optional<T> pop()
  {
    if (empty()) {
      return std::nullopt;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    if (items_.empty()) {
      return std::nullopt;
    }
    std::optional<T> item(std::move(items_.front()));
    items_.pop_front();
    size_.store(items_.size());
    return item;
  }

  bool empty() const
  {
    return size_.load() == 0;
  }

private:
  std::mutex mutex_;
  std::deque<T> items_;
  std::atomic<size_t> size_{0};
};

}  // namespace detail
}  // namespace rclcpp

#endif  // RCLCPP__DETAIL__WORK_QUEUE_HPP_
