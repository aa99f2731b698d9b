// Copyright 2024 Brimvale robot software. Licensed under the Apache License 2.0.
//
// Executors: the concurrency rules of callback groups under 8 threads,
// adding nodes and groups, spin variants, cancel and shutdown.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "rclcpp/rclcpp.hpp"
#include "std_msgs/msg/header.hpp"
#include "wait_for.hpp"

using std_msgs::msg::Header;
using namespace std::chrono_literals;

namespace
{

/// Counts how many of the watched callbacks run at the same time.
class OverlapMeter
{
public:
  void enter()
  {
    const int now = ++running_;
    int seen = peak_.load();
    while (now > seen && !peak_.compare_exchange_weak(seen, now)) {}
    ++calls_;
  }
  void leave() {--running_;}
  int peak() const {return peak_;}
  int calls() const {return calls_;}

private:
  std::atomic<int> running_{0};
  std::atomic<int> peak_{0};
  std::atomic<int> calls_{0};
};

/// A subscription that counts its messages, and a publisher to its topic,
/// both in one group.
class CountedTopic
{
public:
  CountedTopic(
    rclcpp::Node & node, const std::string & topic, const rclcpp::CallbackGroup::SharedPtr & group)
  {
    rclcpp::SubscriptionOptions options;
    options.callback_group = group;
    subscription_ = node.create_subscription<Header>(
      topic, 10, [this](const Header &) {++received_;}, options);
    // A publisher's events are entities of its group too: made in a group
    // the executor serves, it would wake the executor.
    rclcpp::PublisherOptions publisher_options;
    publisher_options.callback_group = group;
    publisher_ = node.create_publisher<Header>(topic, 10, publisher_options);
  }

  void publish() {publisher_->publish(Header());}
  int received() const {return received_;}

private:
  std::atomic<int> received_{0};
  rclcpp::Subscription<Header>::SharedPtr subscription_;
  rclcpp::Publisher<Header>::SharedPtr publisher_;
};

/// Long enough for executor threads that finished their work to sleep again.
constexpr auto kSettle = 100ms;

/// Long enough for an executor that would serve a message to have done so.
constexpr auto kUnservedFor = 200ms;

/// Spins an executor on a thread of its own for the lifetime of the object.
class Spinning
{
public:
  /// Returns once the executor's threads sleep, having found no work.
  explicit Spinning(rclcpp::Executor & executor)
  : executor_(executor), thread_([this]() {executor_.spin();})
  {
    // A cancel that came before spin() started would be lost.
    wait_for([this]() {return executor_.is_spinning();});
    std::this_thread::sleep_for(kSettle);
  }

  ~Spinning() {stop();}

  /// Ends spinning before entities made while spinning go away.
  void stop()
  {
    if (thread_.joinable()) {
      executor_.cancel();
      thread_.join();
    }
  }

private:
  rclcpp::Executor & executor_;
  std::thread thread_;
};

/// Both executors, for the cases where their rules must agree.
struct ExecutorKind
{
  const char * name;
  std::function<std::unique_ptr<rclcpp::Executor>()> make;
};

const ExecutorKind kExecutorKinds[] = {
  {"single-threaded",
    []() {return std::make_unique<rclcpp::executors::SingleThreadedExecutor>();}},
  {"multi-threaded",
    []() {
      return std::make_unique<rclcpp::executors::MultiThreadedExecutor>(
        rclcpp::ExecutorOptions(), 4);
    }},
};

class ExecutorsTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    rclcpp::init(0, nullptr, rclcpp::InitOptions(), rclcpp::SignalHandlerOptions::None);
    node = std::make_shared<rclcpp::Node>("executors");
  }

  void TearDown() override
  {
    rclcpp::shutdown();
    node.reset();
  }

  rclcpp::Node::SharedPtr node;
};

}  // namespace

TEST_F(ExecutorsTest, MutuallyExclusiveGroupNeverOverlapsUnderEightThreads)
{
  auto group = node->create_callback_group(rclcpp::CallbackGroupType::MutuallyExclusive);
  OverlapMeter meter;
  auto busy = [&meter]() {
      meter.enter();
      std::this_thread::sleep_for(200us);
      meter.leave();
    };
  rclcpp::SubscriptionOptions options;
  options.callback_group = group;
  std::vector<rclcpp::SubscriptionBase::SharedPtr> subscriptions;
  std::vector<rclcpp::TimerBase::SharedPtr> timers;
  for (int i = 0; i < 4; ++i) {
    subscriptions.push_back(
      node->create_subscription<Header>(
        "load" + std::to_string(i), 100, [busy](const Header &) {busy();}, options));
    timers.push_back(node->create_wall_timer(1ms, busy, group));
  }
  std::vector<rclcpp::Publisher<Header>::SharedPtr> publishers;
  for (int i = 0; i < 4; ++i) {
    publishers.push_back(node->create_publisher<Header>("load" + std::to_string(i), 100));
  }

  rclcpp::executors::MultiThreadedExecutor executor(rclcpp::ExecutorOptions(), 8, true);
  executor.add_node(node);
  std::thread spinner([&]() {executor.spin();});
  for (int round = 0; round < 50; ++round) {
    for (auto & pub : publishers) {
      pub->publish(Header());
    }
  }
  EXPECT_TRUE(wait_for([&]() {return meter.calls() >= 300;}));
  executor.cancel();
  spinner.join();
  EXPECT_EQ(meter.peak(), 1);
}

