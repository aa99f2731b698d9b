#include "exception_handle_center/grpc/error_upload.hpp"

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>
#include <utility>

#include "brimvale_hardware/brimvale_hardware_information.h"
#include "exception_handle_center/exception_handle_center.hpp"
#include "exception_handle_center/parameter_names.hpp"

namespace exception_handle_center
{

std::shared_ptr<ErrorUploadClient> g_error_upload_client;

namespace
{

constexpr int kInsecureChannelCode = 100500041;
constexpr int kUploadFailedCode = 101700014;
constexpr int kNoRobotIdCode = 101700021;
constexpr std::size_t kMinUuidLength = 20;

// An empty certificate path is the one way to ask for plaintext. A path that
// names no file, or an empty file, still gets TLS, with gRPC's default roots.
std::shared_ptr<grpc::ChannelCredentials> MakeCredentials(
  const std::string & crt_path, const rclcpp::Logger & logger)
{
  if (crt_path.empty()) {
    RCLCPP_ERROR(
      logger, "ErrorCode: %d, No file or no content in %s, use insecure credentials.",
      kInsecureChannelCode, crt_path.c_str());
    return grpc::InsecureChannelCredentials();
  }
  grpc::SslCredentialsOptions options;
  std::ifstream file(crt_path, std::ios::in | std::ios::binary);
  if (file.is_open()) {
    options.pem_root_certs.assign(
      std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }
  return grpc::SslCredentials(options);
}

std::unique_ptr<robot_api_server::RobotApiServer::Stub> MakeStub(
  rclcpp_lifecycle::LifecycleNode & node)
{
  const std::string crt_path = node.declare_parameter(
    ParameterNames::error_upload_server_crt, ParameterNames::error_upload_server_crt_default);
  auto credentials = MakeCredentials(crt_path, node.get_logger());
  const std::string address = node.declare_parameter(
    ParameterNames::error_upload_server_address,
    ParameterNames::error_upload_server_address_default);
  return robot_api_server::RobotApiServer::NewStub(grpc::CreateChannel(address, credentials));
}

// 8-4-4-4-rest. std::string::substr throws std::out_of_range for a text
// shorter than 20 characters, which ends the client's construction.
std::string GroupRobotId(const std::string & uuid)
{
  return uuid.substr(0, 8) + "-" + uuid.substr(8, 4) + "-" + uuid.substr(12, 4) + "-" +
         uuid.substr(16, 4) + "-" + uuid.substr(20);
}

std::string ReadRobotId(const rclcpp::Logger & logger)
{
  std::string uuid;
  const char * missing = nullptr;
  if (BrimvaleHardwareInformation * handle = BrimvaleHardwareInformation_create()) {
    // The text belongs to the handle: copy it before the handle goes.
    if (const char * text = BrimvaleHardwareInformation_get_uuid(handle)) {
      uuid = text;
    } else {
      missing = "no device UUID";
    }
    BrimvaleHardwareInformation_destroy(handle);
  } else {
    missing = "no handle";
  }
  if (missing != nullptr) {
    RCLCPP_ERROR(
      logger, "ErrorCode: %d, Hardware information library gave %s, no robot id",
      kNoRobotIdCode, missing);
  } else if (uuid.size() < kMinUuidLength) {
    RCLCPP_ERROR(
      logger, "ErrorCode: %d, Device UUID \"%s\" has %zu characters, a robot id needs %zu",
      kNoRobotIdCode, uuid.c_str(), uuid.size(), kMinUuidLength);
  }
  return GroupRobotId(uuid);
}

// The completion thread lives beside the pointer it serves. lifecycle_mutex
// orders CreateErrorUploadClient and ReleaseErrorUploadClient against each other.
std::mutex lifecycle_mutex;
std::thread complete_thread;

void ReleaseLocked()
{
  const auto client = std::atomic_load(&g_error_upload_client);
  if (client) {
    client->Shutdown();
  }
  if (complete_thread.joinable()) {
    complete_thread.join();
  }
  std::atomic_store(&g_error_upload_client, std::shared_ptr<ErrorUploadClient>());
}

void ReleaseAtExit()
{
  ReleaseErrorUploadClient();
}

}  // namespace

ErrorUploadClient::ErrorUploadClient()
: stub(MakeStub(*g_node)),
  robot_id(ReadRobotId(g_node->get_logger())),
  logger_(g_node->get_logger())
{
  RCLCPP_INFO(logger_, "robot id : %s", robot_id.c_str());
}

ErrorUploadClient::~ErrorUploadClient()
{
  Shutdown();
  // Normally the completion thread has drained the queue already; this only
  // finishes records of a client whose thread was never started.
  AsyncCompleteRpc();
}

bool ErrorUploadClient::AddMsgRemind(const robot_api_server::AddMsgRemindReq & request)
{
  auto call = std::make_unique<AddMsgRemindCall>();
  // Held while the call is started so that Shutdown can neither miss the call
  // when cancelling nor shut the queue down between start and finish request.
  std::lock_guard<std::mutex> lock(calls_mutex_);
  if (shut_down_) {
    return false;
  }
  calls_in_flight_.insert(call.get());
  call->response_reader = stub->PrepareAsyncAddMsgRemind(&call->context, request, &cq);
  call->response_reader->StartCall();
  call->response_reader->Finish(&call->reply, &call->status, call.get());
  // From here on the record belongs to the pending call.
  call.release();
  return true;
}

void ErrorUploadClient::AsyncCompleteRpc()
{
  void * tag = nullptr;
  bool ok = false;  // not consulted: the outcome is in the record's status
  while (cq.Next(&tag, &ok)) {
    std::unique_ptr<AddMsgRemindCall> call(static_cast<AddMsgRemindCall *>(tag));
    {
      std::lock_guard<std::mutex> lock(calls_mutex_);
      calls_in_flight_.erase(call.get());
    }
    const grpc::Status & status = call->status;
    if (status.ok()) {
      RCLCPP_INFO(logger_, "Error upload success");
    } else {
      RCLCPP_ERROR(
        logger_,
        "ErrorCode: %d, ErrorUploadClient::AsyncCompleteRpc error code : %d, "
        "error_message : %s, error_detail : %s",
        kUploadFailedCode, static_cast<int>(status.error_code()),
        status.error_message().c_str(), status.error_details().c_str());
    }
  }
}

void ErrorUploadClient::Shutdown()
{
  std::lock_guard<std::mutex> lock(calls_mutex_);
  if (shut_down_) {
    return;
  }
  shut_down_ = true;
  for (AddMsgRemindCall * call : calls_in_flight_) {
    call->context.TryCancel();
  }
  cq.Shutdown();
}

void CreateErrorUploadClient()
{
  // Made before anything is touched: a failed construction leaves the process
  // as it was.
  auto client = std::make_shared<ErrorUploadClient>();
  std::lock_guard<std::mutex> lock(lifecycle_mutex);
  ReleaseLocked();
  std::atomic_store(&g_error_upload_client, client);
  complete_thread = std::thread([client]() {client->AsyncCompleteRpc();});

  // The completion thread must be joined before the node and the client go,
  // whichever way the process ends normally (return from main or exit()).
  // A handler registered now runs before the destructors of every static
  // object constructed before it, g_node among them.
  static std::once_flag at_exit_registered;
  std::call_once(at_exit_registered, []() {std::atexit(ReleaseAtExit);});
}

void ReleaseErrorUploadClient()
{
  std::lock_guard<std::mutex> lock(lifecycle_mutex);
  ReleaseLocked();
}

}  // namespace exception_handle_center
