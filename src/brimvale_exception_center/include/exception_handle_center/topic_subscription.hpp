#ifndef EXCEPTION_HANDLE_CENTER__TOPIC_SUBSCRIPTION_HPP_
#define EXCEPTION_HANDLE_CENTER__TOPIC_SUBSCRIPTION_HPP_

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <vector>

#include "brimvale_localization_ros_msgs/msg/localization_status.hpp"
#include "brimvale_protocol/msg/cloud_lock_wheel.hpp"
#include "brimvale_protocol/msg/current_failure.hpp"
#include "brimvale_protocol/msg/exception_handle.hpp"
#include "brimvale_protocol/msg/robot_info_level_zero.hpp"
#include "brimvale_protocol/msg/slam_localization_tracking.hpp"
#include "brimvale_protocol/msg/task_center_fsm_status.hpp"
#include "rclcpp/rclcpp.hpp"

#include "exception_handle_center/diag_robot_status.hpp"

namespace exception_handle_center
{

// Base of the process-wide subscriber objects, one per subscribed topic. The
// object outlives its subscription: activation attaches a new subscription,
// deactivation drops it, and whatever the object caches stays for the next
// activation and for the recovery conditions, which keep reading while the
// node is inactive.
//
// No virtual destructor: every subscriber is made by std::make_shared of its
// own class and released through that pointer, which deletes the right type.
template<typename T>
class TopicSubBase
{
public:
  using MessageType = T;

  TopicSubBase(const std::string & topic, int depth)
  : topic(topic), depth(depth) {}

  virtual void SubCallBack(const std::shared_ptr<T> msg) = 0;

  typename rclcpp::Subscription<T>::SharedPtr subscription;
  const std::string topic;
  const int depth;
};

// "exception_handle": passes configured error numbers on to the waiting queue.
class ExceptionSub : public TopicSubBase<brimvale_protocol::msg::ExceptionHandle>
{
public:
  ExceptionSub();
  static std::shared_ptr<ExceptionSub> GetInstance();
  void SubCallBack(const std::shared_ptr<brimvale_protocol::msg::ExceptionHandle> msg) override;
};

// "robot_info_level_zero": the latest message, read by the emergency-release
// recovery condition.
class RobotInfoLevelZeroSub : public TopicSubBase<brimvale_protocol::msg::RobotInfoLevelZero>
{
public:
  RobotInfoLevelZeroSub();
  static std::shared_ptr<RobotInfoLevelZeroSub> GetInstance();
  void SubCallBack(const std::shared_ptr<brimvale_protocol::msg::RobotInfoLevelZero> msg) override;

  bool IsReceived() const;
  brimvale_protocol::msg::RobotInfoLevelZero GetMsg() const;

private:
  mutable std::shared_mutex mutex;
  brimvale_protocol::msg::RobotInfoLevelZero msg;
  bool received{false};
};

// "cloud_lock_wheel": whether the cloud currently wants the wheels locked.
class CloudLockWheelSub : public TopicSubBase<brimvale_protocol::msg::CloudLockWheel>
{
public:
  CloudLockWheelSub();
  static std::shared_ptr<CloudLockWheelSub> GetInstance();
  void SubCallBack(const std::shared_ptr<brimvale_protocol::msg::CloudLockWheel> msg) override;

  bool GetLockWheel() const;

private:
  mutable std::mutex mutex;
  bool flag{false};
};

// "current_failure": the failure codes the diagnosis reports as active now.
class DiagCurFailureSub : public TopicSubBase<brimvale_protocol::msg::CurrentFailure>
{
public:
  DiagCurFailureSub();
  static std::shared_ptr<DiagCurFailureSub> GetInstance();
  void SubCallBack(const std::shared_ptr<brimvale_protocol::msg::CurrentFailure> msg) override;

  std::vector<int32_t> GetFailureCodes() const;

private:
  mutable std::shared_mutex mutex;
  std::vector<int32_t> failure_codes;
};

// "fsm_status": the task centre's state, from which the dispatcher derives the
// robot status handed to the trees.
class FsmSub : public TopicSubBase<brimvale_protocol::msg::TaskCenterFsmStatus>
{
public:
  FsmSub();
  static std::shared_ptr<FsmSub> GetInstance();
  void SubCallBack(const std::shared_ptr<brimvale_protocol::msg::TaskCenterFsmStatus> msg) override;

  brimvale_protocol::msg::TaskCenterFsmStatus GetMsg() const;
  diag_robot_status::DiagRobotStatus GetDiagRobotStatus() const;

private:
  mutable std::shared_mutex mutex;
  brimvale_protocol::msg::TaskCenterFsmStatus msg;
};

// "localization_status": subscribed so the topic has its listener, nothing of
// it is used yet. Declares "location_stable_time".
class LocalizationStatusSub
  : public TopicSubBase<brimvale_localization_ros_msgs::msg::LocalizationStatus>
{
public:
  LocalizationStatusSub();
  static std::shared_ptr<LocalizationStatusSub> GetInstance();
  void SubCallBack(
    const std::shared_ptr<brimvale_localization_ros_msgs::msg::LocalizationStatus> msg) override;
};

// "/slam/localization/tracking": only the arrival time matters. The callback
// group is reentrant, so the time lives in one atomic instead of behind a lock.
class TrackLocationSub
  : public TopicSubBase<brimvale_protocol::msg::SlamLocalizationTracking>
{
public:
  TrackLocationSub();
  static std::shared_ptr<TrackLocationSub> GetInstance();
  void SubCallBack(
    const std::shared_ptr<brimvale_protocol::msg::SlamLocalizationTracking> msg) override;

  int64_t GetLastMsgTime() const;
  int GetScoreValidTime() const;

private:
  std::atomic<int64_t> last_msg_time{0};
  int location_score_valid_time{0};
};

}  // namespace exception_handle_center

#endif  // EXCEPTION_HANDLE_CENTER__TOPIC_SUBSCRIPTION_HPP_
