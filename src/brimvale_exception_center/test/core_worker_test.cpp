// The tree workers on their own: a configured node (nothing spins), pools
// built as activation builds them but from test trees, and errors handed over
// with TryTick as the dispatcher hands them. The test node types show what a
// worker does around the tick: which errors reach the tree, how many ticks
// are inside it at once, and what happens when a node throws.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "behaviortree_cpp_v3/condition_node.h"
#include "lifecycle_msgs/msg/state.hpp"
#include "rclcpp/rclcpp.hpp"
#include "rcutils/logging.h"

#include "core_support/log_capture.hpp"
#include "exception_handle_center/behavior_pool.hpp"
#include "exception_handle_center/exception_handle_center.hpp"
#include "exception_handle_center/grpc/error_upload.hpp"
#include "lock_probe.hpp"
#include "node_process.hpp"
#include "wait_until.hpp"

namespace exception_handle_center
{
namespace
{

using core_support::LogCapture;
using lock_probe::HeldElsewhere;
using wait_until::WaitUntil;
using namespace std::chrono_literals;

constexpr auto kDeadline = wait_until::kDeadline;
// How long a tick that must wait is given to show that it does not.
constexpr auto kWaitWindow = 500ms;

// What the "Turnstile" node saw: every entry and exit, and the most ticks
// that were inside it at the same time. While the gate is closed, a tick that
// has entered stays inside.
class Turnstile
{
public:
  static Turnstile & Get()
  {
    static Turnstile instance;
    return instance;
  }

  void Reset()
  {
    std::lock_guard<std::mutex> lock(mutex_);
    events_.clear();
    inside_ = 0;
    most_inside_ = 0;
    gate_open_ = true;
    changed_.notify_all();
  }

  void Close()
  {
    std::lock_guard<std::mutex> lock(mutex_);
    gate_open_ = false;
  }

  void Open()
  {
    std::lock_guard<std::mutex> lock(mutex_);
    gate_open_ = true;
    changed_.notify_all();
  }

  void Pass(int errornum)
  {
    std::unique_lock<std::mutex> lock(mutex_);
    events_.push_back("enter " + std::to_string(errornum));
    ++inside_;
    most_inside_ = std::max(most_inside_, inside_);
    changed_.notify_all();
    // Bounded, so that a failing test cannot hang a worker for ever.
    changed_.wait_for(lock, 60s, [this] {return gate_open_;});
    --inside_;
    events_.push_back("leave " + std::to_string(errornum));
    changed_.notify_all();
  }

  bool WaitForInside(int count, std::chrono::milliseconds deadline)
  {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, deadline, [&] {return inside_ >= count;});
  }

  bool WaitForEvents(std::size_t count)
  {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, kDeadline, [&] {return events_.size() >= count;});
  }

  std::vector<std::string> Events()
  {
    std::lock_guard<std::mutex> lock(mutex_);
    return events_;
  }

  int MostInside()
  {
    std::lock_guard<std::mutex> lock(mutex_);
    return most_inside_;
  }

private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> events_;
  int inside_{0};
  int most_inside_{0};
  bool gate_open_{true};
};

class TurnstileNode : public BT::ConditionNode
{
public:
  TurnstileNode(const std::string & name, const BT::NodeConfiguration & config)
  : BT::ConditionNode(name, config) {}

  static BT::PortsList providedPorts() {return {BT::InputPort<int>("current_err")};}

  BT::NodeStatus tick() override
  {
    const auto errornum = getInput<int>("current_err");
    if (!errornum) {
      return BT::NodeStatus::FAILURE;
    }
    Turnstile::Get().Pass(errornum.value());
    return BT::NodeStatus::SUCCESS;
  }
};

// Values that are no std::exception, as a node written against another
// library, or a careless one, may throw.
struct PlainFault
{
  int code;
};

enum class Thrown { Int, String, PlainStruct };

Thrown g_thrown = Thrown::Int;
constexpr int kThrowingError = 4666;

// Throws the chosen non-standard value for kThrowingError, succeeds otherwise.
class ThrowValueNode : public BT::ConditionNode
{
public:
  ThrowValueNode(const std::string & name, const BT::NodeConfiguration & config)
  : BT::ConditionNode(name, config) {}

  static BT::PortsList providedPorts() {return {BT::InputPort<int>("current_err")};}

  BT::NodeStatus tick() override
  {
    const auto errornum = getInput<int>("current_err");
    if (errornum && errornum.value() == kThrowingError) {
      switch (g_thrown) {
        case Thrown::Int:
          throw 42;
        case Thrown::String:
          throw std::string("a std::string is no std::exception");
        case Thrown::PlainStruct:
          throw PlainFault{7};
      }
    }
    return BT::NodeStatus::SUCCESS;
  }
};

std::string TreeText(const std::string & children)
{
  return R"(<root main_tree_to_execute="Main"><BehaviorTree ID="Main"><Sequence>)" + children +
         R"(</Sequence></BehaviorTree></root>)";
}

const char kTurnstile[] = R"(<Turnstile current_err="{cur_err}"/>)";
const char kThrowValue[] = R"(<ThrowValue current_err="{cur_err}"/>)";

// A pool as activation builds it: one tree with its own root blackboard and
// one worker thread per index.
std::shared_ptr<BehaviorTreePool> MakePool(const std::string & tree_text, int workers)
{
  auto pool = std::make_shared<BehaviorTreePool>(workers);
  for (int i = 0; i < workers; ++i) {
    auto tree = g_node->factory.createTreeFromText(tree_text, BT::Blackboard::create());
    pool->idle_trees.emplace(
      static_cast<uint32_t>(i), std::make_shared<BehaviorTreeNode>(i, std::move(tree)));
  }
  return pool;
}

