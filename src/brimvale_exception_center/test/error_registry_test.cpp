/*
 * Tests how one BrimvaleError is built from node parameters, and how ErrorManager::Init registers
 * errors and sorts them into per-flag status tables. Each case builds on a fresh node from
 * MakeParameterNode, so declarations never collide between cases. The helpers AllKeysInOrder,
 * IsTextKey and WrongType describe each error's keys and their declaration order. The tests use
 * them to find the exact key at which a declaration stops. The registry tests read ErrorManager's
 * tables through the kTables member pointers and compare each entry with all_errors. The logging
 * test relies on the process-wide log capture being installed before it runs.
 */
#include <climits>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "gtest/gtest.h"
#include "rclcpp/rclcpp.hpp"

#include "exception_handle_center/error/brimvale_error.hpp"
#include "exception_handle_center/error/error_manager.hpp"
#include "exception_handle_center/error/recovery_condition.hpp"
#include "error_test_support.hpp"

namespace exception_handle_center
{
namespace
{

using error_test::LogCapture;
using error_test::MakeParameterNode;

// Indexed by status: for error 205, status 2 gives the prefix "205_no_2dmap_work_". Both the key
// lists and the per-status test prefixes are built from this table.
const char * const kInfixes[] = {"_", "_idle_", "_no_2dmap_work_", "_2dmap_"};  // status 0..3

// Every key of one error in the order it has to be declared, texts included.
std::vector<std::string> AllKeysInOrder(int errornum)
{
  // std::to_string keeps the sign, so error -7 has keys such as "-7_idle_need_upload".
  const std::string number = std::to_string(errornum);
  const char * const fields[] = {
    "need_speak", "speak_content", "need_upload", "upload_content", "need_pause_task",
    "need_lock_wheel", "need_return_tmp_point", "need_display", "display_content",
    "need_cancel_cur_task", "need_lock_arm", "need_reset_arm", "need_restart_service",
    "restart_service_name", "need_stop_procter", "need_trig_temp_supply"};
  std::vector<std::string> keys;
  // The status blocks are declared in the order 0, 1, 3, 2, so the 2dmap record comes before the
  // no_2dmap_work one. Sixteen fields times four statuses plus the five per-error keys give the 69
  // keys asserted below.
  for (const int status : {0, 1, 3, 2}) {
    for (const char * field : fields) {
      keys.push_back(number + kInfixes[status] + field);
    }
  }
  // These per-error keys follow all four status blocks.
  for (const char * suffix : {"_level", "_recovery_emergency_release",
      "_recovery_location_score_valid", "_recovery_cloud_not_need_lock",
      "_recovery_when_diag_fail_remove"})
  {
    keys.push_back(number + suffix);
  }
  return keys;
}

// Four keys per status are text: speak_content, upload_content, display_content and
// restart_service_name.
bool IsTextKey(const std::string & key)
{
  const auto ends_with = [&key](const std::string & tail) {
      return key.size() >= tail.size() && key.compare(key.size() - tail.size(), tail.size(), tail) == 0;
    };
  return ends_with("_content") || ends_with("_name");
}

// An override whose type differs from the key's default.
rclcpp::Parameter WrongType(const std::string & key)
{
  // A text key gets the integer 1; every other key gets a string, which matches neither a bool
  // flag nor the integer level.
  return IsTextKey(key) ? rclcpp::Parameter(key, 1) : rclcpp::Parameter(key, "wrong");
}

std::shared_ptr<BrimvaleError> Build(int errornum, const std::vector<rclcpp::Parameter> & overrides)
{
  return std::make_shared<BrimvaleError>(errornum, MakeParameterNode(overrides));
}

// A single true need_upload in one key form must set the flag in exactly that status record,
// including for a negative error number.
TEST(ErrorConfiguration, KeyFormsSelectTheStatusRecord)
{
  struct Case
  {
    int errornum;
    std::string key;
    int status;
  };
  const std::vector<Case> cases = {
    {205, "205_need_upload", 0},
    {205, "205_idle_need_upload", 1},
    {205, "205_no_2dmap_work_need_upload", 2},
    {205, "205_2dmap_need_upload", 3},
    {-7, "-7_need_upload", 0},
    {-7, "-7_idle_need_upload", 1},
    {-7, "-7_no_2dmap_work_need_upload", 2},
    {-7, "-7_2dmap_need_upload", 3},
  };
  for (const auto & c : cases) {
    SCOPED_TRACE(c.key);
    const auto err = Build(c.errornum, {rclcpp::Parameter(c.key, true)});
    // Every error carries all four status records, even when only one key was overridden.
    ASSERT_EQ(err->status_actions.size(), 4u);
    for (const auto & [status, action] : err->status_actions) {
      EXPECT_EQ(action.need_upload, status == c.status) << "status " << status;
    }
  }
}

TEST(ErrorConfiguration, DeclaresKeysInOrder)
{
  // A key given a value of the wrong type makes its own declaration throw,
  // so exactly the keys before it exist afterwards.
  std::vector<rclcpp::Parameter> gates;
  // These gates turn on the flags behind the three gated texts in every status. Without them, the
  // speak, upload and display texts would never be declared, and has_parameter would be false
  // whether or not the declaration order held.
  for (const char * infix : kInfixes) {
    for (const char * flag : {"need_speak", "need_upload", "need_display"}) {
      gates.emplace_back(std::string("205") + infix + flag, true);
    }
  }
  const std::vector<std::string> keys = AllKeysInOrder(205);
  ASSERT_EQ(keys.size(), 69u);
  for (size_t failing = 0; failing < keys.size(); ++failing) {
    SCOPED_TRACE(keys[failing]);
    std::vector<rclcpp::Parameter> overrides;
    for (const auto & gate : gates) {
      // The gate for the failing key itself is dropped, so the wrong-type override is that key's
      // only value.
      if (gate.get_name() != keys[failing]) {
        overrides.push_back(gate);
      }
    }
    overrides.push_back(WrongType(keys[failing]));
    const auto node = MakeParameterNode(overrides);
    EXPECT_THROW(std::make_shared<BrimvaleError>(205, node), rclcpp::exceptions::InvalidParameterTypeException);
    for (size_t i = 0; i < keys.size(); ++i) {
      // For example, failing = 16 is "205_idle_need_speak": keys 0 to 15 (the status-0 block)
      // exist, and none from 16 on.
      EXPECT_EQ(node->has_parameter(keys[i]), i < failing) << keys[i];
    }
  }
}

// With no overrides, every flag is false and level is 0. Only the gated texts stay undeclared.
TEST(ErrorConfiguration, WithoutOverridesEverythingIsOffAndTextKeysDoNotExist)
{
  const auto node = MakeParameterNode({});
  const BrimvaleError err(-7, node);
  for (const auto & [status, action] : err.status_actions) {
    SCOPED_TRACE(status);
    EXPECT_FALSE(action.need_speak || action.need_upload || action.need_pause_task ||
      action.need_lock_wheel || action.need_return_tmp_point || action.need_display ||
      action.need_cancel_cur_task || action.need_lock_arm || action.need_reset_arm ||
      action.need_restart_service || action.need_stop_procter || action.need_trig_temp_supply);
    EXPECT_TRUE(action.speak_content.empty() && action.upload_content.empty() &&
      action.display_content.empty() && action.restart_service_name.empty());
  }
  EXPECT_EQ(err.level, 0);
  EXPECT_TRUE(err.recovery_conditions.empty());
  int declared = 0;
  for (const auto & key : AllKeysInOrder(-7)) {
    // restart_service_name is not gated by its flag, so it is declared even when
    // need_restart_service is false.
    const bool gated_text = IsTextKey(key) && key.find("restart_service_name") == std::string::npos;
    EXPECT_EQ(node->has_parameter(key), !gated_text) << key;
    declared += node->has_parameter(key) ? 1 : 0;
  }
  // 69 keys minus three gated texts in each of the four statuses leaves 57.
  EXPECT_EQ(declared, 57);
}

TEST(ErrorConfiguration, TextsAreReadOnlyBehindTheirFlags)
{
  const auto node = MakeParameterNode({
      rclcpp::Parameter("205_speak_content", "ignored without the flag"),
      rclcpp::Parameter("205_idle_need_speak", true),
      rclcpp::Parameter("205_idle_speak_content", "battery low"),
      rclcpp::Parameter("205_2dmap_need_upload", true),
      rclcpp::Parameter("205_2dmap_upload_content", "lidar blocked"),
      rclcpp::Parameter("205_no_2dmap_work_need_display", true),
      rclcpp::Parameter("205_no_2dmap_work_display_content", "please wait"),
      rclcpp::Parameter("205_restart_service_name", "lidar.service"),
    });
  const BrimvaleError err(205, node);
  // 205_need_speak is false, so 205_speak_content is never declared and its override is ignored.
  EXPECT_FALSE(node->has_parameter("205_speak_content"));
  EXPECT_EQ(err.status_actions.at(0).speak_content, "");
  EXPECT_FALSE(err.status_actions.at(0).need_speak);
  EXPECT_EQ(err.status_actions.at(1).speak_content, "battery low");
  EXPECT_EQ(err.status_actions.at(3).upload_content, "lidar blocked");
  EXPECT_EQ(err.status_actions.at(2).display_content, "please wait");
  // The service name is read whatever the restart flag says.
  EXPECT_FALSE(err.status_actions.at(0).need_restart_service);
  EXPECT_EQ(err.status_actions.at(0).restart_service_name, "lidar.service");
  // Status 1 has no service-name override, so its declared default reads as empty.
  EXPECT_EQ(err.status_actions.at(1).restart_service_name, "");
}

// The 64-bit level is truncated to int. For example, 2^31 becomes INT_MIN, 2^32 - 1 becomes -1,
// 2^32 becomes 0 and 2^32 + 2 becomes 2.
TEST(ErrorConfiguration, LevelKeepsTheLow32Bits)
{
  const std::vector<std::pair<int64_t, int>> cases = {
    {2, 2}, {(int64_t{1} << 32) + 2, 2}, {-1, -1}, {int64_t{1} << 31, INT_MIN},
    {(int64_t{1} << 32) - 1, -1}, {int64_t{1} << 32, 0}};
  for (const auto & [value, level] : cases) {
    SCOPED_TRACE(value);
    EXPECT_EQ(Build(205, {rclcpp::Parameter("205_level", value)})->level, level);
  }
}

TEST(ErrorConfiguration, WrongTypeOverrideFailsTheDeclaration)
{
  // Covers a string for a bool flag, a double for the integer level, an integer for a bool flag,
  // and a string for a recovery flag.
  for (const auto & bad : {rclcpp::Parameter("205_idle_need_lock_arm", "yes"),
      rclcpp::Parameter("205_level", 2.5), rclcpp::Parameter("205_need_display", 1),
      rclcpp::Parameter("205_recovery_emergency_release", "true")})
  {
    SCOPED_TRACE(bad.get_name());
    EXPECT_THROW(Build(205, {bad}), rclcpp::exceptions::InvalidParameterTypeException);
  }
}

TEST(ErrorConfiguration, RecoveryFlagsAppendTheSharedConditionsInFlagOrder)
{
  // These overrides are listed in reverse, but the expected list follows the declaration order of
  // the recovery keys.
  const std::vector<rclcpp::Parameter> all_flags = {
    rclcpp::Parameter("205_recovery_when_diag_fail_remove", true),
    rclcpp::Parameter("205_recovery_cloud_not_need_lock", true),
    rclcpp::Parameter("205_recovery_location_score_valid", true),
    rclcpp::Parameter("205_recovery_emergency_release", true)};
  const auto err = Build(205, all_flags);
  // The conditions are shared singletons compared by pointer, so error 206 holds the very same
  // CloudLockWheelRecovery instance as error 205.
  const std::vector<std::shared_ptr<RecoveryConditon>> expected = {
    EmergencyRelease::GetInstance(), LocalizationScoreDataRecovery::GetInstance(),
    CloudLockWheelRecovery::GetInstance(), DiagFailureRecovery::GetInstance()};
  EXPECT_EQ(err->recovery_conditions, expected);

  const auto other = Build(206, {rclcpp::Parameter("206_recovery_cloud_not_need_lock", true)});
  ASSERT_EQ(other->recovery_conditions.size(), 1u);
  EXPECT_EQ(other->recovery_conditions[0], expected[2]);
}

// --- the registry ---

rclcpp::Parameter List(const std::string & name, const std::vector<int64_t> & values)
{
  // A vector of int64_t produces an integer-array parameter, the type both registry lists are
  // declared with.
  return rclcpp::Parameter(name, values);
}

// Collects only the map keys, so the tests compare which numbers were registered, not the objects.
std::set<int> Numbers(const ErrorMap & map)
{
  std::set<int> numbers;
  for (const auto & entry : map) {
    numbers.insert(entry.first);
  }
  return numbers;
}

// Error 0 is always registered, and listed numbers keep only their low 32 bits: 2^32 + 5 becomes
// 5, and 2^32 - 4 becomes -4.
TEST(ErrorRegistry, RegistersErrorZeroAndTheLow32BitsOfEveryListedNumber)
{
  struct Case
  {
    std::vector<int64_t> error_codes;
    std::vector<int64_t> diag_events;
    std::set<int> registered;
  };
  const std::vector<Case> cases = {
    {{12, 34}, {56}, {0, 12, 34, 56}},
    {{}, {}, {0}},
    {{(int64_t{1} << 32) + 5}, {}, {0, 5}},
    {{-3}, {(int64_t{1} << 32) - 4}, {0, -3, -4}},
  };
  for (const auto & c : cases) {
    const auto node = MakeParameterNode(
      {List("error_code_list", c.error_codes), List("diag_event_list", c.diag_events)});
    ErrorManager manager;
    manager.Init(node);
    EXPECT_EQ(Numbers(manager.all_errors), c.registered);
    EXPECT_EQ(Numbers(manager.registered_errors), c.registered);
    for (const int errornum : c.registered) {
      // Both maps must hold the same object for each number, not two separate builds.
      EXPECT_EQ(manager.all_errors.at(errornum), manager.registered_errors.at(errornum));
      EXPECT_EQ(manager.all_errors.at(errornum)->errornum, errornum);
      EXPECT_TRUE(node->has_parameter(std::to_string(errornum) + "_need_speak"));
    }
  }
}

// Init throws partway through but keeps every error it built before the throw. A missing or
// mistyped error_code_list stops it before even error 0 is built. A number repeated, listed as 0,
// or colliding after 32-bit truncation stops it at that number.
TEST(ErrorRegistry, FailedDeclarationEndsInitKeepingWhatWasRegistered)
{
  struct Case
  {
    const char * what;
    std::vector<rclcpp::Parameter> overrides;
    std::set<int> registered;
    bool diag_list_declared;
  };
  const std::vector<Case> cases = {
    {"error_code_list missing", {List("diag_event_list", {56})}, {}, false},
    {"error_code_list not an integer array",
      {rclcpp::Parameter("error_code_list", "12"), List("diag_event_list", {56})}, {}, false},
    {"diag_event_list missing", {List("error_code_list", {12})}, {0, 12}, true},
    {"diag_event_list of doubles",
      {List("error_code_list", {12}), rclcpp::Parameter("diag_event_list", std::vector<double>{1.0})},
      {0, 12}, false},
    {"listed twice", {List("error_code_list", {12, 12}), List("diag_event_list", {})}, {0, 12},
      false},
    {"0 listed", {List("error_code_list", {0}), List("diag_event_list", {})}, {0}, false},
    {"in both lists", {List("error_code_list", {12}), List("diag_event_list", {12})}, {0, 12},
      true},
    {"same low 32 bits", {List("error_code_list", {5, (int64_t{1} << 32) + 5}),
        List("diag_event_list", {})}, {0, 5}, false},
    // Errors are built one after the other in list order: a bad key of 34
    // stops before 34 and before the second list.
    {"bad key of a later error", {List("error_code_list", {12, 34}), List("diag_event_list", {56}),
        rclcpp::Parameter("34_need_speak", "x")}, {0, 12}, false},
  };
  for (const auto & c : cases) {
    SCOPED_TRACE(c.what);
    const auto node = MakeParameterNode(c.overrides);
    ErrorManager manager;
    // Any exception type counts, since the cases fail in different ways: missing parameter, wrong
    // type or duplicate number.
    EXPECT_ANY_THROW(manager.Init(node));
    EXPECT_EQ(Numbers(manager.all_errors), c.registered);
    EXPECT_EQ(Numbers(manager.registered_errors), c.registered);
    // The diag list is declared only when Init gets past the whole error_code_list. The "in both
    // lists" case fails on 12 only after the diag list is declared.
    EXPECT_EQ(node->has_parameter("diag_event_list"), c.diag_list_declared);
  }
}

// Pairs a flag key suffix with the ErrorManager member that holds the errors for that flag.
// need_reset_arm has no entry here, so errors flagged only for it show up in no table.
struct Table
{
  const char * flag;
  // This pointer-to-member is applied to a manager as manager.*table.table.
  StatusErrorMap ErrorManager::* table;
};

const Table kTables[] = {
  {"need_upload", &ErrorManager::upload_errors},
  {"need_speak", &ErrorManager::speak_errors},
  {"need_pause_task", &ErrorManager::pause_task_errors},
  {"need_lock_wheel", &ErrorManager::lock_wheel_errors},
  {"need_return_tmp_point", &ErrorManager::return_tmp_point_errors},
  {"need_display", &ErrorManager::display_errors},
  {"need_cancel_cur_task", &ErrorManager::cancel_cur_task_errors},
  {"need_lock_arm", &ErrorManager::lock_arm_errors},
  {"need_restart_service", &ErrorManager::restart_service_errors},
  {"need_stop_procter", &ErrorManager::stop_procter_errors},
  {"need_trig_temp_supply", &ErrorManager::trig_temp_supply_errors},
};

// Table flag to the (status, error) pairs it holds; empty tables left out.
std::map<std::string, std::set<std::pair<int, int>>> Membership(ErrorManager & manager)
{
  // The loop also checks that no status entry is empty and that each filed error is the same
  // object as in all_errors.
  std::map<std::string, std::set<std::pair<int, int>>> membership;
  for (const auto & table : kTables) {
    for (const auto & [status, errors] : manager.*table.table) {
      EXPECT_FALSE(errors.empty()) << table.flag << " has an empty entry for status " << status;
      for (const auto & [errornum, err] : errors) {
        EXPECT_EQ(err, manager.all_errors.at(errornum));
        membership[table.flag].emplace(status, errornum);
      }
    }
  }
  return membership;
}

// The overrides are taken by value so that the two list parameters, errors 12 and 34 and an empty
// diag list, can be appended.
std::unique_ptr<ErrorManager> InitWith(std::vector<rclcpp::Parameter> overrides)
{
  overrides.push_back(List("error_code_list", {12, 34}));
  overrides.push_back(List("diag_event_list", {}));
  auto manager = std::make_unique<ErrorManager>();
  manager->Init(MakeParameterNode(overrides));
  return manager;
}

TEST(ErrorRegistry, EachFlagFilesTheErrorInItsTableForThatStatusOnly)
{
  for (const auto & table : kTables) {
    for (int status = 0; status < 4; ++status) {
      const std::string prefix = std::string("12") + kInfixes[status];
      SCOPED_TRACE(prefix + table.flag);
      std::vector<rclcpp::Parameter> overrides = {rclcpp::Parameter(prefix + table.flag, true)};
      // need_speak also needs a non-empty text, or the error is left out of the speak table (see
      // the last test).
      if (std::string(table.flag) == "need_speak") {
        overrides.emplace_back(prefix + "speak_content", "hello");
      }
      auto manager = InitWith(overrides);
      const std::map<std::string, std::set<std::pair<int, int>>> expected = {
        {table.flag, {{status, 12}}}};
      // Exactly one table holds exactly one pair, so the flag files error 12 under that status and
      // nowhere else.
      EXPECT_EQ(Membership(*manager), expected);
    }
  }
}

TEST(ErrorRegistry, CombinedConfigurationsFillSeveralTables)
{
  auto manager = InitWith({
      rclcpp::Parameter("12_idle_need_lock_wheel", true),
      rclcpp::Parameter("12_idle_need_upload", true),
      rclcpp::Parameter("12_2dmap_need_lock_wheel", true),
      rclcpp::Parameter("34_idle_need_lock_wheel", true),
      rclcpp::Parameter("34_need_reset_arm", true),
      rclcpp::Parameter("34_idle_need_reset_arm", true),
    });
  // The reset_arm flags on 34 do not appear because no table in kTables tracks them.
  const std::map<std::string, std::set<std::pair<int, int>>> expected = {
    {"need_lock_wheel", {{1, 12}, {3, 12}, {1, 34}}},
    {"need_upload", {{1, 12}}},
  };
  EXPECT_EQ(Membership(*manager), expected);
  // A status nobody speaks in has no entry at all.
  EXPECT_EQ(manager->speak_errors.find(3), manager->speak_errors.end());
}

// The idle status with no text and the 2dmap status with an empty text each log once and skip the
// speak table. Error 12 stays registered and keeps its pause-task entry.
TEST(ErrorRegistry, SpeakFlagWithoutTextIsLoggedAndLeftOutOfTheSpeakTable)
{
  LogCapture log;
  auto manager = InitWith({
      rclcpp::Parameter("12_idle_need_speak", true),
      rclcpp::Parameter("12_idle_need_pause_task", true),
      rclcpp::Parameter("12_2dmap_need_speak", true),
      rclcpp::Parameter("12_2dmap_speak_content", ""),
      rclcpp::Parameter("34_need_speak", true),
      rclcpp::Parameter("34_speak_content", "obstacle ahead"),
    });
  const std::string missing_text =
    "ERROR ErrorCode: 101700004, errornum 12 need speke, but speak content is null";
  // The two lines are identical because the message names the error but not the status.
  EXPECT_EQ(log.Lines(), (std::vector<std::string>{missing_text, missing_text}));
  const std::map<std::string, std::set<std::pair<int, int>>> expected = {
    {"need_pause_task", {{1, 12}}},
    {"need_speak", {{0, 34}}},
  };
  EXPECT_EQ(Membership(*manager), expected);
  EXPECT_EQ(manager->all_errors.count(12), 1u);
}

}  // namespace
}  // namespace exception_handle_center
