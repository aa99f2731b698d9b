/*
 * Tests the blackboard's typing and locking rules. The cases cover plain set and get, how the
 * first typed port or set() fixes an entry's type, and how tree creation checks ports against
 * existing entries. Others cover remapping through a child blackboard and which operations take
 * entryMutex(). Reader conditions registered per type let a tree declare typed ports on chosen
 * entries, and table-driven cases pair a setup with its expected outcome.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <vector>

#include "behaviortree_cpp_v3/bt_factory.h"

using BT::NodeStatus;

namespace
{
// A type distinct from int and double, used to provoke type mismatches on entries.
enum class Mode
{
  Off = 0,
  On = 1
};

// A condition that succeeds when its port "in" can be read as T.
template <typename T>
void registerReader(BT::BehaviorTreeFactory& factory, const std::string& id)
{
  // The condition answers SUCCESS only when getInput<T> yields a value, so a tree that ticks to
  // SUCCESS shows every reader read its entry as T.
  factory.registerSimpleCondition(
      id,
      [](BT::TreeNode& node)
      { return node.getInput<T>("in") ? NodeStatus::SUCCESS : NodeStatus::FAILURE; },
      {BT::InputPort<T>("in")});
}

BT::BehaviorTreeFactory readerFactory()
{
  BT::BehaviorTreeFactory factory;
  registerReader<int>(factory, "ReadInt");
  registerReader<double>(factory, "ReadDouble");
  registerReader<Mode>(factory, "ReadMode");
  registerReader<std::string>(factory, "ReadText");
  // ReadAny's port has no type, so it declares entries without fixing their type, and it always
  // succeeds.
  factory.registerSimpleCondition(
      "ReadAny", [](BT::TreeNode&) { return NodeStatus::SUCCESS; }, {BT::InputPort("in")});
  return factory;
}

std::string treeOf(const std::string& leaves)
{
  // Wrapping the leaves in a Sequence means the tree succeeds only when every leaf does.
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
  // The two-argument get reports a missing key by returning false, the one-argument form throws
  // RuntimeError, and getAny returns null.
  EXPECT_FALSE(bb->get("missing", out));
  EXPECT_THROW(bb->get<int>("missing"), BT::RuntimeError);
  EXPECT_EQ(bb->getAny("missing"), nullptr);

  // Writing the same type again replaces the value.
  bb->set("count", 4);
  EXPECT_EQ(bb->get<int>("count"), 4);
}

TEST(Blackboard, AnEntryDeclaredByAPortKeepsItsType)
{
  auto factory = readerFactory();
  auto bb = BT::Blackboard::create();
  // Building the tree declares cur_err as int and status as Mode on bb, before either entry has a
  // value.
  auto tree = factory.createTreeFromText(treeOf(R"(<ReadInt in="{cur_err}"/>
                                                   <ReadMode in="{status}"/>)"),
                                         bb);
  ASSERT_NE(bb->portInfo("cur_err"), nullptr);
  EXPECT_EQ(*bb->portInfo("cur_err")->type(), typeid(int));

  bb->set("cur_err", 7);
  bb->set("status", Mode::On);
  // A value of another type is refused, and text counts as another type when it does not parse as
  // int, as "seven" shows.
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

TEST(Blackboard, TheFirstSetFixesTheEntrysTypeUnlessItIsText)
{
  using Write = std::function<void(BT::Blackboard&)>;
  // first sets the entry on a fresh blackboard; second is expected to throw LogicError when
  // second_refused is true.
  struct Case
  {
    std::string what;
    Write first;
    Write second;
    bool second_refused;
  };
  // int and long count as different types, so "int then long" is refused. An entry first set from
  // std::string or from a C string accepts a later int or double.
  const std::vector<Case> cases = {
      {"int then double", [](auto& bb) { bb.set("k", 1); }, [](auto& bb) { bb.set("k", 2.5); },
       true},
      {"int then long", [](auto& bb) { bb.set("k", 1); }, [](auto& bb) { bb.set("k", 2L); },
       true},
      {"int then enum", [](auto& bb) { bb.set("k", 1); }, [](auto& bb) { bb.set("k", Mode::On); },
       true},
      {"enum then int", [](auto& bb) { bb.set("k", Mode::On); }, [](auto& bb) { bb.set("k", 1); },
       true},
      // An entry typed by set() has no port to parse text with.
      {"int then numeric text", [](auto& bb) { bb.set("k", 1); },
       [](auto& bb) { bb.set("k", std::string("5")); }, true},
      {"int then int", [](auto& bb) { bb.set("k", 1); }, [](auto& bb) { bb.set("k", 2); }, false},
      {"text then int", [](auto& bb) { bb.set("k", std::string("one")); },
       [](auto& bb) { bb.set("k", 1); }, false},
      {"C string then double", [](auto& bb) { bb.set("k", "one"); },
       [](auto& bb) { bb.set("k", 2.5); }, false},
  };
  for (const auto& c : cases)
  {
    // A fresh blackboard per case keeps one case's entry type from leaking into the next.
    auto bb = BT::Blackboard::create();
    c.first(*bb);
    if (c.second_refused)
    {
      EXPECT_THROW(c.second(*bb), BT::LogicError) << c.what;
    }
    else
    {
      EXPECT_NO_THROW(c.second(*bb)) << c.what;
    }
  }
}

TEST(Blackboard, AnEntrySetBeforeTheTreeIsBuiltMeetsItsPortsTypes)
{
  enum class Outcome
  {
    Refused,  // RuntimeError when the tree is built
    Built,
    BuiltAndRead  // built, and every reader reads the entry
  };
  using Write = std::function<void(BT::Blackboard&)>;
  struct Case
  {
    std::string what;
    Write before;
    std::string leaves;
    Outcome expected;
  };
  // An int entry written by set() accepts only an int port or an untyped port; even a text port is
  // refused, since the entry does not hold text.
  const std::vector<Case> cases = {
      {"int entry, enum port", [](auto& bb) { bb.set("cur_err", 1); },
       R"(<ReadMode in="{cur_err}"/>)", Outcome::Refused},
      {"int entry, double port", [](auto& bb) { bb.set("cur_err", 1); },
       R"(<ReadDouble in="{cur_err}"/>)", Outcome::Refused},
      {"int entry, text port", [](auto& bb) { bb.set("cur_err", 1); },
       R"(<ReadText in="{cur_err}"/>)", Outcome::Refused},
      {"int entry, int port", [](auto& bb) { bb.set("cur_err", 1); },
       R"(<ReadInt in="{cur_err}"/>)", Outcome::BuiltAndRead},
      {"int entry, untyped port", [](auto& bb) { bb.set("cur_err", 1); },
       R"(<ReadAny in="{cur_err}"/>)", Outcome::BuiltAndRead},
      // Text stays untyped: every port converts it when it reads.
      {"text entry, int and double ports", [](auto& bb) { bb.set("cur_err", std::string("1")); },
       R"(<ReadInt in="{cur_err}"/><ReadDouble in="{cur_err}"/>)", Outcome::BuiltAndRead},
      // An entry declared by a text port takes ports of any type.
      {"nothing set, text port then int port", [](auto&) {},
       R"(<ReadText in="{cur_err}"/><ReadInt in="{cur_err}"/>)", Outcome::Built},
  };
  auto factory = readerFactory();
  for (const auto& c : cases)
  {
    auto bb = BT::Blackboard::create();
    c.before(*bb);
    try
    {
      auto tree = factory.createTreeFromText(treeOf(c.leaves), bb);
      // Reaching this line means the build succeeded, which is wrong only for Refused cases.
      EXPECT_NE(c.expected, Outcome::Refused) << c.what << ": built";
      if (c.expected == Outcome::BuiltAndRead)
      {
        // SUCCESS shows that every reader in the Sequence read cur_err as its own type, for
        // example the text "1" read as int 1 and as double 1.0.
        EXPECT_EQ(tree.tickRoot(), NodeStatus::SUCCESS) << c.what;
      }
    }
    catch (const BT::RuntimeError& err)
    {
      // Only RuntimeError is caught, so a LogicError from the build would escape and fail the test
      // rather than count as Refused.
      EXPECT_EQ(c.expected, Outcome::Refused) << c.what << ": " << err.what();
    }
  }
}

TEST(Blackboard, TreeCreationRefusesTwoTypesOnOneEntry)
{
  auto factory = readerFactory();
  try
  {
    // ReadInt declares x as int first, so the error names the key together with ReadDouble, the
    // later port.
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
  // x met only an untyped port, so its PortInfo has a null type.
  EXPECT_EQ(bb->portInfo("x")->type(), nullptr);
  EXPECT_EQ(*bb->portInfo("y")->type(), typeid(int));

  // A blackboard already holding a declared entry refuses a tree with another type on it.
  EXPECT_THROW(factory.createTreeFromText(treeOf(R"(<ReadMode in="{y}"/>)"), bb),
               BT::RuntimeError);
}

TEST(Blackboard, CreateEntryRefusesAnotherType)
{
  auto bb = BT::Blackboard::create();
  bb->createEntry("k", BT::InputPort<int>("k").second);
  // Redeclaring k with the same type, or through an untyped port, succeeds and leaves k as int;
  // only a different type throws.
  EXPECT_NO_THROW(bb->createEntry("k", BT::InputPort<int>("k").second));
  EXPECT_NO_THROW(bb->createEntry("k", BT::InputPort("k").second));
  EXPECT_THROW(bb->createEntry("k", BT::InputPort<double>("k").second), BT::LogicError);
}

TEST(Blackboard, ChildBlackboardForwardsRemappedKeys)
{
  auto parent = BT::Blackboard::create();
  auto child = BT::Blackboard::create(parent);
  // inner in the child stands for outer in the parent; keys without a remapping stay in the child.
  child->addSubtreeRemapping("inner", "outer");

  child->set("inner", 5);
  child->set("local", 1);
  EXPECT_EQ(parent->get<int>("outer"), 5);
  // local and inner never reach the parent; only the remapped name outer is written there.
  EXPECT_EQ(parent->getAny("local"), nullptr);
  EXPECT_EQ(parent->getAny("inner"), nullptr);

  parent->set("outer", 6);
  // Reads through the remapping see the parent's current value: 6 after the parent's own write.
  EXPECT_EQ(child->get<int>("inner"), 6);
  // The child's first write gave the parent's entry its type.
  EXPECT_THROW(parent->set("outer", 2.5), BT::LogicError);

  parent->createEntry("typed", BT::InputPort<int>("typed").second);
  child->addSubtreeRemapping("alias", "typed");
  // A remapping onto an entry the parent declared as int refuses a double written through the
  // child.
  EXPECT_THROW(child->set("alias", 1.5), BT::LogicError);
}

TEST(Blackboard, KeysAndClear)
{
  auto bb = BT::Blackboard::create();
  bb->set("a", 1);
  bb->set("b", 2);
  // getKeys counts the entries, 2 here, and clear removes them all.
  EXPECT_EQ(bb->getKeys().size(), 2u);
  bb->clear();
  EXPECT_TRUE(bb->getKeys().empty());
}

TEST(Blackboard, EntryMutexIsTakenByWritersAndLeftToTheCallersOfGet)
{
  // The documented way to read an entry other threads write: hold entryMutex() around
  // get() or getAny() and while using the value. So get() must not take it, while set()
  // and the nodes' port access must. Each blackboard has its own.
  BT::BehaviorTreeFactory factory;
  factory.registerSimpleCondition(
      "ReadInt",
      [](BT::TreeNode& node)
      { return node.getInput<int>("in") ? NodeStatus::SUCCESS : NodeStatus::FAILURE; },
      {BT::InputPort<int>("in")});
  factory.registerSimpleAction(
      "WriteInt",
      [](BT::TreeNode& node)
      { return node.setOutput("out", 3) ? NodeStatus::SUCCESS : NodeStatus::FAILURE; },
      {BT::OutputPort<int>("out")});

  auto parent = BT::Blackboard::create();
  parent->set("k", 1);
  auto child = BT::Blackboard::create(parent);
  child->addSubtreeRemapping("alias", "k");
  // Both trees share parent, so ReadInt's getInput and WriteInt's setOutput touch the same k entry
  // whose mutex the cases hold.
  auto reader = factory.createTreeFromText(treeOf(R"(<ReadInt in="{k}"/>)"), parent);
  auto writer = factory.createTreeFromText(treeOf(R"(<WriteInt out="{k}"/>)"), parent);

  struct Case
  {
    std::string what;
    BT::Blackboard::Ptr held;  // whose entryMutex() the test holds
    std::function<void()> operation;
    bool waits_for_the_mutex;
  };
  // held names the blackboard whose mutex is locked. parent->set must finish while only child's
  // mutex is held, which shows each blackboard's mutex is separate.
  const std::vector<Case> cases = {
      {"get<T>(key)", parent, [&] { parent->get<int>("k"); }, false},
      {"get(key, value)", parent, [&] { int value = 0; parent->get("k", value); }, false},
      {"getAny", parent, [&] { parent->getAny("k"); }, false},
      {"get through a remapping", child, [&] { child->get<int>("alias"); }, false},
      {"set", parent, [&] { parent->set("k", 2); }, true},
      {"set of the parent, the child's mutex held", child, [&] { parent->set("k", 2); }, false},
      {"getInput", parent, [&] { reader.tickRoot(); }, true},
      {"setOutput", parent, [&] { writer.tickRoot(); }, true},
  };
  for (const auto& c : cases)
  {
    // Locked on the test thread before the operation starts on another thread, so any operation
    // that takes the same mutex blocks.
    std::unique_lock<std::mutex> held(c.held->entryMutex());
    auto done = std::async(std::launch::async, c.operation);
    if (c.waits_for_the_mutex)
    {
      // Finishing while the mutex is held means it did not take it.
      EXPECT_EQ(done.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout)
          << c.what << " did not take entryMutex()";
    }
    else
    {
      // Ten seconds only bounds a hang; an operation that ignores the mutex finishes well before
      // then.
      EXPECT_EQ(done.wait_for(std::chrono::seconds(10)), std::future_status::ready)
          << c.what << " waited for entryMutex()";
    }
    // Unlocking lets a blocked operation finish, so the wait below neither hangs nor leaves the
    // thread running past the case.
    held.unlock();
    // future::get rethrows any exception the operation threw on its thread.
    EXPECT_NO_THROW(done.get()) << c.what;
  }
}
