// A fault storm on the whole robot in one process: thousands of faults over
// the topic and the service in three robot statuses, while the peers turn
// slow, refuse, answer too late or vanish, the cloud server fails, stops and
// comes back, the recovery conditions flip, and a lifecycle manager keeps
// deactivating and activating the node through its services.
//
// Afterwards:
// - every fault the node accepted into its waiting queue was handed to a
//   worker exactly once, in queue order, with the status of its hand-over,
//   and ticked exactly once (a counting node ahead of the installed tree);
// - every upload started was answered or failed;
// - nothing hung: every wait has a deadline that fails the test, and a
//   watchdog aborts the process with a diagnosis if a step never returns;
// - the heap is back at its level before the storm;
// - at shutdown every worker thread and the upload completion thread end.

#include <gtest/gtest.h>

#include <malloc.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include <tinyxml2.h>

#include "ament_index_cpp/get_package_share_directory.hpp"
#include "behaviortree_cpp_v3/action_node.h"
#include "lifecycle_msgs/msg/state.hpp"
#include "lifecycle_msgs/msg/transition.hpp"

#include "exception_handle_center/diag_robot_status.hpp"
#include "exception_handle_center/sim/robot_observer.hpp"
#include "exception_handle_center/sim/sim_robot.hpp"
#include "exception_handle_center/sim/temp_file.hpp"

