/*
 * Tests cover BehaviorTreeFactory registration, the manifests it derives, the XML forms it
 * accepts, SubTree blackboard remapping and the exceptions and messages raised for invalid
 * documents. Check and Record are small port-driven nodes registered by makeFactory. Greeter is
 * registered separately with a custom builder. thrownBy runs an operation and reduces whatever it
 * throws to a Thrown value plus the message. This lets table-driven cases assert both the exact
 * exception kind and substrings of its text.
 */
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "behaviortree_cpp_v3/bt_factory.h"

using BT::NodeStatus;

namespace
{
// Succeeds only when "value" is present, converts to int and is positive. A missing entry or a bad
// conversion yields FAILURE.
class Check : public BT::ConditionNode
{
public:
  Check(const std::string& name, const BT::NodeConfiguration& config)
    : BT::ConditionNode(name, config)
  {}
  static BT::PortsList providedPorts()
  {
    return {BT::InputPort<int>("value")};
  }
  NodeStatus tick() override
  {
    auto value = getInput<int>("value");
    return (value && value.value() > 0) ? NodeStatus::SUCCESS : NodeStatus::FAILURE;
  }
};

// Writes "name:value" to "log", or "name:" followed by the conversion error when "value" cannot be
// read. The SubTree test shows that an unnamed instance writes "Record:4", so the name falls back
// to the ID.
class Record : public BT::SyncActionNode
{
public:
  Record(const std::string& name, const BT::NodeConfiguration& config)
    : BT::SyncActionNode(name, config)
  {}
  static BT::PortsList providedPorts()
  {
    return {BT::InputPort<int>("value"), BT::OutputPort<std::string>("log")};
  }
  NodeStatus tick() override
  {
    auto value = getInput<int>("value");
    setOutput("log", name() + ":" + (value ? std::to_string(value.value()) : value.error()));
    return NodeStatus::SUCCESS;
  }
};

// A node whose constructor needs more than the factory gives; built with registerBuilder.
class Greeter : public BT::SyncActionNode
{
public:
  // The greeting is an extra constructor argument, so the factory cannot build this node without a
  // builder that supplies it.
  Greeter(const std::string& name, const BT::NodeConfiguration& config, std::string greeting)
    : BT::SyncActionNode(name, config), greeting_(std::move(greeting))
  {}
  static BT::PortsList providedPorts()
  {
    return {BT::OutputPort<std::string>("out")};
  }
  NodeStatus tick() override
  {
    setOutput("out", greeting_);
    return NodeStatus::SUCCESS;
  }

private:
  std::string greeting_;
};

// Only Check and Record are added; Greeter is left out so the registerBuilder test starts from a
// factory that lacks it.
BT::BehaviorTreeFactory makeFactory()
{
  BT::BehaviorTreeFactory factory;
  factory.registerNodeType<Check>("Check");
  factory.registerNodeType<Record>("Record");
  return factory;
}

// What a failed tree creation threw. The library throws plain std::runtime_error for a tree
// it cannot find, which a handler catching BT::BehaviorTreeException does not see.
enum class Thrown
{
  Nothing,
  BtRuntimeError,
  BtLogicError,
  StdRuntimeError,
  Other
};

// Lets gtest print a readable name when an EXPECT_EQ on Thrown fails. Thrown::Other falls through
// to the text after the switch.
std::ostream& operator<<(std::ostream& out, Thrown thrown)
{
  switch (thrown)
  {
    case Thrown::Nothing:
      return out << "nothing";
    case Thrown::BtRuntimeError:
      return out << "BT::RuntimeError";
    case Thrown::BtLogicError:
      return out << "BT::LogicError";
    case Thrown::StdRuntimeError:
      return out << "std::runtime_error";
    case Thrown::Other:
      break;
  }
  return out << "another exception";
}

// Catch clauses are tried in order, so BT::RuntimeError and BT::LogicError are classified before
// the std::runtime_error and std::exception fallbacks. what is written only when something is
// thrown. An exception not derived from std::exception is not caught here and propagates to the
// test.
Thrown thrownBy(const std::function<void()>& operation, std::string& what)
{
  try
  {
    operation();
    return Thrown::Nothing;
  }
  catch (const BT::RuntimeError& err)
  {
    what = err.what();
    return Thrown::BtRuntimeError;
  }
  catch (const BT::LogicError& err)
  {
    what = err.what();
    return Thrown::BtLogicError;
  }
  catch (const std::runtime_error& err)
  {
    what = err.what();
    return Thrown::StdRuntimeError;
  }
  catch (const std::exception& err)
  {
    what = err.what();
    return Thrown::Other;
  }
}
}  // namespace

