// The node's main road in one process: the real node on the real 8-thread
// executor, faults sent by a peer node over the topic and the service, trees
// built from a test tree whose "Probe" node records what each worker is
// handed (and can be made slow or faulty), and the lifecycle driven both
// directly and through the lifecycle services.
//
// The node can be configured once per process, so the tests share one node
// and run in file order; each leaves it active with an empty queue.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "lifecycle_msgs/msg/state.hpp"
#include "lifecycle_msgs/msg/transition.hpp"
#include "lifecycle_msgs/srv/change_state.hpp"
#include "lifecycle_msgs/srv/get_state.hpp"
#include "rclcpp/rclcpp.hpp"
#include "rcutils/logging.h"

#include "core_support/log_capture.hpp"
#include "core_support/probe_nodes.hpp"
#include "exception_handle_center/exception_handle_center.hpp"
#include "exception_handle_center/grpc/error_upload.hpp"
#include "exception_handle_center/topic_subscription.hpp"

namespace exception_handle_center
{
namespace
{

using brimvale_protocol::msg::ExceptionHandle;
using brimvale_protocol::msg::TaskCenterFsmStatus;
using brimvale_protocol::srv::ExceptionHandleSrv;
using core_support::LogCapture;
using core_support::Probe;
using lifecycle_msgs::msg::State;
using lifecycle_msgs::msg::Transition;
using namespace std::chrono_literals;

constexpr auto kDeadline = 30s;

// Everything around the node: the executor spinning it and a peer node that
// plays the diagnosis, the task centre and a lifecycle manager.
struct World
{
  std::shared_ptr<rclcpp::executors::MultiThreadedExecutor> executor;
  std::thread spinner;
  rclcpp::Node::SharedPtr peer;
  rclcpp::Publisher<ExceptionHandle>::SharedPtr fault_publisher;
  rclcpp::Publisher<TaskCenterFsmStatus>::SharedPtr fsm_publisher;
  rclcpp::Client<ExceptionHandleSrv>::SharedPtr fault_client;
  rclcpp::Client<lifecycle_msgs::srv::ChangeState>::SharedPtr change_state_client;
  rclcpp::Client<lifecycle_msgs::srv::GetState>::SharedPtr get_state_client;
};

World * world = nullptr;

template<typename Predicate>
bool WaitUntil(Predicate predicate, std::chrono::milliseconds deadline = kDeadline)
{
  const auto until = std::chrono::steady_clock::now() + deadline;
  while (!predicate()) {
    if (std::chrono::steady_clock::now() > until) {
      return false;
    }
    std::this_thread::sleep_for(5ms);
  }
  return true;
}

std::deque<int> Queue()
{
  std::lock_guard<std::mutex> lock(g_node->wait_handle_mutex);
  return g_node->wait_handle_errors;
}

std::shared_ptr<BehaviorTreePool> Pool()
{
  std::lock_guard<std::mutex> lock(g_node->wait_handle_mutex);
  return g_node->tree_pool;
}

// Publishes on "exception_handle" and waits until the node has queued it.
void PublishFault(int errornum)
{
  const std::string line = "Sub errornum " + std::to_string(errornum);
  const auto before = LogCapture::Count(line);
  ExceptionHandle msg;
  msg.error_code = errornum;
  world->fault_publisher->publish(msg);
  ASSERT_TRUE(LogCapture::WaitFor(line, before + 1)) << line;
}

// Calls the "exception_handle" service; returns its answer.
bool CallFault(int errornum)
{
  auto request = std::make_shared<ExceptionHandleSrv::Request>();
  request->errornum = errornum;
  auto result = world->fault_client->async_send_request(request);
  if (result.future.wait_for(kDeadline) != std::future_status::ready) {
    ADD_FAILURE() << "no answer for " << errornum;
    return false;
  }
  return result.future.get()->success;
}

void PublishFsm(int status, int sub_status)
{
  TaskCenterFsmStatus msg;
  msg.status = status;
  msg.sub_status = sub_status;
  world->fsm_publisher->publish(msg);
  ASSERT_TRUE(
    WaitUntil(
      [&] {
        const auto cached = FsmSub::GetInstance()->GetMsg();
        return cached.status == status && cached.sub_status == sub_status;
      }));
}

std::vector<int> HandledSince(std::size_t mark)
{
  std::vector<int> handled;
  const std::string prefix = "Handle error : ";
  for (const auto & line : LogCapture::Matching(prefix, mark)) {
    handled.push_back(std::stoi(line.substr(line.find(prefix) + prefix.size())));
  }
  return handled;
}

// Waits until every queued error is handed over and every tick has ended.
void Settle()
{
  Probe::OpenGate();
  ASSERT_TRUE(WaitUntil([] {return Queue().empty();}));
  ASSERT_TRUE(
    WaitUntil(
      [] {
        const auto pool = Pool();
        if (!pool) {
          return true;
        }
        std::lock_guard<std::mutex> lock(pool->mutex);
        for (const auto & entry : pool->busy_trees) {
          std::lock_guard<std::mutex> worker_lock(entry.second->mutex);
          if (entry.second->running) {
            return false;
          }
        }
        return true;
      }));
}

// An executor thread in the middle of a scan may hold a dropped subscription a
// moment longer, and a fault published meanwhile would reach it as well as
// the next activation's: wait until the dropped one is gone.
bool DroppedSubscriptionGone(const std::weak_ptr<void> & subscription)
{
  return WaitUntil([&] {return subscription.expired();});
}

uint8_t Deactivate()
{
  const std::weak_ptr<void> subscription = ExceptionSub::GetInstance()->subscription;
  const auto state = g_node->deactivate().id();
  EXPECT_TRUE(DroppedSubscriptionGone(subscription));
  return state;
}

uint8_t Activate() {return g_node->activate().id();}

class MainRoad : public ::testing::Test
{
protected:
  void SetUp() override {Probe::Reset();}
  void TearDown() override
  {
    Settle();
    if (g_node->get_current_state().id() != State::PRIMARY_STATE_ACTIVE) {
      EXPECT_EQ(Activate(), State::PRIMARY_STATE_ACTIVE);
    }
  }
};

// Must run first: the status before any "fsm_status" message.
TEST_F(MainRoad, TopicFaultReachesAWorkerWithTheStatusFromFsmStatus)
{
  struct Case
  {
    bool publish;
    int status;
    int sub_status;
    int expected;
  };
  const Case cases[] = {
    {false, 0, 0, 2},  // nothing from the task centre yet
    {true, 2, 2, 3},
    {true, 1, 0, 1},
    {true, 2, 1, 2},
    {true, 5, 0, 1},
    {true, 4, 0, 2},
    {true, -1, 0, 2},
  };
  for (const auto & c : cases) {
    SCOPED_TRACE("fsm " + std::to_string(c.status) + "/" + std::to_string(c.sub_status));
    if (c.publish) {
      PublishFsm(c.status, c.sub_status);
    }
    const auto mark = LogCapture::Size();
    const auto seen = Probe::Seen().size();
    PublishFault(4101);
    ASSERT_TRUE(Probe::WaitForSeen(seen + 1));
    const auto last = Probe::Seen().back();
    EXPECT_EQ(last.errornum, 4101);
    EXPECT_EQ(last.status, c.expected);
    // The registry's condition runs after the probe, for the same status.
    EXPECT_TRUE(
      LogCapture::WaitFor(
        "errornum : 4101, status : " + std::to_string(c.expected) + ", IsNeedSpeak : 1", 1,
        mark));
    EXPECT_EQ(LogCapture::Count("cur robot status : " + std::to_string(c.expected), mark), 1u);
  }
}

TEST_F(MainRoad, TopicDropsUnconfiguredNumbersAndServiceQueuesThem)
{
  const auto mark = LogCapture::Size();
  ExceptionHandle unknown;
  unknown.error_code = 999;
  world->fault_publisher->publish(unknown);
  ASSERT_TRUE(LogCapture::WaitFor("DEBUG Sub no config error_code: 999", 1, mark));

  EXPECT_TRUE(CallFault(31337));
  EXPECT_EQ(LogCapture::Count("INFO Req errornum 31337", mark), 1u);
  ASSERT_TRUE(LogCapture::WaitFor("Handle error : 31337", 1, mark));

  // Error 0 is always registered, so the topic takes it.
  PublishFault(0);
  ASSERT_TRUE(LogCapture::WaitFor("Handle error : 0", 1, mark));
  ASSERT_TRUE(Probe::WaitForSeen(1));
  Settle();

  EXPECT_EQ(HandledSince(mark), (std::vector<int>{31337, 0}));
  EXPECT_EQ(LogCapture::Count("Sub errornum 999", mark), 0u);
  // The unconfigured number reached a worker, which ticked nothing for it.
  const auto seen = Probe::Seen();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].errornum, 0);
  EXPECT_GE(LogCapture::Count("tick over", mark), 2u);
}

