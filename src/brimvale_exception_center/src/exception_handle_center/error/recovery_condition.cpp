#include "exception_handle_center/error/recovery_condition.hpp"

#include <algorithm>
#include <ctime>
#include <utility>

#include "exception_handle_center/topic_subscription.hpp"

namespace exception_handle_center
{

namespace
{

// One condition object per kind for the whole process, made on first use
// (thread-safe as a function-local static) together with the subscriber it
// reads. A failed first use (a subscriber parameter of the wrong type) makes
// nothing, and the next use tries again.
template<class Condition, class Sub>
std::shared_ptr<RecoveryConditon> SharedCondition()
{
  static const std::shared_ptr<RecoveryConditon> instance =
    std::make_shared<Condition>(Sub::GetInstance());
  return instance;
}

}  // namespace

EmergencyRelease::EmergencyRelease(std::shared_ptr<RobotInfoLevelZeroSub> sub)
: sub(std::move(sub))
{
}

std::shared_ptr<RecoveryConditon> EmergencyRelease::GetInstance()
{
  return SharedCondition<EmergencyRelease, RobotInfoLevelZeroSub>();
}

bool EmergencyRelease::CanRecovery(int /*errornum*/)
{
  // Until the first message the state of the emergency stop is unknown.
  if (!sub->IsReceived()) {
    return false;
  }
  return !sub->GetMsg().emergency_stop;
}

LocalizationScoreDataRecovery::LocalizationScoreDataRecovery(
  std::shared_ptr<TrackLocationSub> sub)
: sub(std::move(sub))
{
}

std::shared_ptr<RecoveryConditon> LocalizationScoreDataRecovery::GetInstance()
{
  return SharedCondition<LocalizationScoreDataRecovery, TrackLocationSub>();
}

bool LocalizationScoreDataRecovery::IsScoreValid(
  int64_t now, int64_t last_msg_time, int score_valid_time)
{
  if (last_msg_time == 0) {
    return false;
  }
  const int64_t age = now - last_msg_time;
  return age >= 0 && age <= static_cast<int64_t>(score_valid_time);
}

bool LocalizationScoreDataRecovery::CanRecovery(int /*errornum*/)
{
  return IsScoreValid(
    static_cast<int64_t>(std::time(nullptr)), sub->GetLastMsgTime(), sub->GetScoreValidTime());
}

CloudLockWheelRecovery::CloudLockWheelRecovery(std::shared_ptr<CloudLockWheelSub> sub)
: sub(std::move(sub))
{
}

std::shared_ptr<RecoveryConditon> CloudLockWheelRecovery::GetInstance()
{
  return SharedCondition<CloudLockWheelRecovery, CloudLockWheelSub>();
}

bool CloudLockWheelRecovery::CanRecovery(int /*errornum*/)
{
  return !sub->GetLockWheel();
}

DiagFailureRecovery::DiagFailureRecovery(std::shared_ptr<DiagCurFailureSub> sub)
: sub(std::move(sub))
{
}

std::shared_ptr<RecoveryConditon> DiagFailureRecovery::GetInstance()
{
  return SharedCondition<DiagFailureRecovery, DiagCurFailureSub>();
}

bool DiagFailureRecovery::CanRecovery(int errornum)
{
  const auto failure_codes = sub->GetFailureCodes();
  return std::find(failure_codes.begin(), failure_codes.end(), errornum) == failure_codes.end();
}

}  // namespace exception_handle_center
