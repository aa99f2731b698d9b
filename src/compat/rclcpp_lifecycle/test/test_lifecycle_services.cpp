// Copyright 2024 Brimvale robot software. Licensed under the Apache License 2.0.
//
// The standard lifecycle services and the transition-event topic, used by an
// in-process client while a multi-threaded executor spins the node, and the
// groups that a transition makes while the executor spins.
#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "lifecycle_msgs/msg/state.hpp"
#include "lifecycle_msgs/msg/transition.hpp"
#include "lifecycle_msgs/msg/transition_event.hpp"
#include "lifecycle_msgs/srv/change_state.hpp"
#include "lifecycle_msgs/srv/get_available_states.hpp"
#include "lifecycle_msgs/srv/get_available_transitions.hpp"
#include "lifecycle_msgs/srv/get_state.hpp"
#include "log_capture.hpp"
#include "rclcpp/rclcpp.hpp"
#include "rclcpp_lifecycle/lifecycle_node.hpp"

using lifecycle_msgs::msg::State;
using lifecycle_msgs::msg::Transition;
using namespace std::chrono_literals;

namespace
{

constexpr int kWarn = RCUTILS_LOG_SEVERITY_WARN;
constexpr int kError = RCUTILS_LOG_SEVERITY_ERROR;

class LifecycleServicesTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    rclcpp::init(0, nullptr, rclcpp::InitOptions(), rclcpp::SignalHandlerOptions::None);
    node = std::make_shared<rclcpp_lifecycle::LifecycleNode>(
      "exception_handle_center", rclcpp::NodeOptions(), true);
    peer = std::make_shared<rclcpp::Node>("lifecycle_manager");
    events_sub = peer->create_subscription<lifecycle_msgs::msg::TransitionEvent>(
      "/exception_handle_center/transition_event", 20,
      [this](const lifecycle_msgs::msg::TransitionEvent & event) {
        std::lock_guard<std::mutex> lock(events_mutex);
        events.push_back(event.start_state.label + "->" + event.goal_state.label);
      });
    executor = std::make_shared<rclcpp::executors::MultiThreadedExecutor>(
      rclcpp::ExecutorOptions(), 8, true);
    executor->add_node(node->get_node_base_interface(), true);
    executor->add_node(peer);
    spinner = std::thread([this]() {executor->spin();});
  }

  void TearDown() override
  {
    rclcpp::shutdown();
    spinner.join();
  }

  template<typename ServiceT>
  typename ServiceT::Response::SharedPtr
  call(const std::string & name, typename ServiceT::Request::SharedPtr request)
  {
    auto client = peer->create_client<ServiceT>(name);
    if (!client->wait_for_service(10s)) {
      return nullptr;
    }
    auto future = client->async_send_request(request);
    if (future.wait_for(10s) != std::future_status::ready) {
      return nullptr;
    }
    return future.get();
  }

  std::shared_ptr<lifecycle_msgs::srv::ChangeState::Request>
  change(uint8_t id, const std::string & label = "")
  {
    auto request = std::make_shared<lifecycle_msgs::srv::ChangeState::Request>();
    request->transition.id = id;
    request->transition.label = label;
    return request;
  }

  uint8_t remote_state()
  {
    auto response = call<lifecycle_msgs::srv::GetState>(
      "/exception_handle_center/get_state",
      std::make_shared<lifecycle_msgs::srv::GetState::Request>());
    return response ? response->current_state.id : 255;
  }

  rclcpp_lifecycle::LifecycleNode::SharedPtr node;
  rclcpp::Node::SharedPtr peer;
  rclcpp::Subscription<lifecycle_msgs::msg::TransitionEvent>::SharedPtr events_sub;
  rclcpp::executors::MultiThreadedExecutor::SharedPtr executor;
  std::thread spinner;
  std::mutex events_mutex;
  std::vector<std::string> events;
};

}  // namespace

