#include "tree_test_env.hpp"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core_support/log_capture.hpp"

#include "exception_handle_center/grpc/error_upload.hpp"
#include "lifecycle_msgs/msg/state.hpp"
#include "rcutils/logging.h"

namespace tree_test
{

namespace
{

// Index of the first captured line that belongs to the running test.
std::atomic<std::size_t> g_first_line{0};
std::unique_ptr<Peers> g_peers;

const std::map<int, std::string> kSeverityPrefix = {
  {RCUTILS_LOG_SEVERITY_DEBUG, "DEBUG "},
  {RCUTILS_LOG_SEVERITY_INFO, "INFO "},
  {RCUTILS_LOG_SEVERITY_WARN, "WARN "},
  {RCUTILS_LOG_SEVERITY_ERROR, "ERROR "},
};

// The errors the tests use. 12 has every reaction while idle; 34 should
// restart a service but names none; 56 has reactions only without a status
// (reached after ClearRobotStatus); -3 locks the arm while idle; 77, 88 and 99
// have no reaction at all (the revertible nodes do not look).
const char kParameters[] = R"(exception_handle_center:
  ros__parameters:
    error_code_list: [12, 34, 56, -3, 77, 88]
    diag_event_list: [99]
    lock_wheel_timeout: 60
    lock_arm_timeout: 10
    stop_procter_timeout: 10
    12_idle_need_speak: true
    12_idle_speak_content: "speak twelve"
    12_idle_need_upload: true
    12_idle_upload_content: "upload twelve"
    12_idle_need_pause_task: true
    12_idle_need_lock_wheel: true
    12_idle_need_return_tmp_point: true
    12_idle_need_display: true
    12_idle_display_content: "display twelve"
    12_idle_need_cancel_cur_task: true
    12_idle_need_lock_arm: true
    12_idle_need_restart_service: true
    12_idle_restart_service_name: "twelve.service"
    12_idle_need_stop_procter: true
    12_idle_need_trig_temp_supply: true
    34_idle_need_restart_service: true
    56_need_display: true
    56_display_content: "display fifty-six"
    56_need_restart_service: true
    56_restart_service_name: "zero.service"
    -3_idle_need_lock_arm: true
)";

}  // namespace

void LogCapture::Install()
{
  core_support::LogCapture::Install();
}

void LogCapture::Clear()
{
  g_first_line = core_support::LogCapture::Size();
}

std::vector<std::string> LogCapture::Texts(int severity)
{
  const std::string & prefix = kSeverityPrefix.at(severity);
  std::vector<std::string> texts;
  const auto lines = core_support::LogCapture::Lines();
  for (std::size_t i = g_first_line; i < lines.size(); ++i) {
    if (lines[i].compare(0, prefix.size(), prefix) == 0) {
      texts.push_back(lines[i].substr(prefix.size()));
    }
  }
  return texts;
}

bool LogCapture::Contains(int severity, const std::string & text)
{
  const auto texts = Texts(severity);
  return std::find(texts.begin(), texts.end(), text) != texts.end();
}

bool LogCapture::Empty()
{
  return core_support::LogCapture::Size() == g_first_line;
}

TreeEnvironment::TreeEnvironment(int argc, char ** argv)
: argc_(argc), argv_(argv)
{
}

void TreeEnvironment::SetUp()
{
  params_file_ = "/tmp/tree_test_params_" + std::to_string(::getpid()) + ".yaml";
  std::ofstream(params_file_) << kParameters;

  std::vector<const char *> args(argv_, argv_ + argc_);
  args.insert(args.end(), {"--ros-args", "--params-file", params_file_.c_str()});
  rclcpp::init(static_cast<int>(args.size()), args.data());
  LogCapture::Install();
  // The DEBUG line of a revertible node that is ticked again is part of what
  // the tests look at.
  ASSERT_EQ(
    rcutils_logging_set_logger_level("exception_handle_center", RCUTILS_LOG_SEVERITY_DEBUG),
    RCUTILS_RET_OK);

  exception_handle_center::g_node =
    std::make_shared<exception_handle_center::ExceptionHandleCenter>();
  peer_node_ = std::make_shared<rclcpp::Node>("tree_test_peers");

  executor_ = std::make_shared<rclcpp::executors::MultiThreadedExecutor>(
    rclcpp::ExecutorOptions(), 8, true);
  executor_->add_node(exception_handle_center::g_node->get_node_base_interface());
  executor_->add_node(peer_node_);

  // Every callback group, the node's and the peers', is made before the
  // executor spins: one made later is not served by a spinning executor.
  // The peers watch the clients that configure makes.
  const auto state = exception_handle_center::g_node->configure();
  ASSERT_EQ(state.id(), lifecycle_msgs::msg::State::PRIMARY_STATE_INACTIVE);
  g_peers = std::make_unique<Peers>(peer_node_, *exception_handle_center::g_node);
  spinner_ = std::thread([this]() {executor_->spin();});
  // A cancel that comes before spin() starts would be lost.
  ASSERT_TRUE(WaitFor([this]() {return executor_->is_spinning();}));
}

void TreeEnvironment::TearDown()
{
  executor_->cancel();
  if (spinner_.joinable()) {
    spinner_.join();
  }
  g_peers.reset();
  exception_handle_center::ReleaseErrorUploadClient();
  executor_.reset();
  peer_node_.reset();
  exception_handle_center::g_node.reset();
  rclcpp::shutdown();
  std::remove(params_file_.c_str());
}

Peers & TreeEnvironment::peers()
{
  return *g_peers;
}

void TreeTest::SetUp()
{
  peers().StopAll();
  auto & node = *exception_handle_center::g_node;
  for (auto & name_action : node.node_actions) {
    name_action.second->err_set.clear();
  }
  {
    std::lock_guard<std::mutex> lock(node.error_manager.recovery_mutex);
    node.error_manager.recovery_queue.clear();
    node.error_manager.recovery_set.clear();
  }
  node.set_parameter(rclcpp::Parameter("lock_wheel_timeout", 60));
  node.set_parameter(rclcpp::Parameter("lock_arm_timeout", 10));
  node.set_parameter(rclcpp::Parameter("stop_procter_timeout", 10));
  LogCapture::Clear();
}

void TreeTest::TearDown()
{
  peers().StopAll();
}

BT::NodeStatus TreeTest::BuiltTree::Tick()
{
  return tree.tickRoot();
}

TreeTest::BuiltTree TreeTest::Build(
  const std::string & body, int errornum, diag_robot_status::DiagRobotStatus status)
{
  const std::string xml =
    R"(<root main_tree_to_execute="Main"><BehaviorTree ID="Main">)" + body +
    "</BehaviorTree></root>";
  BuiltTree built;
  built.blackboard = BT::Blackboard::create();
  built.tree = exception_handle_center::g_node->factory.createTreeFromText(xml, built.blackboard);
  // Written after the tree is built, as the dispatcher does.
  built.blackboard->set("cur_err", errornum);
  built.blackboard->set("robot_status", status);
  return built;
}

std::vector<int> TreeTest::RecoveryQueue()
{
  auto & manager = exception_handle_center::g_node->error_manager;
  std::lock_guard<std::mutex> lock(manager.recovery_mutex);
  std::vector<int> numbers;
  for (const auto & error : manager.recovery_queue) {
    numbers.push_back(error->errornum);
  }
  return numbers;
}

}  // namespace tree_test

int main(int argc, char ** argv)
{
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new tree_test::TreeEnvironment(argc, argv));
  return RUN_ALL_TESTS();
}
