// The installed tree with the example parameters, end to end: the order in
// which one error's reactions reach the robot. Within a round the robot is
// sent back to its temporary point before its task is given up; the reactions
// of the bare "_" keys come in a second round, after the status-specific
// ones, so a reaction configured both ways happens twice.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "exception_handle_center/sim/robot_journal.hpp"
#include "exception_handle_center/sim/sim_robot.hpp"
#include "sim_steps.hpp"

namespace exception_handle_center
{
namespace sim
{
namespace
{

constexpr int kBatteryLow = 300502;

// What the peers and the "robot_event" listener received, in order.
std::vector<std::string> RobotSide(const std::vector<RobotAction> & actions)
{
  std::vector<std::string> described;
  for (const auto & action : actions) {
    if (action.who != "node") {
      described.push_back(action.who + ": " + action.what);
    }
  }
  return described;
}

TEST(ShippedTree, ReactionsOfOneErrorReachTheRobotInTheTreesOrder)
{
  RobotJournal journal;
  SimRobotOptions options;
  // The example configures 300502's speech with "_" only; a speech of its
  // own while idle makes it configured both ways in that status.
  options.parameters = {
    {"300502_idle_need_speak", "true"},
    {"300502_idle_speak_content", "\"Battery low, asking for a supply.\""},
  };
  SimRobot robot(journal, options);
  ASSERT_TRUE(robot.Start()) << robot.Failure();
  sim_steps::Steps steps(robot, journal);

  const std::vector<std::string> sent_back_then_given_up = {
    "do_task: return to the temporary point (type 10, cmd 105)",
    "do_task: cancel the current task (type 7, cmd 503)",
    "robot_event: speak \"Battery low.\"",
  };
  struct Case
  {
    const char * status;
    int fsm_status;
    int fsm_sub_status;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
    {"working without a 2-D map", 2, 1, sent_back_then_given_up},
    {"working with a 2-D map", 2, 2, sent_back_then_given_up},
    {"idle", 1, 0, {
        "do_task: trigger a temporary supply (type 400, cmd 103)",
        "robot_event: speak \"Battery low, asking for a supply.\"",
        "robot_event: speak \"Battery low.\"",
      }},
  };
  for (const auto & c : cases) {
    SCOPED_TRACE(c.status);
    ASSERT_TRUE(steps.Fsm(c.fsm_status, c.fsm_sub_status));
    journal.Take();
    ASSERT_TRUE(steps.TopicFault(kBatteryLow));
    EXPECT_EQ(RobotSide(journal.Take()), c.expected);
  }
  robot.Stop();
}

}  // namespace
}  // namespace sim
}  // namespace exception_handle_center