TEST_F(MainRoad, TopicAndServiceShareOneFirstInFirstOutQueue)
{
  Probe::CloseGate();
  const auto mark = LogCapture::Size();
  struct Fault
  {
    bool by_service;
    int errornum;
  };
  const Fault faults[] = {
    {false, 4101}, {true, 4102}, {false, 4103}, {true, 7777}, {false, 5201}, {true, 4101},
    {false, 4102},
  };
  std::vector<int> sent;
  for (const auto & fault : faults) {
    if (fault.by_service) {
      EXPECT_TRUE(CallFault(fault.errornum));
    } else {
      PublishFault(fault.errornum);
    }
    sent.push_back(fault.errornum);
  }
  Probe::OpenGate();
  ASSERT_TRUE(LogCapture::WaitFor("Handle error : ", sent.size(), mark));
  EXPECT_EQ(HandledSince(mark), sent);
}

TEST_F(MainRoad, FourthFaultWaitsAtTheHeadWhileThreeWorkersAreBusy)
{
  Probe::CloseGate();
  const auto mark = LogCapture::Size();
  for (const int errornum : {4101, 4102, 4103}) {
    PublishFault(errornum);
  }
  ASSERT_TRUE(Probe::WaitForWaiting(3));
  const auto fourth_mark = LogCapture::Size();
  PublishFault(5201);
  ASSERT_TRUE(LogCapture::WaitFor("INFO Not idle tree", 2, fourth_mark));

  EXPECT_EQ(Queue(), (std::deque<int>{5201}));
  EXPECT_EQ(HandledSince(mark), (std::vector<int>{4101, 4102, 4103}));
  {
    const auto pool = Pool();
    std::lock_guard<std::mutex> lock(pool->mutex);
    EXPECT_TRUE(pool->idle_trees.empty());
    EXPECT_EQ(pool->busy_trees.size(), 3u);
  }

  Probe::OpenGate();
  ASSERT_TRUE(LogCapture::WaitFor("Handle error : 5201", 1, mark));
  ASSERT_TRUE(Probe::WaitForSeen(4));
}

