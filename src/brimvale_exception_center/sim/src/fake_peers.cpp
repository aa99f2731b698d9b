/*
 * Stands in for the four services the exception centre calls, all served from the shared node in
 * one reentrant callback group. Every request goes through Serve's callback: the request is turned
 * into a readable description, Receive reports it to the observer and then sleeps for the peer's
 * delay, and an answer function copies the behaviour's verdict into the reply. Behaviours and live
 * services sit in two arrays indexed by Peer under one mutex, so the scenario thread can call
 * SetBehaviour and SetOnline while executor threads serve requests.
 */
#include "exception_handle_center/sim/fake_peers.hpp"

#include <string>
#include <thread>
#include <utility>

namespace exception_handle_center
{
namespace sim
{
namespace
{

using brimvale_protocol::srv::BottomInteractSrv;
using brimvale_protocol::srv::ServiceCtrl;
using brimvale_protocol::srv::TaskCenterSrv;
using std_srvs::srv::SetBool;

// Relies on Peer's enumerators being 0 to 3 in declaration order, matching kPeers, so the value
// indexes behaviours_ and services_ directly.
std::size_t Index(Peer peer)
{
  return static_cast<std::size_t>(peer);
}

// The task centre's commands, as its own protocol names them.
std::string DescribeTask(const TaskCenterSrv::Request & request)
{
  struct Command
  {
    int type;
    int cmd;
    const char * meaning;
  };
  // Matched on the (type, cmd) pair together: cmd 503 with a type other than 7, for instance,
  // reads as "unknown command". The raw numbers are appended either way, so an unrecognised pair
  // still shows what was sent.
  static const Command kCommands[] = {
    {7, 504, "pause the task"},
    {7, 505, "resume the task"},
    {7, 503, "cancel the current task"},
    {10, 105, "return to the temporary point"},
    {400, 103, "trigger a temporary supply"},
  };
  const char * meaning = "unknown command";
  for (const auto & command : kCommands) {
    if (command.type == request.type && command.cmd == request.cmd) {
      meaning = command.meaning;
    }
  }
  return std::string(meaning) + " (type " + std::to_string(request.type) + ", cmd " +
         std::to_string(request.cmd) + ")";
}

// The bottom controller's operations: 8 sets the wheel lock (2 locked,
// 1 free); the all-zero request stops the procter.
std::string DescribeBottom(const BottomInteractSrv::Request & request)
{
  const char * meaning = "unknown operation";
  // For operation 8 only lock_state 2 and 1 have names; any other value with 8, such as 0, reads
  // as an unknown operation.
  if (request.operate_type == 8 && request.lock_state == 2) {
    meaning = "lock the wheels";
  } else if (request.operate_type == 8 && request.lock_state == 1) {
    meaning = "unlock the wheels";
  } else if (request.operate_type == 0 && request.lock_state == 0 && request.light_mode == 0 &&
    request.max_speed == 0.0F)
  {
    // Recognised only when every listed field is zero, with the speed compared exactly to 0.0F;
    // one non-zero field makes the request unknown.
    meaning = "stop the procter";
  }
  return std::string(meaning) + " (operate_type " + std::to_string(request.operate_type) +
         ", lock_state " + std::to_string(request.lock_state) + ")";
}

std::string DescribeEStop(const SetBool::Request & request)
{
  return request.data ? "lock the arm (data true)" : "unlock the arm (data false)";
}

// Control type 2 restarts the named system service.
std::string DescribeServiceCtrl(const ServiceCtrl::Request & request)
{
  // Any other ctrl_type still names the service, so the description shows which service an
  // unrecognised control aimed at.
  const std::string meaning = request.ctrl_type == 2 ? "restart " : "unknown control of ";
  return meaning + request.service_name + " (ctrl_type " + std::to_string(request.ctrl_type) +
         ")";
}

}  // namespace

FakePeers::FakePeers(rclcpp::Node::SharedPtr node, RobotObserver & observer)
: node_(std::move(node)), observer_(observer),
  group_(node_->create_callback_group(rclcpp::CallbackGroupType::Reentrant))
{
  // Every peer starts online with the default behaviour from behaviours_' value initialisation: no
  // delay, success true.
  for (const Peer peer :
    {Peer::TaskCenter, Peer::BottomController, Peer::EStop, Peer::ServiceController})
  {
    SetOnline(peer, true);
  }
}

const char * FakePeers::ServiceName(Peer peer)
{
  switch (peer) {
    case Peer::TaskCenter:
      return "do_task";
    case Peer::BottomController:
      return "bottom_operate";
    case Peer::EStop:
      return "/robot/estop_service";
    case Peer::ServiceController:
      return "service_ctrl";
  }
  return "";
}

void FakePeers::SetBehaviour(Peer peer, PeerBehaviour behaviour)
{
  std::lock_guard<std::mutex> lock(mutex_);
  behaviours_[Index(peer)] = behaviour;
}

PeerBehaviour FakePeers::Receive(Peer peer, const std::string & description)
{
  // The observer hears of the request before the delay, so its place in the record follows when
  // the node sent it, not when the reply goes out.
  observer_.OnPeerRequest(peer, description);
  PeerBehaviour behaviour;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Copied under the lock so the sleep below runs unlocked; a SetBehaviour during the sleep
    // affects only later requests, and other peers' requests are never held up by it.
    behaviour = behaviours_[Index(peer)];
  }
  if (behaviour.delay.count() > 0) {
    std::this_thread::sleep_for(behaviour.delay);
  }
  return behaviour;
}

template<typename ServiceT, typename Describe, typename Answer>
typename rclcpp::Service<ServiceT>::SharedPtr FakePeers::Serve(
  Peer peer, Describe describe, Answer answer)
{
  // The callback captures this, so FakePeers must outlive the services it creates. Because they
  // share group_, requests to different peers, or several to one peer, can run at once on the
  // world's executor.
  return node_->create_service<ServiceT>(
    ServiceName(peer),
    [this, peer, describe, answer](
      const std::shared_ptr<typename ServiceT::Request> request,
      std::shared_ptr<typename ServiceT::Response> response) {
      const PeerBehaviour behaviour = Receive(peer, describe(*request));
      answer(behaviour, *response);
    },
    rmw_qos_profile_services_default, group_);
}

rclcpp::ServiceBase::SharedPtr FakePeers::MakeService(Peer peer)
{
  // Replies carry the behaviour's verdict; the message only helps a reader.
  const auto answer = [](const PeerBehaviour & behaviour, auto & response) {
      response.success = behaviour.success;
      response.message = behaviour.success ? "done" : "refused";
    };
  switch (peer) {
    case Peer::TaskCenter:
      return Serve<TaskCenterSrv>(peer, DescribeTask, answer);
    case Peer::BottomController:
      return Serve<BottomInteractSrv>(peer, DescribeBottom, answer);
    case Peer::EStop:
      return Serve<SetBool>(peer, DescribeEStop, answer);
    case Peer::ServiceController:
      return Serve<ServiceCtrl>(
        peer, DescribeServiceCtrl,
        [](const PeerBehaviour & behaviour, ServiceCtrl::Response & response) {
          response.success = behaviour.success;
        });
  }
  return nullptr;
}

void FakePeers::SetOnline(Peer peer, bool online)
{
  // The new service is made before the lock is taken, which keeps create_service outside mutex_.
  // Going offline swaps in null, leaving the peer with no server; going online again replaces any
  // current service with a fresh one.
  rclcpp::ServiceBase::SharedPtr service = online ? MakeService(peer) : nullptr;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    services_[Index(peer)].swap(service);
  }
  // The replaced service goes only now: one of its requests may be waiting
  // for mutex_ in Receive.
  service.reset();
}

}  // namespace sim
}  // namespace exception_handle_center
