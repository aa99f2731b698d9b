// The shared revertible actions and the tree nodes that make errors their
// holders, against fake peers.

#include <chrono>
#include <cstdint>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "exception_handle_center/tree_node/node_action.hpp"
#include "exception_handle_center/tree_node/revertible_non_repeat_node.hpp"
#include "rcutils/logging.h"
#include "tree_test_env.hpp"

namespace tree_test
{
namespace
{

using exception_handle_center::g_node;
using exception_handle_center::NonRepeatNodeAction;
using namespace std::chrono_literals;

// Uses `at`, so an unknown name throws std::out_of_range and fails the test instead of giving a
// null pointer.
std::shared_ptr<NonRepeatNodeAction> ActionNamed(const std::string & name)
{
  return g_node->node_actions.at(name);
}

// The revertible nodes declare only the error input, as the manifest test checks, so no status is
// wired.
std::string LockWheel()
{
  return R"(<LockWheel current_err="{cur_err}"/>)";
}

// The first error to reach the wheel lock performs it. A second error only joins err_set, and each
// holder is recorded once in the recovery queue.
TEST_F(TreeTest, TwoErrorsShareOneWheelLock)
{
  peers().bottom.Start();
  EXPECT_EQ(Build(LockWheel(), 77).Tick(), BT::NodeStatus::SUCCESS);
  EXPECT_EQ(Build(LockWheel(), 88).Tick(), BT::NodeStatus::SUCCESS);

  // Exactly one bottom request for both errors. The field values below are the ones the lock
  // request must carry.
  const auto requests = peers().bottom.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].operate_type, 8);
  EXPECT_EQ(requests[0].lock_state, 2);
  EXPECT_EQ(requests[0].light_mode, 0);
  EXPECT_EQ(requests[0].max_speed, 0.0f);
  EXPECT_EQ(ActionNamed("lock_wheel_action")->err_set, (std::set<int>{77, 88}));
  // The recovery queue keeps tick order, 77 then 88.
  EXPECT_EQ(RecoveryQueue(), (std::vector<int>{77, 88}));
  EXPECT_TRUE(LogCapture::Contains(RCUTILS_LOG_SEVERITY_INFO, "Record err 77"));
  EXPECT_TRUE(LogCapture::Contains(RCUTILS_LOG_SEVERITY_INFO, "Record err 88"));

  // A holder ticked again: nothing called, nothing recorded again.
  LogCapture::Clear();
  // 77 is already a holder, so the node returns SUCCESS from err_set alone: no request, no second
  // queue entry, only a DEBUG line. The env lowers the logger level so that line is captured.
  EXPECT_EQ(Build(LockWheel(), 77).Tick(), BT::NodeStatus::SUCCESS);
  EXPECT_EQ(peers().bottom.Requests().size(), 1u);
  EXPECT_EQ(RecoveryQueue(), (std::vector<int>{77, 88}));
  EXPECT_TRUE(
    LogCapture::Contains(
      RCUTILS_LOG_SEVERITY_DEBUG, "Error 77 already in lock_wheel_action err_set"));
  EXPECT_FALSE(LogCapture::Contains(RCUTILS_LOG_SEVERITY_INFO, "Record err 77"));
}

// Two trees tick the same action at the same time from two threads.
TEST_F(TreeTest, ErrorsReachingTheSameActionAtOnceCallOnce)
{
  // Two workers tick at the same time while the first call is under way: the
  // second waits for it and only joins.
  peers().bottom.Start(300ms);
  auto first = Build(LockWheel(), 77);
  auto second = Build(LockWheel(), 88);
  BT::NodeStatus first_result = BT::NodeStatus::IDLE;
  // Which thread reaches the action first is not fixed. Either order must end with one request and
  // both errors held.
  std::thread worker([&]() {first_result = first.Tick();});
  EXPECT_EQ(second.Tick(), BT::NodeStatus::SUCCESS);
  worker.join();
  EXPECT_EQ(first_result, BT::NodeStatus::SUCCESS);
  EXPECT_EQ(peers().bottom.Requests().size(), 1u);
  EXPECT_EQ(ActionNamed("lock_wheel_action")->err_set, (std::set<int>{77, 88}));
}