TEST_F(ExecutorsTest, ReentrantGroupRunsItsCallbacksConcurrently)
{
  auto group = node->create_callback_group(rclcpp::CallbackGroupType::Reentrant);
  // Each callback waits until both have started: only concurrent execution
  // lets them finish without the time-out.
  std::mutex mutex;
  std::condition_variable condition;
  int started = 0;
  std::atomic<int> met{0};
  auto rendezvous = [&]() {
      std::unique_lock<std::mutex> lock(mutex);
      ++started;
      condition.notify_all();
      if (condition.wait_for(lock, 10s, [&]() {return started >= 2;})) {
        ++met;
      }
    };
  std::atomic<int> fired{0};
  auto once = [&]() {
      if (fired++ < 2) {
        rendezvous();
      }
    };
  auto timer = node->create_wall_timer(1ms, once, group);
  auto timer2 = node->create_wall_timer(1ms, once, group);
  rclcpp::executors::MultiThreadedExecutor executor(rclcpp::ExecutorOptions(), 8);
  executor.add_node(node);
  std::thread spinner([&]() {executor.spin();});
  EXPECT_TRUE(wait_for([&]() {return met >= 2;}));
  executor.cancel();
  spinner.join();
}

TEST_F(ExecutorsTest, GroupsJoinTheExecutorOnlyWhenAskedTo)
{
  auto automatic = node->create_callback_group(rclcpp::CallbackGroupType::MutuallyExclusive);
  auto manual = node->create_callback_group(
    rclcpp::CallbackGroupType::MutuallyExclusive, false);
  std::atomic<int> automatic_ticks{0}, manual_ticks{0};
  auto t1 = node->create_wall_timer(1ms, [&]() {++automatic_ticks;}, automatic);
  auto t2 = node->create_wall_timer(1ms, [&]() {++manual_ticks;}, manual);

  rclcpp::executors::SingleThreadedExecutor node_executor;
  node_executor.add_node(node->get_node_base_interface(), true);
  rclcpp::executors::SingleThreadedExecutor group_executor;
  group_executor.add_callback_group(manual, node->get_node_base_interface());
  EXPECT_THROW(
    group_executor.add_callback_group(automatic, node->get_node_base_interface()),
    std::runtime_error);
  EXPECT_THROW(node_executor.add_node(node), std::runtime_error);

  std::thread spinner([&]() {node_executor.spin();});
  ASSERT_TRUE(wait_for([&]() {return automatic_ticks >= 3;}));
  EXPECT_EQ(manual_ticks, 0);
  group_executor.spin_until_future_complete(
    std::async(std::launch::async, [&]() {wait_for([&]() {return manual_ticks >= 3;});}), 10s);
  EXPECT_GE(manual_ticks, 3);
  node_executor.cancel();
  spinner.join();
}

TEST_F(ExecutorsTest, ShutdownEndsSpinInEveryThread)
{
  std::atomic<int> ticks{0};
  auto timer = node->create_wall_timer(1ms, [&]() {++ticks;});
  auto second_node = std::make_shared<rclcpp::Node>("second");
  rclcpp::executors::MultiThreadedExecutor multi(rclcpp::ExecutorOptions(), 8);
  rclcpp::executors::SingleThreadedExecutor single;
  multi.add_node(node);
  single.add_node(second_node);
  std::thread multi_spinner([&]() {multi.spin();});
  std::thread single_spinner([&]() {single.spin();});
  ASSERT_TRUE(wait_for([&]() {return ticks > 2;}));
  rclcpp::shutdown();
  multi_spinner.join();
  single_spinner.join();
  EXPECT_FALSE(multi.is_spinning());
  EXPECT_FALSE(single.is_spinning());
}

