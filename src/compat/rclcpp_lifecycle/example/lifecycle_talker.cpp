// Copyright 2024 Brimvale robot software. Licensed under the Apache License 2.0.
//
// A small managed talker written only against the documented ROS 2 Humble
// API, so that it builds the same against the real libraries. A manager
// node configures and activates the talker through its lifecycle services,
// a listener counts the messages, and after "message_count" messages the
// talker is deactivated through the services and the program ends.
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "lifecycle_msgs/msg/transition.hpp"
#include "lifecycle_msgs/srv/change_state.hpp"
#include "lifecycle_msgs/srv/get_state.hpp"
#include "rclcpp/rclcpp.hpp"
#include "rclcpp_lifecycle/lifecycle_node.hpp"
#include "rclcpp_lifecycle/lifecycle_publisher.hpp"
#include "std_msgs/msg/header.hpp"

using namespace std::chrono_literals;
using CallbackReturn = rclcpp_lifecycle::node_interfaces::LifecycleNodeInterface::CallbackReturn;

// Publishes only while active: the publisher and group are made in on_configure, the timer in
// on_activate, and the timer is dropped in on_deactivate.
class LifecycleTalker : public rclcpp_lifecycle::LifecycleNode
{
public:
  // true enables the lifecycle communication interface, which offers the /lc_talker/change_state
  // and /lc_talker/get_state services that Manager calls.
  LifecycleTalker()
  : rclcpp_lifecycle::LifecycleNode("lc_talker", rclcpp::NodeOptions(), true)
  {}

  CallbackReturn on_configure(const rclcpp_lifecycle::State &) override
  {
    period_ms_ = declare_parameter("period_ms", 20);
    publisher_ = create_publisher<std_msgs::msg::Header>(
      "lifecycle_chatter", rclcpp::QoS(rclcpp::KeepLast(10)).reliable());
    timer_group_ = create_callback_group(rclcpp::CallbackGroupType::MutuallyExclusive);
    RCLCPP_INFO(get_logger(), "on_configure() is called.");
    return CallbackReturn::SUCCESS;
  }

  CallbackReturn on_activate(const rclcpp_lifecycle::State & state) override
  {
    // The base call activates the managed publisher; publisher_ sends nothing until it is
    // activated.
    LifecycleNode::on_activate(state);
    // A period_ms of 20 gives a 20 ms timer. Its own mutually exclusive group keeps publish calls
    // from overlapping, so count_ needs no lock.
    timer_ = create_wall_timer(
      std::chrono::milliseconds(period_ms_), [this]() {publish();}, timer_group_);
    RCLCPP_INFO(get_logger(), "on_activate() is called.");
    return CallbackReturn::SUCCESS;
  }

  CallbackReturn on_deactivate(const rclcpp_lifecycle::State & state) override
  {
    // The base call deactivates the publisher, and resetting timer_ stops further publish calls.
    LifecycleNode::on_deactivate(state);
    timer_.reset();
    RCLCPP_INFO(get_logger(), "on_deactivate() is called.");
    return CallbackReturn::SUCCESS;
  }

private:
  void publish()
  {
    std_msgs::msg::Header message;
    // Pre-increment numbers the first message "#1".
    message.frame_id = "Lifecycle HelloWorld #" + std::to_string(++count_);
    message.stamp = now();
    publisher_->publish(message);
  }

  int64_t period_ms_{20};
  int count_{0};
  rclcpp_lifecycle::LifecyclePublisher<std_msgs::msg::Header>::SharedPtr publisher_;
  rclcpp::CallbackGroup::SharedPtr timer_group_;
  rclcpp::TimerBase::SharedPtr timer_;
};

