// Copyright 2024 Brimvale robot software. Licensed under the Apache License 2.0.
#ifndef RCLCPP__ANY_SERVICE_CALLBACK_HPP_
#define RCLCPP__ANY_SERVICE_CALLBACK_HPP_

#include <functional>
#include <memory>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <variant>

#include "rmw/types.h"

namespace rclcpp
{

/// Holds a service callback of either of the supported signatures.
/**
 * `void(std::shared_ptr<Request>, std::shared_ptr<Response>)` or with the
 * request header first. A callable that returns a value is accepted too; the
 * value is ignored, as in rclcpp.
 */
template<typename ServiceT>
class AnyServiceCallback
{
public:
  using SharedPtrCallback = std::function<
    void (
      const std::shared_ptr<typename ServiceT::Request>,
      std::shared_ptr<typename ServiceT::Response>)>;
  using SharedPtrWithRequestHeaderCallback = std::function<
    void (
      const std::shared_ptr<rmw_request_id_t>,
      const std::shared_ptr<typename ServiceT::Request>,
      std::shared_ptr<typename ServiceT::Response>)>;

  template<typename CallbackT>
  void
  set(CallbackT && callback)
  {
    using Decayed = std::decay_t<CallbackT>;
    using Request = std::shared_ptr<typename ServiceT::Request>;
    using Response = std::shared_ptr<typename ServiceT::Response>;
    if constexpr (std::is_invocable_v<Decayed &, Request, Response>) {
      callback_ = SharedPtrCallback(std::forward<CallbackT>(callback));
    } else if constexpr (
      std::is_invocable_v<Decayed &, std::shared_ptr<rmw_request_id_t>, Request, Response>)
    {
      callback_ = SharedPtrWithRequestHeaderCallback(std::forward<CallbackT>(callback));
    } else {
      static_assert(
        std::is_invocable_v<Decayed &, Request, Response>,
        "callback has no signature that a service of this type can call");
    }
  }

  void
  dispatch(
    const std::shared_ptr<rmw_request_id_t> & request_header,
    const std::shared_ptr<typename ServiceT::Request> & request,
    const std::shared_ptr<typename ServiceT::Response> & response) const
  {
    if (auto * cb = std::get_if<SharedPtrCallback>(&callback_)) {
      (*cb)(request, response);
    } else if (auto * cb = std::get_if<SharedPtrWithRequestHeaderCallback>(&callback_)) {
      (*cb)(request_header, request, response);
    } else {
      throw std::runtime_error("unexpected request without any callback set");
    }
  }

private:
  std::variant<std::monostate, SharedPtrCallback, SharedPtrWithRequestHeaderCallback> callback_;
};

}  // namespace rclcpp

#endif  // RCLCPP__ANY_SERVICE_CALLBACK_HPP_
