#ifndef EXCEPTION_HANDLE_CENTER__SIM__ROBOT_JOURNAL_HPP_
#define EXCEPTION_HANDLE_CENTER__SIM__ROBOT_JOURNAL_HPP_

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "exception_handle_center/sim/robot_observer.hpp"

namespace exception_handle_center
{
namespace sim
{

// One thing the robot did, as the world saw it: `who` is the channel (a peer's
// service, "robot_event", "cloud", or "node" for the node's own log lines).
struct RobotAction
{
  std::string who;
  std::string what;
};

// The ordered record of what the robot did.
//
// Service requests reach the peers while the node waits for the answer, so
// they fall naturally between the node's log lines. Events and uploads travel
// on their own, and a worker's event may reach the listener after its later
// upload reached the cloud. To print what the node did in the order it did it,
// every action is placed at the node log line that caused it: a service
// request after the last line logged before it arrived, an event or upload at
// the line in which the node announced it (its text, logged just before
// sending). The announcements of speak and upload texts are DEBUG lines, so
// the node's logger must be at DEBUG.
class RobotJournal : public RobotObserver
{
public:
  void OnNodeLine(int severity, const std::string & text) override;
  void OnPeerRequest(Peer peer, const std::string & description) override;
  void OnRobotEvent(const brimvale_protocol::msg::RobotEvent & event) override;
  void OnCloudRequest(const robot_api_server::AddMsgRemindReq & request) override;

  // Removes and returns what was recorded so far, in the order the node did it.
  std::vector<RobotAction> Take();

  // Node log lines seen so far; a mark for the waits below.
  std::size_t LineCount() const;
  bool WaitForLine(
    const std::string & text, std::size_t from, std::chrono::milliseconds deadline);

  // Waits until every announced event and upload has arrived and every
  // upload has been answered.
  bool WaitForDeliveries(std::chrono::milliseconds deadline);

private:
  // How far the asynchronous deliveries have come: the node announces each
  // event and upload in its log just before it sends it.
  struct DeliveryProgress
  {
    std::size_t events_announced{0};
    std::size_t events_received{0};
    std::size_t uploads_announced{0};
    std::size_t uploads_received{0};
    std::size_t uploads_succeeded{0};
    std::size_t uploads_failed{0};
  };

  // Where an action stands among the node's log lines: at a line itself, just
  // after the line that announced it, or after the last line logged before it
  // arrived. Ties go by arrival.
  enum class Placement { Line = 0, Announced = 1, After = 2 };

  struct Entry
  {
    std::size_t line;
    Placement placement;
    std::uint64_t arrival;
    RobotAction action;
  };

  // Caller holds mutex_.
  void AddLocked(std::size_t line, Placement placement, std::string who, std::string what);
  void AddDeliveryLocked(
    std::deque<std::size_t> & announcements, std::string who, std::string what);
  std::size_t LastLineLocked() const;

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> lines_;
  std::vector<Entry> entries_;
  std::uint64_t arrivals_{0};
  std::deque<std::size_t> event_announcements_;
  std::deque<std::size_t> upload_announcements_;
  DeliveryProgress progress_;
};

}  // namespace sim
}  // namespace exception_handle_center

#endif  // EXCEPTION_HANDLE_CENTER__SIM__ROBOT_JOURNAL_HPP_
