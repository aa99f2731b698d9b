// SyncCallService against a server in the same process, with the executor
// taking replies on its own threads while the test thread blocks in the call,
// as the tree workers do.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdarg>
#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common_util/util_lifecycle.hpp"
#include "rcutils/logging.h"
#include "rclcpp/rclcpp.hpp"
#include "rclcpp_lifecycle/lifecycle_node.hpp"
#include "std_srvs/srv/set_bool.hpp"

namespace
{

using SetBool = std_srvs::srv::SetBool;
using namespace std::chrono_literals;

// Log lines of one logger, captured through rcutils' output handler.
class LogCapture
{
public:
  static LogCapture & Instance()
  {
    static LogCapture capture;
    return capture;
  }

  void Install()
  {
    rcutils_logging_set_output_handler(&LogCapture::Handler);
  }

  std::vector<std::string> ErrorLines()
  {
    std::lock_guard<std::mutex> lock(mutex_);
    return errors_;
  }

  void Clear()
  {
    std::lock_guard<std::mutex> lock(mutex_);
    errors_.clear();
  }

private:
  static void Handler(
    const rcutils_log_location_t *, int severity, const char * name, rcutils_time_point_value_t,
    const char * format, va_list * args)
  {
    if (severity != RCUTILS_LOG_SEVERITY_ERROR || std::string(name) != "sync_call_test") {
      return;
    }
    va_list copy;
    va_copy(copy, *args);
    char buffer[1024];
    vsnprintf(buffer, sizeof(buffer), format, copy);
    va_end(copy);
    std::lock_guard<std::mutex> lock(Instance().mutex_);
    Instance().errors_.emplace_back(buffer);
  }

  std::mutex mutex_;
  std::vector<std::string> errors_;
};

// A SetBool server that answers after `delay`, echoing the request's data in
// the reply's message so a test can tell replies apart. A request the executor
// has already taken still runs after the server is gone (a timed-out call
// leaves one behind at the end of a test), so the callback holds what it
// touches itself instead of pointing into this object.
class FakeServer
{
public:
  FakeServer(rclcpp::Node::SharedPtr node, const std::string & name, std::chrono::milliseconds delay)
  : state_(std::make_shared<State>(delay)),
    group_(node->create_callback_group(rclcpp::CallbackGroupType::Reentrant))
  {
    service_ = node->create_service<SetBool>(
      name,
      [state = state_](const std::shared_ptr<SetBool::Request> request,
      std::shared_ptr<SetBool::Response> response) {
        ++state->received;
        std::this_thread::sleep_for(state->delay.load());
        response->success = true;
        response->message = request->data ? "on" : "off";
      },
      rmw_qos_profile_services_default, group_);
  }

  void set_delay(std::chrono::milliseconds delay) {state_->delay = delay;}
  int received() const {return state_->received;}

private:
  struct State
  {
    explicit State(std::chrono::milliseconds initial_delay)
    : delay(initial_delay) {}

    std::atomic<std::chrono::milliseconds> delay;
    std::atomic<int> received{0};
  };

  std::shared_ptr<State> state_;
  // The node keeps only a weak reference to its groups.
  rclcpp::CallbackGroup::SharedPtr group_;
  rclcpp::Service<SetBool>::SharedPtr service_;
};

template<typename Predicate>
bool WaitFor(Predicate predicate, std::chrono::seconds deadline = 10s)
{
  const auto end = std::chrono::steady_clock::now() + deadline;
  while (std::chrono::steady_clock::now() < end) {
    if (predicate()) {
      return true;
    }
    std::this_thread::sleep_for(5ms);
  }
  return predicate();
}

class SyncCallServiceTest : public ::testing::Test
{
protected:
  static void SetUpTestSuite()
  {
    rclcpp::init(0, nullptr);
    LogCapture::Instance().Install();
  }

  static void TearDownTestSuite()
  {
    rclcpp::shutdown();
  }

  void SetUp() override
  {
    node_ = std::make_shared<rclcpp_lifecycle::LifecycleNode>("sync_call_test");
    peers_ = std::make_shared<rclcpp::Node>("sync_call_peers");
    executor_ = std::make_shared<rclcpp::executors::MultiThreadedExecutor>(
      rclcpp::ExecutorOptions(), 8);
    executor_->add_node(node_->get_node_base_interface());
    executor_->add_node(peers_);
    spinner_ = std::thread([this]() {executor_->spin();});
    // A cancel that comes before spin() starts would be lost.
    ASSERT_TRUE(WaitFor([this]() {return executor_->is_spinning();}));
    LogCapture::Instance().Clear();
  }

  void TearDown() override
  {
    executor_->cancel();
    spinner_.join();
  }

  // A client in a mutually exclusive group of its own, as the node makes them.
  rclcpp::Client<SetBool>::SharedPtr MakeClient(const std::string & name)
  {
    client_groups_.push_back(
      node_->create_callback_group(rclcpp::CallbackGroupType::MutuallyExclusive));
    return node_->create_client<SetBool>(
      name, rmw_qos_profile_services_default, client_groups_.back());
  }

  std::vector<std::string> Errors() {return LogCapture::Instance().ErrorLines();}