TEST(Factory, RegisterNodeTypeDerivesTheManifest)
{
  auto factory = makeFactory();
  // The node type comes from the base class, ConditionNode giving CONDITION, and the ports come
  // from providedPorts.
  const auto& check = factory.manifests().at("Check");
  EXPECT_EQ(check.type, BT::NodeType::CONDITION);
  EXPECT_EQ(check.registration_ID, "Check");
  ASSERT_EQ(check.ports.size(), 1u);
  // type() is dereferenced and compared with typeid(int), so the declared C++ type of the port is
  // kept in the manifest.
  EXPECT_EQ(*check.ports.at("value").type(), typeid(int));

  const auto& record = factory.manifests().at("Record");
  EXPECT_EQ(record.type, BT::NodeType::ACTION);
  EXPECT_EQ(record.ports.at("log").direction(), BT::PortDirection::OUTPUT);

  EXPECT_EQ(factory.manifests().at("Sequence").type, BT::NodeType::CONTROL);
  EXPECT_EQ(factory.manifests().at("Inverter").type, BT::NodeType::DECORATOR);
  EXPECT_EQ(factory.manifests().at("SubTree").type, BT::NodeType::SUBTREE);
  // registerNodeType also records a builder under the same ID.
  EXPECT_EQ(factory.builders().count("Check"), 1u);
}

TEST(Factory, RegisterBuilderUsesTheGivenBuilder)
{
  BT::BehaviorTreeFactory factory;
  // The lambda supplies the constructor argument the factory lacks; the manifest type still comes
  // from Greeter's base class, giving ACTION.
  factory.registerBuilder<Greeter>(
      "Greet", [](const std::string& name, const BT::NodeConfiguration& config) {
        return std::make_unique<Greeter>(name, config, "hello");
      });
  EXPECT_EQ(factory.manifests().at("Greet").type, BT::NodeType::ACTION);

  auto bb = BT::Blackboard::create();
  auto tree = factory.createTreeFromText(
      R"(<root><BehaviorTree ID="T"><Greet out="{said}"/></BehaviorTree></root>)", bb);
  EXPECT_EQ(tree.tickRoot(), NodeStatus::SUCCESS);
  EXPECT_EQ(bb->get<std::string>("said"), "hello");
}

TEST(Factory, AnIdCanBeRegisteredOnce)
{
  auto factory = makeFactory();
  // Registering an ID that is taken throws, whether a user node or a built-in holds it.
  EXPECT_THROW(factory.registerNodeType<Check>("Check"), BT::BehaviorTreeException);
  EXPECT_THROW(factory.registerNodeType<Check>("Sequence"), BT::BehaviorTreeException);
  // unregisterBuilder returns true only for the first removal of a user ID. It returns false
  // afterwards and for built-ins, and the freed ID can then be registered again.
  EXPECT_TRUE(factory.unregisterBuilder("Check"));
  EXPECT_FALSE(factory.unregisterBuilder("Check"));
  EXPECT_FALSE(factory.unregisterBuilder("Sequence")) << "built-ins stay";
  EXPECT_NO_THROW(factory.registerNodeType<Check>("Check"));
}

TEST(Factory, BuiltinNodesAreKnownByTheirLibraryIds)
{
  auto factory = makeFactory();
  for (const char* id :
       {"Sequence", "SequenceStar", "ReactiveSequence", "Fallback", "ReactiveFallback",
        "Parallel", "IfThenElse", "Inverter", "ForceSuccess", "ForceFailure", "AlwaysSuccess",
        "AlwaysFailure", "Repeat", "RetryUntilSuccessful", "SetBlackboard", "SubTree"})
  {
    EXPECT_EQ(factory.builtinNodes().count(id), 1u) << id;
    EXPECT_EQ(factory.manifests().count(id), 1u) << id;
  }
  // User registrations are not listed among the built-in nodes.
  EXPECT_EQ(factory.builtinNodes().count("Check"), 0u);
}

