// The Speak, Display and Upload tree nodes: the events and uploads they make,
// their log lines, and how they fail.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "behaviortree_cpp_v3/bt_factory.h"
#include "brimvale_protocol/msg/robot_event.hpp"
#include "exception_handle_center/diag_robot_status.hpp"
#include "exception_handle_center/error/brimvale_error.hpp"
#include "exception_handle_center/tree_node/non_revertible_repeat_node.hpp"
#include "upload_test_support.hpp"

namespace exception_handle_center
{
namespace
{

using brimvale_protocol::msg::RobotEvent;
using diag_robot_status::DiagRobotStatus;
using upload_test::LogWindow;
using upload_test::WaitFor;

constexpr int kMarkerCode = -1;

// UTF-8 written out byte by byte, so the expectations do not depend on how
// this file is decoded.
const std::string kSpeakText = "\xE8\xAF\xB7\xE8\xAE\xA9\xE4\xB8\x80\xE4\xB8\x8B";  // 请让一下
const std::string kDisplayParam42 =
  "\xE6\x95\x85\xE9\x9A\x9C\xE7\xBC\x96\xE7\xA0\x81\xEF\xBC\x9A" "42"  // 故障编码：
  "\n"
  "\xE6\x95\x85\xE9\x9A\x9C\xE5\x90\x8D\xE7\xA7\xB0: ABC";            // 故障名称:
const std::string kUploadText = "\xE7\x94\xB5\xE9\x87\x8F\xE4\xBD\x8E";  // 电量低
const std::string kUploadMsg44 =
  "\xE9\x94\x99\xE8\xAF\xAF\xE7\xA0\x81 : 44,"                 // 错误码 : 44,
  "\xE9\x94\x99\xE8\xAF\xAF\xE4\xBF\xA1\xE6\x81\xAF : " + kUploadText;  // 错误信息 :

// The node with a registry filled by hand, an activated "robot_event"
// publisher, a listener, and an upload client on a plaintext test server.
class TreeNodeTest : public ::testing::Test
{
protected:
  // Suite-wide set-up, so rclcpp is started once for every case. The UUID is set before the client
  // is created because the robot id comes from it. The server is started first because its address
  // becomes a parameter override of the session.
  static void SetUpTestSuite()
  {
    uuid_ = std::make_unique<upload_test::ScopedEnv>("BRIMVALE_HARDWARE_UUID", upload_test::kUuid);
    server_ = std::make_unique<upload_test::CloudServer>(upload_test::ServerKind::Plaintext);
    session_ = std::make_unique<upload_test::NodeSession>(
      std::vector<std::string>{upload_test::StringOverride("error_upload_server_crt", ""),
        upload_test::StringOverride("error_upload_server_address", server_->Address())});
    // Runs after the session exists, because the client is made from the parameters of the node
    // the session put in g_node.
    CreateErrorUploadClient();

    // Fills the registry directly. Each per-action map is keyed by robot status, then error
    // number. Idle entries carry real texts. NoMapWork for display and Map2d for upload map to
    // statuses whose text is left empty, which gives the "content is null" rows.
    ErrorManager & registry = g_node->error_manager;
    auto e42 = Register(42);
    e42->status_actions[DiagRobotStatus::Idle].speak_content = kSpeakText;
    e42->status_actions[DiagRobotStatus::None].speak_content = "cleared";
    e42->status_actions[DiagRobotStatus::Idle].display_content = "ABC";
    registry.speak_errors[DiagRobotStatus::Idle][42] = e42;
    registry.speak_errors[DiagRobotStatus::None][42] = e42;
    registry.display_errors[DiagRobotStatus::Idle][42] = e42;
    registry.display_errors[DiagRobotStatus::NoMapWork][42] = e42;  // with an empty text
    auto e44 = Register(44);
    e44->status_actions[DiagRobotStatus::Idle].upload_content = kUploadText;
    registry.upload_errors[DiagRobotStatus::Idle][44] = e44;
    registry.upload_errors[DiagRobotStatus::Map2d][44] = e44;        // with an empty text

    // The tree nodes publish through this member. It is activated so that its publish calls
    // deliver to the listener.
    g_node->robot_event_publisher = g_node->create_publisher<RobotEvent>("robot_event", 1000);
    g_node->robot_event_publisher->on_activate();
    // A separate node, spun on its own thread, receives the events while the test thread ticks.
    // events_mutex_ guards events_ between the subscription callback and the test.
    listener_ = std::make_shared<rclcpp::Node>("robot_event_listener");
    subscription_ = listener_->create_subscription<RobotEvent>(
      "robot_event", 1000, [](RobotEvent::ConstSharedPtr event) {
        std::lock_guard<std::mutex> lock(events_mutex_);
        events_.push_back(*event);
      });
    // A single-threaded executor runs callbacks one at a time, so events_ grows in arrival order.
    executor_ = std::make_unique<rclcpp::executors::SingleThreadedExecutor>();
    executor_->add_node(listener_);
    spin_thread_ = std::thread([] {executor_->spin();});

    // Registers the three tree nodes under the IDs that TickOnce writes into its XML.
    factory_ = std::make_unique<BT::BehaviorTreeFactory>();
    factory_->registerNodeType<SpeakNode>("Speak");
    factory_->registerNodeType<DisplayNode>("Display");
    factory_->registerNodeType<UploadNode>("Upload");
  }

