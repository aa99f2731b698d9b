// Copyright 2024 Brimvale robot software. Licensed under the Apache License 2.0.
#ifndef RCLCPP__ANY_SUBSCRIPTION_CALLBACK_HPP_
#define RCLCPP__ANY_SUBSCRIPTION_CALLBACK_HPP_

#include <functional>
#include <memory>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <variant>

namespace rclcpp
{

/// Holds a subscription callback of any of the supported signatures.
/**
 * The signature is found by what the callable accepts, so plain functions,
 * lambdas and std::bind expressions all work:
 * `void(const MessageT &)`, `void(std::shared_ptr<const MessageT>)`,
 * `void(std::shared_ptr<MessageT>)`, `void(std::unique_ptr<MessageT>)`.
 * The last two get a private copy, since the message may be shared with other
 * subscriptions.
 */
template<typename MessageT, typename AllocatorT = std::allocator<void>>
class AnySubscriptionCallback
{
public:
  using ConstRefCallback = std::function<void (const MessageT &)>;
  using SharedConstPtrCallback = std::function<void (std::shared_ptr<const MessageT>)>;
  using SharedPtrCallback = std::function<void (std::shared_ptr<MessageT>)>;
  using UniquePtrCallback = std::function<void (std::unique_ptr<MessageT>)>;

  AnySubscriptionCallback() = default;

  template<typename CallbackT>
  AnySubscriptionCallback
  set(CallbackT callback)
  {
    using Decayed = std::decay_t<CallbackT>;
    if constexpr (std::is_invocable_v<Decayed &, const MessageT &>) {
      callback_ = ConstRefCallback(std::move(callback));
    } else if constexpr (std::is_invocable_v<Decayed &, std::shared_ptr<const MessageT>>) {
      callback_ = SharedConstPtrCallback(std::move(callback));
    } else if constexpr (std::is_invocable_v<Decayed &, std::shared_ptr<MessageT>>) {
      callback_ = SharedPtrCallback(std::move(callback));
    } else if constexpr (std::is_invocable_v<Decayed &, std::unique_ptr<MessageT>>) {
      callback_ = UniquePtrCallback(std::move(callback));
    } else {
      static_assert(
        std::is_invocable_v<Decayed &, const MessageT &>,
        "callback has no signature that a subscription of this message type can call");
    }
    return *this;
  }

  void
  dispatch(const std::shared_ptr<const MessageT> & message) const
  {
    if (auto * cb = std::get_if<ConstRefCallback>(&callback_)) {
      (*cb)(*message);
    } else if (auto * cb = std::get_if<SharedConstPtrCallback>(&callback_)) {
      (*cb)(message);
    } else if (auto * cb = std::get_if<SharedPtrCallback>(&callback_)) {
      (*cb)(std::make_shared<MessageT>(*message));
    } else if (auto * cb = std::get_if<UniquePtrCallback>(&callback_)) {
      (*cb)(std::make_unique<MessageT>(*message));
    } else {
      throw std::runtime_error("dispatch called on an unset AnySubscriptionCallback");
    }
  }

private:
  std::variant<
    std::monostate, ConstRefCallback, SharedConstPtrCallback, SharedPtrCallback,
    UniquePtrCallback> callback_;
};

}  // namespace rclcpp

#endif  // RCLCPP__ANY_SUBSCRIPTION_CALLBACK_HPP_
