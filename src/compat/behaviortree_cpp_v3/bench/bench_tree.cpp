// Cost of building a tree from a file and of ticking condition/action pairs, the two
// things the exception handle centre does with the library: one build per worker at
// activation, one tick per dispatched error.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "behaviortree_cpp_v3/bt_factory.h"

namespace
{
enum class Status
{
  None = 0,
  Idle = 1
};

// A condition that reads two ports and looks the error up in a table, like the centre's.
class TableCondition : public BT::ConditionNode
{
public:
  TableCondition(const std::string& name, const BT::NodeConfiguration& config)
    : BT::ConditionNode(name, config)
  {}
  static BT::PortsList providedPorts()
  {
    return {BT::InputPort<int>("current_err"), BT::InputPort<Status>("diag_robot_status")};
  }
  BT::NodeStatus tick() override
  {
    static const std::map<int, std::map<int, int>> table = {{1, {{7, 1}}}};
    auto err = getInput<int>("current_err");
    auto status = getInput<Status>("diag_robot_status");
    if (!err || !status)
    {
      return BT::NodeStatus::FAILURE;
    }
    auto row = table.find(static_cast<int>(status.value()));
    return (row != table.end() && row->second.count(err.value())) ? BT::NodeStatus::SUCCESS
                                                                   : BT::NodeStatus::FAILURE;
  }
};

class CountingAction : public BT::SyncActionNode
{
public:
  CountingAction(const std::string& name, const BT::NodeConfiguration& config)
    : BT::SyncActionNode(name, config)
  {}
  static BT::PortsList providedPorts()
  {
    return {BT::InputPort<int>("current_err"), BT::InputPort("diag_robot_status")};
  }
  BT::NodeStatus tick() override
  {
    auto err = getInput<int>("current_err");
    benchmark::DoNotOptimize(err);
    return BT::NodeStatus::SUCCESS;
  }
};

void registerNodes(BT::BehaviorTreeFactory& factory)
{
  factory.registerNodeType<TableCondition>("IsNeed");
  factory.registerNodeType<CountingAction>("Act");
}

const char* kPair =
    R"(<IsNeed current_err="{cur_err}" diag_robot_status="{robot_status}"/>
       <Act current_err="{cur_err}" diag_robot_status="{robot_status}"/>)";

std::string wrapTree(const std::string& body)
{
  return "<root main_tree_to_execute=\"Main\"><BehaviorTree ID=\"Main\">" + body +
         "</BehaviorTree></root>";
}

// Root Sequence + 14 guarded pairs (ForceSuccess, Sequence, condition, action) +
// a Fallback with two leaves: 1 + 56 + 3 = 60 nodes.
std::string sixtyNodeTree()
{
  std::ostringstream xml;
  xml << "<Sequence>";
  for (int i = 0; i < 14; ++i)
  {
    xml << "<ForceSuccess><Sequence>" << kPair << "</Sequence></ForceSuccess>";
  }
  xml << "<Fallback>" << kPair << "</Fallback>";
  xml << "</Sequence>";
  return wrapTree(xml.str());
}

std::string pairsTree(int pairs, bool guarded)
{
  std::ostringstream xml;
  xml << "<Sequence>";
  for (int i = 0; i < pairs; ++i)
  {
    if (guarded)
    {
      xml << "<ForceSuccess><Sequence>" << kPair << "</Sequence></ForceSuccess>";
    }
    else
    {
      xml << kPair;
    }
  }
  xml << "</Sequence>";
  return wrapTree(xml.str());
}

void BM_CreateTreeFromFile60Nodes(benchmark::State& state)
{
  const auto path = std::filesystem::temp_directory_path() / "bt_bench_60_nodes.xml";
  std::ofstream(path) << sixtyNodeTree();

  BT::BehaviorTreeFactory factory;
  registerNodes(factory);
  const size_t node_count = factory.createTreeFromFile(path.string()).nodes.size();
  if (node_count != 60)
  {
    state.SkipWithError("the generated tree does not have 60 nodes");
  }
  for (auto _ : state)
  {
    auto tree = factory.createTreeFromFile(path.string(), BT::Blackboard::create());
    benchmark::DoNotOptimize(tree.rootNode());
  }
  state.counters["nodes"] = static_cast<double>(node_count);
  std::filesystem::remove(path);
}
BENCHMARK(BM_CreateTreeFromFile60Nodes)->Unit(benchmark::kMicrosecond);

// state.range(0): 1 when every condition succeeds (48 leaves ticked),
// 0 when every condition fails inside ForceSuccess guards (the actions are skipped).
void BM_TickSequenceOf24Pairs(benchmark::State& state)
{
  const bool all_succeed = state.range(0) == 1;
  BT::BehaviorTreeFactory factory;
  registerNodes(factory);
  auto bb = BT::Blackboard::create();
  auto tree = factory.createTreeFromText(pairsTree(24, !all_succeed), bb);
  bb->set("cur_err", all_succeed ? 7 : 8);
  bb->set("robot_status", Status::Idle);
  if (tree.tickRoot() != BT::NodeStatus::SUCCESS)
  {
    state.SkipWithError("the tree did not succeed");
  }
  for (auto _ : state)
  {
    benchmark::DoNotOptimize(tree.tickRoot());
  }
}
BENCHMARK(BM_TickSequenceOf24Pairs)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
