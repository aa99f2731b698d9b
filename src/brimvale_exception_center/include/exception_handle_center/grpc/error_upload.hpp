#ifndef EXCEPTION_HANDLE_CENTER__GRPC__ERROR_UPLOAD_HPP_
#define EXCEPTION_HANDLE_CENTER__GRPC__ERROR_UPLOAD_HPP_

#include <memory>
#include <mutex>
#include <string>
#include <unordered_set>

#include <grpcpp/grpcpp.h>

#include "cloud/robot_api_server.grpc.pb.h"
#include "rclcpp/logger.hpp"

namespace exception_handle_center
{

// One asynchronous AddMsgRemind call. Its address is the completion-queue tag
// of the call's finish event; the completion thread deletes it once the
// outcome has been logged.
struct AddMsgRemindCall
{
  robot_api_server::AddMsgRemindResp reply;
  grpc::ClientContext context;
  grpc::Status status;
  std::unique_ptr<grpc::ClientAsyncResponseReader<robot_api_server::AddMsgRemindResp>>
  response_reader;
};

// Reports errors to the cloud API server. Calls are started by the Upload tree
// node on the worker threads and never waited for: they complete on `cq`, which
// one thread drains with AsyncCompleteRpc.
//
// Construction declares "error_upload_server_crt" and
// "error_upload_server_address" on g_node and reads the device UUID; it throws
// when a parameter cannot be declared or no robot id can be formed, which fails
// the configure transition.
class ErrorUploadClient
{
public:
  ErrorUploadClient();
  // Cancels what is still in flight and drains the queue, so the calls' records
  // never outlive the stub they were started on.
  ~ErrorUploadClient();

  ErrorUploadClient(const ErrorUploadClient &) = delete;
  ErrorUploadClient & operator=(const ErrorUploadClient &) = delete;

  // Starts one call and returns without waiting for the server. Returns false,
  // dropping the report, once Shutdown has begun.
  bool AddMsgRemind(const robot_api_server::AddMsgRemindReq & request);

  // Body of the completion thread: logs and frees every finished call and
  // returns once the queue has been shut down and drained.
  void AsyncCompleteRpc();

  // Cancels every call in flight and shuts the queue down. Calls carry no
  // deadline, so without the cancel a server that never answers would keep
  // AsyncCompleteRpc, and the join of its thread, waiting for ever.
  void Shutdown();

  const std::unique_ptr<robot_api_server::RobotApiServer::Stub> stub;
  grpc::CompletionQueue cq;
  // The device UUID grouped as 8-4-4-4-rest; fixed at construction.
  const std::string robot_id;

private:
  // A copy of the node's logger: completion lines do not depend on g_node.
  const rclcpp::Logger logger_;
  std::mutex calls_mutex_;
  // Records of started calls not yet taken off the queue (guarded by calls_mutex_).
  std::unordered_set<AddMsgRemindCall *> calls_in_flight_;
  bool shut_down_{false};
};

// The process's one upload client; empty until configure has made it.
extern std::shared_ptr<ErrorUploadClient> g_error_upload_client;

// Configure step: makes the client, stores it in g_error_upload_client and
// starts its completion thread. Throws (leaving everything as it was) when the
// client cannot be made.
void CreateErrorUploadClient();

// Shuts the client's queue down, joins its completion thread and then drops
// the client. Safe to call when no client was ever made, and more than once;
// it also runs at process exit, before the node is destroyed.
void ReleaseErrorUploadClient();

}  // namespace exception_handle_center

#endif  // EXCEPTION_HANDLE_CENTER__GRPC__ERROR_UPLOAD_HPP_