namespace exception_handle_center
{
namespace sim
{
namespace
{

using lifecycle_msgs::msg::State;
using lifecycle_msgs::msg::Transition;
using namespace std::chrono_literals;

// Configured numbers: the topic's pool and the service's pool, disjoint, so
// every handed-over number tells its channel. Each pool is sent round and
// round; a pool longer than any run of faults lost in a deactivation lets a
// received number be matched to the send it came from.
constexpr int kPoolSize = 500;
constexpr int kTopicBase = 7000;
constexpr int kServiceBase = 8000;
// Reported but configured nowhere: dropped at the topic, queued by the service.
constexpr int kUnconfiguredOnTopic = 9998;
constexpr int kUnconfiguredOnService = 9999;

// The warm-up is twice as long as the storm: Cyclone DDS's caches are still
// growing through a second storm of the measured size.
constexpr int kWarmUpFaults = 12000;
constexpr int kStormFaults = 6000;
// Room for both phases in the records, reserved before the memory baseline.
constexpr std::size_t kRecordCapacity = 2 * (kWarmUpFaults + kStormFaults);

constexpr auto kDeadline = 120s;
// The chaos changes the world every 50 ms and repeats after this many steps.
constexpr int kChaosCycle = 40;
constexpr auto kWatchdog = 9min;
// The lifecycle manager deactivates and activates the node once every this
// many faults sent, leaving it active for at least 300 ms each time: at most
// a fixed number of cycles per storm, however slow the machine.
constexpr int kFaultsPerLifecycleCycle = 400;
constexpr int kLifecycleCyclesPerStorm = kStormFaults / kFaultsPerLifecycleCycle;
// Each activation makes the node's service, subscriptions and publisher anew,
// and the ROS libraries keep a little of every entity ever made for the life
// of the process: rclcpp_lifecycle a weak reference to each managed publisher
// (about 540 bytes), Cyclone DDS an instance-map entry per DDS endpoint (about
// 320 bytes, ten endpoints an activation), Fast DDS a matched-status entry per
// reader. Measured over 200 cycles without faults: 7.3 KiB a cycle with Cyclone
// DDS, 2.1 KiB with Fast DDS (10.9 and 3.4 KiB over the first 50). Allowed
// per cycle:
constexpr std::size_t kLibraryResiduePerLifecycleCycle = 12 * 1024;
// The heap may grow by this much over the second storm without counting as a
// leak: allocator bookkeeping and library caches still growing slowly (a few
// hundred KiB here), and the libraries' residue of the storm's lifecycle
// cycles. Some 300 bytes lost per handled fault (2500 or more a storm) would
// exceed it.
constexpr std::size_t kHeapTolerance =
  512 * 1024 + kLifecycleCyclesPerStorm * kLibraryResiduePerLifecycleCycle;

bool IsTopicNumber(int n) {return n >= kTopicBase && n < kTopicBase + kPoolSize;}
bool IsServiceNumber(int n)
{
  return (n >= kServiceBase && n < kServiceBase + kPoolSize) || n == kUnconfiguredOnService;
}

pid_t ThreadId() {return static_cast<pid_t>(syscall(SYS_gettid));}

bool StartsWith(const std::string & text, const char * prefix)
{
  return text.rfind(prefix, 0) == 0;
}

int NumberAfter(const std::string & text, const char * prefix)
{
  return std::atoi(text.c_str() + std::char_traits<char>::length(prefix));
}

// Bytes handed out by malloc and not yet freed, over every arena.
std::size_t HeapInUse()
{
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

// The heap at its lowest over a quiet second and a half after a storm: the
// recovery timer, the robot's state publishers and the middleware keep
// making short-lived allocations, which a single reading may catch; memory
// kept for good is there at every reading.
std::size_t SettledHeapInUse()
{
  std::size_t lowest = HeapInUse();
  for (int i = 0; i < 30; ++i) {
    std::this_thread::sleep_for(50ms);
    lowest = std::min(lowest, HeapInUse());
  }
  return lowest;
}

struct Handover
{
  int errornum;
  int status;
  bool operator<(const Handover & other) const
  {
    return std::tie(errornum, status) < std::tie(other.errornum, other.status);
  }
  bool operator==(const Handover & other) const
  {
    return errornum == other.errornum && status == other.status;
  }
};

// Everything the storm is judged by, kept compactly: the node logs some
// hundred thousand lines, which are read as they pass and not stored.
class StormRecorder : public RobotObserver
{
public:
  StormRecorder()
  {
    for (auto * list : {&topic_accepted, &service_accepted}) {
      list->reserve(kRecordCapacity);
    }
    for (auto * list : {&handed_over, &ticked}) {
      list->reserve(kRecordCapacity);
    }
    worker_threads.reserve(1024);
    completion_threads.reserve(16);
  }

  void OnNodeLine(int, const std::string & text) override
  {
    // The dispatcher logs the status and then the hand-over of one error on
    // the same thread, within one firing.
    static thread_local int handover_status = -1;
    std::lock_guard<std::mutex> lock(mutex);
    if (StartsWith(text, "Sub errornum ")) {
      topic_accepted.push_back(NumberAfter(text, "Sub errornum "));
    } else if (StartsWith(text, "Req errornum ")) {
      service_accepted.push_back(NumberAfter(text, "Req errornum "));
    } else if (StartsWith(text, "cur robot status : ")) {
      handover_status = NumberAfter(text, "cur robot status : ");
    } else if (StartsWith(text, "Handle error : ")) {
      handed_over.push_back({NumberAfter(text, "Handle error : "), handover_status});
    } else if (StartsWith(text, "Behavior tree ") && text.size() > 5 &&
      text.compare(text.size() - 5, 5, " tick") == 0)
    {
      Remember(worker_threads);
    } else if (text.find(" upload content is \"") != std::string::npos) {
      ++uploads_started;
    } else if (text.find("upload client is gone") != std::string::npos) {
      ++uploads_dropped;
    } else if (StartsWith(text, "Error upload success")) {
      ++uploads_answered;
      Remember(completion_threads);
    } else if (text.find("ErrorCode: 101700014,") != std::string::npos) {
      ++uploads_failed;
      Remember(completion_threads);
    } else if (text.find("ErrorCode: 101700033,") != std::string::npos) {
      ++ticks_thrown;
    }
  }

  void OnPeerRequest(Peer, const std::string &) override {++peer_requests;}
  void OnRobotEvent(const brimvale_protocol::msg::RobotEvent &) override {++events;}
  void OnCloudRequest(const robot_api_server::AddMsgRemindReq &) override {++cloud_requests;}

  void Ticked(int errornum, int status)
  {
    std::lock_guard<std::mutex> lock(mutex);
    ticked.push_back({errornum, status});
  }

  bool UploadsSettled()
  {
    std::lock_guard<std::mutex> lock(mutex);
    return uploads_answered + uploads_failed + uploads_dropped >= uploads_started;
  }

  std::mutex mutex;
  std::vector<int> topic_accepted;
  std::vector<int> service_accepted;
  std::vector<Handover> handed_over;
  std::vector<Handover> ticked;
  std::vector<pid_t> worker_threads;
  std::vector<pid_t> completion_threads;
  std::size_t uploads_started{0};
  std::size_t uploads_answered{0};
  std::size_t uploads_failed{0};
  std::size_t uploads_dropped{0};
  std::size_t ticks_thrown{0};
  std::atomic<std::size_t> peer_requests{0};
  std::atomic<std::size_t> events{0};
  std::atomic<std::size_t> cloud_requests{0};

private:
  // Caller holds mutex.
  static void Remember(std::vector<pid_t> & threads)
  {
    const pid_t tid = ThreadId();
    if (std::find(threads.begin(), threads.end(), tid) == threads.end()) {
      threads.push_back(tid);
    }
  }
};

StormRecorder * g_recorder = nullptr;

// First in the storm tree: records each tick's error and status, then lets
// the installed tree do the real work.
class StormTickCounter : public BT::SyncActionNode
{
public:
  StormTickCounter(const std::string & name, const BT::NodeConfiguration & config)
  : BT::SyncActionNode(name, config) {}

  static BT::PortsList providedPorts()
  {
    return {BT::InputPort<int>("current_err"),
      BT::InputPort<diag_robot_status::DiagRobotStatus>("diag_robot_status")};
  }

  BT::NodeStatus tick() override
  {
    const auto errornum = getInput<int>("current_err");
    const auto status = getInput<diag_robot_status::DiagRobotStatus>("diag_robot_status");
    if (!errornum || !status) {
      return BT::NodeStatus::FAILURE;
    }
    g_recorder->Ticked(errornum.value(), static_cast<int>(status.value()));
    return BT::NodeStatus::SUCCESS;
  }
};

// The installed tree under a new main tree that counts first. Written into
// the tests' share directory, where "main_tree_xml" can name it.
std::string WriteStormTree()
{
  const std::string share = ament_index_cpp::get_package_share_directory(
    "brimvale_exception_center");
  tinyxml2::XMLDocument doc;
  if (doc.LoadFile((share + "/xml/exception_handle_tree.xml").c_str()) != tinyxml2::XML_SUCCESS) {
    return {};
  }
  tinyxml2::XMLElement * root = doc.RootElement();
  const std::string installed_main = root->Attribute("main_tree_to_execute");
  root->SetAttribute("main_tree_to_execute", "StormCounted");

  tinyxml2::XMLElement * tree = doc.NewElement("BehaviorTree");
  tree->SetAttribute("ID", "StormCounted");
  tinyxml2::XMLElement * sequence = doc.NewElement("Sequence");
  tinyxml2::XMLElement * counter = doc.NewElement("StormTickCounter");
  counter->SetAttribute("current_err", "{cur_err}");
  counter->SetAttribute("diag_robot_status", "{robot_status}");
  tinyxml2::XMLElement * installed = doc.NewElement("SubTree");
  installed->SetAttribute("ID", installed_main.c_str());
  installed->SetAttribute("cur_err", "cur_err");
  installed->SetAttribute("robot_status", "robot_status");
  sequence->InsertEndChild(counter);
  sequence->InsertEndChild(installed);
  tree->InsertEndChild(sequence);
  root->InsertFirstChild(tree);

  const std::string name = "/storm_fault_tree.xml";
  if (doc.SaveFile((share + name).c_str()) != tinyxml2::XML_SUCCESS) {
    return {};
  }
  return name;
}

// The storm's errors: every one speaks; some upload, display, lock the
// wheels or the arm or pause the task (each with a recovery condition the
// storm flips), stop the procter, restart a service or call the task centre
// in one status. Short periods and time-outs keep the storm fast.
std::string StormParameters(const std::string & tree_file)
{
  std::ostringstream file;
  file << "exception_handle_center:\n  ros__parameters:\n"
       << "    main_tree_xml: \"" << tree_file << "\"\n"
       << "    error_handler_thread_num: 3\n"
       << "    exception_handle_interval_mill: 1\n"
       << "    try_recovery_error_space: 1\n"
       << "    lock_wheel_timeout: 1\n"
       << "    lock_arm_timeout: 1\n"
       << "    stop_procter_timeout: 1\n"
       << "    location_score_valid_time: 1\n";
  for (const auto & [key, base] :
    {std::pair<const char *, int>{"error_code_list", kTopicBase}, {"diag_event_list", kServiceBase}})
  {
    file << "    " << key << ": [";
    for (int i = 0; i < kPoolSize; ++i) {
      file << (i == 0 ? "" : ", ") << base + i;
    }
    file << "]\n";
  }
  for (const int base : {kTopicBase, kServiceBase}) {
    for (int i = 0; i < kPoolSize; ++i) {
      const std::string n = "    " + std::to_string(base + i);
      file << n << "_level: " << i % 4 << "\n"
           << n << "_need_speak: true\n"
           << n << "_speak_content: \"storm fault " << base + i << "\"\n";
      const std::pair<bool, const char *> keys[] = {
        {i % 5 == 0, "_need_upload: true\n"},
        {i % 5 == 0, "_upload_content: \"storm upload\"\n"},
        {i % 19 == 9, "_need_display: true\n"},
        {i % 19 == 9, "_display_content: \"storm display\"\n"},
        {i % 7 == 1, "_no_2dmap_work_need_lock_wheel: true\n"},
        {i % 7 == 1, "_recovery_when_diag_fail_remove: true\n"},
        {i % 7 == 2, "_2dmap_need_pause_task: true\n"},
        {i % 7 == 2, "_recovery_cloud_not_need_lock: true\n"},
        {i % 7 == 3, "_idle_need_lock_arm: true\n"},
        {i % 7 == 3, "_recovery_emergency_release: true\n"},
        {i % 11 == 4, "_need_stop_procter: true\n"},
        {i % 13 == 5, "_need_restart_service: true\n"},
        {i % 13 == 5, "_restart_service_name: \"storm.service\"\n"},
        {i % 17 == 6, "_idle_need_trig_temp_supply: true\n"},
        {i % 17 == 7, "_no_2dmap_work_need_return_tmp_point: true\n"},
        {i % 17 == 8, "_2dmap_need_cancel_cur_task: true\n"},
      };
      for (const auto & [wanted, key] : keys) {
        if (wanted) {
          file << n << key;
        }
      }
    }
  }
  return file.str();
}

template<typename Predicate>
bool WaitUntil(Predicate done, std::chrono::milliseconds deadline = kDeadline)
{
  const auto until = std::chrono::steady_clock::now() + deadline;
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) {
      return false;
    }
    std::this_thread::sleep_for(5ms);
  }
  return true;
}

bool ThreadGone(pid_t tid)
{
  return access(("/proc/self/task/" + std::to_string(tid)).c_str(), F_OK) != 0;
}

// Aborts the process with a note when the test has not finished in time: a
// deadlock must fail the run, not stall it until the runner's time-out.
class Watchdog
{
public:
  explicit Watchdog(std::chrono::minutes limit)
  : thread_([this, limit]() {
        std::unique_lock<std::mutex> lock(mutex_);
        if (!cv_.wait_for(lock, limit, [this]() {return done_;})) {
          std::fprintf(stderr, "storm watchdog: no end after %ld minutes, aborting\n",
            static_cast<long>(limit.count()));
          std::abort();
        }
      }) {}