TEST_F(ExecutorsTest, SpinVariants)
{
  std::vector<int> order;
  auto sub = node->create_subscription<Header>(
    "once", 10, [&](const Header & message) {order.push_back(message.stamp.sec);});
  auto pub = node->create_publisher<Header>("once", 10);
  rclcpp::executors::SingleThreadedExecutor executor;
  executor.add_node(node);
  for (int i = 1; i <= 3; ++i) {
    Header header;
    header.stamp.sec = i;
    pub->publish(header);
  }
  // spin_some runs what is ready once per entity; spin_once one unit of work.
  executor.spin_some();
  EXPECT_EQ(order, (std::vector<int>{1}));
  executor.spin_once(0s);
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
  executor.spin_all(0s);
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
  // Nothing to do: returns at its time-out.
  executor.spin_once(1ms);

  std::promise<void> never;
  EXPECT_EQ(
    executor.spin_until_future_complete(never.get_future(), 5ms),
    rclcpp::FutureReturnCode::TIMEOUT);
}

TEST_F(ExecutorsTest, ExceptionInCallbackEndsSpinAfterAllThreadsJoined)
{
  auto timer = node->create_wall_timer(1ms, []() {throw std::runtime_error("callback failed");});
  rclcpp::executors::MultiThreadedExecutor executor(rclcpp::ExecutorOptions(), 8);
  executor.add_node(node);
  EXPECT_THROW(executor.spin(), std::runtime_error);
  EXPECT_FALSE(executor.is_spinning());
}

TEST_F(ExecutorsTest, RemovedNodeCanJoinAnotherExecutor)
{
  std::atomic<int> ticks{0};
  auto timer = node->create_wall_timer(1ms, [&]() {++ticks;});
  {
    rclcpp::executors::SingleThreadedExecutor first;
    first.add_node(node);
    first.remove_node(node);
    EXPECT_THROW(first.remove_node(node), std::runtime_error);
  }
  rclcpp::executors::SingleThreadedExecutor second;
  second.add_node(node);
  second.spin_until_future_complete(
    std::async(std::launch::async, [&]() {wait_for([&]() {return ticks >= 2;});}), 10s);
  EXPECT_GE(ticks, 2);
}

TEST_F(ExecutorsTest, TimerKeepsFiringWhileAnotherTimerCallbackRuns)
{
  // Two idle threads; the timers come while they sleep. The thread that
  // wakes for the frequent timer runs its long callback; the other thread
  // must take over waiting for the slow timer that the long callback awaits.
  auto long_group = node->create_callback_group(rclcpp::CallbackGroupType::MutuallyExclusive);
  auto slow_group = node->create_callback_group(rclcpp::CallbackGroupType::MutuallyExclusive);
  rclcpp::executors::MultiThreadedExecutor executor(rclcpp::ExecutorOptions(), 2);
  executor.add_node(node);
  std::thread spinner([&]() {executor.spin();});
  std::this_thread::sleep_for(20ms);

  std::atomic<int> slow_ticks{0};
  std::atomic<int> long_calls{0};
  std::atomic<int> served{0};
  std::atomic<int> finished{0};
  auto long_timer = node->create_wall_timer(
    1ms, [&]() {
      if (long_calls++ < 3) {
        const int target = slow_ticks + 2;
        if (wait_for([&]() {return slow_ticks >= target;})) {
          ++served;
        }
        ++finished;
      }
    }, long_group);
  auto slow_timer = node->create_wall_timer(5ms, [&]() {++slow_ticks;}, slow_group);
  EXPECT_TRUE(wait_for([&]() {return finished >= 3;}, 60s));
  executor.cancel();
  spinner.join();
  EXPECT_EQ(served, 3);
}

// As over DDS: a spinning executor looks for new groups of its nodes only when
// it wakes for something else. Making a group, or an entity in a group it
// does not serve yet, does not wake it; making an entity in a group it
// serves does.
TEST_F(ExecutorsTest, GroupMadeWhileSpinningWaitsUntilTheExecutorWakesForOtherWork)
{
  using Made = std::vector<std::shared_ptr<void>>;
  struct Waker
  {
    const char * what;
    std::function<void(rclcpp::Node &, CountedTopic &, Made &)> wake;
  };
  const Waker wakers[] = {
    {"a message for a served subscription",
      [](rclcpp::Node &, CountedTopic & served, Made &) {served.publish();}},
    {"a publisher made in a served group",
      [](rclcpp::Node & node, CountedTopic &, Made & made) {
        made.push_back(node.create_publisher<Header>("other", 10));
      }},
    {"a timer made in a served group",
      [](rclcpp::Node & node, CountedTopic &, Made & made) {
        made.push_back(node.create_wall_timer(1h, []() {}));
      }},
  };
  for (const auto & kind : kExecutorKinds) {
    for (const auto & waker : wakers) {
      SCOPED_TRACE(std::string(kind.name) + ", woken by " + waker.what);
      auto spun = std::make_shared<rclcpp::Node>("made_while_spinning");
      CountedTopic served(*spun, "served", nullptr);
      auto executor = kind.make();
      executor->add_node(spun);
      Spinning spinning(*executor);

      auto late_group =
        spun->create_callback_group(rclcpp::CallbackGroupType::MutuallyExclusive);
      CountedTopic late(*spun, "late", late_group);
      late.publish();
      std::this_thread::sleep_for(kUnservedFor);
      EXPECT_EQ(late.received(), 0);

      // Once woken, the executor takes the group up, with the message that
      // waited for it.
      Made made;
      waker.wake(*spun, served, made);
      EXPECT_TRUE(wait_for([&]() {return late.received() == 1;}));
      late.publish();
      EXPECT_TRUE(wait_for([&]() {return late.received() == 2;}));
      spinning.stop();
    }
  }
}