TEST_F(MainRoad, DeactivateWaitsForTicksKeepsTheQueueAndReactivationRebuilds)
{
  PublishFsm(1, 0);
  const std::vector<rclcpp::CallbackGroup::SharedPtr> groups = {
    g_node->sub_group, g_node->tracking_group, g_node->handle_group, g_node->publisher_group,
    g_node->recovery_group, g_node->task_center_group, g_node->bottom_operate_group,
    g_node->estop_group, g_node->service_ctrl_group};
  for (const auto & group : groups) {
    ASSERT_TRUE(group);
  }
  // Weak references only: holding a service or timer would keep it serving.
  std::weak_ptr<void> old_service = g_node->exception_handle_service;
  std::weak_ptr<void> old_handle_timer = g_node->handle_timer;
  std::weak_ptr<void> old_publisher = g_node->robot_event_publisher;
  std::weak_ptr<void> old_subscription = ExceptionSub::GetInstance()->subscription;
  std::weak_ptr<void> old_pool = Pool();
  const auto old_recovery_timer = g_node->recovery_timer;

  Probe::CloseGate();
  const auto mark = LogCapture::Size();
  for (const int errornum : {4101, 4102, 4103}) {
    PublishFault(errornum);
  }
  ASSERT_TRUE(Probe::WaitForWaiting(3));
  PublishFault(5201);
  ASSERT_TRUE(LogCapture::WaitFor("INFO Not idle tree", 1, mark));

  auto deactivated = std::async(std::launch::async, Deactivate);
  // Three ticks are still in progress: deactivation must not return yet.
  EXPECT_EQ(deactivated.wait_for(500ms), std::future_status::timeout);
  // Meanwhile the intake is not held up (subscriptions go after the pool).
  PublishFault(4102);

  Probe::OpenGate();
  ASSERT_EQ(deactivated.wait_for(kDeadline), std::future_status::ready);
  EXPECT_EQ(deactivated.get(), State::PRIMARY_STATE_INACTIVE);
  EXPECT_EQ(Probe::Seen().size(), 3u);
  EXPECT_EQ(LogCapture::Count("tick over", mark), 3u);

  EXPECT_TRUE(old_pool.expired());  // its worker threads are joined
  EXPECT_FALSE(Pool());
  EXPECT_TRUE(old_service.expired());
  EXPECT_TRUE(old_handle_timer.expired());
  EXPECT_TRUE(old_publisher.expired());
  EXPECT_TRUE(old_subscription.expired());
  EXPECT_FALSE(FsmSub::GetInstance()->subscription);
  EXPECT_EQ(g_node->recovery_timer, old_recovery_timer);
  EXPECT_EQ(Queue(), (std::deque<int>{5201, 4102}));
  EXPECT_EQ(FsmSub::GetInstance()->GetMsg().status, 1);  // caches survive

  const auto reactivation_mark = LogCapture::Size();
  ASSERT_EQ(Activate(), State::PRIMARY_STATE_ACTIVE);
  EXPECT_EQ(FsmSub::GetInstance()->GetMsg().status, 1);
  EXPECT_TRUE(g_node->exception_handle_service);
  EXPECT_TRUE(g_node->handle_timer);
  EXPECT_TRUE(g_node->robot_event_publisher);
  EXPECT_TRUE(ExceptionSub::GetInstance()->subscription);
  EXPECT_TRUE(TrackLocationSub::GetInstance()->subscription);
  EXPECT_NE(g_node->recovery_timer, old_recovery_timer);
  EXPECT_TRUE(Pool());
  const std::vector<rclcpp::CallbackGroup::SharedPtr> groups_after = {
    g_node->sub_group, g_node->tracking_group, g_node->handle_group, g_node->publisher_group,
    g_node->recovery_group, g_node->task_center_group, g_node->bottom_operate_group,
    g_node->estop_group, g_node->service_ctrl_group};
  EXPECT_EQ(groups_after, groups);

  ASSERT_TRUE(LogCapture::WaitFor("Handle error : ", 2, reactivation_mark));
  EXPECT_EQ(HandledSince(reactivation_mark), (std::vector<int>{5201, 4102}));
}

