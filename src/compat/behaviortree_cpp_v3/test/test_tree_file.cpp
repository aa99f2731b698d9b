/*
 * Loads the reaction tree file and checks which reactions it produces, and in what order, for a
 * given error and robot status. The IsNeed conditions look the (status, error) pair up in one of
 * the two tables of the shared Reactions. Perform and PauseTask append a line to its log,
 * MatchRobotStatusIdle tests the status, and ClearRobotStatus writes None back. The fixture points
 * the global g_reactions at its own Reactions in SetUp and nulls it in TearDown, so nodes can tick
 * only inside a fixture test. handOver writes cur_err and robot_status into the root blackboard
 * before each tickRoot.
 */
#include <gtest/gtest.h>

#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "behaviortree_cpp_v3/bt_factory.h"

using BT::NodeStatus;

// Node types shaped like the exception handle centre's: conditions that look an error up
// in a table per robot status, actions that record what they would do. The status enum
// has no text conversion, so it only travels through the blackboard.
namespace diag_robot_status
{
enum DiagRobotStatus
{
  None = 0,
  Idle = 1,
  NoMapWork = 2,
  Map2d = 3
};
}  // namespace diag_robot_status

namespace
{
using diag_robot_status::DiagRobotStatus;

// speak and upload hold the (status, error) pairs that make the matching IsNeed condition succeed;
// done is the reaction log, which record appends to under mutex.
struct Reactions
{
  std::set<std::pair<int, int>> speak;   // (status, error)
  std::set<std::pair<int, int>> upload;  // (status, error)
  std::mutex mutex;
  std::vector<std::string> done;