TEST(Factory, BothElementFormsAndTheNodesModelAreAccepted)
{
  auto factory = makeFactory();
  auto bb = BT::Blackboard::create();
  // The document mixes <Check/> with <Condition ID="Check"/>, names the main tree explicitly and
  // carries a TreeNodesModel. That model mentions an ID nobody registered, and it must not stop
  // the tree from being built.
  auto tree = factory.createTreeFromText(R"(
    <root main_tree_to_execute="Main">
      <BehaviorTree ID="Other">
        <AlwaysFailure/>
      </BehaviorTree>
      <BehaviorTree ID="Main">
        <Control ID="Sequence">
          <Check value="{v}"/>
          <Condition ID="Check" value="1"/>
          <Decorator ID="ForceSuccess"><Action ID="Record" name="first" value="{v}" log="{log}"/></Decorator>
        </Control>
      </BehaviorTree>
      <TreeNodesModel>
        <Condition ID="Check"><input_port name="value"/></Condition>
        <Action ID="NotRegisteredAnywhere"/>
      </TreeNodesModel>
    </root>)",
                                         bb);
  // The entry is set after creation but before the tick, which is when the nodes read it.
  bb->set("v", 3);
  EXPECT_EQ(tree.tickRoot(), NodeStatus::SUCCESS);
  EXPECT_EQ(bb->get<std::string>("log"), "first:3");
  // Five nodes: the Sequence, two Checks, ForceSuccess and Record. Nothing from the unused "Other"
  // tree is counted.
  EXPECT_EQ(tree.nodes.size(), 5u);
}

TEST(Factory, SubTreeRemapsParentEntriesByPlainName)
{
  auto factory = makeFactory();
  auto bb = BT::Blackboard::create();
  // A SubTree attribute without braces, such as amount="outer", maps the inner entry "amount" to
  // the parent's "outer". __shared_blackboard makes "Shared" read and write the parent's
  // blackboard directly.
  auto tree = factory.createTreeFromText(R"(
    <root main_tree_to_execute="Main">
      <BehaviorTree ID="Main">
        <Sequence>
          <SubTree ID="Inner" amount="outer" log="outer_log"/>
          <SubTree ID="Shared" __shared_blackboard="true"/>
        </Sequence>
      </BehaviorTree>
      <BehaviorTree ID="Inner">
        <Sequence>
          <Check value="{amount}"/>
          <Record value="{amount}" log="{log}"/>
          <Record name="private" value="{amount}" log="{inner_only}"/>
        </Sequence>
      </BehaviorTree>
      <BehaviorTree ID="Shared">
        <Record name="shared" value="{outer}" log="{shared_log}"/>
      </BehaviorTree>
    </root>)",
                                         bb);
  // The subtree's typed port declared the parent's entry.
  EXPECT_EQ(*bb->portInfo("outer")->type(), typeid(int));

  bb->set("outer", 4);
  EXPECT_EQ(tree.tickRoot(), NodeStatus::SUCCESS);
  EXPECT_EQ(bb->get<std::string>("outer_log"), "Record:4");
  EXPECT_EQ(bb->get<std::string>("shared_log"), "shared:4");
  // Entries the SubTree does not remap stay in its own blackboard.
  EXPECT_EQ(bb->getAny("inner_only"), nullptr);
  // Inner only sees "amount" through the remapping, so nothing named "amount" is created in the
  // parent.
  EXPECT_EQ(bb->getAny("amount"), nullptr);
  // Shared uses the parent's blackboard, so only Main's and Inner's blackboards are on the stack,
  // with the caller's at index 0.
  ASSERT_EQ(tree.blackboard_stack.size(), 2u);
  EXPECT_EQ(tree.blackboard_stack[1]->get<std::string>("inner_only"), "private:4");
  EXPECT_EQ(tree.blackboard_stack[0], bb);

  // With outer set to 0, Check inside Inner fails, which fails Inner's Sequence and therefore the
  // root.
  bb->set("outer", 0);
  EXPECT_EQ(tree.tickRoot(), NodeStatus::FAILURE);
}

TEST(Factory, CreateTreeFromFile)
{
  auto factory = makeFactory();
  auto bb = BT::Blackboard::create();
  // The path is built by string literal concatenation with the BT_TEST_DATA_DIR macro.
  auto tree = factory.createTreeFromFile(BT_TEST_DATA_DIR "/two_trees.xml", bb);
  bb->set("v", 2);
  EXPECT_EQ(tree.tickRoot(), NodeStatus::SUCCESS);
  EXPECT_EQ(bb->get<std::string>("log"), "Record:2");
}

