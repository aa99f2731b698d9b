#include "exception_handle_center/error/brimvale_error.hpp"

#include <string>

#include "exception_handle_center/diag_robot_status.hpp"
#include "exception_handle_center/exception_handle_center.hpp"

namespace exception_handle_center
{

namespace
{

// The part of a per-error key between the error number and the field name.
// The bare "_" configures status 0 only; it is no default for the others.
const char * StatusInfix(int status)
{
  switch (status) {
    case diag_robot_status::Idle:
      return "_idle_";
    case diag_robot_status::NoMapWork:
      return "_no_2dmap_work_";
    case diag_robot_status::Map2d:
      return "_2dmap_";
    default:
      return "_";
  }
}

// Each key is declared once with its default; a value from the node's
// overrides replaces the default, and one of another type throws.
bool DeclareFlag(rclcpp_lifecycle::LifecycleNode & node, const std::string & key)
{
  return node.declare_parameter<bool>(key, false);
}

std::string DeclareText(rclcpp_lifecycle::LifecycleNode & node, const std::string & key)
{
  return node.declare_parameter<std::string>(key, std::string());
}

}  // namespace

BrimvaleError::BrimvaleError(
  const int & errornum, const std::shared_ptr<rclcpp_lifecycle::LifecycleNode> & node)
: errornum(errornum)
{
  // Statuses in the order of the parameter file's sections: cleared, idle,
  // working with a 2-D map, working without one.
  for (const int status : {diag_robot_status::None, diag_robot_status::Idle,
      diag_robot_status::Map2d, diag_robot_status::NoMapWork})
  {
    status_actions.emplace(status, LoadErrorAction(node, errornum, status));
  }

  const std::string number = std::to_string(errornum);
  level = LowBits32(node->declare_parameter<int64_t>(number + "_level", 0));

  // Flags in the order in which the recovery pass tests the conditions. The
  // first GetInstance of a kind also makes the subscriber it reads.
  using GetCondition = std::shared_ptr<RecoveryConditon> (*)();
  const std::pair<const char *, GetCondition> recovery_flags[] = {
    {"_recovery_emergency_release", &EmergencyRelease::GetInstance},
    {"_recovery_location_score_valid", &LocalizationScoreDataRecovery::GetInstance},
    {"_recovery_cloud_not_need_lock", &CloudLockWheelRecovery::GetInstance},
    {"_recovery_when_diag_fail_remove", &DiagFailureRecovery::GetInstance},
  };
  for (const auto & [suffix, get_condition] : recovery_flags) {
    if (DeclareFlag(*node, number + suffix)) {
      recovery_conditions.push_back(get_condition());
    }
  }
}

ErrorAction BrimvaleError::LoadErrorAction(
  const std::shared_ptr<rclcpp_lifecycle::LifecycleNode> & node, int errornum, int status)
{
  const std::string prefix = std::to_string(errornum) + StatusInfix(status);
  auto flag = [&node, &prefix](const char * field) {return DeclareFlag(*node, prefix + field);};
  auto text = [&node, &prefix](const char * field) {return DeclareText(*node, prefix + field);};

  // A text key exists only when its flag is set, so a stray text in the
  // parameter file for a reaction that is off is never declared.
  ErrorAction action;
  action.need_speak = flag("need_speak");
  if (action.need_speak) {
    action.speak_content = text("speak_content");
  }
  action.need_upload = flag("need_upload");
  if (action.need_upload) {
    action.upload_content = text("upload_content");
  }
  action.need_pause_task = flag("need_pause_task");
  action.need_lock_wheel = flag("need_lock_wheel");
  action.need_return_tmp_point = flag("need_return_tmp_point");
  action.need_display = flag("need_display");
  if (action.need_display) {
    action.display_content = text("display_content");
  }
  action.need_cancel_cur_task = flag("need_cancel_cur_task");
  action.need_lock_arm = flag("need_lock_arm");
  action.need_reset_arm = flag("need_reset_arm");
  action.need_restart_service = flag("need_restart_service");
  action.restart_service_name = text("restart_service_name");
  action.need_stop_procter = flag("need_stop_procter");
  action.need_trig_temp_supply = flag("need_trig_temp_supply");
  return action;
}

bool BrimvaleError::CanRecoveryUnlock() const
{
  // An error without conditions is never released: it keeps what it holds.
  if (recovery_conditions.empty()) {
    return false;
  }
  for (const auto & condition : recovery_conditions) {
    if (!condition->CanRecovery(errornum)) {
      return false;
    }
  }
  RCLCPP_INFO(g_node->get_logger(), "Error %d can try recovery", errornum);
  return true;
}

}  // namespace exception_handle_center