  void record(const std::string& line)
  {
    std::lock_guard<std::mutex> lock(mutex);
    done.push_back(line);
  }
};

// Must point at a live Reactions whenever a node ticks. The node classes reach it through this
// global because the factory builds them from only a name and a configuration.
Reactions* g_reactions = nullptr;

// Table is a pointer to a Reactions member, so IsNeed<&Reactions::upload> and
// IsNeed<&Reactions::speak> are separate registered types that share this code.
template <std::set<std::pair<int, int>> Reactions::*Table>
class IsNeed : public BT::ConditionNode
{
public:
  IsNeed(const std::string& name, const BT::NodeConfiguration& config)
    : BT::ConditionNode(name, config)
  {}
  static BT::PortsList providedPorts()
  {
    return {BT::InputPort<int>("current_err"),
            BT::InputPort<DiagRobotStatus>("diag_robot_status")};
  }
  NodeStatus tick() override
  {
    auto err = getInput<int>("current_err");
    auto status = getInput<DiagRobotStatus>("diag_robot_status");
    // A missing or unreadable input makes the condition fail rather than match anything.
    if (!err || !status)
    {
      return NodeStatus::FAILURE;
    }
    const auto& table = g_reactions->*Table;
    // The unscoped enum converts to int for the pair. For example, status Idle (1) with error 7
    // finds {1, 7} in speak and succeeds.
    return table.count({status.value(), err.value()}) ? NodeStatus::SUCCESS : NodeStatus::FAILURE;
  }
};

// One class serves both Upload and Speak; registrationName() tells them apart in the log.
class Perform : public BT::SyncActionNode
{
public:
  Perform(const std::string& name, const BT::NodeConfiguration& config)
    : BT::SyncActionNode(name, config)
  {}
  // The status port has no declared type, as on the centre's action nodes.
  static BT::PortsList providedPorts()
  {
    return {BT::InputPort<int>("current_err"), BT::InputPort("diag_robot_status")};
  }
  NodeStatus tick() override
  {
    // status stays -1 if the read fails. The port is untyped, so the DiagRobotStatus entry is read
    // into an int through the blackboard's enum-to-integer conversion, giving log lines such as
    // "Speak 7 1".
    int status = -1;
    getInput("diag_robot_status", status);
    g_reactions->record(registrationName() + " " +
                        std::to_string(getInput<int>("current_err").value()) + " " +
                        std::to_string(status));
    return NodeStatus::SUCCESS;
  }
};

class PauseTask : public BT::SyncActionNode
{
public:
  PauseTask(const std::string& name, const BT::NodeConfiguration& config)
    : BT::SyncActionNode(name, config)
  {}
  static BT::PortsList providedPorts()
  {
    return {BT::InputPort<int>("current_err")};
  }
  NodeStatus tick() override
  {
    // Logs the word PauseTask and the error, for example "PauseTask 9".
    g_reactions->record("PauseTask " + std::to_string(getInput<int>("current_err").value()));
    return NodeStatus::SUCCESS;
  }
};

class MatchRobotStatusIdle : public BT::ConditionNode
{
public:
  MatchRobotStatusIdle(const std::string& name, const BT::NodeConfiguration& config)
    : BT::ConditionNode(name, config)
  {}
  static BT::PortsList providedPorts()
  {
    return {BT::InputPort<DiagRobotStatus>("diag_robot_status")};
  }
  NodeStatus tick() override
  {
    auto status = getInput<DiagRobotStatus>("diag_robot_status");
    // Fails when the status cannot be read and when it is anything but Idle.
    return (status && status.value() == diag_robot_status::Idle) ? NodeStatus::SUCCESS
                                                                : NodeStatus::FAILURE;
  }
};

class ClearRobotStatus : public BT::SyncActionNode
{
public:
  ClearRobotStatus(const std::string& name, const BT::NodeConfiguration& config)
    : BT::SyncActionNode(name, config)
  {}
  static BT::PortsList providedPorts()
  {
    return {BT::OutputPort<DiagRobotStatus>("diag_robot_status")};
  }
  NodeStatus tick() override
  {
    // Writes None into the remapped entry during the tick, so nodes ticked later in the same tick
    // read status 0.
    setOutput("diag_robot_status", diag_robot_status::None);
    return NodeStatus::SUCCESS;
  }
};

class ReactionTreeFile : public ::testing::Test
{
protected:
  void SetUp() override
  {
    g_reactions = &reactions;
    // Idle with error 7 is in both tables, None with 7 only in speak, and NoMapWork with 9 only in
    // upload; these pairs drive the expected logs below.
    reactions.speak = {{diag_robot_status::Idle, 7}, {diag_robot_status::None, 7}};
    reactions.upload = {{diag_robot_status::Idle, 7}, {diag_robot_status::NoMapWork, 9}};

    factory.registerNodeType<IsNeed<&Reactions::upload>>("IsNeedUpload");
    factory.registerNodeType<Perform>("Upload");
    factory.registerNodeType<IsNeed<&Reactions::speak>>("IsNeedSpeak");
    factory.registerNodeType<Perform>("Speak");
    factory.registerNodeType<PauseTask>("PauseTask");
    factory.registerNodeType<ClearRobotStatus>("ClearRobotStatus");
    factory.registerNodeType<MatchRobotStatusIdle>("MatchRobotStatusIdle");
  }

  void TearDown() override
  {
    g_reactions = nullptr;
  }

  // What the centre's dispatcher does before waking a worker.
  static void handOver(BT::Tree& tree, int error, DiagRobotStatus status)
  {
    tree.rootBlackboard()->set("cur_err", error);
    tree.rootBlackboard()->set("robot_status", status);
  }

  Reactions reactions;
  BT::BehaviorTreeFactory factory;
  // BT_TEST_DATA_DIR is a string-literal macro from the build, joined to the file name by literal
  // concatenation.
  const std::string file = BT_TEST_DATA_DIR "/exception_handle_tree.xml";
};
}  // namespace