  ~Watchdog()
  {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      done_ = true;
    }
    cv_.notify_all();
    thread_.join();
  }

private:
  std::mutex mutex_;
  std::condition_variable cv_;
  bool done_{false};
  std::thread thread_;
};

// What the sender did: each send in order, with the step numbers that tell
// which sends happened after a service call had been answered.
struct Send
{
  int errornum;
  std::uint64_t step;
};

struct ServiceSend
{
  int errornum;
  std::uint64_t step;
  // The first step after the answer came; absent without an answer.
  std::optional<std::uint64_t> answered_at;
};

struct SendLog
{
  std::vector<Send> topic;
  std::vector<ServiceSend> service;
};

// Matches each accepted number to the send it came from: the accepted
// numbers of one channel must be the sends of that channel in order, less the
// ones lost. Empty when they are not.
template<typename SendT>
std::optional<std::vector<std::size_t>> MatchToSends(
  const std::vector<int> & accepted, const std::vector<SendT> & sends)
{
  std::vector<std::size_t> match;
  std::size_t next = 0;
  for (const int errornum : accepted) {
    while (next < sends.size() && sends[next].errornum != errornum) {
      ++next;
    }
    if (next == sends.size()) {
      return std::nullopt;
    }
    match.push_back(next++);
  }
  return match;
}

class FaultStorm : public ::testing::Test
{
protected:
  void SetUp() override
  {
    g_recorder = &recorder_;
    const std::string tree = WriteStormTree();
    ASSERT_FALSE(tree.empty()) << "storm tree not written";
    parameters_ = std::make_unique<TempFile>("storm_parameters", StormParameters(tree));
    ASSERT_FALSE(parameters_->Path().empty()) << "storm parameters not written";

    SimRobotOptions options;
    options.params_files = {parameters_->Path()};
    options.register_tree_nodes = [](BT::BehaviorTreeFactory & factory) {
        factory.registerNodeType<StormTickCounter>("StormTickCounter");
      };
    // Peers that answer too late hold a world thread each.
    options.world_threads = 8;
    options.echo_log = std::getenv("STORM_ECHO_LOG") != nullptr;
    robot_ = std::make_unique<SimRobot>(recorder_, options);
    ASSERT_TRUE(robot_->Start()) << robot_->Failure();
  }

