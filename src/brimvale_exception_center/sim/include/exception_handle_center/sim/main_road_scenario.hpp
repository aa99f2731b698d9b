#ifndef EXCEPTION_HANDLE_CENTER__SIM__MAIN_ROAD_SCENARIO_HPP_
#define EXCEPTION_HANDLE_CENTER__SIM__MAIN_ROAD_SCENARIO_HPP_

#include <ostream>
#include <string>
#include <vector>

#include "exception_handle_center/sim/robot_journal.hpp"
#include "exception_handle_center/sim/sim_robot.hpp"

namespace exception_handle_center
{
namespace sim
{

struct ScenarioResult
{
  bool completed{false};
  // The step that did not finish, and what it waited for.
  std::string failure;
  // Step titles ("== n. ...") and, below each, what the robot did.
  std::vector<std::string> lines;
};

// The options the scenario is written for: the example parameter file with a
// recovery pass every second.
SimRobotOptions MainRoadOptions();

// Drives a started robot, whose observer is `journal`, through a short day:
// faults over the topic and the service in three robot statuses, shared and
// repeated reactions, an unconfigured fault, then the recovery conditions
// coming true one error at a time so that every held action is released.
// Each step waits until the node has finished with it, so the record is the
// same on every run. Lines go to `out` as they are known, when given.
ScenarioResult RunMainRoadScenario(SimRobot & robot, RobotJournal & journal, std::ostream * out);

// "   <who> <what>", the who column padded.
std::string FormatAction(const RobotAction & action);

}  // namespace sim
}  // namespace exception_handle_center

#endif  // EXCEPTION_HANDLE_CENTER__SIM__MAIN_ROAD_SCENARIO_HPP_
