// Copyright 2024 Brimvale robot software. Licensed under the Apache License 2.0.
//
// Services and clients: waiting for a server, replies taken by a free
// executor thread in the client's group while the caller blocks, dropping a
// late reply, the group a service runs in, and what remains after shutdown.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "rclcpp/graph_listener.hpp"
#include "rclcpp/rclcpp.hpp"
#include "std_msgs/msg/header.hpp"
#include "std_srvs/srv/set_bool.hpp"
#include "wait_for.hpp"

using std_srvs::srv::SetBool;
using namespace std::chrono_literals;

namespace
{

/// A server whose answers can be held back until released.
class GatedServer
{
public:
  GatedServer(rclcpp::Node & node, const std::string & name, rclcpp::CallbackGroup::SharedPtr group)
  {
    service = node.create_service<SetBool>(
      name,
      [this](const std::shared_ptr<SetBool::Request> request,
      std::shared_ptr<SetBool::Response> response) {
        std::unique_lock<std::mutex> lock(mutex);
        ++received;
        condition.notify_all();
        condition.wait(lock, [this]() {return open;});
        response->success = request->data;
        response->message = std::to_string(received);
      },
      rmw_qos_profile_services_default, group);
  }

  void set_open(bool value)
  {
    std::lock_guard<std::mutex> lock(mutex);
    open = value;
    condition.notify_all();
  }

  bool wait_received(int count)
  {
    std::unique_lock<std::mutex> lock(mutex);
    return condition.wait_for(lock, 10s, [this, count]() {return received >= count;});
  }

  rclcpp::Service<SetBool>::SharedPtr service;
  std::mutex mutex;
  std::condition_variable condition;
  bool open{true};
  int received{0};
};

class ServicesTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    rclcpp::init(0, nullptr, rclcpp::InitOptions(), rclcpp::SignalHandlerOptions::None);
    node = std::make_shared<rclcpp::Node>("services");
    executor = std::make_shared<rclcpp::executors::MultiThreadedExecutor>(
      rclcpp::ExecutorOptions(), 8, true);
  }

  void start_spinning()
  {
    executor->add_node(node);
    spinner = std::thread([this]() {executor->spin();});
  }

  /// Ends spinning; tests call it before the objects their callbacks use go away.
  void stop_spinning()
  {
    rclcpp::shutdown();
    if (spinner.joinable()) {
      spinner.join();
    }
  }

  void TearDown() override
  {
    stop_spinning();
    executor.reset();
    node.reset();
  }

  std::shared_ptr<SetBool::Request> request(bool data)
  {
    auto req = std::make_shared<SetBool::Request>();
    req->data = data;
    return req;
  }

  rclcpp::Node::SharedPtr node;
  rclcpp::executors::MultiThreadedExecutor::SharedPtr executor;
  std::thread spinner;
};

}  // namespace

TEST_F(ServicesTest, WaitForServiceFollowsTheServerAndTheName)
{
  auto client = node->create_client<SetBool>("switch");
  EXPECT_STREQ(client->get_service_name(), "/switch");
  EXPECT_FALSE(client->service_is_ready());
  EXPECT_FALSE(client->wait_for_service(50ms));

  std::thread late_server_start([this]() {
      std::this_thread::sleep_for(50ms);
      auto server_node = std::make_shared<rclcpp::Node>("server");
      GatedServer server(*server_node, "/switch", nullptr);
      std::this_thread::sleep_for(200ms);
    });
  EXPECT_TRUE(client->wait_for_service(10s));
  late_server_start.join();
  // The server is gone again.
  EXPECT_FALSE(client->service_is_ready());
}

TEST_F(ServicesTest, ReplyReachesAPlainThreadBlockingOnTheFuture)
{
  GatedServer server(*node, "switch", nullptr);
  auto group = node->create_callback_group(rclcpp::CallbackGroupType::MutuallyExclusive);
  auto client = node->create_client<SetBool>("switch", rmw_qos_profile_services_default, group);
  start_spinning();

  ASSERT_TRUE(client->wait_for_service(1s));
  auto future = client->async_send_request(request(true));
  EXPECT_EQ(future.request_id, 1);
  ASSERT_EQ(future.wait_for(10s), std::future_status::ready);
  EXPECT_TRUE(future.get()->success);
  stop_spinning();
}

