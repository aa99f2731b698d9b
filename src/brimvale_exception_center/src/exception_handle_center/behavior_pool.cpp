#include "exception_handle_center/behavior_pool.hpp"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <utility>

#include "exception_handle_center/error_codes.hpp"
#include "exception_handle_center/exception_handle_center.hpp"
#include "exception_handle_center/topic_subscription.hpp"

namespace exception_handle_center
{

namespace
{

// What the failure lines say when the thrown value is no std::exception and
// so carries no text of its own.
constexpr char kNonStandardException[] =
  "the exception thrown was not a standard exception (not derived from std::exception)";

}  // namespace

void WriteHandOverEntries(
  const BT::Blackboard::Ptr & blackboard, int errornum,
  diag_robot_status::DiagRobotStatus status)
{
  blackboard->set<int>("cur_err", errornum);
  blackboard->set<diag_robot_status::DiagRobotStatus>("robot_status", status);
}

BehaviorTreeNode::BehaviorTreeNode(int id, BT::Tree && built_tree)
: tree(std::move(built_tree)), id(id)
{
  // Started last, once everything the thread reads exists.
  thread = std::thread(&BehaviorTreeNode::Tick, this);
}

BehaviorTreeNode::~BehaviorTreeNode()
{
  RequestStop();
  if (thread.joinable()) {
    thread.join();
  }
}

void BehaviorTreeNode::RequestStop()
{
  {
    std::lock_guard<std::mutex> lock(mutex);
    stop_requested = true;
  }
  cv.notify_one();
}

void BehaviorTreeNode::Tick()
{
  while (true) {
    {
      std::unique_lock<std::mutex> lock(mutex);
      cv.wait(lock, [this] {return running || stop_requested;});
      // An error handed over just before the stop request is still ticked:
      // it has already left the waiting queue and would be lost otherwise.
      if (!running) {
        return;
      }
      RCLCPP_DEBUG(g_node->get_logger(), "Behavior tree %d tick", id);
    }

    TickError();

    std::lock_guard<std::mutex> lock(mutex);
    RCLCPP_DEBUG(g_node->get_logger(), "Behavior tree %d tick over", id);
    running = false;
  }
}

void BehaviorTreeNode::TickError()
{
  int errornum = 0;
  try {
    errornum = tree.rootBlackboard()->get<int>("cur_err");
    // Filled during configure and only read since: no lock needed.
    const auto & all_errors = g_node->error_manager.all_errors;
    const auto found = all_errors.find(errornum);
    if (found == all_errors.end()) {
      // Queued unconfigured through the service: nothing is configured to run.
      return;
    }
    std::lock_guard<std::mutex> error_lock(found->second->mutex);
    tree.tickRoot();
  } catch (const std::exception & e) {
    AbandonTick(errornum, e.what());
  } catch (...) {
    // A node type may throw anything, an int or a string as well; nothing
    // may leave the worker's thread, where it would end the process.
    AbandonTick(errornum, kNonStandardException);
  }
}

void BehaviorTreeNode::AbandonTick(int errornum, const char * what)
{
  // A faulty node must cost one error's reaction, not the whole process.
  // The error's lock is already released by the unwinding; halting resets
  // nodes left RUNNING so the next error starts again at the root.
  RCLCPP_ERROR(
    g_node->get_logger(), "ErrorCode: %d, Behavior tree %d tick for error %d failed: %s",
    error_code::kTreeTickThrew, id, errornum, what);
  try {
    tree.haltTree();
  } catch (const std::exception & halt_error) {
    LogFailedHalt(halt_error.what());
  } catch (...) {
    LogFailedHalt(kNonStandardException);
  }
}

void BehaviorTreeNode::LogFailedHalt(const char * what) const
{
  RCLCPP_ERROR(
    g_node->get_logger(), "ErrorCode: %d, Behavior tree %d halt failed: %s",
    error_code::kTreeTickThrew, id, what);
}

BehaviorTreePool::BehaviorTreePool(int count)
: count(count) {}

BehaviorTreePool::~BehaviorTreePool()
{
  // Ask every worker first so they all wind down together, then let the maps
  // destroy them: each destructor joins its thread.
  for (auto * trees : {&idle_trees, &busy_trees}) {
    for (auto & entry : *trees) {
      entry.second->RequestStop();
    }
  }
}

bool BehaviorTreePool::TryTick(int errornum)
{
  std::lock_guard<std::mutex> lock(mutex);

  if (idle_trees.empty()) {
    for (auto it = busy_trees.begin(); it != busy_trees.end(); ) {
      bool running = false;
      {
        std::lock_guard<std::mutex> worker_lock(it->second->mutex);
        running = it->second->running;
      }
      if (running) {
        ++it;
      } else {
        idle_trees.emplace(it->first, it->second);
        it = busy_trees.erase(it);
      }
    }
  }

  if (idle_trees.empty()) {
    RCLCPP_INFO(g_node->get_logger(), "Not idle tree");
    return false;
  }

  const auto chosen = idle_trees.begin();
  const auto index = chosen->first;
  const auto worker = chosen->second;
  idle_trees.erase(chosen);
  busy_trees.emplace(index, worker);

  std::lock_guard<std::mutex> worker_lock(worker->mutex);
  if (worker->running) {
    // An idle worker still ticking means the bookkeeping is broken and errors
    // could be ticked twice at once on one tree. End at once: destructors
    // would run while executor and worker threads still use the node.
    RCLCPP_ERROR(
      g_node->get_logger(), "ErrorCode: %d, tree tick failed, exit program",
      error_code::kTreeHandOverBroken);
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(255);
  }

  const auto status = FsmSub::GetInstance()->GetDiagRobotStatus();
  RCLCPP_INFO(g_node->get_logger(), "cur robot status : %d", static_cast<int>(status));
  WriteHandOverEntries(worker->tree.rootBlackboard(), errornum, status);

  worker->running = true;
  worker->cv.notify_one();
  return true;
}

}  // namespace exception_handle_center
