// The simulated robot's scripted day, end to end: the real node started as on
// the robot, with the installed tree file and the example parameters, faults
// over the topic and the service in three robot statuses, and the recovery
// conditions coming true one at a time. What the peers, the "robot_event"
// listener and the cloud received, and what the node logged of the faults'
// way, must be this exact sequence: the scenario waits for the node to finish
// each step, so nothing in it depends on timing.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <string>
#include <vector>

#include "exception_handle_center/sim/main_road_scenario.hpp"
#include "exception_handle_center/sim/robot_journal.hpp"
#include "exception_handle_center/sim/sim_robot.hpp"

namespace exception_handle_center
{
namespace sim
{
namespace
{

// Robot id: the simulated device UUID in 8-4-4-4-12 groups.
const std::vector<std::string> kExpectedDay = {
  "== 0. The node has started as main starts it; the robot works without a 2-D map",
  "   node                  ErrorCode: 100500041, No file or no content in , use insecure "
  "credentials.",
  "   node                  ExceptionHandleCenter activated",
  "== 1. Front bumper pressed: the diagnosis lists 200101 and reports it on the topic",
  "   node                  Sub errornum 200101",
  "   node                  cur robot status : 2",
  "   bottom_operate        lock the wheels (operate_type 8, lock_state 2)",
  "   node                  Record err 200101",
  "   robot_event           speak \"Bumper pressed, stopping.\"",
  "   cloud                 AddMsgRemind robot 5e1f0b0d-2c3a-4b5c-8d9e-0f1a2b3c4d5e level "
  "MsgRemindLevelInfo: 错误码 : 200101,错误信息 : Front bumper pressed",
  "   node                  Error upload success",
  "== 2. Arm joint over current, e-stop pressed: 200205 reported through the service",
  "   node                  Req errornum 200205",
  "   node                  cur robot status : 2",
  "   /robot/estop_service  lock the arm (data true)",
  "   node                  Record err 200205",
  "   do_task               pause the task (type 7, cmd 504)",
  "   robot_event           display \"故障编码：200205 | 故障名称: Arm over current, arm locked\"",
  "   cloud                 AddMsgRemind robot 5e1f0b0d-2c3a-4b5c-8d9e-0f1a2b3c4d5e level "
  "MsgRemindLevelError: 错误码 : 200205,错误信息 : Arm joint over current",
  "   node                  Error upload success",
  "== 3. The robot starts mapping and loses localisation: 300401 on the topic",
  "   node                  Sub errornum 300401",
  "   node                  cur robot status : 3",
  "   node                  Record err 300401",
  "   robot_event           speak \"Localisation lost, pausing the task.\"",
  "   robot_event           display \"故障编码：300401 | 故障名称: Localisation lost\"",
  "== 4. The task centre's system service died: event 500012 through the service",
  "   node                  Req errornum 500012",
  "   node                  cur robot status : 3",
  "   bottom_operate        stop the procter (operate_type 0, lock_state 0)",
  "   service_ctrl          restart brimvale-task-center.service (ctrl_type 2)",
  "   cloud                 AddMsgRemind robot 5e1f0b0d-2c3a-4b5c-8d9e-0f1a2b3c4d5e level "
  "MsgRemindLevelError: 错误码 : 500012,错误信息 : Task centre service restarted",
  "   node                  Error upload success",
  "== 5. The task ends and the robot is idle; battery low: 300502 on the topic",
  "   node                  Sub errornum 300502",
  "   node                  cur robot status : 1",
  "   do_task               trigger a temporary supply (type 400, cmd 103)",
  "   robot_event           speak \"Battery low.\"",
  "== 6. A fault nobody configured: 4040 on the topic",
  "   node                  Sub no config error_code: 4040",
  "== 7. E-stop released, arm fault cleared: 200205 frees the arm, 300401 keeps the pause",
  "   node                  Error 200205 can try recovery",
  "   /robot/estop_service  unlock the arm (data false)",
  "   node                  Error 200205 recovery success",
  "== 8. Localisation tracking is back: 300401, the last to hold the pause, resumes the task",
  "   node                  Error 300401 can try recovery",
  "   do_task               resume the task (type 7, cmd 505)",
  "   node                  Error 300401 recovery success",
  "== 9. The bumper is released: 200101 unlocks the wheels",
  "   node                  Error 200101 can try recovery",
  "   bottom_operate        unlock the wheels (operate_type 8, lock_state 1)",
  "   node                  Error 200101 recovery success",
};

TEST(MainRoad, TheRobotDoesWhatTheDayAsksInOrder)
{
  RobotJournal journal;
  SimRobot robot(journal, MainRoadOptions());
  ASSERT_TRUE(robot.Start()) << robot.Failure();

  const ScenarioResult result = RunMainRoadScenario(robot, journal, nullptr);
  robot.Stop();

  EXPECT_TRUE(result.completed) << result.failure;
  EXPECT_EQ(result.lines, kExpectedDay);
  // Nothing was asked of the robot that the day did not show: the orderly
  // stop adds only the node's deactivation.
  const auto after = journal.Take();
  ASSERT_EQ(after.size(), 1u);
  EXPECT_EQ(after.front().what, "ExceptionHandleCenter deactivated");
}

// The program a developer runs: the same day on standard output, and it ends
// by itself with status 0.
TEST(MainRoad, TheSimProgramPrintsTheSameDayAndEndsByItself)
{
  FILE * program = popen(SIM_EXECUTABLE, "r");
  ASSERT_NE(program, nullptr);
  std::vector<std::string> day;
  std::string line;
  for (int c = std::fgetc(program); c != EOF; c = std::fgetc(program)) {
    if (c != '\n') {
      line += static_cast<char>(c);
      continue;
    }
    // Lines of the program itself (start, address, end) are not the day's.
    if (line.rfind("sim: ", 0) != 0) {
      day.push_back(line);
    }
    line.clear();
  }
  const int status = pclose(program);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(day, kExpectedDay);
}

}  // namespace
}  // namespace sim
}  // namespace exception_handle_center
