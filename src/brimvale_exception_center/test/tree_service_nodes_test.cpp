// The five service-call nodes against fake peers that answer, answer late,
// answer with success false, or are absent.

#include <chrono>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "exception_handle_center/diag_robot_status.hpp"
#include "rcutils/logging.h"
#include "tree_test_env.hpp"

namespace tree_test
{
namespace
{

using diag_robot_status::DiagRobotStatus;
using exception_handle_center::g_node;
using namespace std::chrono_literals;

// Wires only the error input, for the nodes that declare no status port.
std::string Action(const std::string & id)
{
  return "<" + id + R"( current_err="{cur_err}"/>)";
}

// Wires both inputs, for the actions that also declare an untyped status port.
std::string ActionWithStatus(const std::string & id)
{
  return "<" + id + R"( current_err="{cur_err}" diag_robot_status="{robot_status}"/>)";
}

// The four nodes that send a fixed request and ignore the reply's content.
struct FixedRequestCase
{
  std::string node;                 // tree node element
  std::string start_line;           // INFO line with the error number; empty: none
  std::string server;               // fully qualified service name
  std::function<void(bool)> start;  // offers the peer, answering with this success
  std::function<std::size_t()> request_count;
  std::function<bool()> request_is_right;  // the last request has the node's fields
  // The node's own ERROR line that follows the transport error when the peer is absent.
  std::string error_line;
};

// The lambdas hold references to `peers`, so the returned cases are only usable while that Peers
// object lives.
std::vector<FixedRequestCase> FixedRequestCases(Peers & peers)
{
  auto & task = peers.task_center;
  auto & bottom = peers.bottom;
  // Makes a checker for one task_center command: the last request must have this type and cmd and
  // empty params.
  auto task_request = [&task](int type, int cmd) {
      return [&task, type, cmd]() {
               const auto requests = task.Requests();
               return !requests.empty() && requests.back().type == type &&
                      requests.back().cmd == cmd && requests.back().params.empty();
             };
    };
  auto start_task = [&task](bool success) {task.Start(0ms, success);};
  auto task_count = [&task]() {return task.Requests().size();};
  // TrigTempSupply has no start line, so its INFO check is skipped.
  return {
    {Action("ReturnTmpPoint"), "errornum 12, do return tmp point action", "/do_task", start_task,
      task_count, task_request(10, 105),
      "ErrorCode: 101700016, Return tmp point node distribute failed"},
    {Action("CancelCurTask"), "errornum 12, do cancel cur task action", "/do_task", start_task,
      task_count, task_request(7, 503), "ErrorCode: 101700017, cancel cur task distribute failed"},
    {ActionWithStatus("TrigTempSupply"), "", "/do_task", start_task, task_count,
      task_request(400, 103), "ErrorCode: 101700016, trig temp supply node distribute failed"},
    {Action("StopProcter"), "errornum 12, do stop procter action", "/bottom_operate",
      [&bottom](bool success) {bottom.Start(0ms, success);},
      [&bottom]() {return bottom.Requests().size();},
      [&bottom]() {
        // The StopProcter request must have every bottom field at zero.
        const auto requests = bottom.Requests();
        return !requests.empty() && requests.back().operate_type == 0 &&
               requests.back().light_mode == 0 && requests.back().max_speed == 0.0f &&
               requests.back().lock_state == 0;
      },
      "ErrorCode: 101700012, DoStopProcterNode failed"},
  };
}

TEST_F(TreeTest, FixedRequestNodesSendTheirRequestAndIgnoreTheReply)
{
  for (const auto & c : FixedRequestCases(peers())) {
    SCOPED_TRACE(c.node);
    // The content of the reply is not looked at: success false still counts.
    for (const bool reply_success : {true, false}) {
      // Starts or restarts the peer with this reply. The second pass again expects a count of 1
      // after its first tick.
      c.start(reply_success);
      LogCapture::Clear();
      auto built = Build(c.node, 12);
      EXPECT_EQ(built.Tick(), BT::NodeStatus::SUCCESS);
      EXPECT_EQ(c.request_count(), 1u);
      EXPECT_TRUE(c.request_is_right());
      EXPECT_TRUE(LogCapture::Texts(RCUTILS_LOG_SEVERITY_ERROR).empty());
      if (!c.start_line.empty()) {
        EXPECT_TRUE(LogCapture::Contains(RCUTILS_LOG_SEVERITY_INFO, c.start_line));
      }
      // Repeatable: every tick calls again.
      EXPECT_EQ(built.Tick(), BT::NodeStatus::SUCCESS);
      EXPECT_EQ(c.request_count(), 2u);
    }
    // Three cases share the task_center peer, so it is stopped before the next case starts it
    // again.
    peers().StopAll();
  }
}

// TreeTest::SetUp stops every peer, so each service is absent here.
TEST_F(TreeTest, FixedRequestNodesFailWhenThePeerIsAbsent)
{
  for (const auto & c : FixedRequestCases(peers())) {
    SCOPED_TRACE(c.node);
    LogCapture::Clear();
    EXPECT_EQ(Build(c.node, 12).Tick(), BT::NodeStatus::FAILURE);
    EXPECT_EQ(
      LogCapture::Texts(RCUTILS_LOG_SEVERITY_ERROR),
      (std::vector<std::string>{"ErrorCode: 101400002, Server:" + c.server + " not exist",
        c.error_line}));
  }
}

// stop_procter_timeout is read on each tick. A zero wait cannot cover the 300 ms reply.
TEST_F(TreeTest, StopProcterWaitsStopProcterTimeoutReadAtEveryTick)
{
  peers().bottom.Start(300ms);
  const std::string stop = Action("StopProcter");

  g_node->set_parameter(rclcpp::Parameter("stop_procter_timeout", 0));
  EXPECT_EQ(Build(stop, 12).Tick(), BT::NodeStatus::FAILURE);
  EXPECT_EQ(
    LogCapture::Texts(RCUTILS_LOG_SEVERITY_ERROR),
    (std::vector<std::string>{"ErrorCode: 101400003, SyncCallService server:/bottom_operate timeout",
      "ErrorCode: 101700012, DoStopProcterNode failed"}));

  // Seconds whose milliseconds do not fit 32 bits are still a long wait, not
  // a wrapped-around negative one.
  for (const int64_t seconds :
    {int64_t{3}, int64_t{4294967}, int64_t{1} << 40, std::numeric_limits<int64_t>::max()})
  {
    LogCapture::Clear();
    g_node->set_parameter(rclcpp::Parameter("stop_procter_timeout", seconds));
    EXPECT_EQ(Build(stop, 12).Tick(), BT::NodeStatus::SUCCESS) << seconds;
    EXPECT_TRUE(LogCapture::Texts(RCUTILS_LOG_SEVERITY_ERROR).empty()) << seconds;
  }
}

// An unreadable error makes the node return SUCCESS after one INFO line, sending nothing to the
// peer.
TEST_F(TreeTest, ServiceNodeWithoutReadableErrorDoesNothing)
{
  peers().task_center.Start();
  EXPECT_EQ(Build(R"(<CancelCurTask current_err="{no_entry}"/>)", 12).Tick(),
    BT::NodeStatus::SUCCESS);
  EXPECT_EQ(
    LogCapture::Texts(RCUTILS_LOG_SEVERITY_INFO),
    std::vector<std::string>{"get cur_err failed, ignored"});
  EXPECT_TRUE(peers().task_center.Requests().empty());
}

// One RestartSystemdService scenario: the tree, the blackboard values, how the controller peer
// behaves, and the result, request and log lines expected.
struct RestartCase
{
  std::string name;
  std::string tree;
  int errornum;
  DiagRobotStatus status;
  // Absent means no controller peer. Succeeds and Refuses set the success field that the peer
  // replies with.
  enum class Peer { kAbsent, kSucceeds, kRefuses } peer;
  BT::NodeStatus result;
  std::string expected_service;  // empty: no request may reach the peer
  std::vector<std::string> errors;
  std::string info;  // an INFO line that must be there; empty: none checked
};

TEST_F(TreeTest, RestartSystemdServiceRestartsTheConfiguredService)
{
  using Peer = RestartCase::Peer;
  const std::string restart = ActionWithStatus("RestartSystemdService");
  const std::string clear_then_restart =
    R"(<Sequence><ClearRobotStatus diag_robot_status="{robot_status}"/>)" + restart +
    "</Sequence>";
  // 34 wants a restart but names no service. Error 12 has nothing for Map2d, 4242 is unknown, a
  // literal status still returns SUCCESS without a request, and 56 reaches zero.service only once
  // the status is cleared.
  const std::vector<RestartCase> cases = {
    {"restart done", restart, 12, DiagRobotStatus::Idle, Peer::kSucceeds,
      BT::NodeStatus::SUCCESS, "twelve.service", {}, "errornum 12, do restart service action"},
    {"restart refused", restart, 12, DiagRobotStatus::Idle, Peer::kRefuses,
      BT::NodeStatus::FAILURE, "twelve.service",
      {"ErrorCode: 101700020, restart service twelve.service failed"}, ""},
    {"controller absent", restart, 12, DiagRobotStatus::Idle, Peer::kAbsent,
      BT::NodeStatus::FAILURE, "",
      {"ErrorCode: 101400002, Server:/service_ctrl not exist",
        "ErrorCode: 101700020, restart service twelve.service failed"}, ""},
    {"no service name", restart, 34, DiagRobotStatus::Idle, Peer::kSucceeds,
      BT::NodeStatus::FAILURE, "", {}, "Error 34 restart service name is null"},
    {"not configured for the status", restart, 12, DiagRobotStatus::Map2d, Peer::kSucceeds,
      BT::NodeStatus::FAILURE, "", {}, "can not find error 12 in need restart service err list"},
    {"unknown error", restart, 4242, DiagRobotStatus::Idle, Peer::kSucceeds,
      BT::NodeStatus::FAILURE, "", {}, "can not find error 4242 in need restart service err list"},
    {"literal status", R"(<RestartSystemdService current_err="{cur_err}" diag_robot_status="1"/>)",
      12, DiagRobotStatus::Idle, Peer::kSucceeds, BT::NodeStatus::SUCCESS, "", {},
      "get robot_status failed, ignored"},
    {"cleared status", clear_then_restart, 56, DiagRobotStatus::Idle, Peer::kSucceeds,
      BT::NodeStatus::SUCCESS, "zero.service", {}, ""},
  };
  for (const auto & c : cases) {
    SCOPED_TRACE(c.name);
    // Stopped first in every case so that an absent case really has no peer and earlier requests
    // are not counted.
    peers().service_ctrl.Stop();
    if (c.peer != Peer::kAbsent) {
      peers().service_ctrl.Start(0ms, c.peer == Peer::kSucceeds);
    }
    LogCapture::Clear();
    EXPECT_EQ(Build(c.tree, c.errornum, c.status).Tick(), c.result);
    const auto requests = peers().service_ctrl.Requests();
    if (c.expected_service.empty()) {
      EXPECT_TRUE(requests.empty());
    } else {
      ASSERT_EQ(requests.size(), 1u);
      // Every restart request must carry ctrl_type 2 and the configured service name.
      EXPECT_EQ(requests[0].ctrl_type, 2);
      EXPECT_EQ(requests[0].service_name, c.expected_service);
    }
    EXPECT_EQ(LogCapture::Texts(RCUTILS_LOG_SEVERITY_ERROR), c.errors);
    if (!c.info.empty()) {
      EXPECT_TRUE(LogCapture::Contains(RCUTILS_LOG_SEVERITY_INFO, c.info));
    }
  }
}

}  // namespace
}  // namespace tree_test
