// Copyright 2024 Brimvale robot software. Licensed under the Apache License 2.0.
#ifndef RCLCPP__CLIENT_HPP_
#define RCLCPP__CLIENT_HPP_

#include <chrono>
#include <deque>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <variant>
#include <vector>

#include "rclcpp/context.hpp"
#include "rclcpp/detail/executable.hpp"
#include "rclcpp/detail/work_queue.hpp"
#include "rclcpp/graph_listener.hpp"
#include "rclcpp/logging.hpp"
#include "rclcpp/macros.hpp"
#include "rclcpp/visibility_control.hpp"
#include "rmw/types.h"

namespace rclcpp
{

namespace detail
{

/// A future together with the sequence number of the request it waits for.
template<typename FutureT>
struct FutureAndRequestId
{
  FutureT future;
  int64_t request_id;

  FutureAndRequestId(FutureT impl, int64_t req_id)
  : future(std::move(impl)), request_id(req_id)
  {}

  /// Allow implicit conversions to `std::future` by reference.
  operator FutureT &() {return this->future;}

  /// Deprecated, use the `future` member variable instead.
  [[deprecated("FutureAndRequestId: use .future instead of an implicit conversion")]]
  operator FutureT() {return this->future;}

  // delegate future like methods in the std::future impl_

  /// See std::future::get().
  auto get() {return this->future.get();}
  /// See std::future::valid().
  bool valid() const noexcept {return this->future.valid();}
  /// See std::future::wait().
  void wait() const {return this->future.wait();}
  /// See std::future::wait_for().
  template<class Rep, class Period>
  std::future_status wait_for(
    const std::chrono::duration<Rep, Period> & timeout_duration) const
  {
    return this->future.wait_for(timeout_duration);
  }
  /// See std::future::wait_until().
  template<class Clock, class Duration>
  std::future_status wait_until(
    const std::chrono::time_point<Clock, Duration> & timeout_time) const
  {
    return this->future.wait_until(timeout_time);
  }

  // Rule of five, we could use the rule of zero here, but better be explicit as some of the
  // methods are deleted.

  /// Move constructor.
  FutureAndRequestId(FutureAndRequestId && other) noexcept = default;
  /// Deleted copy constructor, each instance is a unique owner of the future.
  FutureAndRequestId(const FutureAndRequestId & other) = delete;
  /// Move assignment.
  FutureAndRequestId & operator=(FutureAndRequestId && other) noexcept = default;
  /// Deleted copy assignment, each instance is a unique owner of the future.
  FutureAndRequestId & operator=(const FutureAndRequestId & other) = delete;
  /// Destructor.
  ~FutureAndRequestId() = default;
};

}  // namespace detail

/// The type-independent part of a service client: graph lookup and response queue.
class ClientBase : public detail::Executable, public std::enable_shared_from_this<ClientBase>
{
public:
  RCLCPP_SMART_PTR_DEFINITIONS_NOT_COPYABLE(ClientBase)

  /// \throws exceptions::RCLError if the context is shut down
  RCLCPP_PUBLIC
  ClientBase(
    rclcpp::Context::SharedPtr context,
    detail::NodeGraphListener::SharedPtr graph_listener,
    const std::string & service_name,
    std::type_index service_type);

  RCLCPP_PUBLIC
  ~ClientBase() override;

  /// Return the fully qualified name of the service.
  RCLCPP_PUBLIC
  const char *
  get_service_name() const;

  /// Return if the service is ready: a server of this name and type exists.
  /**
   * Always false once the context is shut down.
   */
  RCLCPP_PUBLIC
  bool
  service_is_ready() const;

  /// Wait for a service to be ready.
  /**
   * \param timeout maximum time to wait; a negative value waits without limit
   * \return `true` if the service is ready and the timeout is not over,
   *   `false` otherwise (also when the context shuts down meanwhile).
   * \throws exceptions::RCLError, graph_listener::GraphListenerShutdownError
   *   when the context is shut down, the service is not ready, the timeout is
   *   not zero and the node never waited for a graph change before: the
   *   node's first wait starts the context's graph listener, as in rclcpp
   */
  template<typename RepT = int64_t, typename RatioT = std::milli>
  bool
  wait_for_service(
    std::chrono::duration<RepT, RatioT> timeout = std::chrono::duration<RepT, RatioT>(-1))
  {
    return wait_for_service_nanoseconds(
      std::chrono::duration_cast<std::chrono::nanoseconds>(timeout)
    );
  }