TEST_F(MainRoad, LifecycleServicesDriveDeactivateAndActivateWhileSpinning)
{
  const auto change_state = [](uint8_t transition) {
      auto request = std::make_shared<lifecycle_msgs::srv::ChangeState::Request>();
      request->transition.id = transition;
      auto result = world->change_state_client->async_send_request(request);
      EXPECT_EQ(result.future.wait_for(kDeadline), std::future_status::ready);
      return result.future.get()->success;
    };
  const auto state = [] {
      auto result = world->get_state_client->async_send_request(
        std::make_shared<lifecycle_msgs::srv::GetState::Request>());
      EXPECT_EQ(result.future.wait_for(kDeadline), std::future_status::ready);
      return result.future.get()->current_state.id;
    };

  const std::weak_ptr<void> subscription = ExceptionSub::GetInstance()->subscription;
  EXPECT_TRUE(change_state(Transition::TRANSITION_DEACTIVATE));
  EXPECT_EQ(state(), State::PRIMARY_STATE_INACTIVE);
  EXPECT_TRUE(DroppedSubscriptionGone(subscription));
  EXPECT_FALSE(Pool());
  EXPECT_FALSE(g_node->exception_handle_service);

  EXPECT_TRUE(change_state(Transition::TRANSITION_ACTIVATE));
  EXPECT_EQ(state(), State::PRIMARY_STATE_ACTIVE);
  const auto mark = LogCapture::Size();
  PublishFault(4103);
  // The dispatcher logs the hand-over after waking the worker: wait for both.
  EXPECT_TRUE(Probe::WaitForSeen(1));
  ASSERT_TRUE(LogCapture::WaitFor("Handle error : 4103", 1, mark));
  EXPECT_EQ(HandledSince(mark), (std::vector<int>{4103}));
}

