#include <gtest/gtest.h>

#include <string>

#include "behaviortree_cpp_v3/bt_factory.h"

using BT::NodeStatus;

namespace
{
enum class Mode
{
  Off = 0,
  On = 1
};

template <typename T>
void registerReader(BT::BehaviorTreeFactory& factory, const std::string& id)
{
  factory.registerSimpleCondition(
      id, [](BT::TreeNode&) { return NodeStatus::SUCCESS; }, {BT::InputPort<T>("in")});
}

BT::BehaviorTreeFactory readerFactory()
{
  BT::BehaviorTreeFactory factory;
  registerReader<int>(factory, "ReadInt");
  registerReader<double>(factory, "ReadDouble");
  registerReader<Mode>(factory, "ReadMode");
  factory.registerSimpleCondition(
      "ReadAny", [](BT::TreeNode&) { return NodeStatus::SUCCESS; }, {BT::InputPort("in")});
  return factory;
}

std::string treeOf(const std::string& leaves)
{
  return "<root><BehaviorTree ID=\"T\"><Sequence>" + leaves + "</Sequence></BehaviorTree></root>";
}
}  // namespace

TEST(Blackboard, SetAndGet)
{
  auto bb = BT::Blackboard::create();
  bb->set("count", 3);
  bb->set("name", std::string("robot"));
  bb->set("mode", Mode::On);

  EXPECT_EQ(bb->get<int>("count"), 3);
  EXPECT_EQ(bb->get<std::string>("name"), "robot");
  EXPECT_EQ(bb->get<Mode>("mode"), Mode::On);

  int out = 0;
  EXPECT_TRUE(bb->get("count", out));
  EXPECT_EQ(out, 3);
  EXPECT_FALSE(bb->get("missing", out));
  EXPECT_THROW(bb->get<int>("missing"), BT::RuntimeError);
  EXPECT_EQ(bb->getAny("missing"), nullptr);

  bb->set("count", 4);
  EXPECT_EQ(bb->get<int>("count"), 4);
}

TEST(Blackboard, AnEntryDeclaredByAPortKeepsItsType)
{
  auto factory = readerFactory();
  auto bb = BT::Blackboard::create();
  auto tree = factory.createTreeFromText(treeOf(R"(<ReadInt in="{cur_err}"/>
                                                   <ReadMode in="{status}"/>)"),
                                         bb);
  ASSERT_NE(bb->portInfo("cur_err"), nullptr);
  EXPECT_EQ(*bb->portInfo("cur_err")->type(), typeid(int));

  bb->set("cur_err", 7);
  bb->set("status", Mode::On);
  EXPECT_THROW(bb->set("cur_err", 2.5), BT::LogicError);
  EXPECT_THROW(bb->set("cur_err", Mode::On), BT::LogicError);
  EXPECT_THROW(bb->set("cur_err", std::string("seven")), BT::LogicError);
  EXPECT_THROW(bb->set("status", 1), BT::LogicError);
  EXPECT_EQ(bb->get<int>("cur_err"), 7) << "a refused write leaves the value";

  // Text that the declared type can parse is stored converted.
  bb->set("cur_err", std::string("8"));
  EXPECT_EQ(bb->getAny("cur_err")->type(), typeid(int));
  EXPECT_EQ(bb->get<int>("cur_err"), 8);
}

TEST(Blackboard, AnEntryWrittenWithoutDeclarationIsUntyped)
{
  // As in BehaviorTree.CPP 3.8, only a typed port fixes an entry's type; an entry created
  // by set() alone takes whatever is written next.
  auto bb = BT::Blackboard::create();
  bb->set("free", 1);
  bb->set("free", std::string("one"));
  EXPECT_EQ(bb->get<std::string>("free"), "one");
}

TEST(Blackboard, TreeCreationRefusesTwoTypesOnOneEntry)
{
  auto factory = readerFactory();
  try
  {
    factory.createTreeFromText(treeOf(R"(<ReadInt in="{x}"/><ReadDouble in="{x}"/>)"));
    FAIL() << "expected a RuntimeError";
  }
  catch (const BT::RuntimeError& err)
  {
    const std::string what = err.what();
    EXPECT_NE(what.find("[x]"), std::string::npos) << what;
    EXPECT_NE(what.find("ReadDouble"), std::string::npos) << what;
  }

  // An untyped port fits any entry, and the entry's type comes from the typed port.
  auto bb = BT::Blackboard::create();
  EXPECT_NO_THROW(factory.createTreeFromText(
      treeOf(R"(<ReadAny in="{x}"/><ReadInt in="{y}"/><ReadAny in="{y}"/>)"), bb));
  EXPECT_EQ(bb->portInfo("x")->type(), nullptr);
  EXPECT_EQ(*bb->portInfo("y")->type(), typeid(int));

  // A blackboard already holding a declared entry refuses a tree with another type on it.
  EXPECT_THROW(factory.createTreeFromText(treeOf(R"(<ReadMode in="{y}"/>)"), bb),
               BT::RuntimeError);
}

TEST(Blackboard, SetPortInfoRefusesAnotherType)
{
  auto bb = BT::Blackboard::create();
  bb->setPortInfo("k", BT::InputPort<int>("k").second);
  EXPECT_NO_THROW(bb->setPortInfo("k", BT::InputPort<int>("k").second));
  EXPECT_THROW(bb->setPortInfo("k", BT::InputPort<double>("k").second), BT::LogicError);
}

TEST(Blackboard, ChildBlackboardForwardsRemappedKeys)
{
  auto parent = BT::Blackboard::create();
  auto child = BT::Blackboard::create(parent);
  child->addSubtreeRemapping("inner", "outer");

  child->set("inner", 5);
  child->set("local", 1);
  EXPECT_EQ(parent->get<int>("outer"), 5);
  EXPECT_EQ(parent->getAny("local"), nullptr);
  EXPECT_EQ(parent->getAny("inner"), nullptr);

  parent->set("outer", 6);
  EXPECT_EQ(child->get<int>("inner"), 6);

  parent->setPortInfo("typed", BT::InputPort<int>("typed").second);
  child->addSubtreeRemapping("alias", "typed");
  EXPECT_THROW(child->set("alias", 1.5), BT::LogicError);
}

TEST(Blackboard, KeysAndClear)
{
  auto bb = BT::Blackboard::create();
  bb->set("a", 1);
  bb->set("b", 2);
  EXPECT_EQ(bb->getKeys().size(), 2u);
  bb->clear();
  EXPECT_TRUE(bb->getKeys().empty());
}
