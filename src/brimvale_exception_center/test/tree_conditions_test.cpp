// Registration of the node types, the IsNeed conditions, the status matchers
// and the status-clearing node, ticked in trees built by the node's factory.

#include <string>
#include <typeinfo>
#include <vector>

#include "exception_handle_center/diag_robot_status.hpp"
#include "rcutils/logging.h"
#include "tree_test_env.hpp"

namespace tree_test
{
namespace
{

using diag_robot_status::DiagRobotStatus;
using exception_handle_center::g_node;

struct PortRow
{
  std::string name;
  BT::PortDirection direction;
  const std::type_info * type;  // nullptr: no declared type
};

struct ManifestRow
{
  std::string id;
  BT::NodeType kind;
  std::vector<PortRow> ports;
};

const PortRow kErrIn{"current_err", BT::PortDirection::INPUT, &typeid(int)};
const PortRow kStatusIn{"diag_robot_status", BT::PortDirection::INPUT, &typeid(DiagRobotStatus)};
// Actions such as Upload declare the status input without a type, while every condition declares
// it typed. Keeping the two rows apart checks that difference.
const PortRow kAnyStatusIn{"diag_robot_status", BT::PortDirection::INPUT, nullptr};
// Only ClearRobotStatus writes the status, so this output row is used once.
const PortRow kStatusOut{
  "diag_robot_status", BT::PortDirection::OUTPUT, &typeid(DiagRobotStatus)};

// Walks every expected id through the factory's manifests and checks the node kind, the port count
// and, for each listed port, its direction and declared type.
TEST_F(TreeTest, EveryTypeIsRegisteredWithItsKindAndPorts)
{
  const auto C = BT::NodeType::CONDITION;
  const auto A = BT::NodeType::ACTION;
  const std::vector<ManifestRow> rows = {
    {"IsNeedUpload", C, {kErrIn, kStatusIn}},
    {"Upload", A, {kErrIn, kAnyStatusIn}},
    {"IsNeedSpeak", C, {kErrIn, kStatusIn}},
    {"Speak", A, {kErrIn, kAnyStatusIn}},
    {"IsNeedPauseTask", C, {kErrIn, kStatusIn}},
    {"PauseTask", A, {kErrIn}},
    {"IsNeedLockWheel", C, {kErrIn, kStatusIn}},
    {"LockWheel", A, {kErrIn}},
    {"IsNeedReturnTmpPoint", C, {kErrIn, kStatusIn}},
    {"ReturnTmpPoint", A, {kErrIn}},
    {"IsNeedTrigTempSupply", C, {kErrIn, kStatusIn}},
    {"TrigTempSupply", A, {kErrIn, kAnyStatusIn}},
    {"IsNeedDisplay", C, {kErrIn, kStatusIn}},
    {"Display", A, {kErrIn, kAnyStatusIn}},
    {"IsNeedCancelCurTask", C, {kErrIn, kStatusIn}},
    {"CancelCurTask", A, {kErrIn}},
    {"IsNeedLockArm", C, {kErrIn, kStatusIn}},
    {"LockArm", A, {kErrIn}},
    {"IsNeedRestartService", C, {kErrIn, kStatusIn}},
    {"RestartSystemdService", A, {kErrIn, kAnyStatusIn}},
    {"IsNeedStopProcter", C, {kErrIn, kStatusIn}},
    {"StopProcter", A, {kErrIn}},
    {"ClearRobotStatus", A, {kStatusOut}},
    {"MatchRobotStatusIdle", C, {kStatusIn}},
    {"MatchRobotStatus2dMap", C, {kStatusIn}},
    {"MatchRobotStatusNoMapWork", C, {kStatusIn}},
  };
  // The manifests are keyed by registration id. `find` plus ASSERT_NE reports a missing id under
  // the SCOPED_TRACE name instead of throwing as `at` would.
  const auto & manifests = g_node->factory.manifests();
  for (const auto & row : rows) {
    SCOPED_TRACE(row.id);
    const auto found = manifests.find(row.id);
    ASSERT_NE(found, manifests.end());
    EXPECT_EQ(found->second.type, row.kind);
    // Compared before the per-port lookups. The loop below only looks up names that are in the
    // row, so without this an extra declared port would go unnoticed.
    ASSERT_EQ(found->second.ports.size(), row.ports.size());
    for (const auto & port : row.ports) {
      SCOPED_TRACE(port.name);
      const auto declared = found->second.ports.find(port.name);
      ASSERT_NE(declared, found->second.ports.end());
      EXPECT_EQ(declared->second.direction(), port.direction);
      // An untyped port must report a null type. Comparing against a real type_info would need a
      // non-null pointer.
      if (port.type == nullptr) {
        EXPECT_EQ(declared->second.type(), nullptr);
      } else {
        ASSERT_NE(declared->second.type(), nullptr);
        EXPECT_EQ(*declared->second.type(), *port.type);
      }
    }
  }
}

// Builds a single-element tree body that wires both inputs to the blackboard entries that Build
// writes, e.g. Condition("IsNeedSpeak") gives <IsNeedSpeak current_err="{cur_err}"
// diag_robot_status="{robot_status}"/>.
std::string Condition(const std::string & id)
{
  return "<" + id + R"( current_err="{cur_err}" diag_robot_status="{robot_status}"/>)";
}

// Each pair holds a node id and the name that node prints in its INFO line. The two differ only
// for IsNeedLockWheel, which logs as IsNeedStopMove.
TEST_F(TreeTest, ConditionsAnswerFromTheirTableForTheStatus)
{
  // Error 12 has every reaction while idle and none under any other status.
  const std::vector<std::pair<std::string, std::string>> conditions = {
    {"IsNeedSpeak", "IsNeedSpeak"},
    {"IsNeedUpload", "IsNeedUpload"},
    {"IsNeedPauseTask", "IsNeedPauseTask"},
    {"IsNeedLockWheel", "IsNeedStopMove"},
    {"IsNeedReturnTmpPoint", "IsNeedReturnTmpPoint"},
    {"IsNeedDisplay", "IsNeedDisplay"},
    {"IsNeedCancelCurTask", "IsNeedCancelCurTask"},
    {"IsNeedLockArm", "IsNeedLockArm"},
    {"IsNeedRestartService", "IsNeedRestartService"},
    {"IsNeedStopProcter", "IsNeedStopProcter"},
    {"IsNeedTrigTempSupply", "IsNeedTrigTempSupply"},
  };
  for (const auto & condition : conditions) {
    SCOPED_TRACE(condition.first);
    // Restarts the capture window so that Texts only sees this iteration's lines. The success case
    // must log exactly one INFO line, printing status 1 for Idle.
    LogCapture::Clear();
    EXPECT_EQ(Build(Condition(condition.first), 12, DiagRobotStatus::Idle).Tick(),
      BT::NodeStatus::SUCCESS);
    EXPECT_EQ(
      LogCapture::Texts(RCUTILS_LOG_SEVERITY_INFO),
      std::vector<std::string>{"errornum : 12, status : 1, " + condition.second + " : 1"});

    LogCapture::Clear();
    for (const auto status : {DiagRobotStatus::None, DiagRobotStatus::NoMapWork,
        DiagRobotStatus::Map2d})
    {
      // Error 12 only has idle_ keys, so every other status, None included, must fail.
      EXPECT_EQ(Build(Condition(condition.first), 12, status).Tick(), BT::NodeStatus::FAILURE)
        << "status " << status;
    }
    // An error without the reaction, and one the registry does not know.
    EXPECT_EQ(Build(Condition(condition.first), 77).Tick(), BT::NodeStatus::FAILURE);
    EXPECT_EQ(Build(Condition(condition.first), 4242).Tick(), BT::NodeStatus::FAILURE);
    EXPECT_TRUE(LogCapture::Lines().empty());
  }
}

TEST_F(TreeTest, NegativeErrorNumbersAreLookedUpLikeOthers)
{
  // Error -3 has only -3_idle_need_lock_arm. The parameter names and the lookup must therefore
  // handle the minus sign: LockArm succeeds, while LockWheel, with no key, fails.
  EXPECT_EQ(Build(Condition("IsNeedLockArm"), -3).Tick(), BT::NodeStatus::SUCCESS);
  EXPECT_TRUE(LogCapture::Contains(
      RCUTILS_LOG_SEVERITY_INFO, "errornum : -3, status : 1, IsNeedLockArm : 1"));
  EXPECT_EQ(Build(Condition("IsNeedLockWheel"), -3).Tick(), BT::NodeStatus::FAILURE);
}

// A port that cannot be read makes the condition fail and log one INFO line, not an error.
TEST_F(TreeTest, ConditionWithAnUnreadablePortFails)
{
  // A literal status never converts: there is no text form of the status.
  EXPECT_EQ(
    Build(R"(<IsNeedSpeak current_err="{cur_err}" diag_robot_status="1"/>)", 12).Tick(),
    BT::NodeStatus::FAILURE);
  EXPECT_EQ(
    LogCapture::Texts(RCUTILS_LOG_SEVERITY_INFO),
    std::vector<std::string>{"get robot_status failed, ignored"});

  // An unset error entry: only the error line, the status is not read.
  LogCapture::Clear();
  // Build never writes no_entry, so the error port is the one that fails.
  EXPECT_EQ(
    Build(R"(<IsNeedSpeak current_err="{no_entry}" diag_robot_status="{robot_status}"/>)", 12)
    .Tick(),
    BT::NodeStatus::FAILURE);
  EXPECT_EQ(
    LogCapture::Texts(RCUTILS_LOG_SEVERITY_INFO),
    std::vector<std::string>{"get cur_err failed, ignored"});

  // A literal error number is read as that number.
  LogCapture::Clear();
  // The literal 12 on the port is used instead of the blackboard's 77. Error 12 with Idle has a
  // speak reaction, so the tick succeeds.
  EXPECT_EQ(
    Build(R"(<IsNeedSpeak current_err="12" diag_robot_status="{robot_status}"/>)", 77).Tick(),
    BT::NodeStatus::SUCCESS);
}

// Each matcher must succeed for exactly its own status. None matches no matcher.
TEST_F(TreeTest, StatusMatchersCompareTheStatusEntry)
{
  const std::vector<std::pair<std::string, DiagRobotStatus>> matchers = {
    {"MatchRobotStatusIdle", DiagRobotStatus::Idle},
    {"MatchRobotStatusNoMapWork", DiagRobotStatus::NoMapWork},
    {"MatchRobotStatus2dMap", DiagRobotStatus::Map2d},
  };
  for (const auto & matcher : matchers) {
    const std::string node = "<" + matcher.first + R"( diag_robot_status="{robot_status}"/>)";
    for (const auto status : {DiagRobotStatus::None, DiagRobotStatus::Idle,
        DiagRobotStatus::NoMapWork, DiagRobotStatus::Map2d})
    {
      // The expected result is chosen per pair, e.g. MatchRobotStatusIdle gives SUCCESS for Idle
      // and FAILURE for None, NoMapWork and Map2d.
      EXPECT_EQ(
        Build(node, 12, status).Tick(),
        status == matcher.second ? BT::NodeStatus::SUCCESS : BT::NodeStatus::FAILURE)
        << matcher.first << " with status " << status;
    }
    LogCapture::Clear();
    // A literal "2" fails to convert just as it does for the conditions, logging the same INFO
    // line.
    EXPECT_EQ(
      Build("<" + matcher.first + R"( diag_robot_status="2"/>)", 12).Tick(),
      BT::NodeStatus::FAILURE);
    EXPECT_EQ(
      LogCapture::Texts(RCUTILS_LOG_SEVERITY_INFO),
      std::vector<std::string>{"get robot_status failed, ignored"});
  }
}

// ClearRobotStatus writes None into robot_status during the tick, so a matcher later in the same
// Sequence sees None and fails.
TEST_F(TreeTest, ClearedStatusSelectsTheReactionsWithoutStatus)
{
  const std::string clear = R"(<ClearRobotStatus diag_robot_status="{robot_status}"/>)";
  for (const auto & matcher : {"MatchRobotStatusIdle", "MatchRobotStatusNoMapWork",
      "MatchRobotStatus2dMap"})
  {
    auto built = Build(
      "<Sequence>" + clear + "<" + matcher + R"( diag_robot_status="{robot_status}"/></Sequence>)",
      12);
    EXPECT_EQ(built.Tick(), BT::NodeStatus::FAILURE) << matcher;
    // Read after the tick to show that the write reached the shared blackboard, while cur_err
    // stays 12.
    EXPECT_EQ(built.blackboard->get<DiagRobotStatus>("robot_status"), DiagRobotStatus::None);
    EXPECT_EQ(built.blackboard->get<int>("cur_err"), 12);
  }

  // Error 56 displays only without a status: idle fails, cleared succeeds;
  // clearing twice in one tick is harmless.
  EXPECT_EQ(Build(Condition("IsNeedDisplay"), 56).Tick(), BT::NodeStatus::FAILURE);
  LogCapture::Clear();
  // Error 56 only has unprefixed keys, which the env file reaches after ClearRobotStatus. The
  // second clear writes None again, and the single INFO line prints status 0.
  EXPECT_EQ(
    Build("<Sequence>" + clear + clear + Condition("IsNeedDisplay") + "</Sequence>", 56).Tick(),
    BT::NodeStatus::SUCCESS);
  EXPECT_EQ(
    LogCapture::Texts(RCUTILS_LOG_SEVERITY_INFO),
    std::vector<std::string>{"errornum : 56, status : 0, IsNeedDisplay : 1"});
}

TEST_F(TreeTest, ClearRobotStatusSucceedsWithoutAConnectedOutput)
{
  // With no port remapping the node has nowhere to write, yet it still succeeds.
  EXPECT_EQ(Build("<ClearRobotStatus/>", 12).Tick(), BT::NodeStatus::SUCCESS);
}

}  // namespace
}  // namespace tree_test
