/*
 * Runs a local gRPC server in place of the cloud's message-remind endpoint, reporting each request
 * to the observer and answering after a settable delay, either OK or UNAVAILABLE. Start builds a
 * fresh Service, which holds references to this server's mutex_ and behaviour_, so SetBehaviour
 * applies to the next call. Stop moves the server out under the lock and shuts it down outside it.
 */
#include "exception_handle_center/sim/sim_cloud_server.hpp"

#include <thread>
#include <utility>

namespace exception_handle_center
{
namespace sim
{

// A new service object for every start: gRPC ties a service to the one
// server it was registered with.
class SimCloudServer::Service final : public robot_api_server::RobotApiServer::Service
{
public:
  Service(RobotObserver & observer, std::mutex & mutex, const CloudBehaviour & behaviour)
  : observer_(observer), mutex_(mutex), behaviour_(behaviour) {}

  grpc::Status AddMsgRemind(
    grpc::ServerContext * context, const robot_api_server::AddMsgRemindReq * request,
    robot_api_server::AddMsgRemindResp *) override
  {
    // The request is reported before the delay, so even calls that later fail or are cancelled
    // show up as arrivals.
    observer_.OnCloudRequest(*request);
    CloudBehaviour behaviour;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // Copied under the shared mutex, so one call uses one consistent delay and failure setting.
      behaviour = behaviour_;
    }
    // Waits in small steps: a stopping server cancels the call.
    const auto until = std::chrono::steady_clock::now() + behaviour.delay;
    while (std::chrono::steady_clock::now() < until && !context->IsCancelled()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (behaviour.failing) {
      return grpc::Status(grpc::StatusCode::UNAVAILABLE, "cloud is down for maintenance");
    }
    return grpc::Status::OK;
  }

private:
  RobotObserver & observer_;
  std::mutex & mutex_;
  const CloudBehaviour & behaviour_;
};

SimCloudServer::SimCloudServer(RobotObserver & observer)
: observer_(observer)
{
}

SimCloudServer::~SimCloudServer()
{
  Stop();
}

bool SimCloudServer::Start()
{
  std::lock_guard<std::mutex> lock(mutex_);
  // A second Start while running keeps the same server and port.
  if (server_) {
    return true;
  }
  auto service = std::make_unique<Service>(observer_, mutex_, behaviour_);
  grpc::ServerBuilder builder;
  // gRPC writes the port actually bound here and leaves it at 0 when binding fails.
  int bound_port = 0;
  builder.AddListeningPort(
    "127.0.0.1:" + std::to_string(port_), grpc::InsecureServerCredentials(), &bound_port);
  builder.RegisterService(service.get());
  auto server = builder.BuildAndStart();
  if (!server || bound_port == 0) {
    return false;
  }
  // The bound port is kept so Address reports it and a restart after Stop asks for the same port.
  port_ = bound_port;
  service_ = std::move(service);
  server_ = std::move(server);
  return true;
}

void SimCloudServer::Stop()
{
  std::unique_ptr<grpc::Server> server;
  std::unique_ptr<Service> service;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    server = std::move(server_);
    service = std::move(service_);
  }
  // Outside the lock: the calls being cancelled read the behaviour under it.
  if (server) {
    // Calls still running get two seconds and are then cancelled, which ends the delay loop in
    // AddMsgRemind.
    server->Shutdown(std::chrono::system_clock::now() + std::chrono::seconds(2));
    server->Wait();
  }
}

void SimCloudServer::SetBehaviour(CloudBehaviour behaviour)
{
  std::lock_guard<std::mutex> lock(mutex_);
  behaviour_ = behaviour;
}

std::string SimCloudServer::Address() const
{
  std::lock_guard<std::mutex> lock(mutex_);
  return "127.0.0.1:" + std::to_string(port_);
}

}  // namespace sim
}  // namespace exception_handle_center