TEST_F(ServicesTest, ReplyReachesATimerCallbackOfAnotherGroupBlockingOnTheFuture)
{
  GatedServer server(*node, "switch", nullptr);
  auto client_group = node->create_callback_group(rclcpp::CallbackGroupType::MutuallyExclusive);
  auto timer_group = node->create_callback_group(rclcpp::CallbackGroupType::MutuallyExclusive);
  auto client = node->create_client<SetBool>(
    "switch", rmw_qos_profile_services_default, client_group);
  std::promise<bool> outcome;
  std::atomic<bool> done{false};
  auto timer = node->create_wall_timer(
    1ms, [&]() {
      if (done.exchange(true)) {
        return;
      }
      auto future = client->async_send_request(request(true));
      outcome.set_value(
        future.wait_for(10s) == std::future_status::ready && future.get()->success);
    }, timer_group);
  start_spinning();
  auto result = outcome.get_future();
  ASSERT_EQ(result.wait_for(20s), std::future_status::ready);
  EXPECT_TRUE(result.get());
  stop_spinning();
}

TEST_F(ServicesTest, RemovedRequestDropsTheLateReplyAndTheNextCallIsNotConfused)
{
  auto server_group = node->create_callback_group(rclcpp::CallbackGroupType::Reentrant);
  GatedServer server(*node, "switch", server_group);
  auto client_group = node->create_callback_group(rclcpp::CallbackGroupType::MutuallyExclusive);
  auto client = node->create_client<SetBool>(
    "switch", rmw_qos_profile_services_default, client_group);
  start_spinning();

  server.set_open(false);
  auto first = client->async_send_request(request(false));
  ASSERT_TRUE(server.wait_received(1));
  EXPECT_EQ(first.wait_for(20ms), std::future_status::timeout);
  EXPECT_TRUE(client->remove_pending_request(first));
  EXPECT_FALSE(client->remove_pending_request(first));

  auto second = client->async_send_request(request(true));
  ASSERT_TRUE(server.wait_received(2));
  server.set_open(true);
  ASSERT_EQ(second.wait_for(10s), std::future_status::ready);
  auto reply = second.get();
  EXPECT_TRUE(reply->success);
  EXPECT_EQ(reply->message, "2");
  // The late reply to the first request was dropped: its future holds only
  // the broken promise of the removed request, as with rclcpp.
  EXPECT_THROW(first.get(), std::future_error);
  stop_spinning();
}

TEST_F(ServicesTest, EveryServerOfTheNameHearsTheRequestAndTheFirstReplyCompletesIt)
{
  // As over DDS. It also keeps a server offered in place of another from
  // missing requests while an executor thread still holds the old one.
  auto held_group = node->create_callback_group(rclcpp::CallbackGroupType::MutuallyExclusive);
  auto open_group = node->create_callback_group(rclcpp::CallbackGroupType::MutuallyExclusive);
  GatedServer held(*node, "switch", held_group);
  GatedServer open(*node, "switch", open_group);
  auto client = node->create_client<SetBool>("switch");
  start_spinning();

  held.set_open(false);
  auto first = client->async_send_request(request(true));
  ASSERT_TRUE(held.wait_received(1));
  ASSERT_TRUE(open.wait_received(1));
  ASSERT_EQ(first.wait_for(10s), std::future_status::ready);
  EXPECT_TRUE(first.get()->success);

  // The held server's reply comes after the request was answered: dropped,
  // and the next request is answered on its own.
  held.set_open(true);
  auto second = client->async_send_request(request(false));
  ASSERT_EQ(second.wait_for(10s), std::future_status::ready);
  EXPECT_FALSE(second.get()->success);
  EXPECT_TRUE(held.wait_received(2));
  EXPECT_TRUE(open.wait_received(2));
  stop_spinning();
}

