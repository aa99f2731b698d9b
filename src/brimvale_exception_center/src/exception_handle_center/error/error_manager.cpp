#include "exception_handle_center/error/error_manager.hpp"

#include <map>
#include <vector>

#include "exception_handle_center/diag_robot_status.hpp"
#include "exception_handle_center/exception_handle_center.hpp"
#include "exception_handle_center/tree_node/node_action.hpp"

namespace exception_handle_center
{

namespace
{

// Codes of the registry's ERROR lines; the robot's diagnosis tooling keys on
// them.
constexpr int kSpeakContentMissing = 101700004;
constexpr int kRecoveryFailed = 101700008;

std::vector<int64_t> DeclareErrorList(
  rclcpp_lifecycle::LifecycleNode & node, const std::string & name)
{
  // Declared by type alone: the list must come from the overrides. A missing
  // list leaves the value unset, and reading it as an array throws.
  return node.declare_parameter(name, rclcpp::ParameterType::PARAMETER_INTEGER_ARRAY)
         .get<std::vector<int64_t>>();
}

}  // namespace

void ErrorManager::Init(const std::shared_ptr<rclcpp_lifecycle::LifecycleNode> & node)
{
  const std::vector<int64_t> error_codes = DeclareErrorList(*node, "error_code_list");
  // Error 0 always exists, whatever the lists hold.
  RegisterError(std::make_shared<BrimvaleError>(0, node));
  RegisterListed(node, error_codes);

  const std::vector<int64_t> diag_events = DeclareErrorList(*node, "diag_event_list");
  RegisterListed(node, diag_events);
}

void ErrorManager::RegisterListed(
  const std::shared_ptr<rclcpp_lifecycle::LifecycleNode> & node,
  const std::vector<int64_t> & errornums)
{
  // A number built a second time (listed twice, listed as 0, or equal to
  // another in its low 32 bits) throws at its first key's declaration.
  for (const int64_t value : errornums) {
    RegisterError(std::make_shared<BrimvaleError>(LowBits32(value), node));
  }
}

void ErrorManager::RegisterError(std::shared_ptr<BrimvaleError> err)
{
  const int errornum = err->errornum;
  all_errors[errornum] = err;
  for (const int status : {diag_robot_status::None, diag_robot_status::Idle,
      diag_robot_status::Map2d, diag_robot_status::NoMapWork})
  {
    RegisterErrorWithStatus(err, status);
  }
  registered_errors[errornum] = err;
}

void ErrorManager::RegisterErrorWithStatus(std::shared_ptr<BrimvaleError> err, int status)
{
  const int errornum = err->errornum;
  const ErrorAction & action = err->status_actions.at(status);

  // Speaking needs a text; without one the error stays out of the speak
  // table for this status but keeps its other reactions.
  if (action.need_speak) {
    if (!action.speak_content.empty()) {
      speak_errors[status][errornum] = err;
    } else {
      RCLCPP_ERROR(
        g_node->get_logger(), "ErrorCode: %d, errornum %d need speke, but speak content is null",
        kSpeakContentMissing, errornum);
    }
  }

  struct FlagTable
  {
    bool ErrorAction::* flag;
    StatusErrorMap ErrorManager::* table;
  };
  static constexpr FlagTable flag_tables[] = {
    {&ErrorAction::need_upload, &ErrorManager::upload_errors},
    {&ErrorAction::need_pause_task, &ErrorManager::pause_task_errors},
    {&ErrorAction::need_lock_wheel, &ErrorManager::lock_wheel_errors},
    {&ErrorAction::need_return_tmp_point, &ErrorManager::return_tmp_point_errors},
    {&ErrorAction::need_display, &ErrorManager::display_errors},
    {&ErrorAction::need_cancel_cur_task, &ErrorManager::cancel_cur_task_errors},
    {&ErrorAction::need_lock_arm, &ErrorManager::lock_arm_errors},
    {&ErrorAction::need_restart_service, &ErrorManager::restart_service_errors},
    {&ErrorAction::need_stop_procter, &ErrorManager::stop_procter_errors},
    {&ErrorAction::need_trig_temp_supply, &ErrorManager::trig_temp_supply_errors},
  };
  for (const auto & entry : flag_tables) {
    if (action.*entry.flag) {
      (this->*entry.table)[status][errornum] = err;
    }
  }
}

void ErrorManager::RecorderErr(const int & errornum)
{
  std::lock_guard<std::mutex> lock(recovery_mutex);
  if (recovery_set.count(errornum) != 0) {
    return;
  }
  RCLCPP_INFO(g_node->get_logger(), "Record err %d", errornum);
  const auto found = registered_errors.find(errornum);
  if (found == registered_errors.end()) {
    RCLCPP_INFO(g_node->get_logger(), "Err %d not regiester, record failed", errornum);
    return;
  }
  recovery_queue.push_back(found->second);
  recovery_set.insert(errornum);
}

void ErrorManager::PutBackForRecovery(const std::shared_ptr<BrimvaleError> & err)
{
  std::lock_guard<std::mutex> lock(recovery_mutex);
  recovery_queue.push_back(err);
  recovery_set.insert(err->errornum);
}

void ErrorManager::RecoveryException(
  std::unordered_map<std::string, std::shared_ptr<NonRepeatNodeAction>> & node_actions)
{
  // Lock order: an error's mutex, then an action's mutex, then
  // recovery_mutex. Taking the error out needs recovery_mutex alone.
  std::shared_ptr<BrimvaleError> err;
  {
    std::lock_guard<std::mutex> lock(recovery_mutex);
    if (recovery_queue.empty()) {
      return;
    }
    err = recovery_queue.front();
    recovery_queue.pop_front();
    recovery_set.erase(err->errornum);
  }
  const int errornum = err->errornum;

  // Held for the whole pass, service calls included, so no tick of this
  // error interleaves with its release.
  std::lock_guard<std::mutex> error_lock(err->mutex);
  if (!err->CanRecoveryUnlock()) {
    PutBackForRecovery(err);
    return;
  }

  // Visited by name, so the arm is freed before the wheels and the task.
  const std::map<std::string, std::shared_ptr<NonRepeatNodeAction>> actions_by_name(
    node_actions.begin(), node_actions.end());
  // The actions this pass has taken the error off, for the rollback.
  std::vector<std::shared_ptr<NonRepeatNodeAction>> released;
  for (const auto & name_action : actions_by_name) {
    const std::shared_ptr<NonRepeatNodeAction> & action = name_action.second;
    std::lock_guard<std::mutex> action_lock(action->mutex);
    if (action->err_set.count(errornum) == 0) {
      continue;
    }
    if (action->err_set.size() == 1) {
      // The last holder: the robot action is undone now.
      if (!action->RecoveryAction()) {
        RCLCPP_ERROR(
          g_node->get_logger(), "ErrorCode: %d, recovery error %d failed, try rollback operation",
          kRecoveryFailed, errornum);
        // Put back in force what this pass undid, so that the robot stays
        // as the error needs it while the failed undo is retried later. An
        // action other errors still hold stays theirs alone.
        for (const auto & undone : released) {
          std::lock_guard<std::mutex> undone_lock(undone->mutex);
          undone->DoAction(errornum);
        }
        PutBackForRecovery(err);
        return;
      }
      action->err_set.clear();
    } else {
      // Others still need the action: only this error lets go of it.
      action->err_set.erase(errornum);
    }
    released.push_back(action);
  }
  RCLCPP_INFO(g_node->get_logger(), "Error %d recovery success", errornum);
}

}  // namespace exception_handle_center