  // Spinning stops before the subscription and listener are dropped. The session releases the
  // upload client, drops g_node and shuts rclcpp down before the server goes. The server's
  // destructor frees held calls and waits up to 5 s. The UUID variable is restored last.
  static void TearDownTestSuite()
  {
    executor_->cancel();
    spin_thread_.join();
    executor_.reset();
    subscription_.reset();
    listener_.reset();
    factory_.reset();
    session_.reset();
    server_.reset();
    uuid_.reset();
  }

  // Each case sees only its own log lines. Events left unread by an earlier case are discarded so
  // they cannot appear in this case's EventsSoFar.
  void SetUp() override
  {
    log_.Restart();
    std::lock_guard<std::mutex> lock(events_mutex_);
    events_.clear();
  }

  // Makes an error bound to g_node and stores it in all_errors, replacing any entry with the same
  // number. The caller fills in its status_actions through the returned pointer.
  static std::shared_ptr<BrimvaleError> Register(int errornum)
  {
    auto error = std::make_shared<BrimvaleError>(errornum, g_node);
    g_node->error_manager.all_errors[errornum] = error;
    return error;
  }

  // One tick of a tree holding only the node `id`. A status port literal
  // replaces the blackboard connection; no errornum leaves "cur_err" unset.
  static BT::NodeStatus TickOnce(
    const std::string & id, std::optional<int> errornum, DiagRobotStatus status,
    const std::string & status_port = "{robot_status}")
  {
    // For example, id "Display" with port "1" yields `<Display current_err="{cur_err}"
    // diag_robot_status="1"/>`. The literal is then parsed by the node instead of being read from
    // the blackboard.
    const std::string xml =
      "<root main_tree_to_execute=\"T\"><BehaviorTree ID=\"T\"><" + id +
      " current_err=\"{cur_err}\" diag_robot_status=\"" + status_port +
      "\"/></BehaviorTree></root>";
    // A fresh blackboard per tick, so no value leaks between cases. "robot_status" is always set
    // but is only read when the port names it.
    auto blackboard = BT::Blackboard::create();
    if (errornum) {
      blackboard->set("cur_err", *errornum);
    }
    blackboard->set("robot_status", status);
    auto tree = factory_->createTreeFromText(xml, blackboard);
    // Ticks exactly once. The tree is destroyed when this returns.
    return tree.tickRoot();
  }

