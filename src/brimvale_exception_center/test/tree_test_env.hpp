#ifndef TREE_TEST_ENV_HPP_
#define TREE_TEST_ENV_HPP_

// One configured node for the whole test process (configure runs once per
// process), a multi-threaded executor taking service replies, fake peers
// behind the four services the tree nodes call, and captured log lines.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "behaviortree_cpp_v3/bt_factory.h"
#include "brimvale_protocol/srv/bottom_interact_srv.hpp"
#include "brimvale_protocol/srv/service_ctrl.hpp"
#include "brimvale_protocol/srv/task_center_srv.hpp"
#include "exception_handle_center/diag_robot_status.hpp"
#include "exception_handle_center/exception_handle_center.hpp"
#include "rclcpp/rclcpp.hpp"
#include "std_srvs/srv/set_bool.hpp"

namespace tree_test
{

// The log lines of the running test, by severity (only the node logs here).
class LogCapture
{
public:
  static void Install();
  // Forgets the lines logged so far.
  static void Clear();
  // Texts of the lines of one severity, in order.
  static std::vector<std::string> Texts(int severity);
  static bool Contains(int severity, const std::string & text);
  static bool Empty();
};

// A peer's service in the same process: records every request, answers after
// a delay with a chosen `success`, or is absent (not offered at all).
//
// Over DDS a server appears to its clients and vanishes from them some time
// after it is made or destroyed. Start and Stop return only once `watcher`, the
// node's own client of the service, sees the change, so that a case finds the
// peer present or absent as it set it up.
template<typename ServiceT>
class FakePeer
{
public:
  using Request = typename ServiceT::Request;

  FakePeer(rclcpp::Node::SharedPtr node, std::string name, rclcpp::ClientBase::SharedPtr watcher)
  : node_(std::move(node)), name_(std::move(name)), watcher_(std::move(watcher)),
    group_(node_->create_callback_group(rclcpp::CallbackGroupType::Reentrant))
  {
  }

  // Offers the service (again); earlier requests are forgotten.
  void Start(std::chrono::milliseconds delay = std::chrono::milliseconds(0), bool success = true)
  {
    delay_ = delay;
    success_ = success;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      requests_.clear();
    }
    if (!service_) {
      service_ = node_->template create_service<ServiceT>(
        name_,
        [this](const std::shared_ptr<Request> request,
        std::shared_ptr<typename ServiceT::Response> response) {
          {
            std::lock_guard<std::mutex> lock(mutex_);
            requests_.push_back(*request);
          }
          std::this_thread::sleep_for(delay_.load());
          response->success = success_;
        },
        rmw_qos_profile_services_default, group_);
    }
    WaitUntilSeen(true);
  }

  // Withdraws the service. An executor thread may still hold it for a moment
  // after a request it has just served, and the executor keeps the
  // middleware's server until it next wakes (see Peers::waker); the name stays
  // offered until both have let go and the middleware has told the node's
  // client, so wait for that (bounded) before a case expects absence.
  void Stop()
  {
    std::weak_ptr<rclcpp::Service<ServiceT>> gone = service_;
    service_.reset();
    const auto deadline = std::chrono::steady_clock::now() + kSettleDeadline;
    while (!gone.expired() && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(gone.expired()) << name_ << " is still held after " << kSettleDeadline.count() <<
      " s";
    WaitUntilSeen(false);
    std::lock_guard<std::mutex> lock(mutex_);
    requests_.clear();
  }

  std::vector<Request> Requests()
  {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
  }

private:
  static constexpr std::chrono::seconds kSettleDeadline{10};

  void WaitUntilSeen(bool offered)
  {
    const auto deadline = std::chrono::steady_clock::now() + kSettleDeadline;
    while (watcher_->service_is_ready() != offered &&
      std::chrono::steady_clock::now() < deadline)
    {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(watcher_->service_is_ready(), offered) << name_ << " still " <<
      (offered ? "absent" : "offered") << " for the node's client after " <<
      kSettleDeadline.count() << " s";
  }

  rclcpp::Node::SharedPtr node_;
  std::string name_;
  rclcpp::ClientBase::SharedPtr watcher_;
  rclcpp::CallbackGroup::SharedPtr group_;
  std::atomic<std::chrono::milliseconds> delay_{std::chrono::milliseconds(0)};
  std::atomic<bool> success_{true};
  std::mutex mutex_;
  std::vector<Request> requests_;
  typename rclcpp::Service<ServiceT>::SharedPtr service_;
};

// The four peers, each watched through the configured node's client of it.
struct Peers
{
  Peers(rclcpp::Node::SharedPtr node, const exception_handle_center::ExceptionHandleCenter & center)
  : task_center(node, "do_task", center.task_center_client),
    bottom(node, "bottom_operate", center.bottom_operate_client),
    estop(node, "/robot/estop_service", center.estop_client),
    service_ctrl(node, "service_ctrl", center.service_ctrl_client),
    waker(node->create_wall_timer(std::chrono::milliseconds(20), []() {}))
  {
  }

  void StopAll()
  {
    task_center.Stop();
    bottom.Stop();
    estop.Stop();
    service_ctrl.Stop();
  }

  FakePeer<brimvale_protocol::srv::TaskCenterSrv> task_center;
  FakePeer<brimvale_protocol::srv::BottomInteractSrv> bottom;
  FakePeer<std_srvs::srv::SetBool> estop;
  FakePeer<brimvale_protocol::srv::ServiceCtrl> service_ctrl;
  // A spinning executor holds the middleware handles of the entities it
  // waits on until it next wakes; a destroyed service stays offered until
  // then. The node is only configured here, so nothing else wakes it.
  rclcpp::TimerBase::SharedPtr waker;
};

// The process-wide set-up: rclcpp, the configured node in g_node, the
// executor and the peers.
class TreeEnvironment : public ::testing::Environment
{
public:
  TreeEnvironment(int argc, char ** argv);

  void SetUp() override;
  void TearDown() override;

  static Peers & peers();

private:
  int argc_;
  char ** argv_;
  std::string params_file_;
  rclcpp::Node::SharedPtr peer_node_;
  std::shared_ptr<rclcpp::executors::MultiThreadedExecutor> executor_;
  std::thread spinner_;
};

// Base fixture: fresh log capture, peers absent, no action held and an empty
// recovery queue at the start of every test.
class TreeTest : public ::testing::Test
{
protected:
  void SetUp() override;
  void TearDown() override;

  // A tree built from a one-tree XML body with the node's factory and a fresh
  // blackboard holding "cur_err" and "robot_status".
  struct BuiltTree
  {
    BT::Blackboard::Ptr blackboard;
    BT::Tree tree;
    BT::NodeStatus Tick();
  };
  static BuiltTree Build(
    const std::string & body, int errornum,
    diag_robot_status::DiagRobotStatus status = diag_robot_status::Idle);

  // The error numbers now in the registry's recovery queue, front first.
  static std::vector<int> RecoveryQueue();

  static Peers & peers() {return TreeEnvironment::peers();}
};

template<typename Predicate>
bool WaitFor(Predicate predicate, std::chrono::seconds deadline = std::chrono::seconds(20))
{
  const auto end = std::chrono::steady_clock::now() + deadline;
  while (std::chrono::steady_clock::now() < end) {
    if (predicate()) {
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return predicate();
}

}  // namespace tree_test

#endif  // TREE_TEST_ENV_HPP_
