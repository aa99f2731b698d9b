/*
 * Gathers what the simulated robot did into one ordered list of actions, from the node's log
 * lines, requests to the fake peers, robot events and cloud uploads. Each log line is kept in
 * lines_, and the node's DEBUG lines announcing speak, display and upload content are queued per
 * channel, so that each later delivery is placed at the line that announced it. Entries carry a
 * line index, a placement and an arrival count, and Take sorts on these three. All state sits
 * under mutex_, and every recorder notifies changed_ after releasing it, which is what WaitForLine
 * and WaitForDeliveries wait on.
 */
#include "exception_handle_center/sim/robot_journal.hpp"

#include <algorithm>
#include <tuple>
#include <utility>

#include "rcutils/logging.h"

#include "exception_handle_center/sim/fake_peers.hpp"

namespace exception_handle_center
{
namespace sim
{
namespace
{

bool Contains(const std::string & text, const char * part)
{
  return text.find(part) != std::string::npos;
}

bool StartsWith(const std::string & text, const char * prefix)
{
  // rfind starting at position 0 can only match at the start, so this is a prefix test that never
  // scans the rest of the text.
  return text.rfind(prefix, 0) == 0;
}

// The node's lines that tell what it did with a fault: intake, the status a
// fault was handed over with, the recording and recovery of held actions,
// upload outcomes, lifecycle changes and every error it reports.
bool IsActionLine(int severity, const std::string & text)
{
  static const char * const kPrefixes[] = {
    "Sub errornum ", "Req errornum ", "Sub no config error_code: ", "cur robot status : ",
    "Record err ", "Error upload success", "ExceptionHandleCenter activated",
    "ExceptionHandleCenter deactivated",
  };
  // Every line at ERROR severity or above counts, whatever its text; the prefixes and the recovery
  // test below only add lines of lower severity.
  if (severity >= RCUTILS_LOG_SEVERITY_ERROR) {
    return true;
  }
  for (const char * prefix : kPrefixes) {
    if (StartsWith(text, prefix)) {
      return true;
    }
  }
  // A line starting "Error " is kept only when it also contains " can try recovery" or " recovery
  // success".
  return StartsWith(text, "Error ") &&
         (Contains(text, " can try recovery") || Contains(text, " recovery success"));
}

// A multi-line event text on one line.
std::string OneLine(std::string text)
{
  // The search goes on from the replaced position, which is safe because " | " holds no newline;
  // each newline becomes " | ".
  for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at)) {
    text.replace(at, 1, " | ");
  }
  return text;
}

std::string DescribeEvent(const brimvale_protocol::msg::RobotEvent & event)
{
  // Codes of the robot's voice and screen.
  constexpr int kSpeak = 60000;
  constexpr int kDisplay = 60001;
  std::string params;
  for (const auto & param : event.params) {
    // Each parameter is quoted and separated by one space, so parameters a and b give "a" "b".
    params += (params.empty() ? "\"" : " \"") + OneLine(param) + "\"";
  }
  if (event.code == kSpeak) {
    return "speak " + params;
  }
  if (event.code == kDisplay) {
    return "display " + params;
  }
  return "event type " + std::to_string(event.type) + " code " + std::to_string(event.code) +
         " " + params;
}

std::string DescribeUpload(const robot_api_server::AddMsgRemindReq & request)
{
  return "AddMsgRemind robot " + request.robotid() + " level " +
         robot_api_server::MsgRemindLevel_Name(request.level()) + ": " + request.msg();
}

}  // namespace

void RobotJournal::OnNodeLine(int severity, const std::string & text)
{
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The index the new line will have, which places any action it triggers.
    const std::size_t line = lines_.size();
    lines_.push_back(text);
    // The branches exclude each other: a line adds to at most one tally. "Error upload success"
    // lacks both content markers, so it reaches the third branch.
    if (StartsWith(text, "Error ") &&
      (Contains(text, " speak content is \"") || Contains(text, " display content is \"")))
    {
      event_announcements_.push_back(line);
      ++progress_.events_announced;
    } else if (StartsWith(text, "Error ") && Contains(text, " upload content is \"")) {
      upload_announcements_.push_back(line);
      ++progress_.uploads_announced;
    } else if (StartsWith(text, "Error upload success")) {
      ++progress_.uploads_succeeded;
    } else if (Contains(text, "ErrorCode: 101700014,")) {
      ++progress_.uploads_failed;
    }
    // The tallies above count lines of any severity, but only action lines become journal entries.
    if (IsActionLine(severity, text)) {
      AddLocked(line, Placement::Line, "node", text);
    }
  }
  // Notified after the lock is released, so woken waiters can take it at once.
  changed_.notify_all();
}

