#ifndef EXCEPTION_HANDLE_CENTER__EXCEPTION_HANDLE_CENTER_HPP_
#define EXCEPTION_HANDLE_CENTER__EXCEPTION_HANDLE_CENTER_HPP_

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "behaviortree_cpp_v3/bt_factory.h"
#include "brimvale_protocol/msg/exception_handle.hpp"
#include "brimvale_protocol/msg/robot_event.hpp"
#include "brimvale_protocol/srv/bottom_interact_srv.hpp"
#include "brimvale_protocol/srv/exception_handle_srv.hpp"
#include "brimvale_protocol/srv/service_ctrl.hpp"
#include "brimvale_protocol/srv/task_center_srv.hpp"
#include "rclcpp/rclcpp.hpp"
#include "rclcpp_lifecycle/lifecycle_node.hpp"
#include "rclcpp_lifecycle/lifecycle_publisher.hpp"
#include "std_srvs/srv/set_bool.hpp"

#include "exception_handle_center/behavior_pool.hpp"
#include "exception_handle_center/error/error_manager.hpp"
#include "exception_handle_center/tree_node/node_action.hpp"

namespace exception_handle_center
{

using CallbackReturn =
  rclcpp_lifecycle::node_interfaces::LifecycleNodeInterface::CallbackReturn;

class ExceptionHandleCenter : public rclcpp_lifecycle::LifecycleNode
{
public:
  ExceptionHandleCenter();
  ~ExceptionHandleCenter() override;

  CallbackReturn on_configure(const rclcpp_lifecycle::State & previous_state) override;
  CallbackReturn on_activate(const rclcpp_lifecycle::State & previous_state) override;
  CallbackReturn on_deactivate(const rclcpp_lifecycle::State & previous_state) override;

  // Fault intake: the "exception_handle" topic and service.
  void AddWaitHandleError(const brimvale_protocol::msg::ExceptionHandle & msg);
  bool RecvException(
    const std::shared_ptr<brimvale_protocol::srv::ExceptionHandleSrv::Request> request,
    std::shared_ptr<brimvale_protocol::srv::ExceptionHandleSrv::Response> response);

  // Timer callbacks: dispatch one queued error; run one recovery pass.
  void HandleException();
  void TryRecoveryError();

  // Enters a shared revertible action under its name; the first one stays.
  void RegisterNodeAction(std::shared_ptr<NonRepeatNodeAction> action);

  rclcpp::Service<brimvale_protocol::srv::ExceptionHandleSrv>::SharedPtr exception_handle_service;
  std::string tree_xml;
  BT::BehaviorTreeFactory factory;
  std::shared_ptr<BehaviorTreePool> tree_pool;
  std::deque<int> wait_handle_errors;
  std::mutex wait_handle_mutex;
  rclcpp::CallbackGroup::SharedPtr sub_group;
  rclcpp::CallbackGroup::SharedPtr tracking_group;
  rclcpp::TimerBase::SharedPtr handle_timer;
  rclcpp::CallbackGroup::SharedPtr handle_group;
  ErrorManager error_manager;
  rclcpp::CallbackGroup::SharedPtr recovery_group;
  rclcpp::TimerBase::SharedPtr recovery_timer;
  rclcpp_lifecycle::LifecyclePublisher<brimvale_protocol::msg::RobotEvent>::SharedPtr
    robot_event_publisher;
  rclcpp::CallbackGroup::SharedPtr publisher_group;
  std::unordered_map<std::string, std::shared_ptr<NonRepeatNodeAction>> node_actions;
  rclcpp::CallbackGroup::SharedPtr task_center_group;
  rclcpp::CallbackGroup::SharedPtr bottom_operate_group;
  rclcpp::CallbackGroup::SharedPtr estop_group;
  rclcpp::Client<brimvale_protocol::srv::TaskCenterSrv>::SharedPtr task_center_client;
  rclcpp::Client<brimvale_protocol::srv::BottomInteractSrv>::SharedPtr bottom_operate_client;
  rclcpp::Client<std_srvs::srv::SetBool>::SharedPtr estop_client;
  rclcpp::CallbackGroup::SharedPtr service_ctrl_group;
  rclcpp::Client<brimvale_protocol::srv::ServiceCtrl>::SharedPtr service_ctrl_client;

private:
  // The three parameters read again at every activation.
  struct ActivationParameters
  {
    int64_t handle_interval_ms{0};
    int32_t recovery_space_s{0};
    int32_t thread_num{0};
  };

  // False, after an ERROR line naming the value, when a value is unusable.
  bool ReadActivationParameters(ActivationParameters & parameters) const;
  // Empty when the tree file's blackboard types refuse the hand-over entries.
  std::shared_ptr<BehaviorTreePool> BuildTreePool(int thread_num);
  // Replaces tree_pool under wait_handle_mutex; the old pool dies outside it.
  void StorePool(std::shared_ptr<BehaviorTreePool> pool);
  // Drops what an activation made, except the recovery timer.
  void CloseActivation();
};

// The one node of the process, set by main right after construction.
extern std::shared_ptr<ExceptionHandleCenter> g_node;

}  // namespace exception_handle_center

#endif  // EXCEPTION_HANDLE_CENTER__EXCEPTION_HANDLE_CENTER_HPP_
