/*
 * Runs a fixed list of steps against a started SimRobot and collects what the robot did under each
 * step's title. Each step calls ScenarioRun methods that publish to the node or call its service,
 * then poll until the effect shows: a value in a subscriber cache, an expected log line after a
 * mark, or an empty queue with idle workers and every delivery in. After each step the journal is
 * drained, so the actions printed under a title are those caused since the previous one. The first
 * step that times out ends the run.
 */
#include "exception_handle_center/sim/main_road_scenario.hpp"

#include <chrono>
#include <cstdint>
#include <functional>
#include <thread>
#include <utility>

#include "exception_handle_center/exception_handle_center.hpp"
#include "exception_handle_center/topic_subscription.hpp"

namespace exception_handle_center
{
namespace sim
{
namespace
{

// One deadline for every wait, measured on the steady clock so wall-clock changes neither shorten
// nor stretch it.
constexpr auto kDeadline = std::chrono::seconds(30);
constexpr std::size_t kWhoWidth = 21;

// Polls every 2 ms. done() is always evaluated at least once, and false is returned only after a
// failed check is found to be past the deadline.
template<typename Predicate>
bool WaitUntil(Predicate done)
{
  const auto until = std::chrono::steady_clock::now() + kDeadline;
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) {
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

// One run of the scenario: what the world does in a step, and the waits that
// make sure the node has finished with it before the next step begins.
class ScenarioRun
{
public:
  ScenarioRun(SimRobot & robot, RobotJournal & journal)
  : robot_(robot), journal_(journal) {}

  const std::string & Failure() const {return failure_;}

  bool Fail(const std::string & what)
  {
    failure_ = what;
    return false;
  }

  // The state topics: each waits until the node's cache holds the value.
  bool Fsm(int status, int sub_status)
  {
    robot_.PublishFsmStatus(status, sub_status);
    // Both fields must match, so an earlier cached message with the same status but another
    // sub_status does not pass for this one.
    return WaitUntil(
      [&]() {
        const auto cached = FsmSub::GetInstance()->GetMsg();
        return cached.status == status && cached.sub_status == sub_status;
      }) || Fail("fsm_status " + std::to_string(status) + "/" + std::to_string(sub_status));
  }

  bool EStop(bool pressed)
  {
    robot_.PublishRobotInfo(pressed);
    return WaitUntil(
      [&]() {
        // IsReceived makes a false value count only once a message has actually arrived.
        const auto sub = RobotInfoLevelZeroSub::GetInstance();
        return sub->IsReceived() && sub->GetMsg().emergency_stop == pressed;
      }) || Fail("robot_info_level_zero");
  }

  bool Failures(const std::vector<int32_t> & failure_codes)
  {
    robot_.PublishCurrentFailures(failure_codes);
    // Compared as whole vectors, order included, so the list must come back exactly as published.
    return WaitUntil(
      [&]() {return DiagCurFailureSub::GetInstance()->GetFailureCodes() == failure_codes;}) ||
           Fail("current_failure");
  }

  bool CloudLock(bool lock_wheel)
  {
    robot_.PublishCloudLockWheel(lock_wheel);
    return WaitUntil(
      [&]() {return CloudLockWheelSub::GetInstance()->GetLockWheel() == lock_wheel;}) ||
           Fail("cloud_lock_wheel");
  }

  // Nothing of it is cached: published for the topic's sake only.
  bool Localization(int status)
  {
    robot_.PublishLocalizationStatus(status);
    return true;
  }

  bool TrackingBack()
  {
    robot_.SetTrackingAlive(true);
    // Passes as soon as any tracking message has been seen, since any non-zero time counts.
    return WaitUntil([]() {return TrackLocationSub::GetInstance()->GetLastMsgTime() != 0;}) ||
           Fail("/slam/localization/tracking");
  }

  // A fault on the topic: queued only when configured.
  bool TopicFault(int errornum)
  {
    // The mark is taken before publishing so the awaited line is never one logged earlier, and is
    // not missed if it is logged before the wait starts.
    const std::size_t mark = journal_.LineCount();
    robot_.PublishFault(errornum);
    // The node's registered errors decide which log line to expect. An unconfigured fault is not
    // queued, so only the settle wait follows its line.
    const auto & registered = g_node->error_manager.registered_errors;
    if (registered.find(errornum) == registered.end()) {
      return Line("Sub no config error_code: " + std::to_string(errornum), mark) && Settle();
    }
    return Line("Sub errornum " + std::to_string(errornum), mark) && Handled(errornum, mark);
  }

  // A fault through the service, whose answer comes once it is queued.
  bool ServiceFault(int errornum)
  {
    const std::size_t mark = journal_.LineCount();
    // A missing answer and a false answer both fail the step. The mark is taken before the call,
    // so a handling line logged before the answer arrives still counts.
    const auto answer = robot_.CallFault(errornum, kDeadline);
    if (!answer || !*answer) {
      return Fail("exception_handle service answer for " + std::to_string(errornum));
    }
    return Handled(errornum, mark);
  }

  bool Recovered(int errornum)
  {
    const std::size_t mark = journal_.LineCount();
    // Nothing is published here: the line comes from the node's own recovery pass, which
    // MainRoadOptions spaces one second apart.
    return Line("Error " + std::to_string(errornum) + " recovery success", mark) && Settle();
  }

private:
  bool Line(const std::string & text, std::size_t mark)
  {
    return journal_.WaitForLine(text, mark, kDeadline) || Fail("log line \"" + text + "\"");
  }

  bool Handled(int errornum, std::size_t mark)
  {
    return Line("Handle error : " + std::to_string(errornum), mark) && Settle();
  }

  // No fault waiting, no worker ticking, every event and upload delivered.
  bool Settle()
  {
    // Workers are waited for before deliveries, because events and uploads are announced as the
    // node sends them while handling; checking deliveries first could pass before anything was
    // announced.
    return (WaitUntil([this]() {return robot_.QueuedFaults() == 0 && robot_.WorkersIdle();}) ||
           Fail("the workers to finish")) &&
           (journal_.WaitForDeliveries(kDeadline) || Fail("events and uploads to arrive"));
  }

  SimRobot & robot_;
  RobotJournal & journal_;
  std::string failure_;
};

struct Step
{
  const char * title;
  std::function<bool(ScenarioRun &)> run;
};

// Task-centre states: 1 idle, 2 working (sub-state 2: with a 2-D map).
const Step kSteps[] = {
  {"The node has started as main starts it; the robot works without a 2-D map",
    [](ScenarioRun & run) {
      // The first step gives every cached state a known value, so each later step changes only
      // what its title names.
      return run.Fsm(2, 1) && run.EStop(false) && run.Failures({}) && run.CloudLock(false) &&
             run.Localization(1);
    }},
  {"Front bumper pressed: the diagnosis lists 200101 and reports it on the topic",
    [](ScenarioRun & run) {return run.Failures({200101}) && run.TopicFault(200101);}},
  {"Arm joint over current, e-stop pressed: 200205 reported through the service",
    [](ScenarioRun & run) {
      // The failure list holding both codes is cached before the service call, so the node sees it
      // while handling 200205.
      return run.EStop(true) && run.Failures({200101, 200205}) && run.ServiceFault(200205);
    }},
  {"The robot starts mapping and loses localisation: 300401 on the topic",
    [](ScenarioRun & run) {return run.Fsm(2, 2) && run.TopicFault(300401);}},
  {"The task centre's system service died: event 500012 through the service",
    [](ScenarioRun & run) {return run.ServiceFault(500012);}},
  {"The task ends and the robot is idle; battery low: 300502 on the topic",
    [](ScenarioRun & run) {return run.Fsm(1, 0) && run.TopicFault(300502);}},
  {"A fault nobody configured: 4040 on the topic",
    [](ScenarioRun & run) {return run.TopicFault(4040);}},
  {"E-stop released, arm fault cleared: 200205 frees the arm, 300401 keeps the pause",
    [](ScenarioRun & run) {
      // Both state changes are cached before the wait, since the recovery line can only come from
      // a pass after them.
      return run.EStop(false) && run.Failures({200101}) && run.Recovered(200205);
    }},
  {"Localisation tracking is back: 300401, the last to hold the pause, resumes the task",
    [](ScenarioRun & run) {return run.TrackingBack() && run.Recovered(300401);}},
  {"The bumper is released: 200101 unlocks the wheels",
    [](ScenarioRun & run) {return run.Failures({}) && run.Recovered(200101);}},
};

}  // namespace

SimRobotOptions MainRoadOptions()
{
  SimRobotOptions options;
  // Only the recovery spacing is set; an empty params_files selects the package's example file.
  options.parameters = {{"try_recovery_error_space", "1"}};
  return options;
}

std::string FormatAction(const RobotAction & action)
{
  std::string who = action.who;
  // Longer names are kept whole rather than cut, so the column merely shifts for them.
  if (who.size() < kWhoWidth) {
    who.resize(kWhoWidth, ' ');
  }
  return "   " + who + " " + action.what;
}

ScenarioResult RunMainRoadScenario(SimRobot & robot, RobotJournal & journal, std::ostream * out)
{
  ScenarioResult result;
  // Every line is kept in result.lines whether or not out is given, so a caller can check the
  // record without a stream.
  const auto print = [&](const std::string & line) {
      result.lines.push_back(line);
      if (out != nullptr) {
        *out << line << std::endl;
      }
    };
  ScenarioRun run(robot, journal);
  // Steps are numbered from 0, so the first title reads "== 0. ...".
  int number = 0;
  for (const auto & step : kSteps) {
    print("== " + std::to_string(number++) + ". " + step.title);
    const bool done = step.run(run);
    // What the node did so far, even when the step stalled: it shows where.
    for (const auto & action : journal.Take()) {
      print(FormatAction(action));
    }
    if (!done) {
      // Reads, for example, "<title>: no log line "Handle error : 300401" within the deadline".
      result.failure = std::string(step.title) + ": no " + run.Failure() + " within the deadline";
      return result;
    }
  }
  result.completed = true;
  return result;
}

}  // namespace sim
}  // namespace exception_handle_center
