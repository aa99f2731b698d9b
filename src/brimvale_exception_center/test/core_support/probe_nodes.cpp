/*
 * Holds test-only behaviour tree conditions and the process-wide state the tests use to watch and
 * steer them. A Probe tick records its pair, counts itself as waiting, blocks while the gate is
 * closed, then may throw. The static Probe methods read and change that state under the same mutex
 * and condition variable. A test can close the gate, wait until N workers are blocked, check them,
 * then open it. Reset returns the state to pass-through between tests.
 */
#include "core_support/probe_nodes.hpp"

#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>

#include "behaviortree_cpp_v3/condition_node.h"

#include "exception_handle_center/diag_robot_status.hpp"

namespace core_support
{
namespace
{

using diag_robot_status::DiagRobotStatus;

std::mutex g_mutex;
std::condition_variable g_cv;
std::vector<ProbeSeen> g_seen;
std::size_t g_waiting = 0;
// Open at start, so ticks pass straight through unless a test closes it.
bool g_gate_open = true;
std::set<int> g_throw_for;

// A gate left closed by a failing test must not hang the worker for ever.
constexpr auto kGateDeadline = std::chrono::seconds(60);

class ProbeNode : public BT::ConditionNode
{
public:
  ProbeNode(const std::string & name, const BT::NodeConfiguration & config)
  : BT::ConditionNode(name, config) {}

  static BT::PortsList providedPorts()
  {
    return {BT::InputPort<int>("current_err"),
      BT::InputPort<DiagRobotStatus>("diag_robot_status")};
  }

  BT::NodeStatus tick() override
  {
    const auto errornum = getInput<int>("current_err");
    const auto status = getInput<DiagRobotStatus>("diag_robot_status");
    // A missing or unconvertible input fails the tick before anything is recorded or counted.
    if (!errornum || !status) {
      return BT::NodeStatus::FAILURE;
    }
    std::unique_lock<std::mutex> lock(g_mutex);
    g_seen.push_back({errornum.value(), static_cast<int>(status.value())});
    ++g_waiting;
    g_cv.notify_all();
    // On the deadline the wait simply ends and the tick goes on as if the gate had opened.
    g_cv.wait_for(lock, kGateDeadline, [] {return g_gate_open;});
    --g_waiting;
    g_cv.notify_all();
    // Checked only after the gate, so a throwing tick is still recorded first.
    if (g_throw_for.count(errornum.value()) != 0) {
      throw std::runtime_error("probe asked to fail for " + std::to_string(errornum.value()));
    }
    return BT::NodeStatus::SUCCESS;
  }
};

class StringErrNode : public BT::ConditionNode
{
public:
  StringErrNode(const std::string & name, const BT::NodeConfiguration & config)
  : BT::ConditionNode(name, config) {}

  static BT::PortsList providedPorts()
  {
    return {BT::InputPort<std::string>("current_err")};
  }

  BT::NodeStatus tick() override {return BT::NodeStatus::SUCCESS;}
};

}  // namespace

void Probe::Reset()
{
  std::lock_guard<std::mutex> lock(g_mutex);
  g_seen.clear();
  // Opening and notifying releases any blocked ticks. g_waiting is not cleared, because each tick
  // still inside decrements it itself.
  g_gate_open = true;
  g_throw_for.clear();
  g_cv.notify_all();
}

std::vector<ProbeSeen> Probe::Seen()
{
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_seen;
}

std::size_t Probe::Waiting()
{
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_waiting;
}

bool Probe::WaitForSeen(std::size_t count, std::chrono::milliseconds deadline)
{
  std::unique_lock<std::mutex> lock(g_mutex);
  return g_cv.wait_for(lock, deadline, [&] {return g_seen.size() >= count;});
}

bool Probe::WaitForWaiting(std::size_t count, std::chrono::milliseconds deadline)
{
  std::unique_lock<std::mutex> lock(g_mutex);
  return g_cv.wait_for(lock, deadline, [&] {return g_waiting >= count;});
}

void Probe::CloseGate()
{
  std::lock_guard<std::mutex> lock(g_mutex);
  // No notify: only ticks that check the gate later are held.
  g_gate_open = false;
}

void Probe::OpenGate()
{
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_gate_open = true;
  }
  g_cv.notify_all();
}

void Probe::ThrowFor(std::set<int> errornums)
{
  std::lock_guard<std::mutex> lock(g_mutex);
  // Replaces the whole set; an empty set stops all throwing.
  g_throw_for = std::move(errornums);
}

void RegisterProbeNodes(BT::BehaviorTreeFactory & factory)
{
  factory.registerNodeType<ProbeNode>("Probe");
  factory.registerNodeType<StringErrNode>("StringErr");
}

}  // namespace core_support
