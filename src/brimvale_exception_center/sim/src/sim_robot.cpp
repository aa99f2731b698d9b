/*
 * Builds a whole simulated robot around the real exception-handling node: a local cloud server, a
 * parameter overlay pointing the node at it, a ROS context, a log tap feeding the observer, and a
 * "sim_world" node that plays the peer topics and services. Start does these in order, then runs
 * the node's start-up as the executable does, keeping the node in g_node; a failed step returns
 * false with its reason in failure_. Tests then drive the node through the Publish, Call and
 * ChangeState methods and read its queue and workers. Stop tears everything down in reverse and is
 * also run by the destructor.
 */
#include "exception_handle_center/sim/sim_robot.hpp"

#include <cstdlib>
#include <exception>
#include <future>
#include <mutex>

#include "ament_index_cpp/get_package_share_directory.hpp"
#include "lifecycle_msgs/msg/state.hpp"
#include "rcutils/logging.h"

#include "exception_handle_center/exception_handle_center.hpp"
#include "exception_handle_center/grpc/error_upload.hpp"
#include "exception_handle_center/node_init.hpp"

namespace exception_handle_center
{
namespace sim
{
namespace
{

constexpr char kNodeName[] = "exception_handle_center";
constexpr char kPackageName[] = "brimvale_exception_center";
constexpr char kUuidVariable[] = "BRIMVALE_HARDWARE_UUID";
constexpr auto kServiceDeadline = std::chrono::seconds(30);
constexpr auto kTrackingPeriod = std::chrono::milliseconds(200);

// The simulation's own parameter values, in ROS's parameter file layout.
std::string OverlayText(const std::vector<std::pair<std::string, std::string>> & parameters)
{
  std::string text = std::string(kNodeName) + ":\n  ros__parameters:\n";
  for (const auto & parameter : parameters) {
    text += "    " + parameter.first + ": " + parameter.second + "\n";
  }
  return text;
}

}  // namespace

SimRobot::SimRobot(RobotObserver & observer, SimRobotOptions options)
: observer_(observer), options_(std::move(options))
{
}

SimRobot::~SimRobot()
{
  Stop();
}

bool SimRobot::Fail(const std::string & reason)
{
  // Always returns false, so a failing step can end Start with return Fail(...).
  failure_ = reason;
  return false;
}

bool SimRobot::Start()
{
  // The robot id the uploads carry comes from the device UUID.
  setenv(kUuidVariable, kSimDeviceUuid, 1);

  // A new cloud server for each Start; its address is needed for the overlay below.
  cloud_ = std::make_unique<SimCloudServer>(observer_);
  if (!cloud_->Start()) {
    return Fail("the cloud server could not listen on 127.0.0.1");
  }

  std::vector<std::string> params_files = options_.params_files;
  // With no files in the options, the package's example file is used; a missing package throws,
  // which ends Start.
  if (params_files.empty()) {
    try {
      params_files.push_back(
        ament_index_cpp::get_package_share_directory(kPackageName) +
        "/config/exception_handle_center.yaml");
    } catch (const std::exception & e) {
      return Fail(std::string("no example parameter file: ") + e.what());
    }
  }
  // Values are written into the overlay as YAML text, so string values carry their own quotes; the
  // address sends the node's uploads to the local cloud server.
  std::vector<std::pair<std::string, std::string>> parameters{
    {"error_upload_server_crt", "\"\""},
    {"error_upload_server_address", "\"" + cloud_->Address() + "\""},
  };
  parameters.insert(parameters.end(), options_.parameters.begin(), options_.parameters.end());
  overlay_ = std::make_unique<TempFile>("exception_handle_center_sim", OverlayText(parameters));
  if (overlay_->Path().empty()) {
    return Fail("the simulation's parameter file could not be written");
  }
  // The overlay is listed last, after the example file or the caller's files.
  params_files.push_back(overlay_->Path());

  std::vector<std::string> args{"exception_handle_center_sim", "--ros-args"};
  for (const auto & file : params_files) {
    args.push_back("--params-file");
    args.push_back(file);
  }
  // argv points into the strings of args, which must still exist during rclcpp::init.
  std::vector<const char *> argv;
  for (const auto & arg : args) {
    argv.push_back(arg.c_str());
  }
  rclcpp::init(
    static_cast<int>(argv.size()), argv.data(), rclcpp::InitOptions(),
    rclcpp::SignalHandlerOptions::All);
  // Set straight after init, so Stop shuts ROS down even when a later step fails.
  ros_started_ = true;

  // The journal places events and uploads at the DEBUG lines announcing them.
  tap_ = std::make_unique<LogTap>(kNodeName, observer_, options_.echo_log);
  if (rcutils_logging_set_logger_level(kNodeName, RCUTILS_LOG_SEVERITY_DEBUG) != RCUTILS_RET_OK) {
    return Fail("the node's logger could not be set to DEBUG");
  }

  // The world's topics, services and clients exist before the node is created, configured and
  // activated.
  if (!StartWorld()) {
    return false;
  }

  // As main: the node, then the executor, then Init before anything spins.
  g_node = std::make_shared<ExceptionHandleCenter>();
  if (options_.register_tree_nodes) {
    // Lets a test register its own tree node types on the node's factory before Init runs.
    options_.register_tree_nodes(g_node->factory);
  }
  // Eight threads, yielding before each execution, with a timeout of -1 so each wait blocks until
  // work arrives.
  executor_ = std::make_shared<rclcpp::executors::MultiThreadedExecutor>(
    rclcpp::ExecutorOptions(), 8, true, std::chrono::nanoseconds(-1));
  executor_->add_node(g_node->get_node_base_interface(), true);
  if (!Init(*g_node)) {
    return Fail("the node did not become active (see its ERROR lines)");
  }
  // The lambda holds its own shared_ptr to the executor, so spin stays valid until Stop joins the
  // thread.
  spinner_ = std::thread([executor = executor_]() {executor->spin();});

  // Each client waits up to 30 seconds; a node that is active but never offers these services
  // makes Start return false.
  if (!fault_client_->wait_for_service(kServiceDeadline) ||
    !change_state_client_->wait_for_service(kServiceDeadline))
  {
    return Fail("the node's services did not appear");
  }
  return true;
}

bool SimRobot::StartWorld()
{
  world_ = std::make_shared<rclcpp::Node>("sim_world");
  peers_ = std::make_unique<FakePeers>(world_, observer_);

  // State topics keep the last 10 messages; the fault topic and robot events keep 100, so bursts
  // are not dropped.
  const auto state_qos = rclcpp::QoS(rclcpp::KeepLast(10));
  fault_publisher_ = world_->create_publisher<brimvale_protocol::msg::ExceptionHandle>(
    "exception_handle", rclcpp::QoS(rclcpp::KeepLast(100)));
  fsm_publisher_ =
    world_->create_publisher<brimvale_protocol::msg::TaskCenterFsmStatus>("fsm_status", state_qos);
  robot_info_publisher_ = world_->create_publisher<brimvale_protocol::msg::RobotInfoLevelZero>(
    "robot_info_level_zero", state_qos);
  failure_publisher_ = world_->create_publisher<brimvale_protocol::msg::CurrentFailure>(
    "current_failure", state_qos);
  cloud_lock_publisher_ = world_->create_publisher<brimvale_protocol::msg::CloudLockWheel>(
    "cloud_lock_wheel", state_qos);
  localization_publisher_ =
    world_->create_publisher<brimvale_localization_ros_msgs::msg::LocalizationStatus>(
    "localization_status", state_qos);
  tracking_publisher_ = world_->create_publisher<brimvale_protocol::msg::SlamLocalizationTracking>(
    "/slam/localization/tracking", state_qos);
  tracking_timer_ = world_->create_wall_timer(
    kTrackingPeriod, [this]() {
      // Tracking goes out every 200 ms only while SetTrackingAlive(true) holds.
      if (tracking_alive_.load()) {
        brimvale_protocol::msg::SlamLocalizationTracking msg;
        msg.tracking = true;
        msg.score = 0.9F;
        tracking_publisher_->publish(msg);
      }
    });
  event_subscription_ = world_->create_subscription<brimvale_protocol::msg::RobotEvent>(
    "robot_event", rclcpp::QoS(rclcpp::KeepLast(100)),
    [this](const std::shared_ptr<brimvale_protocol::msg::RobotEvent> event) {
      // Runs on a world executor thread, of which there may be several, concurrently with the
      // node's logging.
      observer_.OnRobotEvent(*event);
    });
  fault_client_ =
    world_->create_client<brimvale_protocol::srv::ExceptionHandleSrv>("exception_handle");
  change_state_client_ = world_->create_client<lifecycle_msgs::srv::ChangeState>(
    std::string("/") + kNodeName + "/change_state");

  world_executor_ = std::make_shared<rclcpp::executors::MultiThreadedExecutor>(
    rclcpp::ExecutorOptions(), options_.world_threads);
  world_executor_->add_node(world_);
  world_spinner_ = std::thread([executor = world_executor_]() {executor->spin();});
  return true;
}

void SimRobot::Stop()
{
  // An active node is deactivated while its executor still spins, before the cancel and join
  // below.
  if (g_node && g_node->get_current_state().id() ==
    lifecycle_msgs::msg::State::PRIMARY_STATE_ACTIVE)
  {
    g_node->deactivate();
  }
  if (executor_) {
    executor_->cancel();
  }
  if (spinner_.joinable()) {
    spinner_.join();
  }
  executor_.reset();
  // The completion thread logs through the node: it ends while the node exists.
  ReleaseErrorUploadClient();
  StopWorld();
  // g_node is released only after both executors have been joined, so no callback is still running
  // on it.
  g_node.reset();
  if (cloud_) {
    cloud_->Stop();
  }
  tap_.reset();
  // Guarded so that Stop from the destructor, after an explicit Stop or a failed Start, shuts ROS
  // down at most once.
  if (ros_started_) {
    ros_started_ = false;
    rclcpp::shutdown();
  }
  // Destroying the overlay deletes its file from /tmp.
  overlay_.reset();
}

void SimRobot::StopWorld()
{
  if (world_executor_) {
    world_executor_->cancel();
  }
  if (world_spinner_.joinable()) {
    world_spinner_.join();
  }
  world_executor_.reset();
  change_state_client_.reset();
  fault_client_.reset();
  event_subscription_.reset();
  tracking_timer_.reset();
  tracking_publisher_.reset();
  localization_publisher_.reset();
  cloud_lock_publisher_.reset();
  failure_publisher_.reset();
  robot_info_publisher_.reset();
  fsm_publisher_.reset();
  fault_publisher_.reset();
  peers_.reset();
  world_.reset();
}

void SimRobot::PublishFault(int errornum)
{
  // Requires StartWorld to have run, since fault_publisher_ is used directly.
  brimvale_protocol::msg::ExceptionHandle msg;
  msg.error_code = errornum;
  fault_publisher_->publish(msg);
}

std::optional<bool> SimRobot::CallFault(int errornum, std::chrono::milliseconds deadline)
{
  // Returns nullopt both when the service is not ready and when no response arrives within the
  // deadline.
  if (!fault_client_->service_is_ready()) {
    return std::nullopt;
  }
  auto request = std::make_shared<brimvale_protocol::srv::ExceptionHandleSrv::Request>();
  request->errornum = errornum;
  auto pending = fault_client_->async_send_request(request);
  if (pending.wait_for(deadline) != std::future_status::ready) {
    // The pending request is removed, so the client stops waiting to match a late response.
    fault_client_->remove_pending_request(pending.request_id);
    return std::nullopt;
  }
  return pending.get()->success;
}

bool SimRobot::FaultServiceReady() const
{
  return fault_client_->service_is_ready();
}

void SimRobot::PublishFsmStatus(int status, int sub_status)
{
  brimvale_protocol::msg::TaskCenterFsmStatus msg;
  msg.status = status;
  msg.sub_status = sub_status;
  fsm_publisher_->publish(msg);
}

void SimRobot::PublishRobotInfo(bool emergency_stop)
{
  brimvale_protocol::msg::RobotInfoLevelZero msg;
  msg.battery_percentage = 80.0F;
  msg.emergency_stop = emergency_stop;
  robot_info_publisher_->publish(msg);
}

void SimRobot::PublishCurrentFailures(const std::vector<int32_t> & failure_codes)
{
  brimvale_protocol::msg::CurrentFailure msg;
  msg.failure_codes = failure_codes;
  failure_publisher_->publish(msg);
}

void SimRobot::PublishCloudLockWheel(bool lock_wheel)
{
  brimvale_protocol::msg::CloudLockWheel msg;
  msg.lock_wheel = lock_wheel;
  cloud_lock_publisher_->publish(msg);
}

void SimRobot::PublishLocalizationStatus(int status)
{
  brimvale_localization_ros_msgs::msg::LocalizationStatus msg;
  msg.status = status;
  msg.confidence = 0.9F;
  localization_publisher_->publish(msg);
}

void SimRobot::SetTrackingAlive(bool alive)
{
  tracking_alive_.store(alive);
}

std::optional<bool> SimRobot::ChangeState(
  uint8_t transition, std::chrono::milliseconds deadline)
{
  auto request = std::make_shared<lifecycle_msgs::srv::ChangeState::Request>();
  request->transition.id = transition;
  auto pending = change_state_client_->async_send_request(request);
  if (pending.wait_for(deadline) != std::future_status::ready) {
    change_state_client_->remove_pending_request(pending.request_id);
    return std::nullopt;
  }
  return pending.get()->success;
}

uint8_t SimRobot::NodeState() const
{
  // With no node, UNKNOWN is reported rather than a lifecycle state.
  return g_node ? g_node->get_current_state().id() :
         lifecycle_msgs::msg::State::PRIMARY_STATE_UNKNOWN;
}

std::size_t SimRobot::QueuedFaults() const
{
  // Requires a node: reads its waiting queue under the node's own mutex.
  std::lock_guard<std::mutex> lock(g_node->wait_handle_mutex);
  return g_node->wait_handle_errors.size();
}

bool SimRobot::WorkersIdle() const
{
  // The node's lock order: queue mutex, then pool mutex, then a worker's.
  std::shared_ptr<BehaviorTreePool> pool;
  {
    std::lock_guard<std::mutex> lock(g_node->wait_handle_mutex);
    // The pool pointer is copied so the queue mutex is released before the pool mutex is taken,
    // keeping the node's lock order.
    pool = g_node->tree_pool;
  }
  // Without a pool no worker can be running, so the node counts as idle.
  if (!pool) {
    return true;
  }
  std::lock_guard<std::mutex> lock(pool->mutex);
  // Both maps are checked by each worker's running flag, since busy_trees can hold workers that
  // have already finished.
  for (const auto * trees : {&pool->idle_trees, &pool->busy_trees}) {
    for (const auto & entry : *trees) {
      std::lock_guard<std::mutex> worker_lock(entry.second->mutex);
      if (entry.second->running) {
        return false;
      }
    }
  }
  return true;
}

}  // namespace sim
}  // namespace exception_handle_center
