#include "exception_handle_center/exception_handle_center.hpp"

#include <chrono>
#include <cinttypes>
#include <exception>
#include <functional>
#include <utility>

#include "ament_index_cpp/get_package_share_directory.hpp"

#include "exception_handle_center/error_codes.hpp"
#include "exception_handle_center/grpc/error_upload.hpp"
#include "exception_handle_center/parameter_names.hpp"
#include "exception_handle_center/topic_subscription.hpp"
#include "exception_handle_center/tree_node/register_nodes.hpp"

namespace exception_handle_center
{

std::shared_ptr<ExceptionHandleCenter> g_node;

namespace
{

constexpr char kPackageName[] = "brimvale_exception_center";
constexpr char kHandleIntervalParameter[] = "exception_handle_interval_mill";

// Attaches a new subscription to a process-wide subscriber object. The object
// is a singleton that outlives every subscription, so binding its raw pointer
// is safe.
template<typename SubT>
void Subscribe(
  rclcpp_lifecycle::LifecycleNode & node, const rclcpp::CallbackGroup::SharedPtr & group)
{
  using MessageT = typename SubT::MessageType;
  const auto sub = SubT::GetInstance();
  rclcpp::SubscriptionOptions options;
  options.callback_group = group;
  sub->subscription = node.create_subscription<MessageT>(
    sub->topic, rclcpp::QoS(rclcpp::KeepLast(sub->depth)),
    std::bind(&TopicSubBase<MessageT>::SubCallBack, sub.get(), std::placeholders::_1),
    options);
}

template<typename SubT>
void Unsubscribe()
{
  SubT::GetInstance()->subscription.reset();
}

// The activation groups are made by the first activation and reused by every
// later one.
void MakeGroupOnce(
  rclcpp_lifecycle::LifecycleNode & node, rclcpp::CallbackGroup::SharedPtr & group,
  rclcpp::CallbackGroupType type)
{
  if (!group) {
    group = node.create_callback_group(type, true);
  }
}

}  // namespace

ExceptionHandleCenter::ExceptionHandleCenter()
: rclcpp_lifecycle::LifecycleNode("exception_handle_center", rclcpp::NodeOptions(), true)
{
}

ExceptionHandleCenter::~ExceptionHandleCenter()
{
  // The workers reach the registry, the clients and the publisher through the
  // node: stop them before any of those members goes.
  tree_pool.reset();
}

CallbackReturn ExceptionHandleCenter::on_configure(const rclcpp_lifecycle::State &)
{
  tree_xml = declare_parameter<std::string>(
    ParameterNames::main_tree_xml, ParameterNames::main_tree_xml_default);
  if (tree_xml.empty()) {
    RCLCPP_ERROR(get_logger(), "ErrorCode: %d, tree_xml is null", error_code::kTreeXmlEmpty);
    return CallbackReturn::FAILURE;
  }
  // Plain concatenation: the parameter is written as a path below the share
  // directory, leading slash included.
  tree_xml = ament_index_cpp::get_package_share_directory(kPackageName) + tree_xml;
  RCLCPP_INFO(get_logger(), "tree_xml : %s", tree_xml.c_str());

  RegisterTreeNodes(factory);

  // Declared here, read where they are used, so that a change made at run
  // time takes effect at the next activation or the next call.
  declare_parameter(ParameterNames::try_recovery_error_space, rclcpp::ParameterValue(3));
  declare_parameter(ParameterNames::error_handler_thread_num, rclcpp::ParameterValue(3));
  declare_parameter(ParameterNames::lock_wheel_timeout, rclcpp::ParameterValue(60));
  declare_parameter(ParameterNames::lock_arm_timeout, rclcpp::ParameterValue(10));
  declare_parameter(kHandleIntervalParameter, rclcpp::ParameterValue(10));
  declare_parameter(ParameterNames::stop_procter_timeout, rclcpp::ParameterValue(10));

  // One group per client: a worker blocked on one service never keeps the
  // reply of another from being taken.
  const auto exclusive = rclcpp::CallbackGroupType::MutuallyExclusive;
  task_center_group = create_callback_group(exclusive, true);
  bottom_operate_group = create_callback_group(exclusive, true);
  estop_group = create_callback_group(exclusive, true);
  service_ctrl_group = create_callback_group(exclusive, true);

  task_center_client = create_client<brimvale_protocol::srv::TaskCenterSrv>(
    "do_task", rmw_qos_profile_services_default, task_center_group);
  bottom_operate_client = create_client<brimvale_protocol::srv::BottomInteractSrv>(
    "bottom_operate", rmw_qos_profile_services_default, bottom_operate_group);
  estop_client = create_client<std_srvs::srv::SetBool>(
    "/robot/estop_service", rmw_qos_profile_services_default, estop_group);
  service_ctrl_client = create_client<brimvale_protocol::srv::ServiceCtrl>(
    "service_ctrl", rmw_qos_profile_services_default, service_ctrl_group);

  // A missing shared action only disables the reactions that need it.
  NodeActionInit();
  error_manager.Init(g_node);
  CreateErrorUploadClient();
  return CallbackReturn::SUCCESS;
}

bool ExceptionHandleCenter::ReadActivationParameters(ActivationParameters & parameters) const
{
  parameters.handle_interval_ms = get_parameter(kHandleIntervalParameter).as_int();
  // Only the low 32 bits of these two count.
  parameters.recovery_space_s =
    static_cast<int32_t>(get_parameter(ParameterNames::try_recovery_error_space).as_int());
  parameters.thread_num =
    static_cast<int32_t>(get_parameter(ParameterNames::error_handler_thread_num).as_int());

  // A period of zero or less would make a timer spin a CPU core, and a
  // negative worker count has no sensible meaning: refuse the activation and
  // say which value is wrong rather than guess what was meant.
  bool valid = true;
  if (parameters.handle_interval_ms <= 0) {
    RCLCPP_ERROR(
      get_logger(), "ErrorCode: %d, %s is %" PRId64 ", it must be a positive number of ms",
      error_code::kInvalidActivationParameter, kHandleIntervalParameter,
      parameters.handle_interval_ms);
    valid = false;
  }
  if (parameters.recovery_space_s <= 0) {
    RCLCPP_ERROR(
      get_logger(), "ErrorCode: %d, %s is %d, it must be a positive number of seconds",
      error_code::kInvalidActivationParameter, ParameterNames::try_recovery_error_space.c_str(),
      parameters.recovery_space_s);
    valid = false;
  }
  if (parameters.thread_num < 0) {
    RCLCPP_ERROR(
      get_logger(), "ErrorCode: %d, %s is %d, it must not be negative",
      error_code::kInvalidActivationParameter, ParameterNames::error_handler_thread_num.c_str(),
      parameters.thread_num);
    valid = false;
  }
  return valid;
}

std::shared_ptr<BehaviorTreePool> ExceptionHandleCenter::BuildTreePool(int thread_num)
{
  auto pool = std::make_shared<BehaviorTreePool>(thread_num);
  for (int i = 0; i < thread_num; ++i) {
    auto blackboard = BT::Blackboard::create();
    // A missing or malformed file or an unknown node ID throws here and fails
    // the transition through the lifecycle library's error handling.
    auto tree = factory.createTreeFromFile(tree_xml, blackboard);
    try {
      // Written once now so that a file declaring either entry with another
      // type is refused here instead of on every hand-over.
      WriteHandOverEntries(blackboard, 0, diag_robot_status::DiagRobotStatus::NoMapWork);
    } catch (const std::exception & e) {
      RCLCPP_ERROR(
        get_logger(),
        "ErrorCode: %d, tree file %s does not take \"cur_err\" as int and \"robot_status\" as "
        "DiagRobotStatus: %s", error_code::kTreeBlackboardRefused, tree_xml.c_str(), e.what());
      return nullptr;
    }
    pool->idle_trees.emplace(
      static_cast<uint32_t>(i), std::make_shared<BehaviorTreeNode>(i, std::move(tree)));
  }
  return pool;
}

CallbackReturn ExceptionHandleCenter::on_activate(const rclcpp_lifecycle::State & previous_state)
{
  ActivationParameters parameters;
  if (!ReadActivationParameters(parameters)) {
    return CallbackReturn::FAILURE;
  }

  MakeGroupOnce(*this, sub_group, rclcpp::CallbackGroupType::MutuallyExclusive);
  MakeGroupOnce(*this, tracking_group, rclcpp::CallbackGroupType::Reentrant);

  exception_handle_service = create_service<brimvale_protocol::srv::ExceptionHandleSrv>(
    "exception_handle",
    std::bind(
      &ExceptionHandleCenter::RecvException, this, std::placeholders::_1,
      std::placeholders::_2),
    rmw_qos_profile_services_default);

  Subscribe<TrackLocationSub>(*this, tracking_group);
  Subscribe<ExceptionSub>(*this, sub_group);
  Subscribe<LocalizationStatusSub>(*this, sub_group);
  Subscribe<RobotInfoLevelZeroSub>(*this, sub_group);
  Subscribe<CloudLockWheelSub>(*this, sub_group);
  Subscribe<DiagCurFailureSub>(*this, sub_group);
  Subscribe<FsmSub>(*this, sub_group);

  MakeGroupOnce(*this, handle_group, rclcpp::CallbackGroupType::MutuallyExclusive);
  handle_timer = create_wall_timer(
    std::chrono::milliseconds(parameters.handle_interval_ms),
    std::bind(&ExceptionHandleCenter::HandleException, this), handle_group);

  MakeGroupOnce(*this, publisher_group, rclcpp::CallbackGroupType::MutuallyExclusive);
  rclcpp::PublisherOptions publisher_options;
  publisher_options.callback_group = publisher_group;
  robot_event_publisher = create_publisher<brimvale_protocol::msg::RobotEvent>(
    "robot_event", rclcpp::QoS(rclcpp::KeepLast(10)), publisher_options);

  // Replaces the timer of an earlier activation, which kept recovering while
  // the node was inactive.
  MakeGroupOnce(*this, recovery_group, rclcpp::CallbackGroupType::MutuallyExclusive);
  recovery_timer = create_wall_timer(
    std::chrono::seconds(parameters.recovery_space_s),
    std::bind(&ExceptionHandleCenter::TryRecoveryError, this), recovery_group);

  auto pool = BuildTreePool(parameters.thread_num);
  if (!pool) {
    CloseActivation();
    return CallbackReturn::FAILURE;
  }
  StorePool(std::move(pool));

  rclcpp_lifecycle::LifecycleNode::on_activate(previous_state);
  RCLCPP_INFO(get_logger(), "ExceptionHandleCenter activated");
  return CallbackReturn::SUCCESS;
}

CallbackReturn ExceptionHandleCenter::on_deactivate(const rclcpp_lifecycle::State &)
{
  CloseActivation();
  RCLCPP_INFO(get_logger(), "ExceptionHandleCenter deactivated");
  return CallbackReturn::SUCCESS;
}

void ExceptionHandleCenter::StorePool(std::shared_ptr<BehaviorTreePool> pool)
{
  // The dispatcher reads tree_pool under wait_handle_mutex. The previous pool
  // is destroyed only after the mutex is released: destroying it waits for
  // ticks in progress, which must not hold up the dispatcher or the intake.
  std::shared_ptr<BehaviorTreePool> previous;
  {
    std::lock_guard<std::mutex> lock(wait_handle_mutex);
    previous = std::move(tree_pool);
    tree_pool = std::move(pool);
  }
}

void ExceptionHandleCenter::CloseActivation()
{
  // The recovery timer stays: held actions must still be undone while the
  // node is inactive.
  handle_timer.reset();
  exception_handle_service.reset();
  robot_event_publisher.reset();
  StorePool(nullptr);
  Unsubscribe<TrackLocationSub>();
  Unsubscribe<ExceptionSub>();
  Unsubscribe<LocalizationStatusSub>();
  Unsubscribe<RobotInfoLevelZeroSub>();
  Unsubscribe<CloudLockWheelSub>();
  Unsubscribe<DiagCurFailureSub>();
  Unsubscribe<FsmSub>();
}

void ExceptionHandleCenter::AddWaitHandleError(const brimvale_protocol::msg::ExceptionHandle & msg)
{
  RCLCPP_INFO(get_logger(), "Sub errornum %d", msg.error_code);
  std::lock_guard<std::mutex> lock(wait_handle_mutex);
  wait_handle_errors.push_back(msg.error_code);
}

bool ExceptionHandleCenter::RecvException(
  const std::shared_ptr<brimvale_protocol::srv::ExceptionHandleSrv::Request> request,
  std::shared_ptr<brimvale_protocol::srv::ExceptionHandleSrv::Response> response)
{
  // Callers outside the diagnosis may report numbers the registry does not
  // know; they are queued anyway and the worker skips them.
  RCLCPP_INFO(get_logger(), "Req errornum %d", request->errornum);
  std::lock_guard<std::mutex> lock(wait_handle_mutex);
  wait_handle_errors.push_back(request->errornum);
  response->success = true;
  return true;
}

void ExceptionHandleCenter::HandleException()
{
  // Held for the whole firing: the queue and the pool pointer must not change
  // under the hand-over.
  std::lock_guard<std::mutex> lock(wait_handle_mutex);
  if (wait_handle_errors.empty()) {
    return;
  }
  RCLCPP_DEBUG(get_logger(), "wait handle error size : %lu", wait_handle_errors.size());
  const int errornum = wait_handle_errors.front();
  if (!tree_pool) {
    return;
  }
  // Strictly first in, first out: when no worker is free the head stays and
  // everything behind it waits for the next firing.
  if (tree_pool->TryTick(errornum)) {
    RCLCPP_INFO(get_logger(), "Handle error : %d", errornum);
    wait_handle_errors.pop_front();
  }
}

void ExceptionHandleCenter::TryRecoveryError()
{
  error_manager.RecoveryException(node_actions);
}

}  // namespace exception_handle_center
