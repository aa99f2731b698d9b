#ifndef EXCEPTION_HANDLE_CENTER__ERROR_CODES_HPP_
#define EXCEPTION_HANDLE_CENTER__ERROR_CODES_HPP_

namespace exception_handle_center
{
namespace error_code
{

// Codes of the node core's own ERROR lines ("ErrorCode: %d, ..."). The
// diagnosis tooling on the robot keys on these numbers: never renumber.
constexpr int kNotConfigured = 101700001;
constexpr int kNotActivated = 101700002;
constexpr int kTreeXmlEmpty = 101700003;
constexpr int kTreeHandOverBroken = 101700009;
constexpr int kInvalidActivationParameter = 101700031;
constexpr int kTreeBlackboardRefused = 101700032;
constexpr int kTreeTickThrew = 101700033;

}  // namespace error_code
}  // namespace exception_handle_center

#endif  // EXCEPTION_HANDLE_CENTER__ERROR_CODES_HPP_