TEST(Factory, InvalidTreesAreRefusedWithAMessageNamingTheProblem)
{
  struct Case
  {
    std::string what;
    std::string xml;
    std::vector<std::string> expected_in_message;
    // Most invalid documents raise BT::RuntimeError. Cases expecting another kind override this
    // default.
    Thrown expected = Thrown::BtRuntimeError;
  };
  const std::string one_leaf = R"(<BehaviorTree ID="Main"><Check value="1"/></BehaviorTree>)";
  const std::vector<Case> cases = {
      {"malformed XML", "<root><BehaviorTree ID=\"Main\"><Check value=\"1\"></BehaviorTree></root>",
       {"Error parsing the XML"}},
      {"not a root element", "<tree>" + one_leaf + "</tree>", {"<root>"}},
      {"unknown element",
       R"(<root><BehaviorTree ID="Main"><Sequence>
            <Check value="1"/>
            <IsNeedNothing/></Sequence></BehaviorTree></root>)",
       {"line 3", "IsNeedNothing"}},
      {"unknown ID",
       R"(<root><BehaviorTree ID="Main"><Action ID="Teleport"/></BehaviorTree></root>)",
       {"Teleport"}},
      {"element without ID", R"(<root><BehaviorTree ID="Main"><Action/></BehaviorTree></root>)",
       {"<Action>", "[ID]"}},
      {"unknown port",
       R"(<root><BehaviorTree ID="Main"><Check valeu="1"/></BehaviorTree></root>)",
       {"valeu", "Check"}},
      {"main tree missing",
       R"(<root main_tree_to_execute="Missing">)" + one_leaf + "</root>",
       {"main_tree_to_execute", "Missing"},
       Thrown::StdRuntimeError},
      {"several trees, none named main",
       "<root>" + one_leaf + R"(<BehaviorTree ID="B"><Check value="1"/></BehaviorTree></root>)",
       {"main_tree_to_execute"}},
      {"no tree at all", "<root/>", {"main_tree_to_execute"}},
      {"SubTree naming no tree",
       R"(<root><BehaviorTree ID="Main"><SubTree ID="Ghost"/></BehaviorTree></root>)",
       {"Ghost"},
       Thrown::StdRuntimeError},
      {"SubTree including itself",
       R"(<root main_tree_to_execute="Main">
            <BehaviorTree ID="Main"><SubTree ID="Loop"/></BehaviorTree>
            <BehaviorTree ID="Loop"><Sequence><SubTree ID="Loop"/></Sequence></BehaviorTree>
          </root>)",
       {"Loop", "itself"}},
      {"ports of two types on one entry",
       R"(<root><BehaviorTree ID="Main"><Sequence>
            <Check value="{v}"/><Record log="{v}"/></Sequence></BehaviorTree></root>)",
       {"line 2", "[v]", "Record"}},
      {"ports of two types on one entry through a SubTree remapping",
       R"(<root main_tree_to_execute="Main">
            <BehaviorTree ID="Main">
              <Sequence><Check value="{v}"/><SubTree ID="Inner" log="v"/></Sequence>
            </BehaviorTree>
            <BehaviorTree ID="Inner"><Record log="{log}"/></BehaviorTree>
          </root>)",
       {"line 5", "[v]", "Record"},
       Thrown::BtLogicError},
      {"SubTreePlus",
       R"(<root main_tree_to_execute="Main">
            <BehaviorTree ID="Main"><SubTreePlus ID="Inner" value="{v}"/></BehaviorTree>
            <BehaviorTree ID="Inner"><Check value="{value}"/></BehaviorTree>
          </root>)",
       {"line 2", "SubTreePlus"}},
      {"a second TreeNodesModel",
       R"(<root>)" + one_leaf + R"(
            <TreeNodesModel><Condition ID="Check"/></TreeNodesModel>
            <TreeNodesModel><Action ID="Record"/></TreeNodesModel></root>)",
       {"line 3", "TreeNodesModel"}},
      {"a duplicate tree ID whose second tree is invalid",
       R"(<root main_tree_to_execute="Main">)" + one_leaf + R"(
            <BehaviorTree ID="Main"><IsNeedNothing/></BehaviorTree></root>)",
       {"line 2", "IsNeedNothing"}},
      {"decorator with two children",
       R"(<root><BehaviorTree ID="Main"><Inverter><Check value="1"/><Check value="1"/></Inverter>
          </BehaviorTree></root>)",
       {"Inverter", "exactly 1 child"}},
      {"Sequence without children",
       R"(<root><BehaviorTree ID="Main"><Sequence/></BehaviorTree></root>)",
       {"Sequence", "at least 1 child"}},
      {"Control element without children",
       R"(<root><BehaviorTree ID="Main"><Control ID="ReactiveSequence"/></BehaviorTree></root>)",
       {"Control", "at least 1 child"}},
      {"leaf with a child",
       R"(<root><BehaviorTree ID="Main"><Check value="1"><Check value="1"/></Check>
          </BehaviorTree></root>)",
       {"Check", "must not have any child"}},
      {"tree with two roots",
       R"(<root><BehaviorTree ID="Main"><Check value="1"/><Check value="1"/></BehaviorTree></root>)",
       {"<BehaviorTree>", "exactly 1 child"}},
  };

  // One factory serves every case, so each refused document must leave its registrations intact
  // for the next case.
  auto factory = makeFactory();
  for (const auto& c : cases)
  {
    std::string what;
    // The tree is built with no blackboard argument; only the exception matters here.
    const auto build = [&] { factory.createTreeFromText(c.xml); };
    EXPECT_EQ(thrownBy(build, what), c.expected) << c.what << ": " << what;
    // Every listed piece must appear somewhere in the message. Their order is not checked.
    for (const auto& piece : c.expected_in_message)
    {
      EXPECT_NE(what.find(piece), std::string::npos)
          << c.what << ": [" << piece << "] not in: " << what;
    }
  }
}

