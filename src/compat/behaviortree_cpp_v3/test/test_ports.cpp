/*
 * Checks how a node reads and writes its ports through the behaviour tree library. PortNode does
 * nothing when ticked, so only its providedPorts manifest matters; that manifest declares typed,
 * untyped, output, bidirectional and defaulted ports. nodeWithInput builds a PortNode straight
 * from a hand-made NodeConfiguration whose one input port "in" holds either a literal or a "{key}"
 * blackboard reference, so getInput can be tested without XML. readLiteral and expectLiteralFails
 * wrap nodeWithInput for literals. Later tests build a tree from XML text to check remapping, call
 * setOutput against a blackboard, inspect the manifest and exercise the pointer-syntax helpers.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "behaviortree_cpp_v3/bt_factory.h"

using BT::NodeStatus;

namespace
{
// A type the library cannot read from text: it can only travel through the blackboard.
enum class Opaque
{
  Zero = 0,
  Two = 2
};

// Its tick returns SUCCESS unconditionally, so the tests use it only to hold a port manifest and a
// NodeConfiguration.
class PortNode : public BT::SyncActionNode
{
public:
  PortNode(const std::string& name, const BT::NodeConfiguration& config)
    : BT::SyncActionNode(name, config)
  {}
  static BT::PortsList providedPorts()
  {
    // "text" is declared without a type, so its PortInfo has a null type(). "with_default" carries
    // 7 as its default, which the manifest keeps as the text "7"; getInput converts that text back
    // to 7 when the XML leaves the port out.
    return {BT::InputPort<int>("number"), BT::InputPort("text"),
            BT::OutputPort<int>("result"), BT::BidirectionalPort<int>("counter"),
            BT::InputPort<int>("with_default", 7, "used when the XML leaves it out")};
  }
  NodeStatus tick() override
  {
    return NodeStatus::SUCCESS;
  }
};

// The port "in" is not in providedPorts, yet getInput still reads it from config.input_ports,
// which is all these tests need. bb defaults to nullptr because a literal needs no blackboard;
// only "{key}" values look one up. The node is returned as a prvalue, so C++17 builds it directly
// in the caller.
PortNode nodeWithInput(const std::string& value, BT::Blackboard::Ptr bb = nullptr)
{
  BT::NodeConfiguration config;
  config.blackboard = bb;
  config.input_ports["in"] = value;
  return PortNode("reader", config);
}

template <typename T>
BT::Optional<T> readLiteral(const std::string& text)
{
  // The node is a temporary that lives until the end of this full expression, so only the returned
  // Optional outlives it.
  return nodeWithInput(text).getInput<T>("in");
}

template <typename T>
void expectLiteralFails(const std::string& text)
{
  const auto res = readLiteral<T>(text);
  EXPECT_FALSE(res) << "literal [" << text << "] as " << BT::demangle(typeid(T));
  // error() is read only when res holds no value; a conversion that wrongly succeeded is reported
  // by the first check alone.
  if (!res)
  {
    EXPECT_FALSE(res.error().empty());
  }
}
}  // namespace

TEST(Ports, LiteralsAreConvertedToTheRequestedType)
{
  // Each literal is converted by convertFromString for T. For example "1;-2;3" is split at the
  // semicolons and each piece converted, giving {1, -2, 3}. bool accepts "true" and "1" as true,
  // and "False" and "0" as false.
  EXPECT_EQ(readLiteral<int>("-42").value(), -42);
  EXPECT_EQ(readLiteral<unsigned>("42").value(), 42u);
  EXPECT_EQ(readLiteral<int64_t>("-9000000000").value(), -9000000000LL);
  // 18446744073709551615 is the top of the uint64_t range, beyond anything int64_t can hold.
  EXPECT_EQ(readLiteral<uint64_t>("18446744073709551615").value(), UINT64_MAX);
  EXPECT_DOUBLE_EQ(readLiteral<double>("2.5").value(), 2.5);
  EXPECT_DOUBLE_EQ(readLiteral<double>("-1e3").value(), -1000.0);
  EXPECT_TRUE(readLiteral<bool>("true").value());
  EXPECT_TRUE(readLiteral<bool>("1").value());
  EXPECT_FALSE(readLiteral<bool>("False").value());
  EXPECT_FALSE(readLiteral<bool>("0").value());
  EXPECT_EQ(readLiteral<std::string>("hello world").value(), "hello world");
  EXPECT_EQ(readLiteral<std::vector<int>>("1;-2;3").value(), (std::vector<int>{1, -2, 3}));
  EXPECT_EQ(readLiteral<std::vector<double>>("0.5;2").value(), (std::vector<double>{0.5, 2.0}));
}

TEST(Ports, UnconvertibleLiteralsFailWithoutThrowing)
{
  // Each case must give an empty Optional that carries a message; an exception escaping getInput
  // would fail the test instead. "12abc" has trailing junk, "99999999999" exceeds INT_MAX where
  // int has 32 bits, "-1" has no unsigned value, and one bad piece in "1;x;3" fails the whole
  // vector.
  expectLiteralFails<int>("12abc");
  expectLiteralFails<int>("");
  expectLiteralFails<int>("99999999999");
  expectLiteralFails<unsigned>("-1");
  expectLiteralFails<double>("two");
  expectLiteralFails<bool>("yes");
  expectLiteralFails<std::vector<int>>("1;x;3");
  // No conversion from text exists for this type: a literal can never be read.
  expectLiteralFails<Opaque>("2");
}

TEST(Ports, ReadingFailsWithAMessageForEveryMissingPiece)
{
  auto bb = BT::Blackboard::create();
  // The entry exists with only a direction and no value, which gives the "declared but never
  // written" case below.
  bb->createEntry("declared_only", BT::PortInfo(BT::PortDirection::INPUT));

  struct Case
  {
    std::string what;
    BT::NodeConfiguration config;
    std::string port;
  };
  BT::NodeConfiguration not_connected;
  not_connected.blackboard = bb;
  // The copies share the same blackboard pointer, so every case except no_blackboard reads the one
  // bb.
  BT::NodeConfiguration missing_entry = not_connected;
  missing_entry.input_ports["in"] = "{nowhere}";
  BT::NodeConfiguration empty_entry = not_connected;
  empty_entry.input_ports["in"] = "{declared_only}";
  BT::NodeConfiguration no_blackboard;
  // A default NodeConfiguration has a null blackboard, so the "{x}" reference has nothing to look
  // in.
  no_blackboard.input_ports["in"] = "{x}";

  const std::vector<Case> cases = {{"port not connected", not_connected, "in"},
                                   {"entry missing", missing_entry, "in"},
                                   {"entry declared but never written", empty_entry, "in"},
                                   {"no blackboard", no_blackboard, "in"}};
  for (const auto& c : cases)
  {
    PortNode node("reader", c.config);
    BT::Optional<int> res;
    // Both read forms are checked. The Optional overload must not throw and must carry a non-empty
    // message, and the out-parameter overload must report failure as false.
    EXPECT_NO_THROW(res = node.getInput<int>(c.port)) << c.what;
    EXPECT_FALSE(res) << c.what;
    EXPECT_FALSE(res.error().empty()) << c.what;
    int out = 0;
    EXPECT_FALSE(node.getInput(c.port, out)) << c.what;
  }
}

TEST(Ports, BlackboardValuesAreReadAndConverted)
{
  auto bb = BT::Blackboard::create();
  bb->set("opaque", Opaque::Two);
  bb->set("number_as_text", std::string("12"));
  bb->set("bad_text", std::string("twelve"));
  bb->set("number", 2);
  bb->set("fraction", 2.5);

  EXPECT_EQ(nodeWithInput("{opaque}", bb).getInput<Opaque>("in").value(), Opaque::Two);
  // Enums and integers convert into each other when the value fits.
  EXPECT_EQ(nodeWithInput("{opaque}", bb).getInput<int>("in").value(), 2);
  EXPECT_EQ(nodeWithInput("{number}", bb).getInput<Opaque>("in").value(), Opaque::Two);
  // Text in the blackboard goes through convertFromString.
  EXPECT_EQ(nodeWithInput("{number_as_text}", bb).getInput<int>("in").value(), 12);
  // "twelve" fails convertFromString<int>, so the read fails instead of producing a number.
  EXPECT_FALSE(nodeWithInput("{bad_text}", bb).getInput<int>("in"));
  // Lossy numeric conversions are refused.
  EXPECT_FALSE(nodeWithInput("{fraction}", bb).getInput<int>("in"));
  // An int entry has no conversion to std::vector<int>, so this read fails.
  EXPECT_FALSE(nodeWithInput("{number}", bb).getInput<std::vector<int>>("in"));
}

TEST(Ports, PortsAreConnectedAsTheXmlSays)
{
  BT::BehaviorTreeFactory factory;
  factory.registerNodeType<PortNode>("PortNode");
  auto bb = BT::Blackboard::create();
  // The XML remaps number, result and counter to the blackboard keys n, r and c. It gives text a
  // literal and leaves with_default out.
  auto tree = factory.createTreeFromText(R"(
    <root><BehaviorTree ID="T">
      <PortNode number="{n}" text="plain" result="{r}" counter="{c}"/>
    </BehaviorTree></root>)",
                                         bb);
  // The tree has a single node, so the root is the PortNode; a different type would make this
  // reference dynamic_cast throw std::bad_cast.
  auto& node = dynamic_cast<PortNode&>(*tree.rootNode());
  // These values are set after the tree is built; getInput looks the key up when it is called, so
  // it sees them.
  bb->set("n", 5);
  bb->set("c", 1);

  EXPECT_EQ(node.getInput<int>("number").value(), 5);
  EXPECT_EQ(node.getInput<std::string>("text").value(), "plain");
  // with_default is absent from the XML, so its manifest default "7" is converted.
  EXPECT_EQ(node.getInput<int>("with_default").value(), 7);
  // A bidirectional port is both read and written.
  EXPECT_EQ(node.getInput<int>("counter").value(), 1);
  EXPECT_TRUE(node.setOutput("counter", 2));
  EXPECT_EQ(bb->get<int>("c"), 2);
  // An output port is not readable as input.
  EXPECT_FALSE(node.getInput<int>("result"));
  // setOutput on result writes through the {r} remapping into bb.
  EXPECT_TRUE(node.setOutput("result", 9));
  EXPECT_EQ(bb->get<int>("r"), 9);
}

TEST(Ports, SetOutputReportsWhatItCannotWrite)
{
  auto bb = BT::Blackboard::create();
  BT::NodeConfiguration config;
  config.blackboard = bb;
  // "=" remaps the port to a blackboard key of the same name, as getRemappedKey("port", "=")
  // returning "port" shows below.
  config.output_ports["same_name"] = "=";
  config.output_ports["typed"] = "{typed}";
  // Creating the entry from an int output port's PortInfo fixes its type to int before any write.
  bb->createEntry("typed", BT::OutputPort<int>("typed").second);
  PortNode node("writer", config);

  EXPECT_TRUE(node.setOutput("same_name", std::string("v")));
  EXPECT_EQ(bb->get<std::string>("same_name"), "v");

  // A port missing from output_ports cannot be written, and the error text names that port.
  const auto unconnected = node.setOutput("not_an_output", 1);
  EXPECT_FALSE(unconnected);
  EXPECT_NE(unconnected.error().find("not_an_output"), std::string::npos);

  PortNode without_blackboard("writer", BT::NodeConfiguration());
  // Without a blackboard the write reports failure as a false result, not as an exception.
  EXPECT_FALSE(without_blackboard.setOutput("same_name", 1));

  // Writing another type into a declared entry is the library's LogicError.
  EXPECT_THROW(node.setOutput("typed", 1.5), BT::LogicError);
}

TEST(Ports, ManifestPortsKeepDirectionTypeAndDefault)
{
  const auto ports = PortNode::providedPorts();
  // at() throws std::out_of_range if a declared port name changes, which fails the test loudly.
  EXPECT_EQ(ports.at("number").direction(), BT::PortDirection::INPUT);
  EXPECT_EQ(*ports.at("number").type(), typeid(int));
  EXPECT_EQ(ports.at("text").type(), nullptr) << "an untyped port";
  EXPECT_EQ(ports.at("result").direction(), BT::PortDirection::OUTPUT);
  EXPECT_EQ(ports.at("counter").direction(), BT::PortDirection::INOUT);
  EXPECT_EQ(ports.at("with_default").defaultValue(), "7");
  EXPECT_EQ(ports.at("with_default").description(), "used when the XML leaves it out");
}

TEST(Ports, BlackboardPointerSyntax)
{
  // A key wrapped in braces, with or without a leading $, is a blackboard pointer; a bare word or
  // empty braces is not. getRemappedKey gives the port name for "=" and an empty result for a
  // plain literal.
  EXPECT_TRUE(BT::TreeNode::isBlackboardPointer("{key}"));
  EXPECT_TRUE(BT::TreeNode::isBlackboardPointer("${key}"));
  EXPECT_FALSE(BT::TreeNode::isBlackboardPointer("key"));
  EXPECT_FALSE(BT::TreeNode::isBlackboardPointer("{}"));
  EXPECT_EQ(BT::TreeNode::stripBlackboardPointer("{key}"), "key");
  EXPECT_EQ(BT::TreeNode::getRemappedKey("port", "=").value(), "port");
  EXPECT_FALSE(BT::TreeNode::getRemappedKey("port", "literal"));
}