  /// Queues a response for the executor; called by servers.
  RCLCPP_PUBLIC
  void
  deliver_response(int64_t sequence_number, std::shared_ptr<void> response);

  /// Makes the client reachable for responses; done once owned by a shared pointer.
  RCLCPP_PUBLIC
  void
  connect();

  RCLCPP_PUBLIC
  std::shared_ptr<void> take_ready_work(TimePoint now) override;

  RCLCPP_PUBLIC
  bool has_ready_work(TimePoint now) const override;

  RCLCPP_PUBLIC
  void execute(std::shared_ptr<void> work) override;

protected:
  RCLCPP_PUBLIC
  bool
  wait_for_service_nanoseconds(std::chrono::nanoseconds timeout);

  /// Sends a request to every server of the name, each a private copy made
  /// by `copy_request`; without a server the request is lost, as it would be
  /// on the wire, and so is every request once the context is shut down.
  RCLCPP_PUBLIC
  void
  send_request_erased(
    int64_t sequence_number, const std::function<std::shared_ptr<void>()> & copy_request);

  /// Completes the pending request of this sequence number, if it is still pending.
  virtual void handle_response(int64_t sequence_number, std::shared_ptr<void> response) = 0;

private:
  RCLCPP_DISABLE_COPY(ClientBase)

  struct PendingResponse
  {
    int64_t sequence_number;
    std::shared_ptr<void> response;
  };

  rclcpp::Context::WeakPtr context_;
  detail::NodeGraphListener::SharedPtr graph_listener_;
  const std::string service_name_;
  const std::type_index service_type_;
  int64_t client_id_{0};

  detail::WorkQueue<PendingResponse> queue_;
};

template<typename ServiceT>
class Client : public ClientBase
{
public:
  using SharedRequest = typename ServiceT::Request::SharedPtr;
  using SharedResponse = typename ServiceT::Response::SharedPtr;

  using Promise = std::promise<SharedResponse>;
  using SharedPromise = std::shared_ptr<Promise>;

  using Future = std::future<SharedResponse>;
  using SharedFuture = std::shared_future<SharedResponse>;

  using CallbackType = std::function<void (SharedFuture)>;

  RCLCPP_SMART_PTR_DEFINITIONS(Client)

  /// A convenient Client::Future and request id pair.
  struct FutureAndRequestId
    : detail::FutureAndRequestId<std::future<SharedResponse>>
  {
    using detail::FutureAndRequestId<std::future<SharedResponse>>::FutureAndRequestId;

    /// Deprecated, use `.future.share()` instead.
    [[deprecated(
      "FutureAndRequestId: use .future.share() instead of an implicit conversion")]]
    operator SharedFuture() {return this->future.share();}

    // delegate future like methods in the std::future impl_

    /// See std::future::share().
    SharedFuture share() noexcept {return this->future.share();}
  };

  /// A convenient Client::SharedFuture and request id pair.
  struct SharedFutureAndRequestId
    : detail::FutureAndRequestId<std::shared_future<SharedResponse>>
  {
    using detail::FutureAndRequestId<std::shared_future<SharedResponse>>::FutureAndRequestId;
  };

  /// Use rclcpp::create_client() or Node::create_client() instead.
  Client(
    rclcpp::Context::SharedPtr context,
    detail::NodeGraphListener::SharedPtr graph_listener,
    const std::string & service_name)
  : ClientBase(
      std::move(context), std::move(graph_listener), service_name,
      std::type_index(typeid(ServiceT)))
  {}

  /// Send a request to the service server.
  /**
   * The returned future completes when the executor serving this client's
   * callback group takes the response. The response is dropped if the
   * request was removed with remove_pending_request() before. After the
   * context's shutdown the request stays pending and is never answered.
   */
  FutureAndRequestId
  async_send_request(SharedRequest request)
  {
    Promise promise;
    auto future = promise.get_future();
    auto req_id = async_send_request_impl(*request, std::move(promise));
    return FutureAndRequestId(std::move(future), req_id);
  }

  /// Send a request; the callback runs in the client's group when the response arrives.
  template<
    typename CallbackT,
    typename std::enable_if<
      std::is_invocable_v<std::decay_t<CallbackT> &, SharedFuture>
    >::type * = nullptr
  >
  SharedFutureAndRequestId
  async_send_request(SharedRequest request, CallbackT && cb)
  {
    Promise promise;
    auto shared_future = promise.get_future().share();
    auto req_id = async_send_request_impl(
      *request,
      std::make_tuple(
        CallbackType{std::forward<CallbackT>(cb)},
        shared_future,
        std::move(promise)));
    return SharedFutureAndRequestId{std::move(shared_future), req_id};
  }

