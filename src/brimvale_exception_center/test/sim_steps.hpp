#ifndef SIM_STEPS_HPP_
#define SIM_STEPS_HPP_

// Steps of a test on the simulated robot that wait until the node has taken
// in what the world did, so that what follows never depends on timing.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "exception_handle_center/exception_handle_center.hpp"
#include "exception_handle_center/sim/robot_journal.hpp"
#include "exception_handle_center/sim/sim_robot.hpp"
#include "exception_handle_center/topic_subscription.hpp"
#include "wait_until.hpp"

namespace sim_steps
{

using wait_until::kDeadline;
using wait_until::WaitUntil;

class Steps
{
public:
  using RobotJournal = exception_handle_center::sim::RobotJournal;
  using SimRobot = exception_handle_center::sim::SimRobot;

  Steps(SimRobot & robot, RobotJournal & journal)
  : robot_(robot), journal_(journal) {}

  // The state topics: each waits until the node's cache holds the value.
  ::testing::AssertionResult Fsm(int status, int sub_status)
  {
    robot_.PublishFsmStatus(status, sub_status);
    return Check(
      WaitUntil(
        [&] {
          const auto cached = exception_handle_center::FsmSub::GetInstance()->GetMsg();
          return cached.status == status && cached.sub_status == sub_status;
        }), "fsm_status " + std::to_string(status) + "/" + std::to_string(sub_status));
  }

  ::testing::AssertionResult Failures(const std::vector<int32_t> & failure_codes)
  {
    robot_.PublishCurrentFailures(failure_codes);
    return Check(
      WaitUntil(
        [&] {
          return exception_handle_center::DiagCurFailureSub::GetInstance()->GetFailureCodes() ==
          failure_codes;
        }), "current_failure");
  }

  ::testing::AssertionResult CloudLock(bool lock_wheel)
  {
    robot_.PublishCloudLockWheel(lock_wheel);
    return Check(
      WaitUntil(
        [&] {
          return exception_handle_center::CloudLockWheelSub::GetInstance()->GetLockWheel() ==
          lock_wheel;
        }), "cloud_lock_wheel");
  }

  // A configured fault on the topic; waits until a worker has finished with
  // it and everything it sent has arrived.
  ::testing::AssertionResult TopicFault(int errornum)
  {
    const std::size_t mark = journal_.LineCount();
    robot_.PublishFault(errornum);
    const auto handed_over = Line("Handle error : " + std::to_string(errornum), mark);
    if (!handed_over) {
      return handed_over;
    }
    return Check(
      WaitUntil([this] {return robot_.QueuedFaults() == 0 && robot_.WorkersIdle();}) &&
      journal_.WaitForDeliveries(kDeadline), "the workers to finish and the deliveries to arrive");
  }

  // A node log line containing `text`, logged after the mark.
  ::testing::AssertionResult Line(const std::string & text, std::size_t mark)
  {
    return Check(journal_.WaitForLine(text, mark, kDeadline), "log line \"" + text + "\"");
  }

private:
  static ::testing::AssertionResult Check(bool done, const std::string & waited_for)
  {
    if (done) {
      return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "no " << waited_for << " within the deadline";
  }

  SimRobot & robot_;
  RobotJournal & journal_;
};

}  // namespace sim_steps

#endif  // SIM_STEPS_HPP_
