#ifndef COMMON_UTIL__UTIL_LIFECYCLE_HPP_
#define COMMON_UTIL__UTIL_LIFECYCLE_HPP_

#include <chrono>
#include <cstdint>
#include <exception>
#include <future>
#include <limits>
#include <memory>

#include "rclcpp/rclcpp.hpp"
#include "rclcpp_lifecycle/lifecycle_node.hpp"

// A blocking ROS service call for code that runs outside the executor (tree
// workers) or in a callback group other than the client's (recovery timer):
// the client's own mutually exclusive group takes the reply on another
// executor thread while the caller waits here.

namespace common_util
{

// Request and response of one call. Both are made at construction, so neither
// is ever null; a successful call replaces the response with the reply.
template<typename ServiceT>
class SrvReqResp
{
public:
  SrvReqResp()
  : request(std::make_shared<typename ServiceT::Request>()),
    response(std::make_shared<typename ServiceT::Response>())
  {
  }

  std::shared_ptr<typename ServiceT::Request> request;
  std::shared_ptr<typename ServiceT::Response> response;
};

// Turns a count of seconds read from an integer parameter into milliseconds
// without overflowing: ROS integer parameters are 64 bits wide, and a product
// that wrapped around would turn a long wait into a negative (immediate) or
// arbitrary one. Out-of-range products saturate instead.
inline int64_t SecondsToMillis(int64_t seconds)
{
  constexpr int64_t kMillisPerSecond = 1000;
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max() / kMillisPerSecond;
  constexpr int64_t kMin = std::numeric_limits<int64_t>::min() / kMillisPerSecond;
  if (seconds > kMax) {
    return std::numeric_limits<int64_t>::max();
  }
  if (seconds < kMin) {
    return std::numeric_limits<int64_t>::min();
  }
  return seconds * kMillisPerSecond;
}

namespace detail
{

// The standard library turns a relative wait into an absolute steady-clock
// time in nanoseconds; a count of milliseconds near the 64-bit limit would
// overflow there. A century is a wait without end for a robot, and stays far
// from that limit.
inline std::chrono::milliseconds ClampReplyWait(int64_t timeout_ms)
{
  constexpr int64_t kLongestWaitMs = int64_t{100} * 365 * 24 * 60 * 60 * 1000;
  if (timeout_ms > kLongestWaitMs) {
    return std::chrono::milliseconds(kLongestWaitMs);
  }
  if (timeout_ms < 0) {
    return std::chrono::milliseconds(0);
  }
  return std::chrono::milliseconds(timeout_ms);
}

}  // namespace detail

// Waits up to 1 s for the service, sends srv.request and waits up to
// timeout_ms for the reply. True only when the reply came in time; it is then
// in srv.response. Every failure logs one ERROR line and leaves srv.response
// as it was. A request whose reply does not come in time is removed from the
// client, so that a late reply is dropped instead of being mistaken for the
// answer to a later call.
template<typename ServiceT>
bool SyncCallService(
  std::shared_ptr<rclcpp_lifecycle::LifecycleNode> node,
  std::shared_ptr<rclcpp::Client<ServiceT>> client,
  SrvReqResp<ServiceT> & srv,
  int64_t timeout_ms)
{
  const auto logger = node->get_logger();
  if (!client) {
    RCLCPP_ERROR(logger, "ErrorCode: %d, SyncCallService client is nullptr", 101400001);
    return false;
  }
  const char * const service_name = client->get_service_name();

  // The client library reports a send it cannot make (a shut-down context, a
  // broken middleware) by throwing; callers only expect true or false.
  try {
    if (!client->wait_for_service(std::chrono::seconds(1))) {
      RCLCPP_ERROR(logger, "ErrorCode: %d, Server:%s not exist", 101400002, service_name);
      return false;
    }

    auto pending = client->async_send_request(srv.request);
    switch (pending.wait_for(detail::ClampReplyWait(timeout_ms))) {
      case std::future_status::ready:
        srv.response = pending.get();
        return true;
      case std::future_status::timeout:
        RCLCPP_ERROR(
          logger, "ErrorCode: %d, SyncCallService server:%s timeout", 101400003, service_name);
        break;
      case std::future_status::deferred:
        RCLCPP_ERROR(
          logger, "ErrorCode: %d, SyncCallService server:%s wait_for deferred", 101400004,
          service_name);
        break;
    }
    client->remove_pending_request(pending.request_id);
  } catch (const std::exception & e) {
    RCLCPP_ERROR(
      logger, "ErrorCode: %d, SyncCallService server:%s send request failed: %s", 101400005,
      service_name, e.what());
  }
  return false;
}

}  // namespace common_util

#endif  // COMMON_UTIL__UTIL_LIFECYCLE_HPP_
