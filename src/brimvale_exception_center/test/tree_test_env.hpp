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
template<typename ServiceT>
class FakePeer
{
public:
  using Request = typename ServiceT::Request;

  FakePeer(rclcpp::Node::SharedPtr node, std::string name)
  : node_(std::move(node)), name_(std::move(name)),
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
    if (service_) {
      return;
    }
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

  // Withdraws the service. An executor thread may still hold it for a moment
  // after a request it has just served; the name stays offered until that
  // reference goes, so wait for it (bounded) before a case expects absence.
  void Stop()
  {
    std::weak_ptr<rclcpp::Service<ServiceT>> gone = service_;
    service_.reset();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!gone.expired() && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::lock_guard<std::mutex> lock(mutex_);
    requests_.clear();
  }

  std::vector<Request> Requests()
  {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
  }

private:
  rclcpp::Node::SharedPtr node_;
  std::string name_;
  rclcpp::CallbackGroup::SharedPtr group_;
  std::atomic<std::chrono::milliseconds> delay_{std::chrono::milliseconds(0)};
  std::atomic<bool> success_{true};
  std::mutex mutex_;
  std::vector<Request> requests_;
  typename rclcpp::Service<ServiceT>::SharedPtr service_;
};

struct Peers
{
  explicit Peers(rclcpp::Node::SharedPtr node)
  : task_center(node, "do_task"),
    bottom(node, "bottom_operate"),
    estop(node, "/robot/estop_service"),
    service_ctrl(node, "service_ctrl")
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