TEST_F(ServicesTest, CallbackFormWithSharedFuture)
{
  GatedServer server(*node, "switch", nullptr);
  auto client = node->create_client<SetBool>("switch");
  std::promise<std::string> seen;
  start_spinning();
  client->async_send_request(
    request(true), [&](rclcpp::Client<SetBool>::SharedFuture future) {
      seen.set_value(future.get()->message);
    });
  auto value = seen.get_future();
  ASSERT_EQ(value.wait_for(10s), std::future_status::ready);
  EXPECT_EQ(value.get(), "1");
  stop_spinning();
}

TEST_F(ServicesTest, ServiceRunsInItsGroup)
{
  // A service without a group shares the node's default group: a callback
  // of that group that is still running holds it up; a service in a group of
  // its own is served meanwhile.
  struct Case
  {
    const char * name;
    bool own_group;
    bool served_while_default_group_busy;
  };
  const Case cases[] = {{"default_group", false, false}, {"own_group", true, true}};
  auto client_group = node->create_callback_group(rclcpp::CallbackGroupType::Reentrant);
  std::mutex block_mutex;
  std::unique_lock<std::mutex> block(block_mutex);
  std::atomic<bool> blocker_running{false};
  auto blocker = node->create_wall_timer(
    1ms, [&]() {
      blocker_running = true;
      std::lock_guard<std::mutex> wait_for_release(block_mutex);
    });
  std::vector<std::unique_ptr<GatedServer>> servers;
  std::vector<rclcpp::CallbackGroup::SharedPtr> groups;  // the node holds its groups weakly
  std::vector<rclcpp::Client<SetBool>::SharedPtr> clients;
  for (const auto & c : cases) {
    groups.push_back(
      c.own_group ?
      node->create_callback_group(rclcpp::CallbackGroupType::MutuallyExclusive) : nullptr);
    servers.push_back(std::make_unique<GatedServer>(*node, c.name, groups.back()));
    clients.push_back(
      node->create_client<SetBool>(c.name, rmw_qos_profile_services_default, client_group));
  }
  start_spinning();
  ASSERT_TRUE(wait_for([&]() {return blocker_running.load();}));
  std::vector<rclcpp::Client<SetBool>::FutureAndRequestId> futures;
  for (auto & client : clients) {
    futures.push_back(client->async_send_request(request(true)));
  }
  ASSERT_EQ(futures[1].wait_for(10s), std::future_status::ready);
  for (size_t i = 0; i < futures.size(); ++i) {
    const bool ready = futures[i].wait_for(20ms) == std::future_status::ready;
    EXPECT_EQ(ready, cases[i].served_while_default_group_busy) << cases[i].name;
  }
  blocker.reset();
  block.unlock();
  EXPECT_EQ(futures[0].wait_for(10s), std::future_status::ready);
  stop_spinning();
}

TEST_F(ServicesTest, AfterShutdownNoServerIsReadyAndRequestsStayUnanswered)
{
  GatedServer server(*node, "switch", nullptr);
  auto client = node->create_client<SetBool>("switch");
  start_spinning();
  auto answered = client->async_send_request(request(true));
  ASSERT_EQ(answered.wait_for(10s), std::future_status::ready);
  EXPECT_TRUE(client->service_is_ready());
  stop_spinning();

  EXPECT_FALSE(client->service_is_ready());
  // As over DDS the request is taken and numbered, but nothing reaches the
  // server any more.
  auto unanswered = client->async_send_request(request(true));
  EXPECT_EQ(unanswered.request_id, answered.request_id + 1);
  auto with_callback = client->async_send_request(
    request(true), [](rclcpp::Client<SetBool>::SharedFuture) {});
  EXPECT_EQ(with_callback.request_id, answered.request_id + 2);
  EXPECT_EQ(unanswered.wait_for(50ms), std::future_status::timeout);
  EXPECT_EQ(with_callback.wait_for(50ms), std::future_status::timeout);
  EXPECT_EQ(client->prune_pending_requests(), 2u);
  EXPECT_EQ(server.received, 1);
}

