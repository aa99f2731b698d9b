/*
 * Table-driven tests check the built-in control, decorator and leaf nodes against the library's
 * behaviour, using a tree of scripted leaves. A Scenario pairs an XML body with Steps. run builds
 * one ScriptedTree from the body. For each step it assigns the listed leaf answers, ticks the root
 * once, then compares the root result, the cumulative tick and halt counters and, optionally, each
 * leaf's status. Counters are never reset inside a scenario, so each step's numbers are totals
 * since the tree was built. The remaining tests build trees directly and check single results or
 * the exception type thrown at tick time.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "behaviortree_cpp_v3/bt_factory.h"
#include "scripted_action.hpp"

using BT::NodeStatus;
using bt_test::ScriptedTree;

namespace
{
NodeStatus statusOf(char c)
{
  switch (c)
  {
    case 'S':
      return NodeStatus::SUCCESS;
    case 'F':
      return NodeStatus::FAILURE;
    case 'R':
      return NodeStatus::RUNNING;
    case 'I':
      return NodeStatus::IDLE;
  }
  throw std::invalid_argument(std::string("bad status letter ") + c);
}

// One tick of a scenario: the answers to give ("A=S B=R"), the root's expected result,
// the expected tick and halt counters since the start ("A1 B2", "B1") and, optionally, the
// leaves' statuses after the tick ("A=I B=R").
struct Step
{
  // Tokens are "X=S": the first character is the leaf name and the third is a status letter.
  // Leaves not listed keep the answer last assigned to them in an earlier step.
  std::string answers;
  NodeStatus expected;
  std::string ticks;
  std::string halts;
  // Left empty, the step checks no leaf statuses.
  std::string statuses = "";
};

struct Scenario
{
  std::string name;
  std::string body;
  std::vector<Step> steps;
};

// Parses tokens such as "B12" as leaf "B" with count 12. std::stoi throws if the text after the
// letter is not a number. An empty spec checks nothing, so a step can omit halts.
void checkCounters(ScriptedTree& t, const std::string& spec, bool ticks, const std::string& where)
{
  std::istringstream in(spec);
  std::string item;
  while (in >> item)
  {
    // Leaf names are a single character, so a token like "AB3" would be read as leaf "A" with an
    // unparsable count.
    const std::string leaf = item.substr(0, 1);
    const int expected = std::stoi(item.substr(1));
    EXPECT_EQ(ticks ? t[leaf].ticks : t[leaf].halts, expected)
        << where << (ticks ? " ticks of " : " halts of ") << leaf;
  }
}

void run(const Scenario& scenario)
{
  // One tree per scenario, so the counters carry over from step to step but never between
  // scenarios.
  ScriptedTree t(scenario.body);
  for (size_t i = 0; i < scenario.steps.size(); ++i)
  {
    const Step& step = scenario.steps[i];
    // Prefixes every failure message, e.g. "Sequence restarts from the first child after a failure
    // step 2:".
    const std::string where = scenario.name + " step " + std::to_string(i + 1) + ":";
    std::istringstream in(step.answers);
    std::string item;
    while (in >> item)
    {
      // item.at(2) throws std::out_of_range on a token shorter than three characters, such as
      // "A=".
      t[item.substr(0, 1)].answer = statusOf(item.at(2));
    }
    // The root is ticked before the counters are read, so the expected counts include this tick.
    EXPECT_EQ(t.tree.tickRoot(), step.expected) << where;
    checkCounters(t, step.ticks, true, where);
    checkCounters(t, step.halts, false, where);
    std::istringstream statuses(step.statuses);
    while (statuses >> item)
    {
      EXPECT_EQ(t[item.substr(0, 1)].status(), statusOf(item.at(2)))
          << where << " status of " << item.substr(0, 1);
    }
  }
}

// Three leaves named A, B and C, shared as children by most scenarios.
const std::string ABC = R"(<Scripted name="A"/><Scripted name="B"/><Scripted name="C"/>)";
}  // namespace

TEST(ControlNodes, FollowTheLibrarySemantics)
{
  // In the first scenario, step 1 runs A to success and B to running (A1 B1 C0). Step 2 ticks only
  // B and C, so A stays at 1. Step 3 starts from A again because the Sequence finished, giving A2
  // B3 C2. In the Parallel case, step 2 reaches two successes, halts the still running C and
  // leaves the already finished B unticked.
  const std::vector<Scenario> scenarios = {
      {"Sequence resumes at the running child",
       "<Sequence>" + ABC + "</Sequence>",
       {{"A=S B=R", NodeStatus::RUNNING, "A1 B1 C0", "", "A=S B=R C=I"},
        {"B=S C=S", NodeStatus::SUCCESS, "A1 B2 C1", ""},
        {"", NodeStatus::SUCCESS, "A2 B3 C2", ""}}},
      {"Sequence restarts from the first child after a failure",
       "<Sequence>" + ABC + "</Sequence>",
       {{"A=S B=F", NodeStatus::FAILURE, "A1 B1 C0", ""},
        {"B=S C=S", NodeStatus::SUCCESS, "A2 B2 C1", ""}}},
      {"SequenceStar resumes at the failed child",
       "<SequenceStar>" + ABC + "</SequenceStar>",
       {{"A=S B=F", NodeStatus::FAILURE, "A1 B1 C0", ""},
        {"B=S C=S", NodeStatus::SUCCESS, "A1 B2 C1", ""}}},
      // A RUNNING child sets the children before it, which finished, back to IDLE.
      {"ReactiveSequence re-ticks earlier children and halts the running one",
       "<ReactiveSequence>" + ABC + "</ReactiveSequence>",
       {{"A=S B=R", NodeStatus::RUNNING, "A1 B1 C0", "", "A=I B=R C=I"},
        {"", NodeStatus::RUNNING, "A2 B2 C0", "B0"},
        {"A=F", NodeStatus::FAILURE, "A3 B2 C0", "B1"}}},
      {"Fallback resumes at the running child and stops at the first success",
       "<Fallback>" + ABC + "</Fallback>",
       {{"A=F B=R", NodeStatus::RUNNING, "A1 B1 C0", "", "A=F B=R C=I"},
        {"B=S", NodeStatus::SUCCESS, "A1 B2 C0", ""},
        {"B=F C=F", NodeStatus::FAILURE, "A2 B3 C1", ""}}},
      {"ReactiveFallback lets an earlier child win over the running one",
       "<ReactiveFallback>" + ABC + "</ReactiveFallback>",
       {{"A=F B=R", NodeStatus::RUNNING, "A1 B1 C0", "", "A=I B=R C=I"},
        {"A=S", NodeStatus::SUCCESS, "A2 B1 C0", "B1"}}},
      {"Parallel succeeds at the threshold without re-ticking finished children",
       R"(<Parallel success_threshold="2" failure_threshold="2">)" + ABC + "</Parallel>",
       {{"A=R B=S C=R", NodeStatus::RUNNING, "A1 B1 C1", ""},
        {"A=S", NodeStatus::SUCCESS, "A2 B1 C1", "C1"}}},
      {"Parallel fails once success is impossible",
       R"(<Parallel success_threshold="3" failure_threshold="3">)" + ABC + "</Parallel>",
       {{"A=F B=R C=R", NodeStatus::FAILURE, "A1 B0 C0", ""}}},
      {"IfThenElse takes the then branch",
       R"(<IfThenElse>)" + ABC + "</IfThenElse>",
       {{"A=S B=F C=S", NodeStatus::FAILURE, "A1 B1 C0", ""}}},
      {"IfThenElse takes the else branch and resumes it while running",
       R"(<IfThenElse>)" + ABC + "</IfThenElse>",
       {{"A=F C=R", NodeStatus::RUNNING, "A1 B0 C1", ""},
        {"C=S", NodeStatus::SUCCESS, "A1 B0 C2", ""}}},
      {"IfThenElse without else fails with its condition",
       R"(<IfThenElse><Scripted name="A"/><Scripted name="B"/></IfThenElse>)",
       {{"A=F", NodeStatus::FAILURE, "A1 B0", ""}}},
  };
  for (const auto& scenario : scenarios)
  {
    run(scenario);
  }
}

// Each case builds a fresh one-leaf tree, so no answer or counter leaks between cases.
TEST(DecoratorNodes, MapTheChildResult)
{
  struct Case
  {
    std::string decorator;
    char child;
    NodeStatus expected;
  };
  const std::vector<Case> cases = {
      {"Inverter", 'S', NodeStatus::FAILURE},     {"Inverter", 'F', NodeStatus::SUCCESS},
      {"Inverter", 'R', NodeStatus::RUNNING},     {"ForceSuccess", 'S', NodeStatus::SUCCESS},
      {"ForceSuccess", 'F', NodeStatus::SUCCESS}, {"ForceSuccess", 'R', NodeStatus::RUNNING},
      {"ForceFailure", 'S', NodeStatus::FAILURE}, {"ForceFailure", 'F', NodeStatus::FAILURE},
      {"ForceFailure", 'R', NodeStatus::RUNNING},
  };
  for (const auto& c : cases)
  {
    // For "Inverter" this yields <Inverter><Scripted name="A"/></Inverter>.
    ScriptedTree t("<" + c.decorator + R"(><Scripted name="A"/></)" + c.decorator + ">");
    t["A"].answer = statusOf(c.child);
    EXPECT_EQ(t.tree.tickRoot(), c.expected) << c.decorator << " over " << c.child;
  }
}

// Both decorators loop inside a single tick. Repeat with num_cycles 3 gives A3 after the first
// tick and A6 after the second, so its count starts over on each new tick. RetryUntilSuccessful
// gives A3 for a failing child and then A4 once the child succeeds.
TEST(DecoratorNodes, RepeatAndRetryLoopWithinOneTick)
{
  const std::vector<Scenario> scenarios = {
      {"Repeat ticks a successful child num_cycles times",
       R"(<Repeat num_cycles="3"><Scripted name="A"/></Repeat>)",
       {{"A=S", NodeStatus::SUCCESS, "A3", ""}, {"", NodeStatus::SUCCESS, "A6", ""}}},
      {"Repeat stops at the first failure",
       R"(<Repeat num_cycles="3"><Scripted name="A"/></Repeat>)",
       {{"A=F", NodeStatus::FAILURE, "A1", ""}}},
      {"RetryUntilSuccessful retries a failing child num_attempts times",
       R"(<RetryUntilSuccessful num_attempts="3"><Scripted name="A"/></RetryUntilSuccessful>)",
       {{"A=F", NodeStatus::FAILURE, "A3", ""}, {"A=S", NodeStatus::SUCCESS, "A4", ""}}},
  };
  for (const auto& scenario : scenarios)
  {
    run(scenario);
  }
}

TEST(DecoratorNodes, RepeatKeepsItsCountAcrossARunningChild)
{
  // The expected total of 3 ticks means the second root tick continues the cycle that was paused
  // on RUNNING; restarting the count would need more ticks of A.
  ScriptedTree t(R"(<Repeat num_cycles="2"><Scripted name="A"/></Repeat>)");
  t["A"].script = {NodeStatus::SUCCESS, NodeStatus::RUNNING, NodeStatus::SUCCESS,
                   NodeStatus::SUCCESS};
  EXPECT_EQ(t.tree.tickRoot(), NodeStatus::RUNNING);
  EXPECT_EQ(t.tree.tickRoot(), NodeStatus::SUCCESS);
  EXPECT_EQ(t["A"].ticks, 3);
}

TEST(DecoratorNodes, RepeatWithoutItsPortThrows)
{
  // Construction succeeds without num_cycles; the missing port only surfaces when the tree is
  // ticked.
  ScriptedTree t(R"(<Repeat><Scripted name="A"/></Repeat>)");
  EXPECT_THROW(t.tree.tickRoot(), BT::RuntimeError);
}

// No port declares a type for "answer", so SetBlackboard's text is read back as the string "42".
TEST(LeafNodes, AlwaysSuccessAlwaysFailureAndSetBlackboard)
{
  BT::BehaviorTreeFactory factory;
  auto bb = BT::Blackboard::create();
  auto tree = factory.createTreeFromText(R"(
    <root><BehaviorTree ID="T">
      <Sequence>
        <AlwaysSuccess/>
        <SetBlackboard output_key="answer" value="42"/>
        <Inverter><AlwaysFailure/></Inverter>
      </Sequence>
    </BehaviorTree></root>)",
                                         bb);
  EXPECT_EQ(tree.tickRoot(), NodeStatus::SUCCESS);
  EXPECT_EQ(bb->get<std::string>("answer"), "42");
}

TEST(LeafNodes, SetBlackboardConvertsTextForATypedEntry)
{
  BT::BehaviorTreeFactory factory;
  factory.registerSimpleCondition("IsAnswer",
                                  [](BT::TreeNode& node)
                                  {
                                    // An absent entry or a failed conversion makes the condition
                                    // fail rather than throw.
                                    auto value = node.getInput<int>("in");
                                    return (value && value.value() == 42) ? NodeStatus::SUCCESS
                                                                          : NodeStatus::FAILURE;
                                  },
                                  {BT::InputPort<int>("in")});
  // The condition's tree is built first, so its int port has already typed the shared "answer"
  // entry when the setter tree writes to it.
  auto bb = BT::Blackboard::create();
  auto tree = factory.createTreeFromText(R"(
    <root><BehaviorTree ID="T">
      <Sequence>
        <IsAnswer in="{answer}"/>
      </Sequence>
    </BehaviorTree></root>)",
                                         bb);
  // The entry is declared int by the port; SetBlackboard's text must be stored as int.
  auto setter = factory.createTreeFromText(R"(
    <root><BehaviorTree ID="T"><SetBlackboard output_key="answer" value="42"/></BehaviorTree></root>)",
                                           bb);
  EXPECT_EQ(setter.tickRoot(), NodeStatus::SUCCESS);
  EXPECT_EQ(bb->getAny("answer")->type(), typeid(int));
  EXPECT_EQ(tree.tickRoot(), NodeStatus::SUCCESS);
}

TEST(ControlNodes, AChildAnsweringIdleIsALogicError)
{
  // A child returning IDLE makes the Sequence throw BT::LogicError when ticked.
  ScriptedTree t(R"(<Sequence><Scripted name="A"/></Sequence>)");
  t["A"].answer = NodeStatus::IDLE;
  EXPECT_THROW(t.tree.tickRoot(), BT::LogicError);
}

TEST(ControlNodes, IfThenElseWithoutTwoOrThreeChildrenThrowsAStdLogicError)
{
  // The library throws std::logic_error here, not BT::LogicError: a handler catching
  // BT::BehaviorTreeException does not see it.
  for (const std::string children : {"", R"(<Scripted name="A"/>)"})
  {
    // Zero and one child both build without error; the exception comes from the tick.
    ScriptedTree t("<IfThenElse>" + children + "</IfThenElse>");
    EXPECT_THROW(t.tree.tickRoot(), std::logic_error) << "children: " << children;
  }
}
