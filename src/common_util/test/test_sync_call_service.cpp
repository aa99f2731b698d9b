// SyncCallService against a server in the same process, with the executor
// taking replies on its own threads while the test thread blocks in the call,
// as the tree workers do. As in the node, every callback group and entity a
// case needs is made before the executor spins, and lives until it has
// stopped: a spinning executor does not serve a group made after it started,
// and may still wait on a group's entities while the group is destroyed.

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
#include <utility>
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
//
// The server's group is made at construction; the service is offered then, or
// (Offered::kLater) only when Offer() is called, in that group, which the
// executor already serves.
class FakeServer
{
public:
  enum class Offered { kNow, kLater };

  FakeServer(
    rclcpp::Node::SharedPtr node, std::string name, std::chrono::milliseconds delay,
    Offered offered = Offered::kNow)
  : node_(std::move(node)), name_(std::move(name)), state_(std::make_shared<State>(delay)),
    group_(node_->create_callback_group(rclcpp::CallbackGroupType::Reentrant))
  {
    if (offered == Offered::kNow) {
      Offer();
    }
  }

  void Offer()
  {
    service_ = node_->create_service<SetBool>(
      name_,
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

  rclcpp::Node::SharedPtr node_;
  std::string name_;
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
    LogCapture::Instance().Clear();
  }

  void TearDown() override
  {
    if (spinner_.joinable()) {
      executor_->cancel();
      spinner_.join();
    }
  }

  // Starts the executor once the case has made its servers and clients, and
  // waits until it spins (a cancel that came before spin() would be lost)
  // and until `client` sees its server, if the case offers one.
  void Spin(const rclcpp::ClientBase::SharedPtr & client = nullptr)
  {
    spinner_ = std::thread([this]() {executor_->spin();});
    ASSERT_TRUE(WaitFor([this]() {return executor_->is_spinning();}));
    if (client) {
      ASSERT_TRUE(WaitFor([&client]() {return client->service_is_ready();}));
    }
  }

  // A server on the peers' node, kept until the executor has stopped. Made
  // before Spin().
  FakeServer & MakeServer(
    const std::string & name, std::chrono::milliseconds delay,
    FakeServer::Offered offered = FakeServer::Offered::kNow)
  {
    servers_.push_back(std::make_unique<FakeServer>(peers_, name, delay, offered));
    return *servers_.back();
  }

  // A client in a mutually exclusive group of its own, as the node makes them,
  // kept until the executor has stopped. Made before Spin().
  rclcpp::Client<SetBool>::SharedPtr MakeClient(const std::string & name)
  {
    client_groups_.push_back(
      node_->create_callback_group(rclcpp::CallbackGroupType::MutuallyExclusive));
    clients_.push_back(
      node_->create_client<SetBool>(name, rmw_qos_profile_services_default, client_groups_.back()));
    return clients_.back();
  }

  std::vector<std::string> Errors() {return LogCapture::Instance().ErrorLines();}

  rclcpp_lifecycle::LifecycleNode::SharedPtr node_;
  rclcpp::Node::SharedPtr peers_;
  std::vector<std::unique_ptr<FakeServer>> servers_;
  std::vector<rclcpp::CallbackGroup::SharedPtr> client_groups_;
  std::vector<rclcpp::Client<SetBool>::SharedPtr> clients_;
  std::shared_ptr<rclcpp::executors::MultiThreadedExecutor> executor_;
  std::thread spinner_;
};

TEST_F(SyncCallServiceTest, ReplyInTimeReplacesTheResponse)
{
  FakeServer & server = MakeServer("sync_ok", 0ms);
  auto client = MakeClient("sync_ok");
  Spin(client);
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
  Spin();
  common_util::SrvReqResp<SetBool> srv;
  EXPECT_FALSE(common_util::SyncCallService<SetBool>(node_, nullptr, srv, 5000));
  EXPECT_EQ(Errors(), std::vector<std::string>{"ErrorCode: 101400001, SyncCallService client is nullptr"});
  EXPECT_FALSE(srv.response->success);
}

TEST_F(SyncCallServiceTest, AbsentServerReceivesNothingEvenWhenStartedLater)
{
  FakeServer & server = MakeServer("sync_absent", 0ms, FakeServer::Offered::kLater);
  auto client = MakeClient("sync_absent");
  Spin();
  common_util::SrvReqResp<SetBool> srv;
  const auto empty_response = srv.response;

  // The server is waited for a fixed second, whatever the reply time-out: a
  // call that waited for the minute would still be blocked here.
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(common_util::SyncCallService(node_, client, srv, 60000));
  const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(
    std::chrono::steady_clock::now() - start);
  EXPECT_LT(waited, 5s) << "the call took " << waited.count() << " ms";
  EXPECT_EQ(Errors(), std::vector<std::string>{"ErrorCode: 101400002, Server:/sync_absent not exist"});
  EXPECT_EQ(srv.response, empty_response);

  // Nothing was queued for the server: offering it now delivers nothing...
  server.Offer();
  ASSERT_TRUE(WaitFor([&client]() {return client->service_is_ready();}));
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(server.received(), 0);
  // ...although it is served: the next call reaches it.
  common_util::SrvReqResp<SetBool> next;
  EXPECT_TRUE(common_util::SyncCallService(node_, client, next, 5000));
  EXPECT_EQ(server.received(), 1);
}

TEST_F(SyncCallServiceTest, LateReplyIsDroppedAndDoesNotAnswerTheNextCall)
{
  FakeServer & server = MakeServer("sync_late", 800ms);
  auto client = MakeClient("sync_late");
  Spin(client);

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
  MakeServer("sync_zero", 300ms);
  auto client = MakeClient("sync_zero");
  Spin(client);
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
  MakeServer("sync_huge", 200ms);
  auto client = MakeClient("sync_huge");
  Spin(client);
  common_util::SrvReqResp<SetBool> srv;
  EXPECT_TRUE(
    common_util::SyncCallService(node_, client, srv, std::numeric_limits<int64_t>::max()));
  EXPECT_TRUE(Errors().empty());
}

TEST_F(SyncCallServiceTest, ConcurrentCallsOnOneClientGetTheirOwnReplies)
{
  MakeServer("sync_shared", 100ms);
  auto client = MakeClient("sync_shared");
  Spin(client);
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
