// Deactivation closes the node but leaves its recovery timer running: an
// error that holds the wheel lock is still released, with the bottom
// controller's unlock call, while the node is inactive. The simulated robot
// runs the real node with the installed tree and the example parameters.

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "lifecycle_msgs/msg/state.hpp"
#include "lifecycle_msgs/msg/transition.hpp"

#include "exception_handle_center/exception_handle_center.hpp"
#include "exception_handle_center/sim/robot_journal.hpp"
#include "exception_handle_center/sim/sim_robot.hpp"
#include "sim_steps.hpp"

namespace exception_handle_center
{
namespace sim
{
namespace
{

using lifecycle_msgs::msg::State;
using lifecycle_msgs::msg::Transition;

constexpr int kBumper = 200101;
const char kUnlockWheels[] = "unlock the wheels (operate_type 8, lock_state 1)";
const char kRecovered[] = "Error 200101 recovery success";
const char kRefused[] = "recovery error 200101 failed, try rollback operation";

std::vector<std::string> Described(const std::vector<RobotAction> & actions)
{
  std::vector<std::string> described;
  for (const auto & action : actions) {
    described.push_back(action.who + ": " + action.what);
  }
  return described;
}

TEST(InactiveRecovery, HeldWheelLockIsUndoneWhileTheNodeIsInactive)
{
  RobotJournal journal;
  SimRobotOptions options;
  options.parameters = {{"try_recovery_error_space", "1"}};
  SimRobot robot(journal, options);
  ASSERT_TRUE(robot.Start()) << robot.Failure();
  sim_steps::Steps steps(robot, journal);

  // The bumper (200101) locks the wheels while the robot works; it may be
  // released once the diagnosis no longer lists it and the cloud does not
  // hold the wheels.
  ASSERT_TRUE(steps.Fsm(2, 1));
  ASSERT_TRUE(steps.CloudLock(false));
  ASSERT_TRUE(steps.Failures({kBumper}));
  ASSERT_TRUE(steps.TopicFault(kBumper));

  // While active, the bottom controller is gone: every unlock fails, the
  // error keeps the lock and stays recorded for the next pass.
  robot.Peers().SetOnline(Peer::BottomController, false);
  const auto refused_mark = journal.LineCount();
  ASSERT_TRUE(steps.Failures({}));
  ASSERT_TRUE(steps.Line(kRefused, refused_mark));

  const auto deactivate = robot.ChangeState(Transition::TRANSITION_DEACTIVATE, sim_steps::kDeadline);
  ASSERT_TRUE(deactivate.has_value() && *deactivate);
  ASSERT_EQ(robot.NodeState(), State::PRIMARY_STATE_INACTIVE);
  ASSERT_FALSE(robot.FaultServiceReady());
  // Passes go on failing while inactive. A pass in progress at the
  // deactivation ends with the first of these lines; the second comes from a
  // pass that the timer started while the node was inactive.
  for (int pass = 0; pass < 2; ++pass) {
    ASSERT_TRUE(steps.Line(kRefused, journal.LineCount())) << "pass " << pass;
  }
  const auto online_mark = journal.LineCount();
  robot.Peers().SetOnline(Peer::BottomController, true);

  ASSERT_TRUE(steps.Line(kRecovered, online_mark));
  EXPECT_EQ(robot.NodeState(), State::PRIMARY_STATE_INACTIVE);
  {
    const auto & wheel = g_node->node_actions.at("lock_wheel_action");
    std::lock_guard<std::mutex> lock(wheel->mutex);
    EXPECT_TRUE(wheel->err_set.empty());
  }

  // From the deactivation on: the unlock call and the release came last, with
  // no activation in between (a pass that failed meanwhile may precede).
  const auto actions = Described(journal.Take());
  const auto deactivated =
    std::find(actions.begin(), actions.end(), "node: ExceptionHandleCenter deactivated");
  ASSERT_NE(deactivated, actions.end());
  const std::vector<std::string> since(deactivated, actions.end());
  EXPECT_EQ(
    std::count(since.begin(), since.end(), "node: ExceptionHandleCenter activated"), 0);
  ASSERT_GE(since.size(), 3u);
  EXPECT_EQ(
    std::vector<std::string>(since.end() - 2, since.end()),
    (std::vector<std::string>{std::string("bottom_operate: ") + kUnlockWheels,
      std::string("node: ") + kRecovered}));

  robot.Stop();
}

}  // namespace
}  // namespace sim
}  // namespace exception_handle_center