  void TearDown() override
  {
    robot_.reset();
    parameters_.reset();
    g_recorder = nullptr;
  }

  // Sends `faults` faults, two in three on the topic, while the chaos and
  // the lifecycle manager (one cycle every kFaultsPerLifecycleCycle faults)
  // run; ends with everything healthy again and the node active.
  void Storm(int faults, int seed)
  {
    std::atomic<bool> stop{false};
    std::atomic<int> chaos_ticks{0};
    std::atomic<int> lifecycle_cycles{0};
    std::atomic<bool> lifecycle_stuck{false};
    sent_ = 0;
    std::thread chaos([&]() {Chaos(stop, chaos_ticks);});
    std::thread lifecycle([&]() {
        auto active_since = std::chrono::steady_clock::now();
        for (int next = kFaultsPerLifecycleCycle; !stop.load(); ) {
          if (sent_.load() < next || std::chrono::steady_clock::now() - active_since < 300ms) {
            std::this_thread::sleep_for(5ms);
            continue;
          }
          next += kFaultsPerLifecycleCycle;
          const auto off = robot_->ChangeState(Transition::TRANSITION_DEACTIVATE, kDeadline);
          std::this_thread::sleep_for(80ms);
          const auto on = robot_->ChangeState(Transition::TRANSITION_ACTIVATE, kDeadline);
          active_since = std::chrono::steady_clock::now();
          if (!off || !on) {
            lifecycle_stuck = true;
            return;
          }
          lifecycle_cycles += (*off && *on) ? 1 : 0;
        }
      });

    Send(faults, seed);
    // However fast the faults went, the world went through all its moods
    // and the node through a lifecycle cycle at least once.
    EXPECT_TRUE(
      WaitUntil(
        [&]() {
          return (chaos_ticks.load() >= kChaosCycle && lifecycle_cycles.load() >= 1) ||
          lifecycle_stuck.load();
        }));

    stop = true;
    chaos.join();
    lifecycle.join();
    EXPECT_FALSE(lifecycle_stuck.load()) << "a lifecycle transition got no answer";
    EXPECT_GE(lifecycle_cycles.load(), 1) << "the storm never cycled the node's lifecycle";
    Heal();
  }

