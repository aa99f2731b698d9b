#ifndef EXCEPTION_HANDLE_CENTER__BEHAVIOR_POOL_HPP_
#define EXCEPTION_HANDLE_CENTER__BEHAVIOR_POOL_HPP_

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "behaviortree_cpp_v3/bt_factory.h"

#include "exception_handle_center/diag_robot_status.hpp"

namespace exception_handle_center
{

// One tree worker: a complete tree with its own root blackboard and a thread
// that ticks it once per error handed over by the dispatcher.
//
// The dispatcher writes "cur_err" and "robot_status" into the blackboard while
// the worker is not running, then sets `running` and wakes it; the worker
// clears `running` when its tick is over. Destroying the worker lets a tick in
// progress finish, ends a waiting thread at once and joins it.
class BehaviorTreeNode
{
public:
  BehaviorTreeNode(int id, BT::Tree && built_tree);
  ~BehaviorTreeNode();

  BehaviorTreeNode(const BehaviorTreeNode &) = delete;
  BehaviorTreeNode & operator=(const BehaviorTreeNode &) = delete;

  // Body of the worker thread.
  void Tick();

  // Asks the thread to end after whatever it is doing; does not wait.
  void RequestStop();

  std::mutex mutex;
  std::condition_variable cv;
  BT::Tree tree;
  bool running{false};
  std::thread thread;
  int id;

private:
  // Ticks the tree for the error in "cur_err" while holding that error's lock.
  // Whatever a tree node throws ends only this tick.
  void TickError();
  // After a tick that threw: logs the failure and halts the tree.
  void AbandonTick(int errornum, const char * what);
  void LogFailedHalt(const char * what) const;

  bool stop_requested{false};
};

// The workers of one activation. Each worker sits in exactly one of the two
// maps under its index; a worker moves from busy back to idle only when the
// dispatcher runs out of idle workers and finds it finished.
class BehaviorTreePool
{
public:
  explicit BehaviorTreePool(int count);
  ~BehaviorTreePool();

  BehaviorTreePool(const BehaviorTreePool &) = delete;
  BehaviorTreePool & operator=(const BehaviorTreePool &) = delete;

  // Hands the error to an idle worker; false when every worker is busy.
  bool TryTick(int errornum);

  std::mutex mutex;
  std::unordered_map<uint32_t, std::shared_ptr<BehaviorTreeNode>> idle_trees;
  std::unordered_map<uint32_t, std::shared_ptr<BehaviorTreeNode>> busy_trees;
  int count;
};

// Writes the two hand-over entries into a worker's root blackboard. Throws
// what the blackboard throws when the tree file declared either entry with
// another type; activation uses it to refuse such a file before any worker
// exists, so the dispatcher's own writes cannot fail later.
void WriteHandOverEntries(
  const BT::Blackboard::Ptr & blackboard, int errornum,
  diag_robot_status::DiagRobotStatus status);

}  // namespace exception_handle_center

#endif  // EXCEPTION_HANDLE_CENTER__BEHAVIOR_POOL_HPP_
