#ifndef EXCEPTION_HANDLE_CENTER__SIM__SIM_ROBOT_HPP_
#define EXCEPTION_HANDLE_CENTER__SIM__SIM_ROBOT_HPP_

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "behaviortree_cpp_v3/bt_factory.h"
#include "brimvale_localization_ros_msgs/msg/localization_status.hpp"
#include "brimvale_protocol/msg/cloud_lock_wheel.hpp"
#include "brimvale_protocol/msg/current_failure.hpp"
#include "brimvale_protocol/msg/exception_handle.hpp"
#include "brimvale_protocol/msg/robot_event.hpp"
#include "brimvale_protocol/msg/robot_info_level_zero.hpp"
#include "brimvale_protocol/msg/slam_localization_tracking.hpp"
#include "brimvale_protocol/msg/task_center_fsm_status.hpp"
#include "brimvale_protocol/srv/exception_handle_srv.hpp"
#include "lifecycle_msgs/srv/change_state.hpp"
#include "rclcpp/rclcpp.hpp"

#include "exception_handle_center/sim/fake_peers.hpp"
#include "exception_handle_center/sim/log_tap.hpp"
#include "exception_handle_center/sim/robot_observer.hpp"
#include "exception_handle_center/sim/sim_cloud_server.hpp"
#include "exception_handle_center/sim/temp_file.hpp"

namespace exception_handle_center
{
namespace sim
{

// The simulated robot's device identity (32 hexadecimal digits).
inline constexpr const char * kSimDeviceUuid = "5e1f0b0d2c3a4b5c8d9e0f1a2b3c4d5e";

struct SimRobotOptions
{
  // Parameter files in ROS's YAML layout, later ones overriding earlier
  // ones. Empty: the package's example file.
  std::vector<std::string> params_files;
  // Further parameters of the node as (name, YAML value), applied last; the
  // cloud server's address and an empty certificate path always are.
  std::vector<std::pair<std::string, std::string>> parameters;
  // Registers extra tree node types with the node's factory before configure.
  std::function<void(BT::BehaviorTreeFactory &)> register_tree_nodes;
  // Also show every log line at INFO and above on the console.
  bool echo_log{false};
  std::size_t world_threads{4};
};

// The exception centre in one process with everything around it: the real
// node started as `main` starts it (Init on the 8-thread executor), the four
// peers it calls, the publishers of its seven input topics and its fault
// service client, a listener on "robot_event", a lifecycle manager and the
// cloud API server. The world runs on an executor of its own.
//
// The node is process-wide (g_node and the subscriber singletons), so there
// is one SimRobot per process, started once.
class SimRobot
{
public:
  SimRobot(RobotObserver & observer, SimRobotOptions options);
  // Stop() if it has not run.
  ~SimRobot();

  SimRobot(const SimRobot &) = delete;
  SimRobot & operator=(const SimRobot &) = delete;

  // False, with the reason in `Failure()`, when something could not start or
  // the node did not become active.
  bool Start();
  // Orderly end: deactivates the node, stops both executors, releases the
  // upload client, drops the node and the world, stops the cloud server and
  // shuts ROS down.
  void Stop();
  const std::string & Failure() const {return failure_;}

  // The diagnosis's two ways to report a fault. CallFault gives the node's
  // answer, or nothing when the service was missing or no answer came by the
  // deadline.
  void PublishFault(int errornum);
  std::optional<bool> CallFault(int errornum, std::chrono::milliseconds deadline);
  // Whether the node offers its fault service now (only while active).
  bool FaultServiceReady() const;

  // The state the node caches.
  void PublishFsmStatus(int status, int sub_status);
  void PublishRobotInfo(bool emergency_stop);
  void PublishCurrentFailures(const std::vector<int32_t> & failure_codes);
  void PublishCloudLockWheel(bool lock_wheel);
  void PublishLocalizationStatus(int status);
  // While alive, localisation tracking reports five times a second.
  void SetTrackingAlive(bool alive);

  // A lifecycle transition through the node's change_state service: its
  // answer, or nothing when none came by the deadline.
  std::optional<bool> ChangeState(uint8_t transition, std::chrono::milliseconds deadline);
  uint8_t NodeState() const;

  // Faults waiting for dispatch, and whether any worker is ticking.
  std::size_t QueuedFaults() const;
  bool WorkersIdle() const;

  FakePeers & Peers() {return *peers_;}
  SimCloudServer & Cloud() {return *cloud_;}

private:
  bool StartWorld();
  void StopWorld();
  bool Fail(const std::string & reason);

  RobotObserver & observer_;
  const SimRobotOptions options_;
  std::string failure_;
  bool ros_started_{false};
  std::unique_ptr<TempFile> overlay_;

  std::unique_ptr<SimCloudServer> cloud_;
  std::unique_ptr<LogTap> tap_;

  std::shared_ptr<rclcpp::executors::MultiThreadedExecutor> executor_;
  std::thread spinner_;

  rclcpp::Node::SharedPtr world_;
  std::shared_ptr<rclcpp::executors::MultiThreadedExecutor> world_executor_;
  std::thread world_spinner_;
  std::unique_ptr<FakePeers> peers_;
  rclcpp::Publisher<brimvale_protocol::msg::ExceptionHandle>::SharedPtr fault_publisher_;
  rclcpp::Publisher<brimvale_protocol::msg::TaskCenterFsmStatus>::SharedPtr fsm_publisher_;
  rclcpp::Publisher<brimvale_protocol::msg::RobotInfoLevelZero>::SharedPtr robot_info_publisher_;
  rclcpp::Publisher<brimvale_protocol::msg::CurrentFailure>::SharedPtr failure_publisher_;
  rclcpp::Publisher<brimvale_protocol::msg::CloudLockWheel>::SharedPtr cloud_lock_publisher_;
  rclcpp::Publisher<brimvale_localization_ros_msgs::msg::LocalizationStatus>::SharedPtr
    localization_publisher_;
  rclcpp::Publisher<brimvale_protocol::msg::SlamLocalizationTracking>::SharedPtr
    tracking_publisher_;
  rclcpp::TimerBase::SharedPtr tracking_timer_;
  std::atomic<bool> tracking_alive_{false};
  rclcpp::Subscription<brimvale_protocol::msg::RobotEvent>::SharedPtr event_subscription_;
  rclcpp::Client<brimvale_protocol::srv::ExceptionHandleSrv>::SharedPtr fault_client_;
  rclcpp::Client<lifecycle_msgs::srv::ChangeState>::SharedPtr change_state_client_;
};

}  // namespace sim
}  // namespace exception_handle_center

#endif  // EXCEPTION_HANDLE_CENTER__SIM__SIM_ROBOT_HPP_