  void Send(int faults, int seed)
  {
    std::mt19937 random(static_cast<unsigned>(seed));
    // Task-centre states: idle, working without and with a 2-D map.
    const std::pair<int, int> fsm_states[] = {{1, 0}, {2, 1}, {2, 2}};
    for (int i = 0; i < faults; ++i) {
      sent_ = i;
      if (i % 150 == 0) {
        const auto & fsm = fsm_states[(i / 150) % 3];
        robot_->PublishFsmStatus(fsm.first, fsm.second);
      }
      // Keeps the topic's queue of 100 from overflowing and the waiting
      // queue from running far ahead of the workers.
      ASSERT_TRUE(WaitUntil([this]() {return robot_->QueuedFaults() < 200;}))
        << "the waiting queue stopped draining";
      if (random() % 3 == 0) {
        const int errornum = i % 89 == 0 ? kUnconfiguredOnService :
          kServiceBase + static_cast<int>(service_turn_++ % kPoolSize);
        if (!robot_->FaultServiceReady()) {
          // Deactivated: the diagnosis would find no service either.
          continue;
        }
        ServiceSend send{errornum, step_++, std::nullopt};
        const auto answer = robot_->CallFault(errornum, 2s);
        if (answer.has_value()) {
          send.answered_at = step_;
        }
        sends_.service.push_back(send);
      } else {
        const int errornum = i % 97 == 0 ? kUnconfiguredOnTopic :
          kTopicBase + static_cast<int>(topic_turn_++ % kPoolSize);
        sends_.topic.push_back({errornum, step_++});
        robot_->PublishFault(errornum);
        if (i % 20 == 0) {
          std::this_thread::sleep_for(2ms);
        }
      }
    }
    sent_ = faults;
  }

