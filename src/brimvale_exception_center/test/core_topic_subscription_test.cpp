// The subscriber caches: first-use creation, the values before any message,
// what each message changes, and the robot status the dispatcher derives.

#include <gtest/gtest.h>

#include <atomic>
#include <ctime>
#include <memory>
#include <set>
#include <thread>
#include <vector>

#include "rclcpp/rclcpp.hpp"

#include "exception_handle_center/exception_handle_center.hpp"
#include "exception_handle_center/topic_subscription.hpp"

namespace exception_handle_center
{
namespace
{

using diag_robot_status::DiagRobotStatus;
using brimvale_protocol::msg::CloudLockWheel;
using brimvale_protocol::msg::CurrentFailure;
using brimvale_protocol::msg::RobotInfoLevelZero;
using brimvale_protocol::msg::SlamLocalizationTracking;
using brimvale_protocol::msg::TaskCenterFsmStatus;

// Many threads asking for a subscriber at once on its first use must all get
// the one object. Runs before any other test touches these classes.
template<typename SubT>
void ExpectOneInstanceUnderRace()
{
  constexpr int kThreads = 16;
  std::vector<std::shared_ptr<SubT>> got(kThreads);
  std::vector<std::thread> threads;
  std::atomic<bool> go{false};
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back(
      [&, i] {
        while (!go.load()) {
          std::this_thread::yield();
        }
        got[i] = SubT::GetInstance();
      });
  }
  go = true;
  for (auto & thread : threads) {
    thread.join();
  }
  std::set<SubT *> distinct;
  for (const auto & sub : got) {
    distinct.insert(sub.get());
  }
  EXPECT_EQ(distinct.size(), 1u);
  EXPECT_NE(*distinct.begin(), nullptr);
  EXPECT_EQ(SubT::GetInstance().get(), *distinct.begin());
}

TEST(TopicSubscription, GetInstanceRacedOnFirstUseMakesOneObject)
{
  ExpectOneInstanceUnderRace<FsmSub>();
  ExpectOneInstanceUnderRace<RobotInfoLevelZeroSub>();
  ExpectOneInstanceUnderRace<CloudLockWheelSub>();
  ExpectOneInstanceUnderRace<DiagCurFailureSub>();
  ExpectOneInstanceUnderRace<ExceptionSub>();
  ExpectOneInstanceUnderRace<TrackLocationSub>();
}

TEST(TopicSubscription, TopicsAndDepths)
{
  EXPECT_EQ(ExceptionSub::GetInstance()->topic, "exception_handle");
  EXPECT_EQ(ExceptionSub::GetInstance()->depth, 100);
  EXPECT_EQ(FsmSub::GetInstance()->topic, "fsm_status");
  EXPECT_EQ(RobotInfoLevelZeroSub::GetInstance()->topic, "robot_info_level_zero");
  EXPECT_EQ(CloudLockWheelSub::GetInstance()->topic, "cloud_lock_wheel");
  EXPECT_EQ(DiagCurFailureSub::GetInstance()->topic, "current_failure");
  EXPECT_EQ(LocalizationStatusSub::GetInstance()->topic, "localization_status");
  EXPECT_EQ(TrackLocationSub::GetInstance()->topic, "/slam/localization/tracking");
  EXPECT_EQ(FsmSub::GetInstance()->depth, 1);
  EXPECT_EQ(TrackLocationSub::GetInstance()->depth, 1);
}

// Values before the first message, then what messages do to them. One test,
// because the caches are process-wide and keep what they were given.
TEST(TopicSubscription, CachesStartEmptyAndFollowTheLatestMessage)
{
  const auto fsm = FsmSub::GetInstance();
  const auto info = RobotInfoLevelZeroSub::GetInstance();
  const auto cloud = CloudLockWheelSub::GetInstance();
  const auto failure = DiagCurFailureSub::GetInstance();
  const auto track = TrackLocationSub::GetInstance();

  EXPECT_EQ(fsm->GetMsg().status, 0);
  EXPECT_EQ(fsm->GetMsg().sub_status, 0);
  EXPECT_EQ(fsm->GetDiagRobotStatus(), DiagRobotStatus::NoMapWork);
  EXPECT_FALSE(info->IsReceived());
  EXPECT_FALSE(cloud->GetLockWheel());
  EXPECT_TRUE(failure->GetFailureCodes().empty());
  EXPECT_EQ(track->GetLastMsgTime(), 0);

  auto first = std::make_shared<TaskCenterFsmStatus>();
  first->header.frame_id = "first";
  first->status = 2;
  first->sub_status = 2;
  fsm->SubCallBack(first);
  auto second = std::make_shared<TaskCenterFsmStatus>();
  second->status = 3;
  fsm->SubCallBack(second);
  // Replaced whole: nothing of the first message survives.
  EXPECT_EQ(fsm->GetMsg(), *second);

  auto info_msg = std::make_shared<RobotInfoLevelZero>();
  info_msg->emergency_stop = true;
  info_msg->battery_percentage = 42.0f;
  info->SubCallBack(info_msg);
  EXPECT_TRUE(info->IsReceived());
  EXPECT_EQ(info->GetMsg(), *info_msg);

  for (const bool lock : {true, false, true}) {
    auto msg = std::make_shared<CloudLockWheel>();
    msg->lock_wheel = lock;
    cloud->SubCallBack(msg);
    EXPECT_EQ(cloud->GetLockWheel(), lock);
  }

  auto codes = std::make_shared<CurrentFailure>();
  codes->failure_codes = {7, 1234};
  failure->SubCallBack(codes);
  EXPECT_EQ(failure->GetFailureCodes(), (std::vector<int32_t>{7, 1234}));
  failure->SubCallBack(std::make_shared<CurrentFailure>());
  EXPECT_TRUE(failure->GetFailureCodes().empty());

  const auto before = static_cast<int64_t>(time(nullptr));
  auto tracking = std::make_shared<SlamLocalizationTracking>();
  tracking->header.stamp.sec = 12;  // the arrival time counts, not the stamp
  track->SubCallBack(tracking);
  EXPECT_GE(track->GetLastMsgTime(), before);
  EXPECT_LE(track->GetLastMsgTime(), static_cast<int64_t>(time(nullptr)));
}

TEST(TopicSubscription, RobotStatusDerivedFromTaskCentreState)
{
  struct Case
  {
    int status;
    int sub_status;
    DiagRobotStatus expected;
  };
  const Case cases[] = {
    {1, 0, DiagRobotStatus::Idle},
    {1, 2, DiagRobotStatus::Idle},
    {2, 2, DiagRobotStatus::Map2d},
    {2, 0, DiagRobotStatus::NoMapWork},
    {2, -2, DiagRobotStatus::NoMapWork},
    {3, 2, DiagRobotStatus::Idle},
    {5, 0, DiagRobotStatus::Idle},
    {0, 0, DiagRobotStatus::NoMapWork},
    {4, 2, DiagRobotStatus::NoMapWork},
    {6, 0, DiagRobotStatus::NoMapWork},
    {-1, 2, DiagRobotStatus::NoMapWork},
  };
  const auto fsm = FsmSub::GetInstance();
  for (const auto & c : cases) {
    auto msg = std::make_shared<TaskCenterFsmStatus>();
    msg->status = c.status;
    msg->sub_status = c.sub_status;
    fsm->SubCallBack(msg);
    EXPECT_EQ(fsm->GetDiagRobotStatus(), c.expected)
      << "status " << c.status << ", sub_status " << c.sub_status;
  }
}

// The two subscribers that declare parameters do so on the node, once, with
// the override taking precedence over the default.
TEST(TopicSubscription, SubscriberParametersAreDeclaredOnTheNode)
{
  ASSERT_TRUE(g_node);
  EXPECT_EQ(TrackLocationSub::GetInstance()->GetScoreValidTime(), 5);
  EXPECT_EQ(g_node->get_parameter("location_score_stable_time").as_int(), 2);
  LocalizationStatusSub::GetInstance();
  EXPECT_EQ(g_node->get_parameter("location_stable_time").as_int(), 2);
  // A second use declares nothing again (it would throw).
  EXPECT_NO_THROW(LocalizationStatusSub::GetInstance());
}

}  // namespace
}  // namespace exception_handle_center

int main(int argc, char ** argv)
{
  ::testing::InitGoogleTest(&argc, argv);
  const char * ros_args[] = {"core_topic_subscription_test", "--ros-args", "-p",
    "location_score_valid_time:=5"};
  rclcpp::init(4, ros_args);
  // The constructor declares nothing; the subscribers declare on this node.
  exception_handle_center::g_node =
    std::make_shared<exception_handle_center::ExceptionHandleCenter>();
  const int result = RUN_ALL_TESTS();
  exception_handle_center::g_node.reset();
  rclcpp::shutdown();
  return result;
}