// Only the low 32 bits of the worker count count; zero workers is a pool that
// never takes anything, so the fault waits for the next activation.
TEST_F(MainRoad, WorkerCountIsReadAtEachActivation)
{
  struct Case
  {
    int64_t value;
    std::size_t workers;
  };
  const Case cases[] = {{0, 0}, {(int64_t{1} << 32) + 2, 2}, {3, 3}};
  std::size_t mark = 0;
  for (const auto & c : cases) {
    SCOPED_TRACE("error_handler_thread_num " + std::to_string(c.value));
    ASSERT_EQ(Deactivate(), State::PRIMARY_STATE_INACTIVE);
    g_node->set_parameter(rclcpp::Parameter("error_handler_thread_num", c.value));
    ASSERT_EQ(Activate(), State::PRIMARY_STATE_ACTIVE);
    const auto pool = Pool();
    ASSERT_TRUE(pool);
    EXPECT_EQ(static_cast<std::size_t>(pool->count), c.workers);
    EXPECT_EQ(pool->idle_trees.size(), c.workers);
    if (c.workers == 0) {
      mark = LogCapture::Size();
      PublishFault(4101);
      const auto queued = LogCapture::Size();
      ASSERT_TRUE(LogCapture::WaitFor("INFO Not idle tree", 3, queued));
      EXPECT_EQ(Queue(), (std::deque<int>{4101}));
    }
  }
  // The fault left waiting went to the first activation with workers.
  ASSERT_TRUE(LogCapture::WaitFor("Handle error : 4101", 1, mark));
  EXPECT_EQ(HandledSince(mark), (std::vector<int>{4101}));
  EXPECT_TRUE(Probe::WaitForSeen(1));
}

// Values that would mean a busy loop or a nonsense pool refuse the activation
// before anything is opened, and name the parameter and its value.
TEST_F(MainRoad, UnusableActivationParametersRefuseTheActivation)
{
  struct Case
  {
    const char * name;
    int64_t value;
    const char * logged;
  };
  const Case cases[] = {
    {"error_handler_thread_num", -1, "error_handler_thread_num is -1"},
    {"error_handler_thread_num", (int64_t{1} << 32) - 3, "error_handler_thread_num is -3"},
    {"exception_handle_interval_mill", 0, "exception_handle_interval_mill is 0"},
    {"exception_handle_interval_mill", -5, "exception_handle_interval_mill is -5"},
    {"try_recovery_error_space", 0, "try_recovery_error_space is 0"},
    {"try_recovery_error_space", -3, "try_recovery_error_space is -3"},
  };
  for (const auto & c : cases) {
    SCOPED_TRACE(c.logged);
    ASSERT_EQ(Deactivate(), State::PRIMARY_STATE_INACTIVE);
    const auto good = g_node->get_parameter(c.name);
    g_node->set_parameter(rclcpp::Parameter(c.name, c.value));
    const auto mark = LogCapture::Size();
    EXPECT_EQ(Activate(), State::PRIMARY_STATE_INACTIVE);
    EXPECT_EQ(
      LogCapture::Count(std::string("ERROR ErrorCode: 101700031, ") + c.logged, mark), 1u);
    EXPECT_FALSE(g_node->exception_handle_service);
    EXPECT_FALSE(g_node->handle_timer);
    EXPECT_FALSE(Pool());
    g_node->set_parameter(good);
    ASSERT_EQ(Activate(), State::PRIMARY_STATE_ACTIVE);
  }
}

// The tree file is read again at each activation; these tests point the node
// at another test tree for one activation.
std::string TestTree(const std::string & name)
{
  const auto & current = g_node->tree_xml;
  return current.substr(0, current.rfind('/')) + "/" + name;
}

TEST_F(MainRoad, LiteralStatusInTheTreeFileFailsTheCondition)
{
  const auto good_tree = g_node->tree_xml;
  ASSERT_EQ(Deactivate(), State::PRIMARY_STATE_INACTIVE);
  g_node->tree_xml = TestTree("literal_status_tree.xml");
  ASSERT_EQ(Activate(), State::PRIMARY_STATE_ACTIVE);
  const auto mark = LogCapture::Size();
  PublishFault(4101);
  ASSERT_TRUE(LogCapture::WaitFor("INFO get robot_status failed, ignored", 1, mark));
  ASSERT_TRUE(LogCapture::WaitFor("tick over", 1, mark));
  EXPECT_TRUE(Probe::Seen().empty());  // the sequence stopped at the failure
  ASSERT_EQ(Deactivate(), State::PRIMARY_STATE_INACTIVE);
  g_node->tree_xml = good_tree;
}

TEST_F(MainRoad, TreeFileRefusingTheHandOverTypesRefusesTheActivation)
{
  const auto good_tree = g_node->tree_xml;
  const auto bad_tree = TestTree("bad_types_tree.xml");
  ASSERT_EQ(Deactivate(), State::PRIMARY_STATE_INACTIVE);
  g_node->tree_xml = bad_tree;
  const auto mark = LogCapture::Size();
  EXPECT_EQ(Activate(), State::PRIMARY_STATE_INACTIVE);
  EXPECT_EQ(LogCapture::Count("ERROR ErrorCode: 101700032, tree file " + bad_tree, mark), 1u);
  EXPECT_FALSE(Pool());
  EXPECT_FALSE(g_node->exception_handle_service);
  EXPECT_FALSE(ExceptionSub::GetInstance()->subscription);
  g_node->tree_xml = good_tree;
  ASSERT_EQ(Activate(), State::PRIMARY_STATE_ACTIVE);
}