TEST_F(ExecutorsTest, GroupMadeAfterAddNodeButBeforeSpinningIsServed)
{
  for (const auto & kind : kExecutorKinds) {
    SCOPED_TRACE(kind.name);
    auto spun = std::make_shared<rclcpp::Node>("made_before_spin");
    auto executor = kind.make();
    executor->add_node(spun);
    auto group = spun->create_callback_group(rclcpp::CallbackGroupType::MutuallyExclusive);
    CountedTopic early(*spun, "early", group);
    Spinning spinning(*executor);
    early.publish();
    EXPECT_TRUE(wait_for([&]() {return early.received() == 1;}));
  }
}

TEST_F(ExecutorsTest, GroupMadeInACallbackOfTheExecutorIsServedWhenTheCallbackReturns)
{
  // As a lifecycle transition requested through the node's change_state
  // service makes its groups: the executor looks again after each callback.
  for (const auto & kind : kExecutorKinds) {
    SCOPED_TRACE(kind.name);
    auto spun = std::make_shared<rclcpp::Node>("made_in_callback");
    std::mutex made_mutex;
    rclcpp::CallbackGroup::SharedPtr made_group;
    std::unique_ptr<CountedTopic> made;
    auto maker = spun->create_subscription<Header>(
      "make", 10, [&](const Header &) {
        std::lock_guard<std::mutex> lock(made_mutex);
        made_group = spun->create_callback_group(rclcpp::CallbackGroupType::MutuallyExclusive);
        made = std::make_unique<CountedTopic>(*spun, "made", made_group);
      });
    auto make = spun->create_publisher<Header>("make", 10);
    auto executor = kind.make();
    executor->add_node(spun);
    Spinning spinning(*executor);

    make->publish(Header());
    ASSERT_TRUE(
      wait_for(
        [&]() {
          std::lock_guard<std::mutex> lock(made_mutex);
          return made != nullptr;
        }));
    made->publish();
    EXPECT_TRUE(wait_for([&]() {return made->received() == 1;}));
  }
}

TEST_F(ExecutorsTest, NodeOrGroupAddedWithoutNotifyWaitsForTheNextWake)
{
  struct Case
  {
    const char * name;
    bool add_node;  // else add_callback_group
    bool notify;
  };
  const Case cases[] = {
    {"add_node, notify", true, true},
    {"add_node, no notify", true, false},
    {"add_callback_group, notify", false, true},
    {"add_callback_group, no notify", false, false},
  };
  for (const auto & kind : kExecutorKinds) {
    for (const auto & c : cases) {
      SCOPED_TRACE(std::string(kind.name) + ", " + c.name);
      auto spun = std::make_shared<rclcpp::Node>("spun_first");
      CountedTopic served(*spun, "served", nullptr);
      auto added = std::make_shared<rclcpp::Node>("added_later");
      auto manual_group =
        added->create_callback_group(rclcpp::CallbackGroupType::MutuallyExclusive, false);
      CountedTopic topic(*added, "added", c.add_node ? nullptr : manual_group);
      auto executor = kind.make();
      executor->add_node(spun);
      Spinning spinning(*executor);

      if (c.add_node) {
        executor->add_node(added, c.notify);
      } else {
        executor->add_callback_group(manual_group, added->get_node_base_interface(), c.notify);
      }
      topic.publish();
      if (!c.notify) {
        std::this_thread::sleep_for(kUnservedFor);
        EXPECT_EQ(topic.received(), 0);
        served.publish();
      }
      EXPECT_TRUE(wait_for([&]() {return topic.received() == 1;}));
    }
  }
}
