// Copyright 2024 Brimvale robot software. Licensed under the Apache License 2.0.
#include "rclcpp/service.hpp"

#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "rclcpp/client.hpp"
#include "rclcpp/detail/graph.hpp"
#include "rclcpp/detail/middleware_lifetime.hpp"

namespace rclcpp
{

// Only stores the name and type; the service is not reachable through the graph until connect() is
// called.
ServiceBase::ServiceBase(const std::string & service_name, std::type_index service_type)
: service_name_(service_name), service_type_(service_type)
{}

ServiceBase::~ServiceBase()
{
  detail::abort_if_middleware_gone("service", service_name_.c_str());
  // connected_ ensures only a service that was added to the graph is removed from it.
  if (connected_) {
    detail::Graph::get().remove_service(service_name_, this);
  }
}

const char *
ServiceBase::get_service_name()
{
  return service_name_.c_str();
}

std::type_index
ServiceBase::get_service_type() const
{
  return service_type_;
}

void
ServiceBase::connect()
{
  connected_ = true;
  // shared_from_this requires the service to be owned by a shared_ptr when connect() is called.
  detail::Graph::get().add_service(service_name_, shared_from_this());
}

void
ServiceBase::deliver_request(const rmw_request_id_t & request_id, std::shared_ptr<void> request)
{
  queue_.push(PendingRequest{request_id, std::move(request)});
  // The request is queued first, then the executor is woken to call take_ready_work.
  notify_executor();
}

std::shared_ptr<void>
ServiceBase::take_ready_work(TimePoint /*now*/)
{
  auto pending = queue_.pop();
  if (!pending) {
    return nullptr;
  }
  // Each call takes one request and wraps it as a PendingRequest behind void, which execute()
  // casts back; an empty queue gives nullptr.
  return std::make_shared<PendingRequest>(std::move(*pending));
}

bool
ServiceBase::has_ready_work(TimePoint /*now*/) const
{
  return !queue_.empty();
}

void
ServiceBase::execute(std::shared_ptr<void> work)
{
  auto pending = std::static_pointer_cast<PendingRequest>(work);
  handle_request(std::make_shared<rmw_request_id_t>(pending->id), pending->request);
}

void
ServiceBase::send_response_erased(
  const rmw_request_id_t & request_id, std::shared_ptr<void> response)
{
  // The writer guid carries the id under which the client registered.
  int64_t client_id = 0;
  // The first bytes of writer_guid are read as the client id; if no client is registered under it,
  // the response is dropped.
  std::memcpy(&client_id, request_id.writer_guid, sizeof(client_id));
  if (auto client = detail::Graph::get().find_client(client_id)) {
    client->deliver_response(request_id.sequence_number, std::move(response));
  }
}

}  // namespace rclcpp
