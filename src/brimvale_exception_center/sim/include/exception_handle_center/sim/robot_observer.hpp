#ifndef EXCEPTION_HANDLE_CENTER__SIM__ROBOT_OBSERVER_HPP_
#define EXCEPTION_HANDLE_CENTER__SIM__ROBOT_OBSERVER_HPP_

#include <string>

#include "brimvale_protocol/msg/robot_event.hpp"
#include "cloud/robot_api_server.pb.h"

namespace exception_handle_center
{
namespace sim
{

// The peers the node calls, by the service they offer.
enum class Peer
{
  TaskCenter,
  BottomController,
  EStop,
  ServiceController,
};

// Everything the simulated world sees of the node. Called from whatever
// thread saw it (a node thread for log lines, a world executor thread for
// service requests and events, a gRPC thread for uploads), so implementations
// lock; none of the calls may log through the node's logger.
class RobotObserver
{
public:
  virtual ~RobotObserver() = default;

  // One line of the node's own logger, already formatted.
  virtual void OnNodeLine(int severity, const std::string & text) = 0;
  // A request as the peer received it, before the peer answers.
  virtual void OnPeerRequest(Peer peer, const std::string & description) = 0;
  virtual void OnRobotEvent(const brimvale_protocol::msg::RobotEvent & event) = 0;
  // An AddMsgRemind request as the cloud server received it, before it answers.
  virtual void OnCloudRequest(const robot_api_server::AddMsgRemindReq & request) = 0;
};

}  // namespace sim
}  // namespace exception_handle_center

#endif  // EXCEPTION_HANDLE_CENTER__SIM__ROBOT_OBSERVER_HPP_