TEST(Factory, DocumentsTheLibraryAcceptsAreBuilt)
{
  struct Case
  {
    std::string what;
    std::string xml;
    NodeStatus expected;
  };
  // These documents are built without error even though they contain duplicate tree IDs, empty
  // reactive nodes or unknown IDs. Unknown IDs pass only when the tree holding them is never
  // reached from the main tree. An empty ReactiveSequence succeeds, while the plain Sequence in
  // the previous test is refused.
  const std::vector<Case> cases = {
      {"of two trees with one ID, the first is the main tree",
       R"(<root main_tree_to_execute="A">
            <BehaviorTree ID="A"><AlwaysSuccess/></BehaviorTree>
            <BehaviorTree ID="A"><AlwaysFailure/></BehaviorTree></root>)",
       NodeStatus::SUCCESS},
      {"of two trees with one ID, the first is the SubTree",
       R"(<root main_tree_to_execute="Main">
            <BehaviorTree ID="Main"><SubTree ID="A"/></BehaviorTree>
            <BehaviorTree ID="A"><AlwaysFailure/></BehaviorTree>
            <BehaviorTree ID="A"><AlwaysSuccess/></BehaviorTree></root>)",
       NodeStatus::FAILURE},
      {"an empty ReactiveSequence succeeds",
       R"(<root><BehaviorTree ID="Main"><ReactiveSequence/></BehaviorTree></root>)",
       NodeStatus::SUCCESS},
      {"an empty ReactiveFallback fails",
       R"(<root><BehaviorTree ID="Main"><ReactiveFallback/></BehaviorTree></root>)",
       NodeStatus::FAILURE},
      {"an unknown Action ID in a tree that is never built",
       R"(<root main_tree_to_execute="Main">
            <BehaviorTree ID="Main"><Check value="1"/></BehaviorTree>
            <BehaviorTree ID="Spare"><Sequence><Action ID="Teleport"/></Sequence></BehaviorTree>
          </root>)",
       NodeStatus::SUCCESS},
      {"an unknown SubTree ID in a tree that is never built",
       R"(<root main_tree_to_execute="Main">
            <BehaviorTree ID="Main"><Check value="1"/></BehaviorTree>
            <BehaviorTree ID="Spare"><SubTree ID="Ghost"/></BehaviorTree></root>)",
       NodeStatus::SUCCESS},
  };
  auto factory = makeFactory();
  for (const auto& c : cases)
  {
    std::string what;
    const auto build_and_tick = [&]
    {
      auto tree = factory.createTreeFromText(c.xml);
      EXPECT_EQ(tree.tickRoot(), c.expected) << c.what;
    };
    // The tick's EXPECT_EQ inside the lambda still reports on its own. Wrapping creation in
    // thrownBy turns an unexpected exception into a failure that shows its message.
    EXPECT_EQ(thrownBy(build_and_tick, what), Thrown::Nothing) << c.what << ": " << what;
  }
}

TEST(Factory, AMissingFileIsARuntimeError)
{
  auto factory = makeFactory();
  // Unlike a missing tree ID, which raises std::runtime_error, a file that cannot be opened raises
  // BT::RuntimeError.
  EXPECT_THROW(factory.createTreeFromFile(BT_TEST_DATA_DIR "/no_such_tree.xml"), BT::RuntimeError);
}
