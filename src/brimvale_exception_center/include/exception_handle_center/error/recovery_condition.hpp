#ifndef EXCEPTION_HANDLE_CENTER__ERROR__RECOVERY_CONDITION_HPP_
#define EXCEPTION_HANDLE_CENTER__ERROR__RECOVERY_CONDITION_HPP_

#include <cstdint>
#include <memory>

namespace exception_handle_center
{

// The subscriber caches the conditions read. Only declared here: their
// header pulls in the node, and the node's header pulls in this one.
class RobotInfoLevelZeroSub;
class TrackLocationSub;
class CloudLockWheelSub;
class DiagCurFailureSub;

// A yes/no test of whether a recorded error may give up the robot actions it
// holds, judged from the latest state of one subscribed topic. Each kind
// exists once per process and is shared by every error that enables it.
class RecoveryConditon
{
public:
  virtual bool CanRecovery(int errornum) = 0;

protected:
  RecoveryConditon() = default;
  // Conditions are owned only through shared pointers made by make_shared of
  // the concrete class, so destruction never goes through this base.
  ~RecoveryConditon() = default;
};

// True once a robot-information message has arrived with the emergency stop
// released.
class EmergencyRelease final : public RecoveryConditon
{
public:
  explicit EmergencyRelease(std::shared_ptr<RobotInfoLevelZeroSub> sub);
  static std::shared_ptr<RecoveryConditon> GetInstance();
  bool CanRecovery(int errornum) override;

private:
  std::shared_ptr<RobotInfoLevelZeroSub> sub;
};

// True while localisation tracking messages keep arriving.
class LocalizationScoreDataRecovery final : public RecoveryConditon
{
public:
  explicit LocalizationScoreDataRecovery(std::shared_ptr<TrackLocationSub> sub);
  static std::shared_ptr<RecoveryConditon> GetInstance();
  bool CanRecovery(int errornum) override;

  // The decision on whole seconds since the epoch. A last-message time of 0
  // means no message yet. A last-message time later than now (the wall clock
  // was set back) tells nothing about the message's age, so it does not
  // count as fresh: the next tracking message sets the time anew.
  static bool IsScoreValid(int64_t now, int64_t last_msg_time, int score_valid_time);

private:
  std::shared_ptr<TrackLocationSub> sub;
};

// True while the cloud does not ask for the wheels to stay locked.
class CloudLockWheelRecovery final : public RecoveryConditon
{
public:
  explicit CloudLockWheelRecovery(std::shared_ptr<CloudLockWheelSub> sub);
  static std::shared_ptr<RecoveryConditon> GetInstance();
  bool CanRecovery(int errornum) override;

private:
  std::shared_ptr<CloudLockWheelSub> sub;
};

// True once the diagnosis no longer lists the error among its current
// failures.
class DiagFailureRecovery final : public RecoveryConditon
{
public:
  explicit DiagFailureRecovery(std::shared_ptr<DiagCurFailureSub> sub);
  static std::shared_ptr<RecoveryConditon> GetInstance();
  bool CanRecovery(int errornum) override;

private:
  std::shared_ptr<DiagCurFailureSub> sub;
};

}  // namespace exception_handle_center

#endif  // EXCEPTION_HANDLE_CENTER__ERROR__RECOVERY_CONDITION_HPP_