  /// Cleanup a pending request.
  /**
   * This notifies the client that we have waited long enough for a response from the server
   * to come, we have given up and we are not waiting for a response anymore.
   * \return true when a pending request was removed, else false (no response was received).
   */
  bool
  remove_pending_request(int64_t request_id)
  {
    std::lock_guard guard(pending_requests_mutex_);
    return pending_requests_.erase(request_id) != 0u;
  }

  /// Cleanup a pending request.
  bool
  remove_pending_request(const FutureAndRequestId & future)
  {
    return this->remove_pending_request(future.request_id);
  }

  /// Cleanup a pending request.
  bool
  remove_pending_request(const SharedFutureAndRequestId & future)
  {
    return this->remove_pending_request(future.request_id);
  }

  /// Clean all pending requests.
  /**
   * \return number of pending requests that were removed.
   */
  size_t
  prune_pending_requests()
  {
    std::lock_guard guard(pending_requests_mutex_);
    auto ret = pending_requests_.size();
    pending_requests_.clear();
    return ret;
  }

  /// Clean all pending requests older than a time_point.
  template<typename AllocatorT = std::allocator<int64_t>>
  size_t
  prune_requests_older_than(
    std::chrono::time_point<std::chrono::system_clock> time_point,
    std::vector<int64_t, AllocatorT> * pruned_requests = nullptr)
  {
    std::lock_guard guard(pending_requests_mutex_);
    auto old_size = pending_requests_.size();
    for (auto it = pending_requests_.begin(), last = pending_requests_.end(); it != last; ) {
      if (it->second.first < time_point) {
        if (pruned_requests) {
          pruned_requests->push_back(it->first);
        }
        it = pending_requests_.erase(it);
      } else {
        ++it;
      }
    }
    return old_size - pending_requests_.size();
  }

protected:
  using CallbackTypeValueVariant = std::tuple<CallbackType, SharedFuture, Promise>;
  using CallbackInfoVariant = std::variant<
    std::promise<SharedResponse>,
    CallbackTypeValueVariant>;

  int64_t
  async_send_request_impl(const typename ServiceT::Request & request, CallbackInfoVariant value)
  {
    int64_t sequence_number;
    {
      std::lock_guard<std::mutex> lock(pending_requests_mutex_);
      sequence_number = next_sequence_number_++;
      pending_requests_.try_emplace(
        sequence_number,
        std::make_pair(std::chrono::system_clock::now(), std::move(value)));
    }
    try {
      send_request_erased(
        sequence_number,
        [&request]() {return std::make_shared<typename ServiceT::Request>(request);});
    } catch (...) {
      remove_pending_request(sequence_number);
      throw;
    }
    return sequence_number;
  }

  void
  handle_response(int64_t sequence_number, std::shared_ptr<void> response) override
  {
    std::optional<CallbackInfoVariant> pending;
    {
      std::lock_guard<std::mutex> lock(pending_requests_mutex_);
      auto it = pending_requests_.find(sequence_number);
      if (it != pending_requests_.end()) {
        pending = std::move(it->second.second);
        pending_requests_.erase(it);
      }
    }
    if (!pending) {
      RCUTILS_LOG_DEBUG_NAMED("rclcpp", "Received invalid sequence number. Ignoring...");
      return;
    }
    auto typed_response = std::static_pointer_cast<typename ServiceT::Response>(response);
    if (std::holds_alternative<Promise>(*pending)) {
      std::get<Promise>(*pending).set_value(std::move(typed_response));
    } else {
      auto & inner = std::get<CallbackTypeValueVariant>(*pending);
      const auto & callback = std::get<CallbackType>(inner);
      auto & promise = std::get<Promise>(inner);
      auto & future = std::get<SharedFuture>(inner);
      promise.set_value(std::move(typed_response));
      callback(std::move(future));
    }
  }

  RCLCPP_DISABLE_COPY(Client)

  std::mutex pending_requests_mutex_;
  int64_t next_sequence_number_{1};
  std::map<int64_t, std::pair<
      std::chrono::time_point<std::chrono::system_clock>,
      CallbackInfoVariant>> pending_requests_;
};

}  // namespace rclcpp

#endif  // RCLCPP__CLIENT_HPP_