  // Every event published before a marker sent now, in order.
  static std::vector<RobotEvent> EventsSoFar()
  {
    // The marker goes out on the same publisher as the tree nodes' events. Once it is the last
    // event received, the helper treats every earlier event as delivered.
    RobotEvent marker;
    marker.code = kMarkerCode;
    g_node->robot_event_publisher->publish(marker);
    std::vector<RobotEvent> events;
    EXPECT_TRUE(WaitFor([&events] {
        std::lock_guard<std::mutex> lock(events_mutex_);
        // The predicate does nothing until the marker is last. It then copies everything before
        // the marker and clears the buffer, dropping the marker too. On timeout the EXPECT fails
        // and an empty list is returned.
        if (events_.empty() || events_.back().code != kMarkerCode) {
          return false;
        }
        events.assign(events_.begin(), events_.end() - 1);
        events_.clear();
        return true;
      }));
    return events;
  }

  // Opened when the fixture is built and restarted in SetUp.
  LogWindow log_;
  static std::unique_ptr<upload_test::ScopedEnv> uuid_;
  static std::unique_ptr<upload_test::CloudServer> server_;
  static std::unique_ptr<upload_test::NodeSession> session_;
  static std::unique_ptr<BT::BehaviorTreeFactory> factory_;
  static rclcpp::Node::SharedPtr listener_;
  static rclcpp::Subscription<RobotEvent>::SharedPtr subscription_;
  static std::unique_ptr<rclcpp::executors::SingleThreadedExecutor> executor_;
  static std::thread spin_thread_;
  static std::mutex events_mutex_;
  static std::vector<RobotEvent> events_;
};

std::unique_ptr<upload_test::ScopedEnv> TreeNodeTest::uuid_;
std::unique_ptr<upload_test::CloudServer> TreeNodeTest::server_;
std::unique_ptr<upload_test::NodeSession> TreeNodeTest::session_;
std::unique_ptr<BT::BehaviorTreeFactory> TreeNodeTest::factory_;
rclcpp::Node::SharedPtr TreeNodeTest::listener_;
rclcpp::Subscription<RobotEvent>::SharedPtr TreeNodeTest::subscription_;
std::unique_ptr<rclcpp::executors::SingleThreadedExecutor> TreeNodeTest::executor_;
std::thread TreeNodeTest::spin_thread_;
std::mutex TreeNodeTest::events_mutex_;
std::vector<RobotEvent> TreeNodeTest::events_;

// Captured lines read "<SEVERITY> <message>".
std::string Info(const std::string & text) {return "INFO " + text;}
std::string Debug(const std::string & text) {return "DEBUG " + text;}

// One tick's setup and everything it must produce.
struct EventCase
{
  const char * name;
  const char * id;
  std::optional<int> errornum;
  DiagRobotStatus status;
  // Either kBb for the blackboard entry, or a literal written into the port.
  const char * status_port;
  BT::NodeStatus result;
  std::optional<int> code;         // the one event published, if any
  std::string param;
  std::vector<std::string> lines;  // every line of the tick, in order
};

class EventTest : public TreeNodeTest, public ::testing::WithParamInterface<EventCase> {};

// Checks the tick's result, the published events, and the complete sequence of log lines.
TEST_P(EventTest, PublishesTheConfiguredEvent)
{
  const EventCase & row = GetParam();
  EXPECT_EQ(TickOnce(row.id, row.errornum, row.status, row.status_port), row.result);

  const auto events = EventsSoFar();
  if (row.code) {
    ASSERT_EQ(events.size(), 1u);
    // Every expected event has type 3, a zero stamp and an empty frame id.
    EXPECT_EQ(events[0].type, 3);
    EXPECT_EQ(events[0].code, *row.code);
    EXPECT_EQ(events[0].params, std::vector<std::string>{row.param});
    EXPECT_EQ(events[0].header.stamp.sec, 0);
    EXPECT_EQ(events[0].header.stamp.nanosec, 0u);
    EXPECT_EQ(events[0].header.frame_id, "");
  } else {
    EXPECT_TRUE(events.empty());
  }
  // An exact match, so any extra line from the tick fails the row.
  EXPECT_EQ(log_.Lines(), row.lines);
}

// Shorthands that keep the table rows on few lines.
const auto S = BT::NodeStatus::SUCCESS;
const auto F = BT::NodeStatus::FAILURE;
const char * const kBb = "{robot_status}";

// Speak rows expect code 60000 and Display rows 60001. Upload rows here cover only failures;
// successful sends are checked against the server below.
INSTANTIATE_TEST_SUITE_P(
  Upload, EventTest,
  ::testing::Values(
    EventCase{"SpeakIdle", "Speak", 42, DiagRobotStatus::Idle, kBb, S, 60000, kSpeakText,
      {Info("errornum 42, do speak action"),
        Debug("Error 42 speak content is \"" + kSpeakText + "\"")}},
    EventCase{"SpeakClearedStatus", "Speak", 42, DiagRobotStatus::None, kBb, S, 60000, "cleared",
      {Info("errornum 42, do speak action"),
        Debug("Error 42 speak content is \"cleared\"")}},
    EventCase{"DisplayIdle", "Display", 42, DiagRobotStatus::Idle, kBb, S, 60001, kDisplayParam42,
      {Info("errornum 42, do display action"),
        Info("Error 42 display content is \"ABC\"")}},
    EventCase{"SpeakStatusWithoutEntry", "Speak", 42, DiagRobotStatus::Map2d, kBb, F, {}, "",
      {Info("errornum 42, do speak action"),
        Info("can not find error 42 in speak err list")}},
    EventCase{"DisplayErrorNotListed", "Display", 7, DiagRobotStatus::Idle, kBb, F, {}, "",
      {Info("errornum 7, do display action"),
        Info("can not find error 7 in display err list")}},
    EventCase{"DisplayEmptyText", "Display", 42, DiagRobotStatus::NoMapWork, kBb, F, {}, "",
      {Info("errornum 42, do display action"),
        Info("Error 42 display content is null")}},
    EventCase{"UploadStatusWithoutEntry", "Upload", 44, DiagRobotStatus::NoMapWork, kBb, F, {}, "",
      {Debug("errornum 44, do upload action"),
        Info("can not find error 44 in upload err list")}},
    EventCase{"UploadEmptyText", "Upload", 44, DiagRobotStatus::Map2d, kBb, F, {}, "",
      {Debug("errornum 44, do upload action"),
        Info("Error 44 upload content is null")}},
    EventCase{"NoCurrentError", "Speak", std::nullopt, DiagRobotStatus::Idle, kBb, S, {}, "",
      {Info("get cur_err failed, ignored")}},
    // A status given as a literal can never be read: there is no text
    // conversion for it.
    EventCase{"StatusLiteral", "Display", 42, DiagRobotStatus::Idle, "1", S, {}, "",
      {Info("errornum 42, do display action"), Info("get robot_status failed, ignored")}}),
  [](const ::testing::TestParamInfo<EventCase> & info) {return info.param.name;});

// The request carries the client's robot id, the mapped level and the text.
TEST_F(TreeNodeTest, UploadSendsLevelMappedRequest)
{
  // Maps the error's level to the level the request should carry. Per the rows, 1 gives Warn, 2
  // gives Info, and 0, 3 and -4 all give Error.
  struct Row
  {
    int level;
    robot_api_server::MsgRemindLevel sent;
  };
  const std::vector<Row> rows{
    {0, robot_api_server::MsgRemindLevelError}, {1, robot_api_server::MsgRemindLevelWarn},
    {2, robot_api_server::MsgRemindLevelInfo}, {3, robot_api_server::MsgRemindLevelError},
    {-4, robot_api_server::MsgRemindLevelError}};
  const auto error = g_node->error_manager.all_errors.at(44);
  // Starts from the server's current count, since earlier tests in the suite may have reached the
  // same server.
  std::size_t sent = server_->Service().Requests().size();
  for (const Row & row : rows) {
    error->level = row.level;
    ASSERT_EQ(TickOnce("Upload", 44, DiagRobotStatus::Idle), S);
    ++sent;
    // Waiting for the count to grow by exactly one makes back() this tick's request.
    ASSERT_TRUE(WaitFor([&sent] {return server_->Service().Requests().size() == sent;}));
    const auto request = server_->Service().Requests().back();
    EXPECT_EQ(request.robotid(), upload_test::kRobotId);
    EXPECT_EQ(request.level(), row.sent) << "level " << row.level;
    EXPECT_EQ(request.msg(), kUploadMsg44);
  }
  // Error 44 is shared by later tests in the suite, so its level is reset.
  error->level = 0;
  // Waits until the completion lines are in the window before inspecting them.
  ASSERT_TRUE(WaitFor([this, &sent] {return log_.Count("Error upload success") == sent;}));
  // With the logger at INFO a successful upload tick would show nothing.
  for (const auto & line : log_.Lines()) {
    // Every line about error 44 in this test must be DEBUG, since only failure paths log at INFO.
    if (line.find(" errornum 44") != std::string::npos ||
      line.find(" Error 44") != std::string::npos)
    {
      EXPECT_EQ(line.rfind("DEBUG ", 0), 0u) << line;
    }
  }
}

// Deactivation drops the publisher on another thread in the middle of ticks:
// every tick either publishes or drops its event, none touches a freed one.
TEST_F(TreeNodeTest, SpeakSurvivesPublisherDroppedMidTick)
{
  // Keeps the original publisher so the toggler can put it back. The toggler always restores it
  // before leaving its loop, so EventsSoFar publishes its marker on a live publisher.
  const auto publisher = g_node->robot_event_publisher;
  std::atomic<bool> done{false};
  // Alternates the member between empty and the original using the shared_ptr overloads of
  // std::atomic_store.
  std::thread toggler([&] {
      while (!done) {
        std::atomic_store(&g_node->robot_event_publisher, decltype(publisher)());
        std::this_thread::yield();
        std::atomic_store(&g_node->robot_event_publisher, publisher);
      }
    });
  // Counts successful ticks. Per the sum below, each tick either publishes its event or logs that
  // it dropped it.
  int published = 0;
  for (int i = 0; i < 500; ++i) {
    published += TickOnce("Speak", 42, DiagRobotStatus::Idle) == S;
  }
  done = true;
  toggler.join();
  const std::size_t dropped =
    log_.Count("robot_event publisher is gone, speak event of error 42 dropped");
  EXPECT_EQ(static_cast<std::size_t>(published) + dropped, 500u);
  EXPECT_EQ(EventsSoFar().size(), static_cast<std::size_t>(published));
}

// Past the client's release (process exit) an upload is dropped, not started.
TEST_F(TreeNodeTest, UploadWithoutClientIsDropped)
{
  const std::size_t sent_before = server_->Service().Requests().size();
  // Takes the client out atomically, leaving it empty for the tick. The local copy keeps the
  // client alive so it can be put back for later tests.
  const auto client =
    std::atomic_exchange(&g_error_upload_client, std::shared_ptr<ErrorUploadClient>());
  EXPECT_EQ(TickOnce("Upload", 44, DiagRobotStatus::Idle), F);
  std::atomic_store(&g_error_upload_client, client);
  EXPECT_EQ(log_.Count("upload client is gone, upload of error 44 dropped"), 1u);
  // The dropped upload must not reach the server.
  EXPECT_EQ(server_->Service().Requests().size(), sent_before);
}

}  // namespace
}  // namespace exception_handle_center
