#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "gtest/gtest.h"

#include "exception_handle_center/error/recovery_condition.hpp"
#include "exception_handle_center/topic_subscription.hpp"

// Each test drives the one subscriber its condition reads, and only that
// one, so every test starts from the state before the first message.

namespace exception_handle_center
{
namespace
{

TEST(RecoveryConditions, EmergencyReleaseNeedsAMessageWithTheStopReleased)
{
  const auto condition = EmergencyRelease::GetInstance();
  EXPECT_FALSE(condition->CanRecovery(1));

  const auto sub = RobotInfoLevelZeroSub::GetInstance();
  auto msg = std::make_shared<brimvale_protocol::msg::RobotInfoLevelZero>();
  msg->emergency_stop = true;
  sub->SubCallBack(msg);
  EXPECT_FALSE(condition->CanRecovery(1));
  msg->emergency_stop = false;
  sub->SubCallBack(msg);
  EXPECT_TRUE(condition->CanRecovery(1));
}

TEST(RecoveryConditions, CloudLockWheelHoldsUntilTheCloudAsksForTheLock)
{
  const auto condition = CloudLockWheelRecovery::GetInstance();
  EXPECT_TRUE(condition->CanRecovery(1));

  const auto sub = CloudLockWheelSub::GetInstance();
  auto msg = std::make_shared<brimvale_protocol::msg::CloudLockWheel>();
  msg->lock_wheel = true;
  sub->SubCallBack(msg);
  EXPECT_FALSE(condition->CanRecovery(1));
  msg->lock_wheel = false;
  sub->SubCallBack(msg);
  EXPECT_TRUE(condition->CanRecovery(1));
}

TEST(RecoveryConditions, DiagFailureHoldsForErrorsTheDiagnosisNoLongerLists)
{
  const auto condition = DiagFailureRecovery::GetInstance();
  EXPECT_TRUE(condition->CanRecovery(1234));

  const auto sub = DiagCurFailureSub::GetInstance();
  auto msg = std::make_shared<brimvale_protocol::msg::CurrentFailure>();
  msg->failure_codes = {7, 1234, -5};
  sub->SubCallBack(msg);
  for (const auto & [errornum, expected] : std::vector<std::pair<int, bool>>{
      {1234, false}, {7, false}, {-5, false}, {99, true}, {0, true}})
  {
    EXPECT_EQ(condition->CanRecovery(errornum), expected) << errornum;
  }
  msg->failure_codes.clear();
  sub->SubCallBack(msg);
  EXPECT_TRUE(condition->CanRecovery(1234));
}

TEST(RecoveryConditions, LocalizationScoreNeedsATrackingMessage)
{
  const auto condition = LocalizationScoreDataRecovery::GetInstance();
  EXPECT_FALSE(condition->CanRecovery(1));
  // The test process sets "location_score_valid_time" far beyond the test's
  // length, so a message that just arrived is fresh whatever the clock does.
  TrackLocationSub::GetInstance()->SubCallBack(
    std::make_shared<brimvale_protocol::msg::SlamLocalizationTracking>());
  EXPECT_TRUE(condition->CanRecovery(1));
}

TEST(RecoveryConditions, LocalizationScoreFreshnessInWholeSeconds)
{
  const int64_t now = 1700000000;
  const int64_t far = int64_t{1} << 40;  // beyond 32 bits: no truncation anywhere
  struct Case
  {
    int64_t now;
    int64_t last_msg_time;
    int valid_time;
    bool valid;
  };
  const std::vector<Case> cases = {
    {now, 0, 1, false},             // no message yet
    {now, 0, std::numeric_limits<int>::max(), false},
    {now, now, 1, true},            // this second
    {now, now - 1, 1, true},        // the second before
    {now, now - 2, 1, false},       // 2 s old
    {now, now, 0, true},            // valid time 0: only within the same second
    {now, now - 1, 0, false},
    {now, now, -1, false},          // negative valid time: never
    {now, now - 5, std::numeric_limits<int>::max(), true},
    {far, far - 3, 3, true},
    {far, far - 4, 3, false},
    {now, now + 1, 1, false},       // clock set back: age unknown, not fresh
    {now, now + 3600, 1000000, false},
  };
  for (const auto & c : cases) {
    EXPECT_EQ(
      LocalizationScoreDataRecovery::IsScoreValid(c.now, c.last_msg_time, c.valid_time), c.valid)
      << "now " << c.now << " last " << c.last_msg_time << " valid " << c.valid_time;
  }
}

}  // namespace
}  // namespace exception_handle_center
