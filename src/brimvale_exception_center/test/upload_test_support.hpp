// Helpers shared by the upload tests and benchmark: captured log lines, a real
// gRPC server of the cloud API on 127.0.0.1, and a node made for one case.
#ifndef UPLOAD_TEST_SUPPORT_HPP_
#define UPLOAD_TEST_SUPPORT_HPP_

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <grpcpp/grpcpp.h>

#include "cloud/robot_api_server.grpc.pb.h"
#include "exception_handle_center/exception_handle_center.hpp"
#include "exception_handle_center/grpc/error_upload.hpp"
#include "core_support/log_capture.hpp"
#include "rcutils/logging.h"

namespace upload_test
{

// The captured log lines from the moment the window was opened (or
// restarted) on, each read "<SEVERITY> <message>".
class LogWindow
{
public:
  LogWindow()
  : from_(core_support::LogCapture::Size()) {}

  void Restart() {from_ = core_support::LogCapture::Size();}

  std::vector<std::string> Lines() const
  {
    const auto all = core_support::LogCapture::Lines();
    return std::vector<std::string>(all.begin() + std::min(from_, all.size()), all.end());
  }
  std::vector<std::string> Matching(const std::string & text) const
  {
    return core_support::LogCapture::Matching(text, from_);
  }
  std::size_t Count(const std::string & text) const
  {
    return core_support::LogCapture::Count(text, from_);
  }

private:
  std::size_t from_;
};

// Polls until done() holds; generous, because the machine is shared.
inline bool WaitFor(const std::function<bool()> & done, std::chrono::seconds limit = std::chrono::seconds(30))
{
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) {
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

inline std::string ReadFile(const std::string & path)
{
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

inline std::string TlsFile(const std::string & name)
{
  return std::string(UPLOAD_TEST_DATA_DIR) + "/tls/" + name;
}

// A port on 127.0.0.1 that nothing listens on (it was free a moment ago).
inline int UnusedPort()
{
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address));
  socklen_t size = sizeof(address);
  getsockname(fd, reinterpret_cast<sockaddr *>(&address), &size);
  close(fd);
  return ntohs(address.sin_port);
}

// The cloud API server: records every request; when holding, it answers no
// call until released or cancelled by the client.
class CloudService final : public robot_api_server::RobotApiServer::Service
{
public:
  explicit CloudService(bool hold)
  : hold_(hold) {}

  grpc::Status AddMsgRemind(
    grpc::ServerContext * context, const robot_api_server::AddMsgRemindReq * request,
    robot_api_server::AddMsgRemindResp *) override
  {
    std::unique_lock<std::mutex> lock(mutex_);
    requests_.push_back(*request);
    while (hold_ && !context->IsCancelled()) {
      released_.wait_for(lock, std::chrono::milliseconds(10));
    }
    return grpc::Status::OK;
  }

  std::vector<robot_api_server::AddMsgRemindReq> Requests()
  {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
  }

  void Release()
  {
    std::lock_guard<std::mutex> lock(mutex_);
    hold_ = false;
    released_.notify_all();
  }

private:
  std::mutex mutex_;
  std::condition_variable released_;
  std::vector<robot_api_server::AddMsgRemindReq> requests_;
  bool hold_;
};

enum class ServerKind { Plaintext, Tls };

class CloudServer
{
public:
  explicit CloudServer(ServerKind kind, bool hold = false)
  : service_(hold)
  {
    std::shared_ptr<grpc::ServerCredentials> credentials = grpc::InsecureServerCredentials();
    if (kind == ServerKind::Tls) {
      grpc::SslServerCredentialsOptions options;
      options.pem_key_cert_pairs.push_back(
        {ReadFile(TlsFile("server.key")), ReadFile(TlsFile("server.crt"))});
      credentials = grpc::SslServerCredentials(options);
    }
    grpc::ServerBuilder builder;
    builder.AddListeningPort("127.0.0.1:0", credentials, &port_);
    builder.RegisterService(&service_);
    server_ = builder.BuildAndStart();
  }

  ~CloudServer()
  {
    service_.Release();
    server_->Shutdown(std::chrono::system_clock::now() + std::chrono::seconds(5));
  }

  std::string Address() const {return "127.0.0.1:" + std::to_string(port_);}
  bool Started() const {return server_ != nullptr && port_ > 0;}
  CloudService & Service() {return service_;}

private:
  CloudService service_;
  int port_ = 0;
  std::unique_ptr<grpc::Server> server_;
};

// "-p" text for a string parameter. Quoted, so that the empty text and a
// host:port survive the YAML reading of override values.
inline std::string StringOverride(const std::string & name, const std::string & value)
{
  return name + ":=\"" + value + "\"";
}

inline void SetNodeLogLevel(int severity)
{
  const rcutils_ret_t ret = rcutils_logging_set_logger_level("exception_handle_center", severity);
  (void)ret;  // only a bad logger name or allocation can fail
}

// ROS started with the given "-p name:=value" overrides, a fresh node in
// g_node and the log capture in place; undone in reverse on destruction.
class NodeSession
{
public:
  explicit NodeSession(const std::vector<std::string> & overrides)
  {
    std::vector<std::string> args{"upload_test", "--ros-args"};
    for (const auto & item : overrides) {
      args.push_back("-p");
      args.push_back(item);
    }
    std::vector<const char *> argv;
    for (const auto & arg : args) {
      argv.push_back(arg.c_str());
    }
    rclcpp::init(static_cast<int>(argv.size()), argv.data());
    core_support::LogCapture::Install();
    SetNodeLogLevel(RCUTILS_LOG_SEVERITY_DEBUG);
    exception_handle_center::g_node = std::make_shared<exception_handle_center::ExceptionHandleCenter>();
  }

  ~NodeSession()
  {
    exception_handle_center::ReleaseErrorUploadClient();
    exception_handle_center::g_node.reset();
    rclcpp::shutdown();
  }

  NodeSession(const NodeSession &) = delete;
  NodeSession & operator=(const NodeSession &) = delete;
};

// Sets or clears an environment variable for the life of the object.
class ScopedEnv
{
public:
  ScopedEnv(const char * name, const char * value)
  : name_(name)
  {
    if (const char * old = std::getenv(name)) {
      old_ = old;
      had_ = true;
    }
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnv()
  {
    if (had_) {
      setenv(name_.c_str(), old_.c_str(), 1);
    } else {
      unsetenv(name_.c_str());
    }
  }

private:
  std::string name_;
  std::string old_;
  bool had_ = false;
};

inline constexpr const char * kUuid = "a1b2c3d4e5f6a7b8c9d0e1f2a3b4c5d6";
inline constexpr const char * kRobotId = "a1b2c3d4-e5f6-a7b8-c9d0-e1f2a3b4c5d6";

}  // namespace upload_test

#endif  // UPLOAD_TEST_SUPPORT_HPP_