// rclcpp adds a node to its context's graph listener at the node's first
// wait for a graph change; after shutdown that first wait throws, how
// depending on whether any node started the listener before, and a later
// wait of the same node ends false.
TEST_F(ServicesTest, WaitingForAServiceAfterShutdownThrowsOnlyAtTheNodesFirstWait)
{
  // No node of the context ever waited: the listener cannot start.
  auto client = node->create_client<SetBool>("absent");
  auto same_node_client = node->create_client<SetBool>("absent");
  rclcpp::shutdown();
  EXPECT_FALSE(client->wait_for_service(0s));  // no wait, no listener
  try {
    client->wait_for_service(10ms);
    ADD_FAILURE() << "the node's first wait after shutdown did not throw";
  } catch (const rclcpp::exceptions::RCLError & e) {
    EXPECT_EQ(e.ret, RCL_RET_NOT_INIT);
    EXPECT_STREQ(
      e.what(), "failed to initialize wait set: the given context is not valid, either "
      "rcl_init() was not called or rcl_shutdown() was called.");
  }
  EXPECT_FALSE(client->wait_for_service(10ms));
  EXPECT_FALSE(same_node_client->wait_for_service(10ms));

  // A node waited before shutdown: its waits end false, another node's first
  // wait finds the listener shut down.
  rclcpp::init(0, nullptr, rclcpp::InitOptions(), rclcpp::SignalHandlerOptions::None);
  auto waited = std::make_shared<rclcpp::Node>("waited");
  auto other = std::make_shared<rclcpp::Node>("never_waited");
  auto waited_client = waited->create_client<SetBool>("absent");
  auto other_client = other->create_client<SetBool>("absent");
  EXPECT_FALSE(waited_client->wait_for_service(1ms));
  rclcpp::shutdown();
  EXPECT_FALSE(waited_client->wait_for_service(10ms));
  try {
    other_client->wait_for_service(10ms);
    ADD_FAILURE() << "the node's first wait after shutdown did not throw";
  } catch (const rclcpp::graph_listener::GraphListenerShutdownError & e) {
    EXPECT_STREQ(e.what(), "GraphListener already shutdown");
  }
  EXPECT_FALSE(other_client->wait_for_service(10ms));
  // Endless waits end too.
  EXPECT_FALSE(waited_client->wait_for_service());
}

TEST_F(ServicesTest, NothingCanBeMadeOnANodeAfterShutdown)
{
  using rclcpp::exceptions::RCLError;
  struct Case
  {
    const char * what;
    std::function<void()> make;
    rcl_ret_t ret;
    const char * message;
  };
  const std::string invalid_context =
    "the given context is not valid, either rcl_init() was not called or rcl_shutdown() was "
    "called.";
  const Case cases[] = {
    {"client", [this]() {node->create_client<SetBool>("switch");},
      RCL_RET_NODE_INVALID, "could not create client: rcl node's context is invalid"},
    {"service", [this]() {
        node->create_service<SetBool>(
          "switch", [](std::shared_ptr<SetBool::Request>, std::shared_ptr<SetBool::Response>) {});
      }, RCL_RET_NODE_INVALID, "could not create service: rcl node's context is invalid"},
    {"subscription", [this]() {
        node->create_subscription<std_msgs::msg::Header>(
          "topic", 10, [](const std_msgs::msg::Header &) {});
      }, RCL_RET_NODE_INVALID, "could not create subscription: rcl node's context is invalid"},
    {"publisher", [this]() {node->create_publisher<std_msgs::msg::Header>("topic", 10);},
      RCL_RET_NODE_INVALID, "could not create publisher: rcl node's context is invalid"},
    {"timer", [this]() {node->create_wall_timer(1s, []() {});},
      RCL_RET_NOT_INIT, "Couldn't initialize rcl timer handle: "},
    {"node", []() {std::make_shared<rclcpp::Node>("late");},
      RCL_RET_NOT_INIT, "failed to create guard condition: "},
  };
  rclcpp::shutdown();
  for (const auto & c : cases) {
    try {
      c.make();
      ADD_FAILURE() << c.what << " was made after shutdown";
    } catch (const RCLError & e) {
      EXPECT_EQ(e.ret, c.ret) << c.what;
      std::string expected = c.message;
      if (c.ret == RCL_RET_NOT_INIT) {
        expected += invalid_context;
      }
      EXPECT_EQ(e.what(), expected) << c.what;
    }
  }
  // A callback group is no middleware object: it can still be made.
  EXPECT_NE(node->create_callback_group(rclcpp::CallbackGroupType::Reentrant), nullptr);
}
