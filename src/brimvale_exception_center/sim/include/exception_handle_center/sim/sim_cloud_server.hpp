#ifndef EXCEPTION_HANDLE_CENTER__SIM__SIM_CLOUD_SERVER_HPP_
#define EXCEPTION_HANDLE_CENTER__SIM__SIM_CLOUD_SERVER_HPP_

#include <chrono>
#include <memory>
#include <mutex>
#include <string>

#include <grpcpp/grpcpp.h>

#include "cloud/robot_api_server.grpc.pb.h"
#include "exception_handle_center/sim/robot_observer.hpp"

namespace exception_handle_center
{
namespace sim
{

// How the cloud answers AddMsgRemind: after `delay`, and with UNAVAILABLE
// instead of OK when `failing`.
struct CloudBehaviour
{
  std::chrono::milliseconds delay{0};
  bool failing{false};
};

// The cloud API server on 127.0.0.1, plaintext. The first start picks a free
// port; later starts listen on the same one, so a stopped and restarted
// server is the same address to the node (a flapping cloud). Every request is
// reported to the observer when it arrives.
class SimCloudServer
{
public:
  explicit SimCloudServer(RobotObserver & observer);
  ~SimCloudServer();

  SimCloudServer(const SimCloudServer &) = delete;
  SimCloudServer & operator=(const SimCloudServer &) = delete;

  // False when the port could not be bound.
  bool Start();
  // Cancels the calls in progress and stops listening.
  void Stop();

  void SetBehaviour(CloudBehaviour behaviour);
  std::string Address() const;

private:
  class Service;

  RobotObserver & observer_;
  mutable std::mutex mutex_;
  int port_{0};
  CloudBehaviour behaviour_;
  std::unique_ptr<Service> service_;
  std::unique_ptr<grpc::Server> server_;
};

}  // namespace sim
}  // namespace exception_handle_center

#endif  // EXCEPTION_HANDLE_CENTER__SIM__SIM_CLOUD_SERVER_HPP_
