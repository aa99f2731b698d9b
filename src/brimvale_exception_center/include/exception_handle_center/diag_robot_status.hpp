#ifndef EXCEPTION_HANDLE_CENTER__DIAG_ROBOT_STATUS_HPP_
#define EXCEPTION_HANDLE_CENTER__DIAG_ROBOT_STATUS_HPP_

namespace diag_robot_status
{

// The robot status that selects an error's reactions. None is written only by
// the ClearRobotStatus tree node; the dispatcher derives the other three from
// the task centre's "fsm_status".
enum DiagRobotStatus : int
{
  None = 0,
  Idle = 1,
  NoMapWork = 2,
  Map2d = 3,
};

}  // namespace diag_robot_status

#endif  // EXCEPTION_HANDLE_CENTER__DIAG_ROBOT_STATUS_HPP_