// With no bottom peer the perform fails. It logs the transport error first and then the action's
// own line, and it adds no holder and no queue entry.
TEST_F(TreeTest, FailedPerformHoldsNothingAndIsTriedAgain)
{
  EXPECT_EQ(Build(LockWheel(), 77).Tick(), BT::NodeStatus::FAILURE);
  EXPECT_EQ(
    LogCapture::Texts(RCUTILS_LOG_SEVERITY_ERROR),
    (std::vector<std::string>{"ErrorCode: 101400002, Server:/bottom_operate not exist",
      "ErrorCode: 101700012, DoLockWheelAction failed"}));
  EXPECT_TRUE(ActionNamed("lock_wheel_action")->err_set.empty());
  EXPECT_TRUE(RecoveryQueue().empty());

  peers().bottom.Start();
  // The failed attempt left nothing behind, so the next error performs the call again and becomes
  // the only holder.
  EXPECT_EQ(Build(LockWheel(), 88).Tick(), BT::NodeStatus::SUCCESS);
  EXPECT_EQ(peers().bottom.Requests().size(), 1u);
  EXPECT_EQ(ActionNamed("lock_wheel_action")->err_set, (std::set<int>{88}));
  EXPECT_EQ(RecoveryQueue(), (std::vector<int>{88}));
}

TEST_F(TreeTest, EachRevertibleNodePerformsItsOwnAction)
{
  // PauseTask goes to task_center and LockArm to estop. Each has its own action object and
  // err_set.
  peers().task_center.Start();
  peers().estop.Start();
  EXPECT_EQ(Build(R"(<PauseTask current_err="{cur_err}"/>)", 99).Tick(), BT::NodeStatus::SUCCESS);
  EXPECT_EQ(Build(R"(<LockArm current_err="{cur_err}"/>)", 99).Tick(), BT::NodeStatus::SUCCESS);

  const auto pause = peers().task_center.Requests();
  ASSERT_EQ(pause.size(), 1u);
  EXPECT_EQ(pause[0].type, 7);
  EXPECT_EQ(pause[0].cmd, 504);
  EXPECT_TRUE(pause[0].params.empty());
  const auto arm = peers().estop.Requests();
  ASSERT_EQ(arm.size(), 1u);
  EXPECT_TRUE(arm[0].data);
  EXPECT_EQ(ActionNamed("pause_task_action")->err_set, (std::set<int>{99}));
  EXPECT_EQ(ActionNamed("lock_arm")->err_set, (std::set<int>{99}));
  // The wheel action, a separate object, is left untouched by the other two actions.
  EXPECT_TRUE(ActionNamed("lock_wheel_action")->err_set.empty());
  // Recorded once although it holds two actions.
  EXPECT_EQ(RecoveryQueue(), (std::vector<int>{99}));
}

// An unreadable error makes the node return SUCCESS without touching the action. A condition given
// the same input returns FAILURE instead.
TEST_F(TreeTest, RevertibleNodeWithoutReadableErrorLeavesTheActionAlone)
{
  peers().bottom.Start();
  EXPECT_EQ(Build(R"(<LockWheel current_err="{no_entry}"/>)", 77).Tick(),
    BT::NodeStatus::SUCCESS);
  EXPECT_EQ(
    LogCapture::Texts(RCUTILS_LOG_SEVERITY_INFO),
    std::vector<std::string>{"get cur_err failed, ignored"});
  EXPECT_TRUE(peers().bottom.Requests().empty());
  EXPECT_TRUE(ActionNamed("lock_wheel_action")->err_set.empty());
}

// Constructs the node by hand with an action name that was never registered, bypassing the
// factory.
TEST_F(TreeTest, RevertibleNodeWithoutItsActionFails)
{
  BT::NodeConfiguration config;
  config.blackboard = BT::Blackboard::create();
  config.blackboard->set("cur_err", 77);
  config.input_ports["current_err"] = "{cur_err}";
  // The configuration supplies the port mapping that the factory would normally supply from the
  // XML.
  exception_handle_center::RevertibleNonRepeatNode node("Lost", config, "no_such_action");
  // The constructor leaves `action` null when the name is not found.
  EXPECT_EQ(node.action, nullptr);
  EXPECT_EQ(node.executeTick(), BT::NodeStatus::FAILURE);
  EXPECT_EQ(
    LogCapture::Texts(RCUTILS_LOG_SEVERITY_ERROR),
    std::vector<std::string>{"ErrorCode: 101700015, action no_such_action not exist, error 77 "
      "not handled"});
  EXPECT_TRUE(RecoveryQueue().empty());
  // The lookup inserted nothing, so the bad name is absent from node_actions afterwards.
  EXPECT_EQ(g_node->node_actions.count("no_such_action"), 0u);
}

