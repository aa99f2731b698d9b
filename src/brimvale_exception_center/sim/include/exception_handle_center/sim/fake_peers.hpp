#ifndef EXCEPTION_HANDLE_CENTER__SIM__FAKE_PEERS_HPP_
#define EXCEPTION_HANDLE_CENTER__SIM__FAKE_PEERS_HPP_

#include <array>
#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>

#include "brimvale_protocol/srv/bottom_interact_srv.hpp"
#include "brimvale_protocol/srv/service_ctrl.hpp"
#include "brimvale_protocol/srv/task_center_srv.hpp"
#include "rclcpp/rclcpp.hpp"
#include "std_srvs/srv/set_bool.hpp"

#include "exception_handle_center/sim/robot_observer.hpp"

namespace exception_handle_center
{
namespace sim
{

// How a peer answers: after `delay`, with `success` in the reply.
struct PeerBehaviour
{
  std::chrono::milliseconds delay{0};
  bool success{true};
};

// The four nodes the exception centre calls: task centre ("do_task"), bottom
// controller ("bottom_operate"), e-stop ("/robot/estop_service") and service
// controller ("service_ctrl"), all served from one node in a reentrant group
// so that a slow answer never holds up another. Each request is reported to
// the observer as it arrives, described in the peer's own terms.
class FakePeers
{
public:
  FakePeers(rclcpp::Node::SharedPtr node, RobotObserver & observer);

  FakePeers(const FakePeers &) = delete;
  FakePeers & operator=(const FakePeers &) = delete;

  void SetBehaviour(Peer peer, PeerBehaviour behaviour);
  // An offline peer has no service: the node's calls find no server.
  void SetOnline(Peer peer, bool online);

  static const char * ServiceName(Peer peer);

private:
  template<typename ServiceT, typename Describe, typename Answer>
  typename rclcpp::Service<ServiceT>::SharedPtr Serve(
    Peer peer, Describe describe, Answer answer);
  rclcpp::ServiceBase::SharedPtr MakeService(Peer peer);
  // Reports the request, then waits as the peer's behaviour says.
  PeerBehaviour Receive(Peer peer, const std::string & description);

  static constexpr std::size_t kPeers = 4;

  rclcpp::Node::SharedPtr node_;
  RobotObserver & observer_;
  rclcpp::CallbackGroup::SharedPtr group_;
  mutable std::mutex mutex_;
  std::array<PeerBehaviour, kPeers> behaviours_{};
  std::array<rclcpp::ServiceBase::SharedPtr, kPeers> services_{};
};

}  // namespace sim
}  // namespace exception_handle_center

#endif  // EXCEPTION_HANDLE_CENTER__SIM__FAKE_PEERS_HPP_