bool AllFinished(BehaviorTreePool & pool)
{
  std::lock_guard<std::mutex> lock(pool.mutex);
  for (const auto * trees : {&pool.idle_trees, &pool.busy_trees}) {
    for (const auto & entry : *trees) {
      std::lock_guard<std::mutex> worker_lock(entry.second->mutex);
      if (entry.second->running) {
        return false;
      }
    }
  }
  return true;
}

std::mutex & ErrorMutex(int errornum)
{
  return g_node->error_manager.all_errors.at(errornum)->mutex;
}

class WorkerTest : public ::testing::Test
{
protected:
  void SetUp() override {Turnstile::Get().Reset();}
  void TearDown() override {Turnstile::Get().Open();}
};

// A node that throws something other than a std::exception costs that error's
// tick only: the failure is logged, the error's mutex is free again, the
// worker marks itself finished and ticks the next error from the root.
TEST_F(WorkerTest, NonStandardThrowEndsOnlyThatTick)
{
  struct Case
  {
    const char * what;
    Thrown thrown;
  };
  const Case cases[] = {
    {"int", Thrown::Int},
    {"std::string", Thrown::String},
    {"plain struct", Thrown::PlainStruct},
  };
  for (const auto & c : cases) {
    SCOPED_TRACE(c.what);
    Turnstile::Get().Reset();
    g_thrown = c.thrown;
    // The turnstile first: a tree that was not halted would resume at the
    // throwing node and never reach the turnstile again.
    const auto pool = MakePool(TreeText(std::string(kTurnstile) + kThrowValue), 1);
    const auto mark = LogCapture::Size();

    ASSERT_TRUE(pool->TryTick(kThrowingError));
    ASSERT_TRUE(
      LogCapture::WaitFor(
        "ERROR ErrorCode: 101700033, Behavior tree 0 tick for error 4666 failed: the exception "
        "thrown was not a standard exception", 1, mark));
    ASSERT_TRUE(WaitUntil([&] {return AllFinished(*pool);}));
    EXPECT_FALSE(HeldElsewhere(ErrorMutex(kThrowingError)));

    // The same worker (the only one) takes the next error and starts at the root.
    ASSERT_TRUE(pool->TryTick(4101));
    ASSERT_TRUE(Turnstile::Get().WaitForEvents(4));
    ASSERT_TRUE(WaitUntil([&] {return AllFinished(*pool);}));
    EXPECT_EQ(
      Turnstile::Get().Events(),
      (std::vector<std::string>{"enter 4666", "leave 4666", "enter 4101", "leave 4101"}));
    EXPECT_EQ(LogCapture::Count("ErrorCode: 101700033", mark), 1u);
    EXPECT_EQ(LogCapture::Count("Behavior tree 0 tick over", mark), 2u);
  }
}

// Workers handed the same error tick it one after the other: the second waits
// for the error's mutex, which the first holds for its whole tick. Different
// errors tick side by side, so the waiting is the error's, not the pool's.
TEST_F(WorkerTest, WorkersHandedTheSameErrorTickOneAfterTheOther)
{
  struct Case
  {
    const char * what;
    int first;
    int second;
    int most_inside;
  };
  const Case cases[] = {
    {"same error", 4101, 4101, 1},
    {"different errors", 4101, 4102, 2},
  };
  for (const auto & c : cases) {
    SCOPED_TRACE(c.what);
    auto & turnstile = Turnstile::Get();
    turnstile.Reset();
    const auto pool = MakePool(TreeText(kTurnstile), 2);
    turnstile.Close();

    ASSERT_TRUE(pool->TryTick(c.first));
    ASSERT_TRUE(turnstile.WaitForInside(1, kDeadline));
    EXPECT_TRUE(HeldElsewhere(ErrorMutex(c.first)));
    ASSERT_TRUE(pool->TryTick(c.second));
    // Both workers have their error now; the second enters only if it may.
    if (c.most_inside == 2) {
      ASSERT_TRUE(turnstile.WaitForInside(2, kDeadline));
    } else {
      EXPECT_FALSE(turnstile.WaitForInside(2, kWaitWindow));
    }

    turnstile.Open();
    ASSERT_TRUE(turnstile.WaitForEvents(4));
    ASSERT_TRUE(WaitUntil([&] {return AllFinished(*pool);}));
    EXPECT_EQ(turnstile.MostInside(), c.most_inside);
    if (c.most_inside == 1) {
      const std::string first = std::to_string(c.first);
      EXPECT_EQ(
        turnstile.Events(),
        (std::vector<std::string>{"enter " + first, "leave " + first, "enter " + first,
          "leave " + first}));
    }
    EXPECT_FALSE(HeldElsewhere(ErrorMutex(c.first)));
  }
}

// Configured once for the process, as at start-up; nothing spins: the tests
// hand errors over themselves.
void ConfigureWithTestNodes()
{
  ASSERT_EQ(
    rcutils_logging_set_logger_level(
      g_node->get_logger().get_name(), RCUTILS_LOG_SEVERITY_DEBUG), RCUTILS_RET_OK);
  ASSERT_EQ(g_node->configure().id(), lifecycle_msgs::msg::State::PRIMARY_STATE_INACTIVE);
  g_node->factory.registerNodeType<TurnstileNode>("Turnstile");
  g_node->factory.registerNodeType<ThrowValueNode>("ThrowValue");
}

}  // namespace
}  // namespace exception_handle_center

int main(int argc, char ** argv)
{
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(
    new node_process::NodeProcess(
      CORE_TEST_PARAMS, exception_handle_center::ConfigureWithTestNodes));
  return RUN_ALL_TESTS();
}
