#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "gtest/gtest.h"
#include "rclcpp/rclcpp.hpp"

#include "exception_handle_center/error/error_manager.hpp"
#include "exception_handle_center/topic_subscription.hpp"
#include "exception_handle_center/tree_node/node_action.hpp"
#include "error_test_support.hpp"
#include "lock_probe.hpp"
#include "wait_until.hpp"

namespace exception_handle_center
{
namespace
{

using error_test::LogCapture;
using error_test::MakeParameterNode;

// A shared action whose service calls are scripted. DoAction is the real
// one of the base class.
class FakeAction final : public NonRepeatNodeAction
{
public:
  explicit FakeAction(const std::string & name)
  : NonRepeatNodeAction(name) {}

  BT::NodeStatus DoActionUnlock() override
  {
    ++perform_calls;
    if (during_perform) {
      during_perform();
    }
    return perform_succeeds ? BT::NodeStatus::SUCCESS : BT::NodeStatus::FAILURE;
  }

  bool RecoveryAction() override
  {
    ++undo_calls;
    if (during_undo) {
      during_undo();
    }
    return undo_succeeds;
  }

  bool perform_succeeds = true;
  bool undo_succeeds = true;
  int perform_calls = 0;
  int undo_calls = 0;
  std::function<void()> during_undo;
  std::function<void()> during_perform;
};

void SetCloudLock(bool lock)
{
  auto msg = std::make_shared<brimvale_protocol::msg::CloudLockWheel>();
  msg->lock_wheel = lock;
  CloudLockWheelSub::GetInstance()->SubCallBack(msg);
}

// Errors 1 and 2 may be released while the cloud asks for no wheel lock;
// error 3 has no recovery condition.
struct Scene
{
  Scene()
  {
    SetCloudLock(false);
    manager.Init(
      MakeParameterNode({
        rclcpp::Parameter("error_code_list", std::vector<int64_t>{1, 2, 3}),
        rclcpp::Parameter("diag_event_list", std::vector<int64_t>{}),
        rclcpp::Parameter("1_recovery_cloud_not_need_lock", true),
        rclcpp::Parameter("2_recovery_cloud_not_need_lock", true),
      }));
    for (const auto & action : {arm, wheel, task}) {
      node_actions.emplace(action->name, action);
    }
  }

  Scene(const Scene &) = delete;
  Scene & operator=(const Scene &) = delete;

  // What a revertible tree node does when an error joins an action.
  void Hold(FakeAction & action, int errornum)
  {
    action.err_set.insert(errornum);
    manager.RecorderErr(errornum);
  }

  void Pass() {manager.RecoveryException(node_actions);}

  std::vector<int> Queue()
  {
    std::lock_guard<std::mutex> lock(manager.recovery_mutex);
    std::vector<int> numbers;
    for (const auto & err : manager.recovery_queue) {
      numbers.push_back(err->errornum);
    }
    return numbers;
  }

  std::set<int> Recorded()
  {
    std::lock_guard<std::mutex> lock(manager.recovery_mutex);
    return manager.recovery_set;
  }

  int Calls() const
  {
    int calls = 0;
    for (const auto & action : {arm, wheel, task}) {
      calls += action->perform_calls + action->undo_calls;
    }
    return calls;
  }

