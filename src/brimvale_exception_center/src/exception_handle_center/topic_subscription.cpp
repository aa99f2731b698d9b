#include "exception_handle_center/topic_subscription.hpp"

#include <ctime>

#include "exception_handle_center/exception_handle_center.hpp"
#include "exception_handle_center/parameter_names.hpp"

namespace exception_handle_center
{

using diag_robot_status::DiagRobotStatus;

// Every GetInstance below is a function-local static: the first caller makes
// the object (thread-safe), a constructor that throws leaves nothing behind so
// a later call tries again, and the object lives until the process ends.

ExceptionSub::ExceptionSub()
: TopicSubBase("exception_handle", 100) {}

std::shared_ptr<ExceptionSub> ExceptionSub::GetInstance()
{
  static const auto instance = std::make_shared<ExceptionSub>();
  return instance;
}

void ExceptionSub::SubCallBack(const std::shared_ptr<brimvale_protocol::msg::ExceptionHandle> msg)
{
  // The registry is filled during configure and only read afterwards, so the
  // lookup needs no lock.
  const auto & registered = g_node->error_manager.registered_errors;
  if (registered.find(msg->error_code) == registered.end()) {
    RCLCPP_DEBUG(g_node->get_logger(), "Sub no config error_code: %d", msg->error_code);
    return;
  }
  g_node->AddWaitHandleError(*msg);
}

RobotInfoLevelZeroSub::RobotInfoLevelZeroSub()
: TopicSubBase("robot_info_level_zero", 1) {}

std::shared_ptr<RobotInfoLevelZeroSub> RobotInfoLevelZeroSub::GetInstance()
{
  static const auto instance = std::make_shared<RobotInfoLevelZeroSub>();
  return instance;
}

void RobotInfoLevelZeroSub::SubCallBack(
  const std::shared_ptr<brimvale_protocol::msg::RobotInfoLevelZero> msg)
{
  std::unique_lock<std::shared_mutex> lock(mutex);
  this->msg = *msg;
  received = true;
}

bool RobotInfoLevelZeroSub::IsReceived() const
{
  std::shared_lock<std::shared_mutex> lock(mutex);
  return received;
}

brimvale_protocol::msg::RobotInfoLevelZero RobotInfoLevelZeroSub::GetMsg() const
{
  std::shared_lock<std::shared_mutex> lock(mutex);
  return msg;
}

CloudLockWheelSub::CloudLockWheelSub()
: TopicSubBase("cloud_lock_wheel", 1) {}

std::shared_ptr<CloudLockWheelSub> CloudLockWheelSub::GetInstance()
{
  static const auto instance = std::make_shared<CloudLockWheelSub>();
  return instance;
}

void CloudLockWheelSub::SubCallBack(
  const std::shared_ptr<brimvale_protocol::msg::CloudLockWheel> msg)
{
  std::lock_guard<std::mutex> lock(mutex);
  flag = msg->lock_wheel;
}

bool CloudLockWheelSub::GetLockWheel() const
{
  std::lock_guard<std::mutex> lock(mutex);
  return flag;
}

DiagCurFailureSub::DiagCurFailureSub()
: TopicSubBase("current_failure", 1) {}

std::shared_ptr<DiagCurFailureSub> DiagCurFailureSub::GetInstance()
{
  static const auto instance = std::make_shared<DiagCurFailureSub>();
  return instance;
}

void DiagCurFailureSub::SubCallBack(
  const std::shared_ptr<brimvale_protocol::msg::CurrentFailure> msg)
{
  // An empty list is news too: the diagnosis has cleared every failure.
  std::unique_lock<std::shared_mutex> lock(mutex);
  failure_codes = msg->failure_codes;
}

std::vector<int32_t> DiagCurFailureSub::GetFailureCodes() const
{
  std::shared_lock<std::shared_mutex> lock(mutex);
  return failure_codes;
}

FsmSub::FsmSub()
: TopicSubBase("fsm_status", 1) {}

std::shared_ptr<FsmSub> FsmSub::GetInstance()
{
  static const auto instance = std::make_shared<FsmSub>();
  return instance;
}

void FsmSub::SubCallBack(const std::shared_ptr<brimvale_protocol::msg::TaskCenterFsmStatus> msg)
{
  std::unique_lock<std::shared_mutex> lock(mutex);
  this->msg = *msg;
}

brimvale_protocol::msg::TaskCenterFsmStatus FsmSub::GetMsg() const
{
  std::shared_lock<std::shared_mutex> lock(mutex);
  return msg;
}

DiagRobotStatus FsmSub::GetDiagRobotStatus() const
{
  // Task-centre states 1, 3 and 5 are the idle ones; in state 2 (working) the
  // sub-state 2 means a 2-D map is in use. Everything else, including the
  // zero state before the first message, counts as working without a map, the
  // status whose reactions are the most cautious.
  const auto fsm = GetMsg();
  switch (fsm.status) {
    case 1:
    case 3:
    case 5:
      return DiagRobotStatus::Idle;
    case 2:
      return fsm.sub_status == 2 ? DiagRobotStatus::Map2d : DiagRobotStatus::NoMapWork;
    default:
      return DiagRobotStatus::NoMapWork;
  }
}

LocalizationStatusSub::LocalizationStatusSub()
: TopicSubBase("localization_status", 1)
{
  // Declared so the value is listed on the node; nothing reads it yet.
  g_node->declare_parameter(ParameterNames::location_stable_time, rclcpp::ParameterValue(2));
}

std::shared_ptr<LocalizationStatusSub> LocalizationStatusSub::GetInstance()
{
  static const auto instance = std::make_shared<LocalizationStatusSub>();
  return instance;
}

void LocalizationStatusSub::SubCallBack(
  const std::shared_ptr<brimvale_localization_ros_msgs::msg::LocalizationStatus>)
{
}

TrackLocationSub::TrackLocationSub()
: TopicSubBase("/slam/localization/tracking", 1)
{
  g_node->declare_parameter(ParameterNames::location_score_stable_time, rclcpp::ParameterValue(2));
  location_score_valid_time = static_cast<int>(
    g_node->declare_parameter(
      ParameterNames::location_score_valid_time, rclcpp::ParameterValue(1)).get<int64_t>());
}

std::shared_ptr<TrackLocationSub> TrackLocationSub::GetInstance()
{
  static const auto instance = std::make_shared<TrackLocationSub>();
  return instance;
}

void TrackLocationSub::SubCallBack(
  const std::shared_ptr<brimvale_protocol::msg::SlamLocalizationTracking>)
{
  // The arrival time, not the header stamp: the recovery condition asks
  // whether tracking is alive now, by this machine's clock.
  last_msg_time.store(static_cast<int64_t>(time(nullptr)));
}

int64_t TrackLocationSub::GetLastMsgTime() const
{
  return last_msg_time.load();
}

int TrackLocationSub::GetScoreValidTime() const
{
  return location_score_valid_time;
}

}  // namespace exception_handle_center