// Calls DoAction directly, with the test itself holding the action's mutex for the whole body.
TEST_F(TreeTest, DoActionPerformsOnlyWhenNobodyHoldsTheAction)
{
  auto wheel = ActionNamed("lock_wheel_action");
  std::lock_guard<std::mutex> lock(wheel->mutex);

  // Nobody holds it and the peer is absent: false, still nobody.
  EXPECT_FALSE(wheel->DoAction(77));
  EXPECT_TRUE(wheel->err_set.empty());

  peers().bottom.Start();
  // Once the peer answers, 77 becomes the holder after one request.
  EXPECT_TRUE(wheel->DoAction(77));
  EXPECT_EQ(wheel->err_set, (std::set<int>{77}));
  EXPECT_EQ(peers().bottom.Requests().size(), 1u);

  // Held by 77: 88 is not added and nothing is called.
  EXPECT_TRUE(wheel->DoAction(88));
  EXPECT_EQ(wheel->err_set, (std::set<int>{77}));
  EXPECT_EQ(peers().bottom.Requests().size(), 1u);
}

// The peers reply with success false, yet every undo returns true, so only getting a reply counts.
TEST_F(TreeTest, UndoRequestsAndAnyReplyCountsAsDone)
{
  // The peers refuse; the replies are not looked at.
  peers().task_center.Start(0ms, false);
  peers().bottom.Start(0ms, false);
  peers().estop.Start(0ms, false);
  EXPECT_TRUE(ActionNamed("pause_task_action")->RecoveryAction());
  EXPECT_TRUE(ActionNamed("lock_wheel_action")->RecoveryAction());
  EXPECT_TRUE(ActionNamed("lock_arm")->RecoveryAction());
  // DoActionUnlock on the wheel action sends a second bottom request. Its INFO line comes last,
  // after the three recovery lines.
  EXPECT_EQ(ActionNamed("lock_wheel_action")->DoActionUnlock(), BT::NodeStatus::SUCCESS);

  const auto resume = peers().task_center.Requests();
  ASSERT_EQ(resume.size(), 1u);
  EXPECT_EQ(resume[0].type, 7);
  EXPECT_EQ(resume[0].cmd, 505);
  // wheel[0] comes from RecoveryAction. The DoActionUnlock request at index 1 is counted but not
  // inspected.
  const auto wheel = peers().bottom.Requests();
  ASSERT_EQ(wheel.size(), 2u);
  EXPECT_EQ(wheel[0].operate_type, 8);
  EXPECT_EQ(wheel[0].lock_state, 1);
  const auto arm = peers().estop.Requests();
  ASSERT_EQ(arm.size(), 1u);
  EXPECT_FALSE(arm[0].data);
  EXPECT_EQ(
    LogCapture::Texts(RCUTILS_LOG_SEVERITY_INFO),
    (std::vector<std::string>{"Do recovery task", "Do unlock wheel", "do unlock arm",
      "DoLockWheelAction"}));
  EXPECT_TRUE(LogCapture::Texts(RCUTILS_LOG_SEVERITY_ERROR).empty());
}

// With no peers, each call logs its transport error and then its action line, in call order: three
// recoveries, then two DoActionUnlock calls.
TEST_F(TreeTest, UndoFailuresLogTheCallAndTheActionLine)
{
  EXPECT_FALSE(ActionNamed("pause_task_action")->RecoveryAction());
  EXPECT_FALSE(ActionNamed("lock_wheel_action")->RecoveryAction());
  EXPECT_FALSE(ActionNamed("lock_arm")->RecoveryAction());
  EXPECT_EQ(ActionNamed("pause_task_action")->DoActionUnlock(), BT::NodeStatus::FAILURE);
  EXPECT_EQ(ActionNamed("lock_arm")->DoActionUnlock(), BT::NodeStatus::FAILURE);
  EXPECT_EQ(
    LogCapture::Texts(RCUTILS_LOG_SEVERITY_ERROR),
    (std::vector<std::string>{
      "ErrorCode: 101400002, Server:/do_task not exist",
      "ErrorCode: 101700011, Do recovery task failed",
      "ErrorCode: 101400002, Server:/bottom_operate not exist",
      "ErrorCode: 101700013, unlock wheel failed",
      "ErrorCode: 101400002, Server:/robot/estop_service not exist",
      "ErrorCode: 101700019, DoUnlockArm failed",
      "ErrorCode: 101400002, Server:/do_task not exist",
      "ErrorCode: 101700010, DoPauseTaskAction failed",
      "ErrorCode: 101400002, Server:/robot/estop_service not exist",
      "ErrorCode: 101700018, DoLockArm failed"}));
}