  // Turns the world against the node in overlapping cycles of a few hundred
  // milliseconds.
  void Chaos(const std::atomic<bool> & stop, std::atomic<int> & ticks)
  {
    FakePeers & peers = robot_->Peers();
    SimCloudServer & cloud = robot_->Cloud();
    for (int tick = 0; !stop.load(); tick = ++ticks) {
      const int phase = tick % kChaosCycle;
      // Bottom controller: fine, slow, refusing, then answering after the
      // node's 1 s time-out (the late replies must be dropped).
      PeerBehaviour bottom;
      if (phase >= 10 && phase < 20) {
        bottom.delay = 30ms;
      } else if (phase >= 20 && phase < 30) {
        bottom.success = false;
      } else if (phase >= 30 && phase < 33) {
        bottom.delay = 1100ms;
      }
      peers.SetBehaviour(Peer::BottomController, bottom);
      // Task centre (waited for 10 s, so never that late): slow or refusing.
      PeerBehaviour task;
      task.delay = (phase >= 15 && phase < 25) ? 20ms : 0ms;
      task.success = !(phase >= 25 && phase < 35);
      peers.SetBehaviour(Peer::TaskCenter, task);
      // E-stop: gone for a while (the node waits 1 s for a server).
      if (phase == 30 || phase == 34) {
        peers.SetOnline(Peer::EStop, phase == 34);
      }
      peers.SetBehaviour(Peer::EStop, PeerBehaviour{phase > 34 ? 10ms : 0ms, true});
      peers.SetBehaviour(Peer::ServiceController, PeerBehaviour{0ms, (tick / 10) % 2 == 0});

      // The cloud: healthy, failing, stopped, slow, in turn.
      if (tick % 6 == 0) {
        switch ((tick / 6) % 4) {
          case 0:
            cloud.SetBehaviour(CloudBehaviour{});
            cloud.Start();
            break;
          case 1:
            cloud.SetBehaviour(CloudBehaviour{0ms, true});
            break;
          case 2:
            cloud.Stop();
            break;
          default:
            cloud.SetBehaviour(CloudBehaviour{100ms, false});
            cloud.Start();
            break;
        }
      }

      // Recovery conditions coming and going.
      if (tick % 8 == 0) {
        robot_->PublishCloudLockWheel((tick / 8) % 2 == 0);
      }
      if (tick % 12 == 0) {
        robot_->PublishRobotInfo((tick / 12) % 2 == 0);
      }
      if (tick % 10 == 0) {
        std::vector<int32_t> failures;
        if ((tick / 10) % 2 == 0) {
          for (int i = 1; i < kPoolSize; i += 7) {
            failures.push_back(kTopicBase + i);
          }
        }
        robot_->PublishCurrentFailures(failures);
      }
      std::this_thread::sleep_for(50ms);
    }
  }