/// Drives the talker through its lifecycle services, as a lifecycle manager would.
class Manager : public rclcpp::Node
{
public:
  Manager()
  : rclcpp::Node("lc_manager")
  {
    message_count_ = declare_parameter("message_count", 5);
    // The clients get a group of their own, so an executor thread can take a reply while the
    // driver thread blocks on the future.
    client_group_ = create_callback_group(rclcpp::CallbackGroupType::MutuallyExclusive);
    change_state_ = create_client<lifecycle_msgs::srv::ChangeState>(
      "/lc_talker/change_state", rmw_qos_profile_services_default, client_group_);
    get_state_ = create_client<lifecycle_msgs::srv::GetState>(
      "/lc_talker/get_state", rmw_qos_profile_services_default, client_group_);
    rclcpp::SubscriptionOptions options;
    // A reentrant group separate from the clients; heard_ and done_ are atomic because callbacks
    // may run concurrently on several threads.
    options.callback_group = create_callback_group(rclcpp::CallbackGroupType::Reentrant);
    listener_group_ = options.callback_group;
    subscription_ = create_subscription<std_msgs::msg::Header>(
      "lifecycle_chatter", 10,
      [this](std_msgs::msg::Header::ConstSharedPtr message) {
        RCLCPP_INFO(get_logger(), "heard: [%s]", message->frame_id.c_str());
        // Equality sets done_ once, at the fifth message by default; later messages only raise
        // heard_.
        if (++heard_ == message_count_) {
          done_ = true;
        }
      }, options);
  }

  /// Asks for a transition and waits for the answer; runs on a plain thread.
  bool change_state(uint8_t transition)
  {
    if (!change_state_->wait_for_service(5s)) {
      RCLCPP_ERROR(get_logger(), "Service %s is not available.", change_state_->get_service_name());
      return false;
    }
    auto request = std::make_shared<lifecycle_msgs::srv::ChangeState::Request>();
    request->transition.id = transition;
    auto future = change_state_->async_send_request(request);
    // On timeout the pending request is removed, so a late reply is dropped instead of kept.
    if (future.wait_for(5s) != std::future_status::ready) {
      change_state_->remove_pending_request(future);
      RCLCPP_ERROR(get_logger(), "Server time out while changing state");
      return false;
    }
    return future.get()->success;
  }

  // Returns the talker's current state label, or "unknown" if no reply comes within 5 s.
  std::string state()
  {
    auto future = get_state_->async_send_request(
      std::make_shared<lifecycle_msgs::srv::GetState::Request>());
    if (future.wait_for(5s) != std::future_status::ready) {
      return "unknown";
    }
    return future.get()->current_state.label;
  }

  bool done() const {return done_;}

private:
  int64_t message_count_{5};
  std::atomic<int64_t> heard_{0};
  std::atomic<bool> done_{false};
  rclcpp::CallbackGroup::SharedPtr client_group_;
  rclcpp::CallbackGroup::SharedPtr listener_group_;
  rclcpp::Client<lifecycle_msgs::srv::ChangeState>::SharedPtr change_state_;
  rclcpp::Client<lifecycle_msgs::srv::GetState>::SharedPtr get_state_;
  rclcpp::Subscription<std_msgs::msg::Header>::SharedPtr subscription_;
};

int main(int argc, char ** argv)
{
  rclcpp::init(argc, argv, rclcpp::InitOptions(), rclcpp::SignalHandlerOptions::All);
  auto talker = std::make_shared<LifecycleTalker>();
  auto manager = std::make_shared<Manager>();
  // Four threads; a negative timeout lets each wait block until work arrives.
  rclcpp::executors::MultiThreadedExecutor executor(
    rclcpp::ExecutorOptions(), 4, true, std::chrono::nanoseconds(-1));
  // LifecycleNode is not an rclcpp::Node, so it is added through its base interface.
  executor.add_node(talker->get_node_base_interface());
  executor.add_node(manager);

  int status = 0;
  // The lifecycle sequence runs on its own thread because change_state blocks on futures that only
  // the spinning executor can complete.
  std::thread driver([&]() {
      using lifecycle_msgs::msg::Transition;
      if (!manager->change_state(Transition::TRANSITION_CONFIGURE) ||
      !manager->change_state(Transition::TRANSITION_ACTIVATE))
      {
        status = 1;
      }
      RCLCPP_INFO(manager->get_logger(), "talker is %s", manager->state().c_str());
      // Ends after enough messages, after a failed transition, or when shutdown (for example by
      // SIGINT) makes ok() false.
      while (status == 0 && rclcpp::ok() && !manager->done()) {
        rclcpp::sleep_for(10ms);
      }
      if (status == 0 && !manager->change_state(Transition::TRANSITION_DEACTIVATE)) {
        status = 1;
      }
      RCLCPP_INFO(manager->get_logger(), "talker is %s", manager->state().c_str());
      // Shutdown ends executor.spin, so main can join the driver and return.
      rclcpp::shutdown();
    });
  executor.spin();
  driver.join();
  // Returns 0 on success and 1 if any transition failed; the driver writes status, and main reads
  // it only after the join.
  return status;
}