TEST_F(LifecycleServicesTest, ChangeStateAndGetStateDriveTheNode)
{
  using lifecycle_msgs::srv::ChangeState;
  EXPECT_EQ(remote_state(), State::PRIMARY_STATE_UNCONFIGURED);

  auto configured = call<ChangeState>(
    "/exception_handle_center/change_state", change(Transition::TRANSITION_CONFIGURE));
  ASSERT_TRUE(configured);
  EXPECT_TRUE(configured->success);
  // A label takes precedence over the id.
  auto activated = call<ChangeState>(
    "/exception_handle_center/change_state", change(0, "activate"));
  ASSERT_TRUE(activated);
  EXPECT_TRUE(activated->success);
  EXPECT_EQ(remote_state(), State::PRIMARY_STATE_ACTIVE);
  EXPECT_EQ(node->get_current_state().id(), State::PRIMARY_STATE_ACTIVE);

  // A refused request is logged as a direct one is: rcl_lifecycle warns under
  // its own name; a request by id also gets the node's error.
  struct Refusal
  {
    uint8_t id;
    const char * label;
    std::vector<LogLine> lines;
  };
  const Refusal refusals[] = {
    {Transition::TRANSITION_CONFIGURE, "",
      {{kWarn, "rcl_lifecycle", "No transition matching 1 found for current state active"},
        {kError, "exception_handle_center", "Unable to start transition 1 from current state "
          "active: Transition is not registered."}}},
    {0, "explode",
      {{kWarn, "rcl_lifecycle", "No transition matching explode found for current state active"}}},
    {0, "activate",
      {{kWarn, "rcl_lifecycle", "No transition matching activate found for current state "
          "active"}}},
  };
  LogCapture log;
  for (const auto & refusal : refusals) {
    SCOPED_TRACE(std::to_string(refusal.id) + " '" + refusal.label + "'");
    log.clear();
    auto refused = call<ChangeState>(
      "/exception_handle_center/change_state", change(refusal.id, refusal.label));
    ASSERT_TRUE(refused);
    EXPECT_FALSE(refused->success);
    EXPECT_EQ(log.lines(), refusal.lines);
  }
  EXPECT_EQ(remote_state(), State::PRIMARY_STATE_ACTIVE);
}

TEST_F(LifecycleServicesTest, AvailableStatesAndTransitions)
{
  auto states = call<lifecycle_msgs::srv::GetAvailableStates>(
    "/exception_handle_center/get_available_states",
    std::make_shared<lifecycle_msgs::srv::GetAvailableStates::Request>());
  ASSERT_TRUE(states);
  EXPECT_EQ(states->available_states.size(), 10u);

  node->configure();
  auto transitions = call<lifecycle_msgs::srv::GetAvailableTransitions>(
    "/exception_handle_center/get_available_transitions",
    std::make_shared<lifecycle_msgs::srv::GetAvailableTransitions::Request>());
  ASSERT_TRUE(transitions);
  std::vector<std::string> labels;
  for (const auto & description : transitions->available_transitions) {
    EXPECT_EQ(description.start_state.id, State::PRIMARY_STATE_INACTIVE);
    labels.push_back(description.transition.label);
  }
  EXPECT_EQ(labels, (std::vector<std::string>{"cleanup", "activate", "shutdown"}));
}

TEST_F(LifecycleServicesTest, EveryStepOfATransitionIsPublished)
{
  node->configure();
  node->activate();
  const std::vector<std::string> expected = {
    "unconfigured->configuring", "configuring->inactive",
    "inactive->activating", "activating->active"};
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (std::chrono::steady_clock::now() < deadline) {
    {
      std::lock_guard<std::mutex> lock(events_mutex);
      if (events.size() >= expected.size()) {
        break;
      }
    }
    std::this_thread::sleep_for(1ms);
  }
  std::lock_guard<std::mutex> lock(events_mutex);
  EXPECT_EQ(events, expected);
}

TEST(LifecycleWithoutCommunicationTest, OffersNoServices)
{
  rclcpp::init(0, nullptr, rclcpp::InitOptions(), rclcpp::SignalHandlerOptions::None);
  auto node = std::make_shared<rclcpp_lifecycle::LifecycleNode>(
    "quiet", rclcpp::NodeOptions(), false);
  auto client = node->create_client<lifecycle_msgs::srv::GetState>("/quiet/get_state");
  EXPECT_FALSE(client->wait_for_service(10ms));
  EXPECT_EQ(node->count_publishers("/quiet/transition_event"), 0u);
  EXPECT_EQ(node->configure().id(), State::PRIMARY_STATE_INACTIVE);
  rclcpp::shutdown();
}

