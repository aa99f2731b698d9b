#ifndef CORE_SUPPORT__PROBE_NODES_HPP_
#define CORE_SUPPORT__PROBE_NODES_HPP_

#include <chrono>
#include <cstddef>
#include <set>
#include <utility>
#include <vector>

#include "behaviortree_cpp_v3/bt_factory.h"

namespace core_support
{

// What the "Probe" tree node saw: (error number, robot status) per tick, in
// the order the ticks reached it.
struct ProbeSeen
{
  int errornum;
  int status;
};

// Shared state of the test-only tree nodes. "Probe" records each tick, then
// waits while the gate is closed (a slow worker), and throws for the error
// numbers in the throw set (a faulty node).
class Probe
{
public:
  static void Reset();
  static std::vector<ProbeSeen> Seen();
  static std::size_t Waiting();
  static bool WaitForSeen(std::size_t count, std::chrono::milliseconds deadline =
    std::chrono::seconds(30));
  static bool WaitForWaiting(std::size_t count, std::chrono::milliseconds deadline =
    std::chrono::seconds(30));

  static void CloseGate();
  static void OpenGate();
  static void ThrowFor(std::set<int> errornums);
};

// Registers "Probe" (condition: current_err int, diag_robot_status typed) and
// "StringErr" (condition whose "current_err" is a std::string: a tree mapping
// it to "cur_err" declares that entry with the wrong type).
void RegisterProbeNodes(BT::BehaviorTreeFactory & factory);

}  // namespace core_support

#endif  // CORE_SUPPORT__PROBE_NODES_HPP_