  rclcpp_lifecycle::LifecycleNode::SharedPtr node_;
  rclcpp::Node::SharedPtr peers_;
  std::vector<rclcpp::CallbackGroup::SharedPtr> client_groups_;
  std::shared_ptr<rclcpp::executors::MultiThreadedExecutor> executor_;
  std::thread spinner_;
};

TEST_F(SyncCallServiceTest, ReplyInTimeReplacesTheResponse)
{
  FakeServer server(peers_, "sync_ok", 0ms);
  auto client = MakeClient("sync_ok");
  common_util::SrvReqResp<SetBool> srv;
  const auto empty_response = srv.response;
  srv.request->data = true;

  ASSERT_TRUE(common_util::SyncCallService(node_, client, srv, 5000));
  EXPECT_NE(srv.response, empty_response);
  EXPECT_TRUE(srv.response->success);
  EXPECT_EQ(srv.response->message, "on");
  EXPECT_TRUE(Errors().empty());
}

TEST_F(SyncCallServiceTest, NullClientFailsWithoutWaiting)
{
  common_util::SrvReqResp<SetBool> srv;
  EXPECT_FALSE(common_util::SyncCallService<SetBool>(node_, nullptr, srv, 5000));
  EXPECT_EQ(Errors(), std::vector<std::string>{"ErrorCode: 101400001, SyncCallService client is nullptr"});
  EXPECT_FALSE(srv.response->success);
}

TEST_F(SyncCallServiceTest, AbsentServerReceivesNothingEvenWhenStartedLater)
{
  auto client = MakeClient("sync_absent");
  common_util::SrvReqResp<SetBool> srv;
  const auto empty_response = srv.response;

  EXPECT_FALSE(common_util::SyncCallService(node_, client, srv, 60000));
  EXPECT_EQ(Errors(), std::vector<std::string>{"ErrorCode: 101400002, Server:/sync_absent not exist"});
  EXPECT_EQ(srv.response, empty_response);

  // Nothing was queued for the server: starting it now delivers nothing.
  FakeServer server(peers_, "sync_absent", 0ms);
  ASSERT_TRUE(WaitFor([&client]() {return client->service_is_ready();}));
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(server.received(), 0);
}

TEST_F(SyncCallServiceTest, LateReplyIsDroppedAndDoesNotAnswerTheNextCall)
{
  FakeServer server(peers_, "sync_late", 800ms);
  auto client = MakeClient("sync_late");

  common_util::SrvReqResp<SetBool> late;
  const auto empty_response = late.response;
  late.request->data = true;
  EXPECT_FALSE(common_util::SyncCallService(node_, client, late, 50));
  EXPECT_EQ(
    Errors(), std::vector<std::string>{"ErrorCode: 101400003, SyncCallService server:/sync_late timeout"});
  EXPECT_EQ(late.response, empty_response);

  // The timed-out request is no longer pending: the client will drop its reply.
  EXPECT_EQ(client->prune_pending_requests(), 0u);

  // The next call starts while the late reply is still on its way; it must get
  // its own answer ("off"), not the late one ("on").
  server.set_delay(0ms);
  common_util::SrvReqResp<SetBool> next;
  next.request->data = false;
  ASSERT_TRUE(common_util::SyncCallService(node_, client, next, 5000));
  EXPECT_EQ(next.response->message, "off");
  EXPECT_EQ(server.received(), 2);
}

TEST_F(SyncCallServiceTest, NonPositiveTimeoutReportsATimeoutAtOnce)
{
  FakeServer server(peers_, "sync_zero", 300ms);
  auto client = MakeClient("sync_zero");
  for (const int64_t timeout_ms : {int64_t{0}, int64_t{-1}, std::numeric_limits<int64_t>::min()}) {
    LogCapture::Instance().Clear();
    common_util::SrvReqResp<SetBool> srv;
    EXPECT_FALSE(common_util::SyncCallService(node_, client, srv, timeout_ms)) << timeout_ms;
    EXPECT_EQ(
      Errors(),
      std::vector<std::string>{"ErrorCode: 101400003, SyncCallService server:/sync_zero timeout"})
      << timeout_ms;
  }
}

TEST_F(SyncCallServiceTest, HugeTimeoutWaitsForTheReply)
{
  // A wait that overflowed inside the standard library would end at once.
  FakeServer server(peers_, "sync_huge", 200ms);
  auto client = MakeClient("sync_huge");
  common_util::SrvReqResp<SetBool> srv;
  EXPECT_TRUE(
    common_util::SyncCallService(node_, client, srv, std::numeric_limits<int64_t>::max()));
  EXPECT_TRUE(Errors().empty());
}

TEST_F(SyncCallServiceTest, ConcurrentCallsOnOneClientGetTheirOwnReplies)
{
  FakeServer server(peers_, "sync_shared", 100ms);
  auto client = MakeClient("sync_shared");
  std::vector<std::thread> callers;
  std::atomic<int> matched{0};
  for (int i = 0; i < 6; ++i) {
    callers.emplace_back(
      [&, i]() {
        common_util::SrvReqResp<SetBool> srv;
        srv.request->data = (i % 2) == 0;
        if (common_util::SyncCallService(node_, client, srv, 10000) &&
        srv.response->message == (srv.request->data ? "on" : "off"))
        {
          ++matched;
        }
      });
  }
  for (auto & caller : callers) {
    caller.join();
  }
  EXPECT_EQ(matched, 6);
}

TEST(SecondsToMillis, SaturatesInsteadOfWrapping)
{
  EXPECT_EQ(common_util::SecondsToMillis(3), 3000);
  EXPECT_EQ(common_util::SecondsToMillis(0), 0);
  EXPECT_EQ(common_util::SecondsToMillis(-2), -2000);
  // Beyond the 32-bit range of milliseconds, still exact.
  EXPECT_EQ(common_util::SecondsToMillis(2147484), int64_t{2147484000});
  EXPECT_EQ(
    common_util::SecondsToMillis(std::numeric_limits<int64_t>::max() / 10),
    std::numeric_limits<int64_t>::max());
  EXPECT_EQ(
    common_util::SecondsToMillis(std::numeric_limits<int64_t>::min() / 10),
    std::numeric_limits<int64_t>::min());
}

}  // namespace