// A spinning executor takes up a group that a transition made when it runs
// the transition itself (through change_state), for it looks for new groups
// after every callback; a transition called from another thread while the
// executor sleeps leaves the group unserved until something else wakes it.
TEST(LifecycleGroupsTest, GroupMadeByATransitionIsServedWhenTheExecutorRanTheTransition)
{
  using lifecycle_msgs::srv::ChangeState;
  using lifecycle_msgs::srv::GetState;
  using CallbackReturn =
    rclcpp_lifecycle::node_interfaces::LifecycleNodeInterface::CallbackReturn;
  rclcpp::init(0, nullptr, rclcpp::InitOptions(), rclcpp::SignalHandlerOptions::None);
  auto node = std::make_shared<rclcpp_lifecycle::LifecycleNode>("maker");
  std::mutex made_mutex;
  std::vector<rclcpp::CallbackGroup::SharedPtr> groups;  // the node holds them weakly
  rclcpp::Service<GetState>::SharedPtr made;
  node->register_on_configure(
    [&](const rclcpp_lifecycle::State &) {
      std::lock_guard<std::mutex> lock(made_mutex);
      groups.push_back(node->create_callback_group(rclcpp::CallbackGroupType::MutuallyExclusive));
      made = node->create_service<GetState>(
        "made_on_configure",
        [](std::shared_ptr<GetState::Request>, std::shared_ptr<GetState::Response>) {},
        rmw_qos_profile_services_default, groups.back());
      return CallbackReturn::SUCCESS;
    });
  node->register_on_cleanup(
    [&](const rclcpp_lifecycle::State &) {
      std::lock_guard<std::mutex> lock(made_mutex);
      made.reset();
      return CallbackReturn::SUCCESS;
    });
  // Every client is made before spinning: making an entity in a group the
  // executor serves wakes it, and it would take up new groups then.
  auto asker = std::make_shared<rclcpp::Node>("asker");
  auto made_client = asker->create_client<GetState>("/made_on_configure");
  auto state_client = asker->create_client<GetState>("/maker/get_state");
  auto change_client = asker->create_client<ChangeState>("/maker/change_state");
  rclcpp::executors::MultiThreadedExecutor executor(rclcpp::ExecutorOptions(), 4);
  executor.add_node(node->get_node_base_interface());
  executor.add_node(asker);
  std::thread spinner([&]() {executor.spin();});
  // Until the threads sleep, having found no work.
  std::this_thread::sleep_for(100ms);

  ASSERT_EQ(node->configure().id(), State::PRIMARY_STATE_INACTIVE);
  ASSERT_TRUE(made_client->wait_for_service(10s));
  auto first = made_client->async_send_request(std::make_shared<GetState::Request>());
  EXPECT_EQ(first.wait_for(200ms), std::future_status::timeout);
  auto state = state_client->async_send_request(std::make_shared<GetState::Request>());
  EXPECT_EQ(state.wait_for(10s), std::future_status::ready);
  EXPECT_EQ(first.wait_for(10s), std::future_status::ready);

  ASSERT_EQ(node->cleanup().id(), State::PRIMARY_STATE_UNCONFIGURED);
  auto request = std::make_shared<ChangeState::Request>();
  request->transition.id = Transition::TRANSITION_CONFIGURE;
  auto configured = change_client->async_send_request(request);
  ASSERT_EQ(configured.wait_for(10s), std::future_status::ready);
  EXPECT_TRUE(configured.get()->success);
  ASSERT_TRUE(made_client->wait_for_service(10s));
  auto second = made_client->async_send_request(std::make_shared<GetState::Request>());
  EXPECT_EQ(second.wait_for(10s), std::future_status::ready);

  rclcpp::shutdown();
  spinner.join();
}