TEST_F(MainRoad, ThrowingTickReleasesTheErrorAndTheWorker)
{
  Probe::ThrowFor({4666});
  const auto mark = LogCapture::Size();
  PublishFault(4666);
  ASSERT_TRUE(
    LogCapture::WaitFor(
      "ERROR ErrorCode: 101700033, Behavior tree ", 1, mark));
  EXPECT_EQ(LogCapture::Count("tick for error 4666 failed: probe asked to fail", mark), 1u);
  Settle();
  auto & error_mutex = g_node->error_manager.all_errors.at(4666)->mutex;
  ASSERT_TRUE(error_mutex.try_lock());
  error_mutex.unlock();

  // Every worker still takes errors, including the same one again.
  for (const int errornum : {4666, 4101, 4102, 4103}) {
    PublishFault(errornum);
  }
  ASSERT_TRUE(Probe::WaitForSeen(5));
  ASSERT_TRUE(LogCapture::WaitFor("Handle error : ", 5, mark));
  EXPECT_EQ(HandledSince(mark), (std::vector<int>{4666, 4666, 4101, 4102, 4103}));
  EXPECT_EQ(LogCapture::Count("ErrorCode: 101700033", mark), 2u);
}

class NodeEnvironment : public ::testing::Environment
{
public:
  void SetUp() override
  {
    const char * args[] = {"core_main_road_test", "--ros-args", "--params-file",
      CORE_TEST_PARAMS, "-p", "main_tree_xml:=/core_trees/probe_tree.xml"};
    rclcpp::init(6, args);
    LogCapture::Install();

    world = new World;
    g_node = std::make_shared<ExceptionHandleCenter>();
    ASSERT_EQ(
      rcutils_logging_set_logger_level(
        g_node->get_logger().get_name(), RCUTILS_LOG_SEVERITY_DEBUG), RCUTILS_RET_OK);
    world->executor = std::make_shared<rclcpp::executors::MultiThreadedExecutor>(
      rclcpp::ExecutorOptions(), 8, true, std::chrono::nanoseconds(-1));
    world->executor->add_node(g_node->get_node_base_interface(), true);

    world->peer = std::make_shared<rclcpp::Node>("core_test_peer");
    world->fault_publisher = world->peer->create_publisher<ExceptionHandle>(
      "exception_handle", rclcpp::QoS(rclcpp::KeepLast(100)));
    world->fsm_publisher =
      world->peer->create_publisher<TaskCenterFsmStatus>("fsm_status", rclcpp::QoS(10));
    world->fault_client = world->peer->create_client<ExceptionHandleSrv>("exception_handle");
    world->change_state_client = world->peer->create_client<lifecycle_msgs::srv::ChangeState>(
      "/exception_handle_center/change_state");
    world->get_state_client = world->peer->create_client<lifecycle_msgs::srv::GetState>(
      "/exception_handle_center/get_state");
    world->executor->add_node(world->peer);

    // As at start-up: configure and activate before anything spins; the test
    // tree's node types join the system's after configure registered those.
    ASSERT_EQ(g_node->configure().id(), State::PRIMARY_STATE_INACTIVE);
    core_support::RegisterProbeNodes(g_node->factory);
    ASSERT_EQ(g_node->activate().id(), State::PRIMARY_STATE_ACTIVE);
    world->spinner = std::thread([] {world->executor->spin();});
    ASSERT_TRUE(world->fault_client->wait_for_service(kDeadline));
  }

  void TearDown() override
  {
    Probe::OpenGate();
    if (g_node->get_current_state().id() == State::PRIMARY_STATE_ACTIVE) {
      g_node->deactivate();
    }
    world->executor->cancel();
    world->spinner.join();
    delete world;
    world = nullptr;
    ReleaseErrorUploadClient();
    g_node.reset();
    rclcpp::shutdown();
  }
};

}  // namespace
}  // namespace exception_handle_center

int main(int argc, char ** argv)
{
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new exception_handle_center::NodeEnvironment);
  return RUN_ALL_TESTS();
}