  ErrorManager manager;
  std::shared_ptr<FakeAction> arm = std::make_shared<FakeAction>("lock_arm");
  std::shared_ptr<FakeAction> wheel = std::make_shared<FakeAction>("lock_wheel_action");
  std::shared_ptr<FakeAction> task = std::make_shared<FakeAction>("pause_task_action");
  std::unordered_map<std::string, std::shared_ptr<NonRepeatNodeAction>> node_actions;
};

using Lines = std::vector<std::string>;

TEST(RecoveryPass, RecorderErrQueuesARegisteredErrorOnce)
{
  Scene s;
  LogCapture log;
  s.manager.RecorderErr(1);
  s.manager.RecorderErr(1);
  s.manager.RecorderErr(99);
  EXPECT_EQ(log.Lines(), (Lines{"INFO Record err 1", "INFO Record err 99",
      "INFO Err 99 not regiester, record failed"}));
  EXPECT_EQ(s.Queue(), (std::vector<int>{1}));
  EXPECT_EQ(s.Recorded(), (std::set<int>{1}));
}

TEST(RecoveryPass, EmptyQueueDoesNothing)
{
  Scene s;
  LogCapture log;
  s.Pass();
  EXPECT_TRUE(log.Lines().empty());
  EXPECT_EQ(s.Calls(), 0);
}

TEST(RecoveryPass, ErrorsThatMayNotBeReleasedCycleSilently)
{
  Scene s;
  SetCloudLock(true);
  s.Hold(*s.wheel, 3);  // no conditions at all
  s.Hold(*s.wheel, 1);  // its condition does not hold
  LogCapture log;
  for (const auto & expected : {std::vector<int>{1, 3}, std::vector<int>{3, 1},
      std::vector<int>{1, 3}})
  {
    s.Pass();
    EXPECT_EQ(s.Queue(), expected);
  }
  EXPECT_TRUE(log.Lines().empty());
  EXPECT_EQ(s.Calls(), 0);
  EXPECT_EQ(s.wheel->err_set, (std::set<int>{1, 3}));
  EXPECT_EQ(s.Recorded(), (std::set<int>{1, 3}));

  // Once the condition holds, error 1 lets go; 3 keeps the wheels locked.
  SetCloudLock(false);
  s.Pass();
  s.Pass();
  EXPECT_EQ(log.Lines(), (Lines{"INFO Error 1 can try recovery", "INFO Error 1 recovery success"}));
  EXPECT_EQ(s.Queue(), (std::vector<int>{3}));
  EXPECT_EQ(s.wheel->err_set, (std::set<int>{3}));
  EXPECT_EQ(s.Calls(), 0);
}

TEST(RecoveryPass, OnlyTheLastHolderUndoesASharedAction)
{
  Scene s;
  s.Hold(*s.wheel, 1);
  s.Hold(*s.wheel, 2);
  LogCapture log;
  s.Pass();
  EXPECT_EQ(log.Lines(), (Lines{"INFO Error 1 can try recovery", "INFO Error 1 recovery success"}));
  EXPECT_EQ(s.wheel->undo_calls, 0);
  EXPECT_EQ(s.wheel->err_set, (std::set<int>{2}));
  EXPECT_EQ(s.Queue(), (std::vector<int>{2}));

  s.Pass();
  EXPECT_EQ(s.wheel->undo_calls, 1);
  EXPECT_TRUE(s.wheel->err_set.empty());
  EXPECT_TRUE(s.Queue().empty());
  EXPECT_TRUE(s.Recorded().empty());
  EXPECT_EQ(s.Calls(), 1);
}

TEST(RecoveryPass, ReleasesEveryActionTheErrorHolds)
{
  Scene s;
  s.Hold(*s.task, 1);
  s.Hold(*s.arm, 1);
  s.Hold(*s.wheel, 1);
  s.Hold(*s.wheel, 2);
  s.Pass();
  EXPECT_EQ(s.arm->undo_calls, 1);
  EXPECT_EQ(s.task->undo_calls, 1);
  EXPECT_EQ(s.wheel->undo_calls, 0);
  EXPECT_TRUE(s.arm->err_set.empty());
  EXPECT_TRUE(s.task->err_set.empty());
  EXPECT_EQ(s.wheel->err_set, (std::set<int>{2}));
  EXPECT_EQ(s.Queue(), (std::vector<int>{2}));
}

TEST(RecoveryPass, FailedUndoRollsBackWhatThePassUndid)
{
  // Error 1 holds all three actions; actions are visited by name, so the arm
  // is undone before the wheel unlock fails and the task is never reached.
  struct Case
  {
    const char * what;
    bool arm_also_held_by_2;
    bool arm_relock_succeeds;
    std::set<int> arm_holders;
    int arm_calls;  // undo and perform
  };
  const Case cases[] = {
    {"arm relocked for error 1", false, true, {1}, 2},
    {"arm still held by error 2", true, true, {2}, 0},
    {"arm relock fails", false, false, {}, 2},
  };
  for (const auto & c : cases) {
    SCOPED_TRACE(c.what);
    Scene s;
    s.Hold(*s.arm, 1);
    s.Hold(*s.wheel, 1);
    s.Hold(*s.task, 1);
    if (c.arm_also_held_by_2) {
      s.Hold(*s.arm, 2);
    }
    s.wheel->undo_succeeds = false;
    s.arm->perform_succeeds = c.arm_relock_succeeds;
    LogCapture log;
    s.Pass();
    EXPECT_EQ(log.Lines(), (Lines{"INFO Error 1 can try recovery",
        "ERROR ErrorCode: 101700008, recovery error 1 failed, try rollback operation"}));
    EXPECT_EQ(s.arm->err_set, c.arm_holders);
    EXPECT_EQ(s.arm->undo_calls + s.arm->perform_calls, c.arm_calls);
    EXPECT_EQ(s.wheel->err_set, (std::set<int>{1}));
    EXPECT_EQ(s.wheel->undo_calls, 1);
    EXPECT_EQ(s.task->err_set, (std::set<int>{1}));
    EXPECT_EQ(s.task->undo_calls, 0);
    EXPECT_EQ(s.Queue(), c.arm_also_held_by_2 ? (std::vector<int>{2, 1}) : (std::vector<int>{1}));
    EXPECT_EQ(s.Recorded().count(1), 1u);
  }
}

TEST(RecoveryPass, ErrorRecordedAgainDuringItsPassTakesAnotherTurn)
{
  Scene s;
  // A tick of the error that joins an action while the pass has it out.
  s.Hold(*s.wheel, 1);
  s.wheel->during_undo = [&s]() {s.manager.RecorderErr(1);};
  s.Pass();
  EXPECT_EQ(s.Queue(), (std::vector<int>{1}));
  EXPECT_EQ(s.Recorded(), (std::set<int>{1}));
  LogCapture log;
  s.Pass();
  EXPECT_EQ(log.Lines(), (Lines{"INFO Error 1 can try recovery", "INFO Error 1 recovery success"}));
  EXPECT_EQ(s.Calls(), 1);
  EXPECT_TRUE(s.Queue().empty());

  // When that pass fails instead, the error stands in the queue twice.
  s.Hold(*s.wheel, 1);
  s.wheel->undo_succeeds = false;
  s.Pass();
  EXPECT_EQ(s.Queue(), (std::vector<int>{1, 1}));
}

TEST(RecoveryPass, WithoutActionsAReleasableErrorIsReleasedWithoutCalls)
{
  Scene s;
  s.Hold(*s.wheel, 1);
  s.node_actions.clear();
  LogCapture log;
  s.Pass();
  EXPECT_EQ(log.Lines(), (Lines{"INFO Error 1 can try recovery", "INFO Error 1 recovery success"}));
  EXPECT_TRUE(s.Queue().empty());
  EXPECT_EQ(s.Calls(), 0);
}

// A tick of the error that runs when its pass comes (a second thread holding
// the error's mutex) makes the pass wait after it has taken the error out,
// before it even asks the conditions; once the tick is over the pass goes on,
// and it keeps the mutex through every undo and every re-perform of a
// rollback, so no tick of the error can come in between.
TEST(RecoveryPass, HoldsTheErrorsMutexForTheWholePass)
{
  struct Case
  {
    const char * what;
    bool wheel_undo_succeeds;
    Lines log_after_the_tick;
    int arm_performs;
  };
  const Case cases[] = {
    {"undone", true, {"INFO Error 1 can try recovery", "INFO Error 1 recovery success"}, 0},
    {"rolled back", false, {"INFO Error 1 can try recovery",
        "ERROR ErrorCode: 101700008, recovery error 1 failed, try rollback operation"}, 1},
  };
  for (const auto & c : cases) {
    SCOPED_TRACE(c.what);
    Scene s;
    s.Hold(*s.arm, 1);
    s.Hold(*s.wheel, 1);
    s.wheel->undo_succeeds = c.wheel_undo_succeeds;
    std::mutex & error_mutex = s.manager.registered_errors.at(1)->mutex;
    std::vector<std::string> held;  // filled by the pass's thread only
    const auto note = [&held, &error_mutex](const char * step) {
        held.push_back(std::string(step) + (lock_probe::HeldElsewhere(error_mutex) ? "" : " free"));
      };
    s.arm->during_undo = [&note] {note("arm undo");};
    s.arm->during_perform = [&note] {note("arm re-perform");};
    s.wheel->during_undo = [&note] {note("wheel undo");};

    std::unique_lock<std::mutex> tick(error_mutex);
    LogCapture log;
    auto pass = std::async(std::launch::async, [&s] {s.Pass();});
    ASSERT_TRUE(wait_until::WaitUntil([&s] {return s.Queue().empty();}))
      << "the pass never took the error out";
    EXPECT_EQ(pass.wait_for(std::chrono::milliseconds(500)), std::future_status::timeout);
    EXPECT_TRUE(log.Lines().empty());

    tick.unlock();
    ASSERT_EQ(pass.wait_for(wait_until::kDeadline), std::future_status::ready);
    pass.get();
    EXPECT_EQ(log.Lines(), c.log_after_the_tick);
    std::vector<std::string> expected_held = {"arm undo", "wheel undo"};
    if (c.arm_performs != 0) {
      expected_held.push_back("arm re-perform");
    }
    EXPECT_EQ(held, expected_held);
    EXPECT_EQ(s.arm->perform_calls, c.arm_performs);
    EXPECT_FALSE(lock_probe::HeldElsewhere(error_mutex));
  }
}

}  // namespace
}  // namespace exception_handle_center
