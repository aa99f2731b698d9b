// Copyright 2024 Brimvale robot software. Licensed under the Apache License 2.0.
#ifndef RCLCPP__SERVICE_HPP_
#define RCLCPP__SERVICE_HPP_

#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <typeindex>
#include <utility>

#include "rclcpp/any_service_callback.hpp"
#include "rclcpp/detail/executable.hpp"
#include "rclcpp/detail/work_queue.hpp"
#include "rclcpp/macros.hpp"
#include "rclcpp/visibility_control.hpp"
#include "rmw/types.h"

namespace rclcpp
{

/// The type-independent part of a service server: its request queue.
class ServiceBase : public detail::Executable, public std::enable_shared_from_this<ServiceBase>
{
public:
  RCLCPP_SMART_PTR_DEFINITIONS_NOT_COPYABLE(ServiceBase)

  RCLCPP_PUBLIC
  ServiceBase(const std::string & service_name, std::type_index service_type);

  RCLCPP_PUBLIC
  ~ServiceBase() override;

  /// Return the fully qualified name of the service.
  RCLCPP_PUBLIC
  const char *
  get_service_name();

  /// The service type this server answers.
  RCLCPP_PUBLIC
  std::type_index
  get_service_type() const;

  /// Queues a request (already a private copy) and wakes the executor; called by clients.
  RCLCPP_PUBLIC
  void
  deliver_request(const rmw_request_id_t & request_id, std::shared_ptr<void> request);

  /// Makes the server visible to clients; done once owned by a shared pointer.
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
  /// Runs the user callback for one request.
  virtual void handle_request(
    const std::shared_ptr<rmw_request_id_t> & request_header,
    const std::shared_ptr<void> & request) = 0;

  /// Routes a response to the client that sent the request; dropped if it is gone.
  RCLCPP_PUBLIC
  void
  send_response_erased(const rmw_request_id_t & request_id, std::shared_ptr<void> response);

private:
  RCLCPP_DISABLE_COPY(ServiceBase)

  struct PendingRequest
  {
    rmw_request_id_t id;
    std::shared_ptr<void> request;
  };

  const std::string service_name_;
  const std::type_index service_type_;
  bool connected_{false};

  detail::WorkQueue<PendingRequest> queue_;
};

template<typename ServiceT>
class Service : public ServiceBase
{
public:
  using CallbackType = std::function<
    void (
      const std::shared_ptr<typename ServiceT::Request>,
      std::shared_ptr<typename ServiceT::Response>)>;

  using CallbackWithHeaderType = std::function<
    void (
      const std::shared_ptr<rmw_request_id_t>,
      const std::shared_ptr<typename ServiceT::Request>,
      std::shared_ptr<typename ServiceT::Response>)>;

  RCLCPP_SMART_PTR_DEFINITIONS(Service)

  /// Use rclcpp::create_service() or Node::create_service() instead.
  Service(const std::string & service_name, AnyServiceCallback<ServiceT> any_callback)
  : ServiceBase(service_name, std::type_index(typeid(ServiceT))),
    any_callback_(std::move(any_callback))
  {}

  /// Send a response for a request header, for servers that answer later.
  void
  send_response(rmw_request_id_t & req_id, typename ServiceT::Response & response)
  {
    send_response_erased(req_id, std::make_shared<typename ServiceT::Response>(response));
  }

protected:
  void handle_request(
    const std::shared_ptr<rmw_request_id_t> & request_header,
    const std::shared_ptr<void> & request) override
  {
    auto typed_request = std::static_pointer_cast<typename ServiceT::Request>(request);
    auto response = std::make_shared<typename ServiceT::Response>();
    any_callback_.dispatch(request_header, typed_request, response);
    send_response_erased(*request_header, response);
  }

private:
  RCLCPP_DISABLE_COPY(Service)

  AnyServiceCallback<ServiceT> any_callback_;
};

}  // namespace rclcpp

#endif  // RCLCPP__SERVICE_HPP_
