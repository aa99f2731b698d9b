// Cost of one tick of a tree of 24 condition/action pairs, on the configured
// node without any peer: every pair is Fallback(Inverter(condition), action),
// so an action runs only when its condition holds.
//
//   NoReaction  - the error has no reaction: 24 table lookups that fail.
//   HeldActions - the error needs pause/wheel/arm while idle and already holds
//                 all three: 24 lookups that succeed (INFO lines filtered by
//                 the logger level) and 24 revertible nodes that only find the
//                 error among the holders, with no service call.
//
// Run by hand after building, with the workspace sourced:
//   build/brimvale_exception_center/tree_tick_bench

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "behaviortree_cpp_v3/bt_factory.h"
#include "exception_handle_center/diag_robot_status.hpp"
#include "exception_handle_center/exception_handle_center.hpp"
#include "exception_handle_center/grpc/error_upload.hpp"
#include "lifecycle_msgs/msg/state.hpp"
#include "rcutils/logging.h"
#include "rclcpp/rclcpp.hpp"

namespace
{

using exception_handle_center::g_node;

const char kParameters[] = R"(exception_handle_center:
  ros__parameters:
    error_code_list: [12, 77]
    diag_event_list: [99]
    12_idle_need_pause_task: true
    12_idle_need_lock_wheel: true
    12_idle_need_lock_arm: true
)";

std::string Pair(const std::string & condition, const std::string & action, bool status_port)
{
  const std::string ports = R"( current_err="{cur_err}")";
  const std::string status = R"( diag_robot_status="{robot_status}")";
  return "<Fallback><Inverter><" + condition + ports + status + "/></Inverter><" + action +
         ports + (status_port ? status : "") + "/></Fallback>";
}

std::string TreeXml(const std::vector<std::string> & pairs)
{
  std::string body;
  for (std::size_t i = 0; i < 24; ++i) {
    body += pairs[i % pairs.size()];
  }
  return R"(<root main_tree_to_execute="Main"><BehaviorTree ID="Main"><Sequence>)" + body +
         "</Sequence></BehaviorTree></root>";
}

void TickTree(benchmark::State & state, const std::string & xml, int errornum)
{
  auto blackboard = BT::Blackboard::create();
  auto tree = g_node->factory.createTreeFromText(xml, blackboard);
  blackboard->set("cur_err", errornum);
  blackboard->set("robot_status", diag_robot_status::Idle);
  for (auto _ : state) {
    benchmark::DoNotOptimize(tree.tickRoot());
  }
}

void NoReaction(benchmark::State & state)
{
  // All eleven pairs, cycled; none of the actions runs, so no peer is needed.
  const std::vector<std::string> pairs = {
    Pair("IsNeedSpeak", "Speak", true),
    Pair("IsNeedUpload", "Upload", true),
    Pair("IsNeedPauseTask", "PauseTask", false),
    Pair("IsNeedLockWheel", "LockWheel", false),
    Pair("IsNeedReturnTmpPoint", "ReturnTmpPoint", false),
    Pair("IsNeedTrigTempSupply", "TrigTempSupply", true),
    Pair("IsNeedDisplay", "Display", true),
    Pair("IsNeedCancelCurTask", "CancelCurTask", false),
    Pair("IsNeedLockArm", "LockArm", false),
    Pair("IsNeedRestartService", "RestartSystemdService", true),
    Pair("IsNeedStopProcter", "StopProcter", false),
  };
  TickTree(state, TreeXml(pairs), 77);
}

void HeldActions(benchmark::State & state)
{
  for (auto & name_action : g_node->node_actions) {
    name_action.second->err_set.insert(12);
  }
  const std::vector<std::string> pairs = {
    Pair("IsNeedPauseTask", "PauseTask", false),
    Pair("IsNeedLockWheel", "LockWheel", false),
    Pair("IsNeedLockArm", "LockArm", false),
  };
  TickTree(state, TreeXml(pairs), 12);
}

BENCHMARK(NoReaction);
BENCHMARK(HeldActions);

}  // namespace

int main(int argc, char ** argv)
{
  const std::string params_file =
    "/tmp/tree_tick_bench_" + std::to_string(::getpid()) + ".yaml";
  std::ofstream(params_file) << kParameters;
  const char * ros_args[] = {argv[0], "--ros-args", "--params-file", params_file.c_str()};
  rclcpp::init(4, ros_args);
  // Measure the nodes, not the console.
  if (rcutils_logging_set_logger_level("exception_handle_center", RCUTILS_LOG_SEVERITY_WARN) !=
    RCUTILS_RET_OK)
  {
    std::fprintf(stderr, "cannot set the log level\n");
  }

  g_node = std::make_shared<exception_handle_center::ExceptionHandleCenter>();
  const auto state = g_node->configure();
  std::remove(params_file.c_str());
  if (state.id() != lifecycle_msgs::msg::State::PRIMARY_STATE_INACTIVE) {
    std::fprintf(stderr, "configure failed\n");
    return 1;
  }

  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  exception_handle_center::ReleaseErrorUploadClient();
  g_node.reset();
  rclcpp::shutdown();
  return 0;
}
