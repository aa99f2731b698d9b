#ifndef EXCEPTION_HANDLE_CENTER__ERROR__ERROR_MANAGER_HPP_
#define EXCEPTION_HANDLE_CENTER__ERROR__ERROR_MANAGER_HPP_

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "rclcpp_lifecycle/lifecycle_node.hpp"

#include "exception_handle_center/error/brimvale_error.hpp"

namespace exception_handle_center
{

class NonRepeatNodeAction;

// Error number to error.
using ErrorMap = std::unordered_map<int, std::shared_ptr<BrimvaleError>>;
// Robot status to the errors that need one reaction in that status.
using StatusErrorMap = std::unordered_map<int, ErrorMap>;

// The catalogue of configured errors and the queue of errors that hold
// revertible robot actions. The maps and tables are filled once during
// configure and only read (with find) afterwards, without a lock; only the
// recovery queue changes at run time, under `recovery_mutex`.
class ErrorManager
{
public:
  // Declares "error_code_list" and "diag_event_list" and builds and registers
  // error 0 and every listed error. A failed declaration (list missing or of
  // the wrong type, an error built twice, a per-error key of the wrong type)
  // leaves as rclcpp's exception; what was registered before stays.
  void Init(const std::shared_ptr<rclcpp_lifecycle::LifecycleNode> & node);
  void RegisterError(std::shared_ptr<BrimvaleError> err);
  void RegisterErrorWithStatus(std::shared_ptr<BrimvaleError> err, int status);

  // Queues a registered error for recovery, at most once. Called by the
  // revertible tree nodes with the action's mutex held.
  void RecorderErr(const int & errornum);
  // One recovery pass over the error at the front of the queue.
  void RecoveryException(
    std::unordered_map<std::string, std::shared_ptr<NonRepeatNodeAction>> & node_actions);

  ErrorMap all_errors;
  StatusErrorMap upload_errors;
  StatusErrorMap speak_errors;
  StatusErrorMap pause_task_errors;
  StatusErrorMap lock_wheel_errors;
  StatusErrorMap return_tmp_point_errors;
  StatusErrorMap display_errors;
  StatusErrorMap cancel_cur_task_errors;
  StatusErrorMap lock_arm_errors;
  StatusErrorMap restart_service_errors;
  StatusErrorMap stop_procter_errors;
  StatusErrorMap trig_temp_supply_errors;
  std::mutex recovery_mutex;
  std::deque<std::shared_ptr<BrimvaleError>> recovery_queue;
  std::set<int> recovery_set;
  ErrorMap registered_errors;

private:
  // Builds and registers each listed error in list order, one after the
  // other, taking the low 32 bits of each value as the error number.
  void RegisterListed(
    const std::shared_ptr<rclcpp_lifecycle::LifecycleNode> & node,
    const std::vector<int64_t> & errornums);
  // Appends the error at the back of the recovery queue; takes
  // `recovery_mutex`.
  void PutBackForRecovery(const std::shared_ptr<BrimvaleError> & err);
};

}  // namespace exception_handle_center

#endif  // EXCEPTION_HANDLE_CENTER__ERROR__ERROR_MANAGER_HPP_
