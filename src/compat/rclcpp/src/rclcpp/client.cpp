// Copyright 2024 Brimvale robot software. Licensed under the Apache License 2.0.
#include "rclcpp/client.hpp"

#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "rclcpp/detail/graph.hpp"
#include "rclcpp/detail/middleware_lifetime.hpp"
#include "rclcpp/detail/require_valid_context.hpp"
#include "rclcpp/exceptions.hpp"
#include "rclcpp/service.hpp"

namespace rclcpp
{

ClientBase::ClientBase(
  rclcpp::Context::SharedPtr context,
  detail::NodeGraphListener::SharedPtr graph_listener,
  const std::string & service_name,
  std::type_index service_type)
: context_(context),
  graph_listener_(std::move(graph_listener)),
  service_name_(service_name),
  service_type_(service_type)
{
  detail::require_valid_node_context(context, "client");
}

ClientBase::~ClientBase()
{
  detail::abort_if_middleware_gone("client of service", service_name_.c_str());
  if (client_id_ != 0) {
    detail::Graph::get().remove_client(client_id_);
  }
}

const char *
ClientBase::get_service_name() const
{
  return service_name_.c_str();
}

bool
ClientBase::service_is_ready() const
{
  // The middleware no longer answers for a client of a shut-down context.
  auto context = context_.lock();
  if (!context || !context->is_valid()) {
    return false;
  }
  return detail::Graph::get().find_service(service_name_, service_type_) != nullptr;
}

bool
ClientBase::wait_for_service_nanoseconds(std::chrono::nanoseconds timeout)
{
  auto & graph = detail::Graph::get();
  const auto start = std::chrono::steady_clock::now();
  if (service_is_ready()) {
    return true;
  }
  if (timeout == std::chrono::nanoseconds::zero()) {
    return false;
  }
  // Only a wait that really waits involves the graph listener.
  graph_listener_->prepare_wait();
  const auto deadline = timeout < std::chrono::nanoseconds::zero() ?
    std::chrono::steady_clock::time_point::max() : start + timeout;
  while (true) {
    // Read the change count before looking, so that a server that appears
    // between the look and the wait still ends the wait.
    const uint64_t seen = graph.change_count();
    auto context = context_.lock();
    if (!context || !context->is_valid()) {
      return false;
    }
    if (service_is_ready()) {
      return true;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      return false;
    }
    graph.wait_for_change(seen, deadline);
  }
}

void
ClientBase::connect()
{
  client_id_ = detail::Graph::get().add_client(shared_from_this());
}

void
ClientBase::send_request_erased(
  int64_t sequence_number, const std::function<std::shared_ptr<void>()> & copy_request)
{
  auto context = context_.lock();
  if (!context || !context->is_valid()) {
    // As with rclcpp: the request keeps its sequence number and stays
    // pending, but nothing reaches a server, so it is never answered.
    return;
  }
  rmw_request_id_t request_id{};
  std::memcpy(request_id.writer_guid, &client_id_, sizeof(client_id_));
  request_id.sequence_number = sequence_number;
  // Every server answers; the first reply completes the request and the
  // others are dropped as unknown sequence numbers, as with real ROS 2.
  for (const auto & service : detail::Graph::get().find_services(service_name_, service_type_)) {
    service->deliver_request(request_id, copy_request());
  }
}

void
ClientBase::deliver_response(int64_t sequence_number, std::shared_ptr<void> response)
{
  queue_.push(PendingResponse{sequence_number, std::move(response)});
  notify_executor();
}

std::shared_ptr<void>
ClientBase::take_ready_work(TimePoint /*now*/)
{
  auto pending = queue_.pop();
  if (!pending) {
    return nullptr;
  }
  return std::make_shared<PendingResponse>(std::move(*pending));
}

bool
ClientBase::has_ready_work(TimePoint /*now*/) const
{
  return !queue_.empty();
}

void
ClientBase::execute(std::shared_ptr<void> work)
{
  auto pending = std::static_pointer_cast<PendingResponse>(work);
  handle_response(pending->sequence_number, std::move(pending->response));
}

}  // namespace rclcpp
