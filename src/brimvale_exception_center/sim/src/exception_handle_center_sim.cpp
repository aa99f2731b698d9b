// The simulated robot: the exception centre started as on the robot, with its
// peers, its input topics and the cloud in one process, driven through a short
// scripted day. Prints what the robot did, step by step, and ends by itself.
//
//   exception_handle_center_sim [--log]
//
// --log also shows the node's own log lines (INFO and above) as they happen.

#include <cstring>
#include <iostream>

#include "exception_handle_center/sim/main_road_scenario.hpp"
#include "exception_handle_center/sim/robot_journal.hpp"
#include "exception_handle_center/sim/sim_robot.hpp"

int main(int argc, char ** argv)
{
  using exception_handle_center::sim::MainRoadOptions;
  using exception_handle_center::sim::RobotJournal;
  using exception_handle_center::sim::SimRobot;

  auto options = MainRoadOptions();
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--log") == 0) {
      options.echo_log = true;
    } else {
      std::cerr << "usage: exception_handle_center_sim [--log]\n";
      return 2;
    }
  }

  RobotJournal journal;
  SimRobot robot(journal, options);
  if (!robot.Start()) {
    std::cerr << "sim: the robot did not start: " << robot.Failure() << std::endl;
    robot.Stop();
    return 1;
  }
  std::cout << "sim: exception_handle_center is active; cloud API server on " <<
    robot.Cloud().Address() << std::endl;

  const auto result = exception_handle_center::sim::RunMainRoadScenario(robot, journal, &std::cout);

  robot.Stop();
  if (!result.completed) {
    std::cerr << "sim: scenario stopped at " << result.failure << std::endl;
    return 1;
  }
  std::cout << "sim: scenario done; node deactivated, upload client released, ROS shut down" <<
    std::endl;
  return 0;
}