void RobotJournal::OnPeerRequest(Peer peer, const std::string & description)
{
  {
    std::lock_guard<std::mutex> lock(mutex_);
    AddLocked(LastLineLocked(), Placement::After, FakePeers::ServiceName(peer), description);
  }
  changed_.notify_all();
}

void RobotJournal::OnRobotEvent(const brimvale_protocol::msg::RobotEvent & event)
{
  // The description is built before the lock is taken, keeping that work outside mutex_.
  const std::string what = DescribeEvent(event);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ++progress_.events_received;
    AddDeliveryLocked(event_announcements_, "robot_event", what);
  }
  changed_.notify_all();
}

void RobotJournal::OnCloudRequest(const robot_api_server::AddMsgRemindReq & request)
{
  const std::string what = DescribeUpload(request);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ++progress_.uploads_received;
    AddDeliveryLocked(upload_announcements_, "cloud", what);
  }
  changed_.notify_all();
}

std::vector<RobotAction> RobotJournal::Take()
{
  std::vector<Entry> entries;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The swap empties the journal, so each entry is returned by exactly one Take.
    entries.swap(entries_);
  }
  // Entries at one line are ordered by Placement value and then by the order they were added, so
  // equal keys never occur.
  std::sort(
    entries.begin(), entries.end(), [](const Entry & a, const Entry & b) {
      return std::tie(a.line, a.placement, a.arrival) < std::tie(b.line, b.placement, b.arrival);
    });
  std::vector<RobotAction> actions;
  actions.reserve(entries.size());
  for (auto & entry : entries) {
    actions.push_back(std::move(entry.action));
  }
  return actions;
}

std::size_t RobotJournal::LineCount() const
{
  std::lock_guard<std::mutex> lock(mutex_);
  return lines_.size();
}

bool RobotJournal::WaitForLine(
  const std::string & text, std::size_t from, std::chrono::milliseconds deadline)
{
  std::unique_lock<std::mutex> lock(mutex_);
  // checked survives between wake-ups, so each line is scanned once rather than on every
  // notification.
  std::size_t checked = from;
  return changed_.wait_for(
    lock, deadline, [&]() {
      for (; checked < lines_.size(); ++checked) {
        if (Contains(lines_[checked], text.c_str())) {
          return true;
        }
      }
      return false;
    });
}

bool RobotJournal::WaitForDeliveries(std::chrono::milliseconds deadline)
{
  std::unique_lock<std::mutex> lock(mutex_);
  // Returns false if the deadline passes before every announced delivery is matched.
  return changed_.wait_for(
    lock, deadline, [this]() {
      const DeliveryProgress & p = progress_;
      // A server answers only after it has taken the request in, so every
      // success has its arrival.
      return p.events_received >= p.events_announced &&
             p.uploads_succeeded + p.uploads_failed >= p.uploads_announced &&
             p.uploads_received >= p.uploads_succeeded;
    });
}

void RobotJournal::AddLocked(
  std::size_t line, Placement placement, std::string who, std::string what)
{
  // arrivals_ rises by one per entry, giving the final tie-break in Take.
  entries_.push_back({line, placement, arrivals_++, {std::move(who), std::move(what)}});
}

void RobotJournal::AddDeliveryLocked(
  std::deque<std::size_t> & announcements, std::string who, std::string what)
{
  // Deliveries on one channel arrive in the order they were sent. Without an
  // announcement (the node's logger above DEBUG) the arrival time must do.
  if (announcements.empty()) {
    AddLocked(LastLineLocked(), Placement::After, std::move(who), std::move(what));
    return;
  }
  // The oldest unmatched announcement on this channel is taken, first in, first out.
  const std::size_t line = announcements.front();
  announcements.pop_front();
  AddLocked(line, Placement::Announced, std::move(who), std::move(what));
}

std::size_t RobotJournal::LastLineLocked() const
{
  // Returns 0 when there are no lines yet.
  return lines_.empty() ? 0 : lines_.size() - 1;
}

}  // namespace sim
}  // namespace exception_handle_center