TEST_F(ReactionTreeFile, LoadsAndTicksLikeTheLibrary)
{
  auto tree = factory.createTreeFromFile(file, BT::Blackboard::create());

  handOver(tree, 7, diag_robot_status::Idle);
  EXPECT_EQ(tree.tickRoot(), NodeStatus::SUCCESS);
  // The status reset in the middle of the tick makes the second pair use status 0.
  EXPECT_EQ(reactions.done,
            (std::vector<std::string>{"Speak 7 1", "Upload 7 1", "Speak 7 0"}));
  // ClearRobotStatus's write outlives the tick: the blackboard still holds None.
  EXPECT_EQ(tree.rootBlackboard()->get<DiagRobotStatus>("robot_status"), diag_robot_status::None);

  reactions.done.clear();
  handOver(tree, 9, diag_robot_status::NoMapWork);
  EXPECT_EQ(tree.tickRoot(), NodeStatus::SUCCESS);
  // Error 9 with NoMapWork matches only the upload table, and PauseTask follows.
  EXPECT_EQ(reactions.done, (std::vector<std::string>{"Upload 9 2", "PauseTask 9"}));

  reactions.done.clear();
  handOver(tree, 12345, diag_robot_status::Map2d);
  EXPECT_EQ(tree.tickRoot(), NodeStatus::SUCCESS);
  // A pair in neither table leaves PauseTask as the only reaction.
  EXPECT_EQ(reactions.done, (std::vector<std::string>{"PauseTask 12345"}));
}

TEST_F(ReactionTreeFile, TheFileFixesTheEntryTypes)
{
  auto bb = BT::Blackboard::create();
  auto tree = factory.createTreeFromFile(file, bb);
  // Building the tree declares both entries, taking their types from the ports connected to them.
  EXPECT_EQ(*bb->portInfo("cur_err")->type(), typeid(int));
  EXPECT_EQ(*bb->portInfo("robot_status")->type(), typeid(DiagRobotStatus));
  EXPECT_THROW(bb->set("cur_err", diag_robot_status::Idle), BT::LogicError);
  EXPECT_THROW(bb->set("robot_status", 1), BT::LogicError);
}

TEST_F(ReactionTreeFile, EachWorkerTreeHasItsOwnNodesAndBlackboard)
{
  std::vector<BT::Tree> workers;
  for (int i = 0; i < 3; ++i)
  {
    // Each worker gets a fresh blackboard, so no entries or nodes are shared.
    workers.push_back(factory.createTreeFromFile(file, BT::Blackboard::create()));
  }
  handOver(workers[0], 7, diag_robot_status::Idle);
  handOver(workers[1], 9, diag_robot_status::NoMapWork);

  EXPECT_EQ(workers[1].tickRoot(), NodeStatus::SUCCESS);
  EXPECT_EQ(workers[0].tickRoot(), NodeStatus::SUCCESS);
  // The log follows tick order: worker 1 first, then worker 0.
  EXPECT_EQ(reactions.done, (std::vector<std::string>{"Upload 9 2", "PauseTask 9", "Speak 7 1",
                                                      "Upload 7 1", "Speak 7 0"}));
  EXPECT_EQ(workers[0].rootBlackboard()->get<int>("cur_err"), 7);
  EXPECT_EQ(workers[1].rootBlackboard()->get<int>("cur_err"), 9);
  // Worker 2 was never handed anything, so its entry exists from tree creation but holds no value.
  EXPECT_EQ(workers[2].rootBlackboard()->getAny("cur_err")->empty(), true);
  EXPECT_NE(workers[0].rootNode(), workers[1].rootNode());
}

TEST_F(ReactionTreeFile, AStatusGivenAsLiteralCanNeverBeRead)
{
  auto bb = BT::Blackboard::create();
  auto tree = factory.createTreeFromText(R"(
    <root><BehaviorTree ID="T">
      <Sequence>
        <IsNeedSpeak current_err="{cur_err}" diag_robot_status="1"/>
        <Speak current_err="{cur_err}" diag_robot_status="1"/>
      </Sequence>
    </BehaviorTree></root>)",
                                         bb);
  bb->set("cur_err", 7);
  // The literal "1" has no text conversion to DiagRobotStatus, so IsNeedSpeak's read fails. The
  // condition returns FAILURE and the Sequence stops before Speak.
  EXPECT_EQ(tree.tickRoot(), NodeStatus::FAILURE);
  EXPECT_TRUE(reactions.done.empty());
}
