#ifndef EXCEPTION_HANDLE_CENTER__ERROR__BRIMVALE_ERROR_HPP_
#define EXCEPTION_HANDLE_CENTER__ERROR__BRIMVALE_ERROR_HPP_

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "rclcpp_lifecycle/lifecycle_node.hpp"

#include "exception_handle_center/error/error_action.hpp"
#include "exception_handle_center/error/recovery_condition.hpp"

namespace exception_handle_center
{

// ROS integer parameters are 64 bits wide; error numbers and levels are
// 32-bit, and only the low 32 bits of a parameter count.
inline int32_t LowBits32(int64_t value)
{
  return static_cast<int32_t>(static_cast<uint32_t>(value));
}

// One configured error: its reactions for each robot status, its level and
// its recovery conditions, all read from the node's parameters once, while
// the object is built during configure. Always held by shared pointer.
class BrimvaleError : public std::enable_shared_from_this<BrimvaleError>
{
public:
  BrimvaleError(
    const int & errornum, const std::shared_ptr<rclcpp_lifecycle::LifecycleNode> & node);

  BrimvaleError(const BrimvaleError &) = delete;
  BrimvaleError & operator=(const BrimvaleError &) = delete;

  // True when the error has recovery conditions and all of them hold now.
  // The caller holds `mutex`.
  bool CanRecoveryUnlock() const;

  const int errornum;
  // Exactly the statuses 0 to 3.
  std::map<int, ErrorAction> status_actions;
  std::vector<std::shared_ptr<RecoveryConditon>> recovery_conditions;
  int level = 0;
  // Held by a tree worker around one tick for this error, and by the
  // recovery pass while it works on the error.
  std::mutex mutex;

private:
  ErrorAction LoadErrorAction(
    const std::shared_ptr<rclcpp_lifecycle::LifecycleNode> & node, int errornum, int status);
};

}  // namespace exception_handle_center

#endif  // EXCEPTION_HANDLE_CENTER__ERROR__BRIMVALE_ERROR_HPP_