// The timeout parameters are set between calls, so the results show they are read at call time
// rather than cached.
TEST_F(TreeTest, LockTimeoutsAreReadAtEachCall)
{
  // Peers that answer after 300 ms: a zero time-out cannot wait for them.
  peers().bottom.Start(300ms);
  peers().estop.Start(300ms);
  auto wheel = ActionNamed("lock_wheel_action");
  auto arm = ActionNamed("lock_arm");

  g_node->set_parameter(rclcpp::Parameter("lock_wheel_timeout", 0));
  g_node->set_parameter(rclcpp::Parameter("lock_arm_timeout", 0));
  EXPECT_EQ(wheel->DoActionUnlock(), BT::NodeStatus::FAILURE);
  // The wheel unlock always waits its fixed time.
  EXPECT_TRUE(wheel->RecoveryAction());
  EXPECT_EQ(arm->DoActionUnlock(), BT::NodeStatus::FAILURE);
  // Arm recovery waits for lock_arm_timeout too, so it times out with the zero value while the
  // wheel recovery does not.
  EXPECT_FALSE(arm->RecoveryAction());
  EXPECT_EQ(
    LogCapture::Texts(RCUTILS_LOG_SEVERITY_ERROR),
    (std::vector<std::string>{
      "ErrorCode: 101400003, SyncCallService server:/bottom_operate timeout",
      "ErrorCode: 101700012, DoLockWheelAction failed",
      "ErrorCode: 101400003, SyncCallService server:/robot/estop_service timeout",
      "ErrorCode: 101700018, DoLockArm failed",
      "ErrorCode: 101400003, SyncCallService server:/robot/estop_service timeout",
      "ErrorCode: 101700019, DoUnlockArm failed"}));

  // Seconds whose milliseconds do not fit 32 bits wait, rather than wrapping
  // into a negative or short wait.
  LogCapture::Clear();
  // 4294967 s is 4294967000 ms, above the signed 32-bit maximum of 2147483647. 1<<40 s and the
  // int64 maximum overflow even further when scaled to milliseconds. All three must let the 300 ms
  // peer answer.
  for (const int64_t seconds :
    {int64_t{4294967}, int64_t{1} << 40, std::numeric_limits<int64_t>::max()})
  {
    g_node->set_parameter(rclcpp::Parameter("lock_wheel_timeout", seconds));
    g_node->set_parameter(rclcpp::Parameter("lock_arm_timeout", seconds));
    EXPECT_EQ(wheel->DoActionUnlock(), BT::NodeStatus::SUCCESS) << seconds;
    EXPECT_EQ(arm->DoActionUnlock(), BT::NodeStatus::SUCCESS) << seconds;
    EXPECT_TRUE(arm->RecoveryAction()) << seconds;
  }
  EXPECT_TRUE(LogCapture::Texts(RCUTILS_LOG_SEVERITY_ERROR).empty());
}

// Registering under a name that is already taken keeps the existing pointer, and the map stays at
// three actions.
TEST_F(TreeTest, RegisteringATakenNameKeepsTheFirstAction)
{
  const auto original = ActionNamed("lock_arm");
  g_node->RegisterNodeAction(
    std::make_shared<exception_handle_center::LockArmAction>("lock_arm", nullptr));
  EXPECT_EQ(ActionNamed("lock_arm"), original);
  EXPECT_EQ(g_node->node_actions.size(), 3u);
}

// Init with one client nulled must fail and register nothing.
TEST_F(TreeTest, NodeActionInitNeedsEveryClient)
{
  // Keep the real actions and client aside, then put them back.
  const auto actions = g_node->node_actions;
  const auto estop_client = g_node->estop_client;
  g_node->node_actions.clear();
  g_node->estop_client = nullptr;
  // The saved actions and client are restored before any expectation, so later tests see the real
  // ones even if a check here fails.
  const bool made = exception_handle_center::NodeActionInit();
  const auto made_count = g_node->node_actions.size();
  g_node->estop_client = estop_client;
  g_node->node_actions = actions;

  EXPECT_FALSE(made);
  // Zero shows that no action was registered part-way before the null client stopped the init.
  EXPECT_EQ(made_count, 0u);
  EXPECT_EQ(
    LogCapture::Texts(RCUTILS_LOG_SEVERITY_ERROR),
    std::vector<std::string>{"ErrorCode: 101700015, ros srv client is nullptr"});
}

}  // namespace
}  // namespace tree_test
