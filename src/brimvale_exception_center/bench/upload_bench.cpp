// How long an Upload tick holds its tree worker, with the cloud server
// reachable and unreachable (it must not wait for the network either way),
// and how many completions per second the completion thread finishes.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdarg>
#include <memory>
#include <string>
#include <vector>

#include "behaviortree_cpp_v3/bt_factory.h"
#include "exception_handle_center/diag_robot_status.hpp"
#include "exception_handle_center/error/brimvale_error.hpp"
#include "exception_handle_center/tree_node/non_revertible_repeat_node.hpp"
#include "../test/upload_test_support.hpp"

namespace
{

// Completion lines counted by their format, without formatting or keeping
// them: the benchmark produces far too many to keep.
std::atomic<std::size_t> g_completions{0};

void CountCompletions(
  const rcutils_log_location_t *, int, const char *, rcutils_time_point_value_t,
  const char * format, va_list *)
{
  const std::string text(format);
  if (text == "Error upload success" || text.find("AsyncCompleteRpc") != std::string::npos) {
    ++g_completions;
  }
}

using exception_handle_center::g_error_upload_client;
using exception_handle_center::g_node;

// A node whose upload client targets a plaintext server on 127.0.0.1, or a
// port nothing listens on, with error 44 configured for upload when idle.
class UploadBench
{
public:
  explicit UploadBench(bool reachable)
  : uuid_("BRIMVALE_HARDWARE_UUID", upload_test::kUuid),
    server_(upload_test::ServerKind::Plaintext),
    session_({upload_test::StringOverride("error_upload_server_crt", ""),
        upload_test::StringOverride("error_upload_server_address",
        reachable ? server_.Address() :
        "127.0.0.1:" + std::to_string(upload_test::UnusedPort()))})
  {
    rcutils_logging_set_output_handler(&CountCompletions);
    upload_test::SetNodeLogLevel(RCUTILS_LOG_SEVERITY_INFO);
    exception_handle_center::CreateErrorUploadClient();
    auto error = std::make_shared<exception_handle_center::BrimvaleError>(44, g_node);
    error->status_actions[diag_robot_status::Idle].upload_content = "battery low";
    g_node->error_manager.upload_errors[diag_robot_status::Idle][44] = error;

    factory_.registerNodeType<exception_handle_center::UploadNode>("Upload");
    auto blackboard = BT::Blackboard::create();
    blackboard->set("cur_err", 44);
    blackboard->set("robot_status", diag_robot_status::Idle);
    tree_ = factory_.createTreeFromText(
      "<root main_tree_to_execute=\"T\"><BehaviorTree ID=\"T\">"
      "<Upload current_err=\"{cur_err}\" diag_robot_status=\"{robot_status}\"/>"
      "</BehaviorTree></root>", blackboard);
  }

  ~UploadBench()
  {
    exception_handle_center::ReleaseErrorUploadClient();
  }

  BT::Tree & Tree() {return tree_;}

private:
  upload_test::ScopedEnv uuid_;
  upload_test::CloudServer server_;
  upload_test::NodeSession session_;
  BT::BehaviorTreeFactory factory_;
  BT::Tree tree_;
};

void BM_UploadTick(benchmark::State & state)
{
  UploadBench bench(state.range(0) != 0);
  for (auto _ : state) {
    benchmark::DoNotOptimize(bench.Tree().tickRoot());
  }
  state.SetLabel(state.range(0) ? "reachable" : "unreachable");
}
BENCHMARK(BM_UploadTick)->Arg(1)->Arg(0)->UseRealTime();

// Starts a batch of calls and waits until the completion thread has logged
// every outcome.
void BM_Completions(benchmark::State & state)
{
  UploadBench bench(state.range(0) != 0);
  const auto client = g_error_upload_client;
  robot_api_server::AddMsgRemindReq request;
  request.set_robotid(client->robot_id);
  request.set_level(robot_api_server::MsgRemindLevelError);
  request.set_msg("battery low");
  constexpr std::size_t kBatch = 1000;
  for (auto _ : state) {
    const std::size_t before = g_completions.load();
    for (std::size_t i = 0; i < kBatch; ++i) {
      client->AddMsgRemind(request);
    }
    upload_test::WaitFor(
      [before] {return g_completions.load() >= before + kBatch;},
      std::chrono::seconds(120));
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kBatch));
  state.SetLabel(state.range(0) ? "reachable" : "unreachable");
}
BENCHMARK(BM_Completions)->Arg(1)->Arg(0)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