  // Everything healthy again, the node active, every accepted fault handled
  // and every upload answered.
  void Heal()
  {
    FakePeers & peers = robot_->Peers();
    for (const Peer peer :
      {Peer::TaskCenter, Peer::BottomController, Peer::EStop, Peer::ServiceController})
    {
      peers.SetOnline(peer, true);
      peers.SetBehaviour(peer, PeerBehaviour{});
    }
    robot_->Cloud().SetBehaviour(CloudBehaviour{});
    ASSERT_TRUE(robot_->Cloud().Start());
    if (robot_->NodeState() != State::PRIMARY_STATE_ACTIVE) {
      const auto on = robot_->ChangeState(Transition::TRANSITION_ACTIVATE, kDeadline);
      ASSERT_TRUE(on.has_value() && *on) << "the node did not come back";
    }
    ASSERT_TRUE(
      WaitUntil([this]() {return robot_->QueuedFaults() == 0 && robot_->WorkersIdle();}))
      << "accepted faults were never handled: " << robot_->QueuedFaults() << " still queued";
    ASSERT_TRUE(WaitUntil([this]() {return recorder_.UploadsSettled();}))
      << "started uploads were never answered";
  }

  StormRecorder recorder_;
  std::unique_ptr<SimRobot> robot_;
  std::unique_ptr<TempFile> parameters_;
  SendLog sends_;
  std::uint64_t step_{0};
  std::uint64_t topic_turn_{0};
  std::uint64_t service_turn_{0};
  // Faults the running storm has sent (or skipped) so far.
  std::atomic<int> sent_{0};
};

TEST_F(FaultStorm, EveryAcceptedFaultIsHandledOnceInOrderAndNothingIsLeftBehind)
{
  Watchdog watchdog(std::chrono::duration_cast<std::chrono::minutes>(kWatchdog));
  sends_.topic.reserve(kRecordCapacity);
  sends_.service.reserve(kRecordCapacity);

  // A first, longer storm brings every lazily made part of the process
  // (connections, caches, thread-local pools) to its working size; the
  // second must then leave the heap where it found it, less what the
  // libraries keep of the entities each activation makes.
  Storm(kWarmUpFaults, 1);
  ASSERT_FALSE(HasFatalFailure());
  const std::size_t heap_before = SettledHeapInUse();

  Storm(kStormFaults, 2);
  ASSERT_FALSE(HasFatalFailure());
  const std::size_t heap_after = SettledHeapInUse();

  std::unique_lock<std::mutex> lock(recorder_.mutex);
  ASSERT_LE(recorder_.handed_over.size(), kRecordCapacity) << "records outgrew their room";

  // Per channel: handed over exactly what was accepted, in the same order.
  std::vector<int> topic_handed;
  std::vector<int> service_handed;
  // Position in the hand-over order of each channel's k-th fault.
  std::vector<std::size_t> topic_position;
  std::vector<std::size_t> service_position;
  for (std::size_t i = 0; i < recorder_.handed_over.size(); ++i) {
    const int errornum = recorder_.handed_over[i].errornum;
    ASSERT_NE(errornum, kUnconfiguredOnTopic) << "an unconfigured topic fault was queued";
    if (IsTopicNumber(errornum)) {
      topic_handed.push_back(errornum);
      topic_position.push_back(i);
    } else {
      ASSERT_TRUE(IsServiceNumber(errornum)) << "handed over a number nobody sent: " << errornum;
      service_handed.push_back(errornum);
      service_position.push_back(i);
    }
  }
  // Many faults are lost while the node is inactive; thousands must remain.
  EXPECT_GT(recorder_.topic_accepted.size(), static_cast<std::size_t>(kStormFaults / 5));
  EXPECT_GT(recorder_.service_accepted.size(), static_cast<std::size_t>(kStormFaults / 10));
  ASSERT_EQ(topic_handed, recorder_.topic_accepted);
  ASSERT_EQ(service_handed, recorder_.service_accepted);

  // Across channels: a fault queued through the service before a topic fault
  // was even sent is handed over first.
  const auto topic_sends = MatchToSends(recorder_.topic_accepted, sends_.topic);
  const auto service_sends = MatchToSends(recorder_.service_accepted, sends_.service);
  ASSERT_TRUE(topic_sends.has_value()) << "topic faults accepted out of send order";
  ASSERT_TRUE(service_sends.has_value()) << "service faults accepted out of send order";
  std::size_t checked = 0;
  std::size_t first_later_topic = 0;
  for (std::size_t k = 0; k < service_sends->size(); ++k) {
    const ServiceSend & send = sends_.service[(*service_sends)[k]];
    if (!send.answered_at) {
      continue;
    }
    while (first_later_topic < topic_sends->size() &&
      sends_.topic[(*topic_sends)[first_later_topic]].step < *send.answered_at)
    {
      ++first_later_topic;
    }
    if (first_later_topic < topic_sends->size()) {
      ASSERT_LT(service_position[k], topic_position[first_later_topic])
        << "service fault " << send.errornum << " was overtaken by a later topic fault";
      ++checked;
    }
  }
  EXPECT_GT(checked, 0u);

  // Ticked exactly once each, with the status of its hand-over.
  std::vector<Handover> expected_ticks;
  for (const auto & handover : recorder_.handed_over) {
    if (handover.errornum != kUnconfiguredOnService) {
      expected_ticks.push_back(handover);
    }
  }
  std::vector<Handover> ticks = recorder_.ticked;
  std::sort(expected_ticks.begin(), expected_ticks.end());
  std::sort(ticks.begin(), ticks.end());
  EXPECT_TRUE(ticks == expected_ticks) << ticks.size() << " ticks for " <<
    expected_ticks.size() << " configured hand-overs";
  EXPECT_EQ(recorder_.ticks_thrown, 0u);
  std::map<int, std::size_t> per_status;
  for (const auto & tick : recorder_.ticked) {
    ++per_status[tick.status];
  }
  EXPECT_EQ(per_status.size(), 3u) << "the storm did not reach all three robot statuses";

  // The world was really stormy.
  EXPECT_GT(recorder_.uploads_failed, 0u) << "the cloud never failed an upload";
  EXPECT_GT(recorder_.uploads_answered, 0u);
  EXPECT_GT(recorder_.peer_requests.load(), 0u);

  const long long growth =
    static_cast<long long>(heap_after) - static_cast<long long>(heap_before);
  RecordProperty("heap_before", static_cast<int>(heap_before));
  RecordProperty("heap_after", static_cast<int>(heap_after));
  EXPECT_LT(growth, static_cast<long long>(kHeapTolerance))
    << "the heap grew from " << heap_before << " to " << heap_after << " bytes over the storm";
  std::printf(
    "storm: %zu topic and %zu service faults accepted, %zu handed over, %zu ticks, "
    "%zu uploads answered, %zu failed; heap %zu -> %zu bytes\n",
    recorder_.topic_accepted.size(), recorder_.service_accepted.size(),
    recorder_.handed_over.size(), recorder_.ticked.size(), recorder_.uploads_answered,
    recorder_.uploads_failed, heap_before, heap_after);

  // Shutdown: every worker and the completion thread end.
  const std::vector<pid_t> workers = recorder_.worker_threads;
  const std::vector<pid_t> completions = recorder_.completion_threads;
  lock.unlock();
  robot_->Stop();
  EXPECT_FALSE(workers.empty());
  EXPECT_FALSE(completions.empty());
  for (const pid_t tid : workers) {
    EXPECT_TRUE(WaitUntil([tid]() {return ThreadGone(tid);}, 30s)) << "worker " << tid << " lives";
  }
  for (const pid_t tid : completions) {
    EXPECT_TRUE(WaitUntil([tid]() {return ThreadGone(tid);}, 30s))
      << "completion thread " << tid << " lives";
  }
}

}  // namespace
}  // namespace sim
}  // namespace exception_handle_center
