#include "exception_handle_center/tree_node/non_revertible_repeat_node.hpp"

#include <atomic>
#include <memory>
#include <utility>

#include "brimvale_protocol/msg/robot_event.hpp"
#include "exception_handle_center/diag_robot_status.hpp"
#include "exception_handle_center/error/brimvale_error.hpp"
#include "exception_handle_center/error/error_manager.hpp"
#include "exception_handle_center/exception_handle_center.hpp"
#include "exception_handle_center/grpc/error_upload.hpp"

namespace exception_handle_center
{

namespace
{

constexpr int kRobotEventType = 3;
constexpr int kSpeakEventCode = 60000;
constexpr int kDisplayEventCode = 60001;

enum class LineLevel { Debug, Info };

// What tells the three text reactions apart: their action table, the text
// they act on, the word in their log lines and the levels of two lines.
struct TextReaction
{
  StatusErrorMap ErrorManager::* table;
  std::string ErrorAction::* text;
  const char * word;
  LineLevel action_line;
  LineLevel content_line;
};

const TextReaction kSpeak{
  &ErrorManager::speak_errors, &ErrorAction::speak_content, "speak",
  LineLevel::Info, LineLevel::Debug};
const TextReaction kDisplay{
  &ErrorManager::display_errors, &ErrorAction::display_content, "display",
  LineLevel::Info, LineLevel::Info};
const TextReaction kUpload{
  &ErrorManager::upload_errors, &ErrorAction::upload_content, "upload",
  LineLevel::Debug, LineLevel::Debug};

// The one algorithm of the text reactions: find error n under the ticked
// status in the reaction's table and hand the error and its non-empty text to
// act, whose status is the tick's result.
template<typename Act>
BT::NodeStatus TickTextReaction(
  const BT::TreeNode & node, int errornum, const TextReaction & reaction, Act && act)
{
  const rclcpp::Logger logger = g_node->get_logger();
  if (reaction.action_line == LineLevel::Info) {
    RCLCPP_INFO(logger, "errornum %d, do %s action", errornum, reaction.word);
  } else {
    RCLCPP_DEBUG(logger, "errornum %d, do %s action", errornum, reaction.word);
  }

  const auto status = node.getInput<diag_robot_status::DiagRobotStatus>("diag_robot_status");
  if (!status) {
    RCLCPP_INFO(logger, "get robot_status failed, ignored");
    return BT::NodeStatus::SUCCESS;
  }

  // The tables are filled during configure and only read afterwards.
  const StatusErrorMap & table = g_node->error_manager.*reaction.table;
  std::shared_ptr<BrimvaleError> error;
  const auto errors = table.find(status.value());
  if (errors != table.end()) {
    const auto found = errors->second.find(errornum);
    if (found != errors->second.end()) {
      error = found->second;
    }
  }
  if (!error) {
    RCLCPP_INFO(logger, "can not find error %d in %s err list", errornum, reaction.word);
    return BT::NodeStatus::FAILURE;
  }

  const auto action = error->status_actions.find(status.value());
  if (action == error->status_actions.end() || (action->second.*reaction.text).empty()) {
    RCLCPP_INFO(logger, "Error %d %s content is null", errornum, reaction.word);
    return BT::NodeStatus::FAILURE;
  }
  const std::string & text = action->second.*reaction.text;
  if (reaction.content_line == LineLevel::Info) {
    RCLCPP_INFO(logger, "Error %d %s content is \"%s\"", errornum, reaction.word, text.c_str());
  } else {
    RCLCPP_DEBUG(logger, "Error %d %s content is \"%s\"", errornum, reaction.word, text.c_str());
  }
  return act(*error, text);
}

BT::NodeStatus PublishRobotEvent(int code, std::string param, int errornum, const char * word)
{
  // Deactivation drops the publisher on another thread while a tick may be
  // running: the atomic copy keeps the publisher in hand alive for this
  // publish, and a tick that finds it gone drops the event.
  const auto publisher = std::atomic_load(&g_node->robot_event_publisher);
  if (!publisher) {
    RCLCPP_INFO(
      g_node->get_logger(), "robot_event publisher is gone, %s event of error %d dropped",
      word, errornum);
    return BT::NodeStatus::FAILURE;
  }
  brimvale_protocol::msg::RobotEvent event;  // header stays zero and empty
  event.type = kRobotEventType;
  event.code = code;
  event.params.push_back(std::move(param));
  publisher->publish(event);
  return BT::NodeStatus::SUCCESS;
}

// The cloud's levels run the other way round from the configured ones for 1
// and 2; everything else, the unset 0 included, is reported as an error.
robot_api_server::MsgRemindLevel ToMsgRemindLevel(int level)
{
  switch (level) {
    case 1:
      return robot_api_server::MsgRemindLevelWarn;
    case 2:
      return robot_api_server::MsgRemindLevelInfo;
    default:
      return robot_api_server::MsgRemindLevelError;
  }
}

}  // namespace

NonRevertibleRepeatNode::NonRevertibleRepeatNode(
  const std::string & name, const BT::NodeConfiguration & config)
: BT::SyncActionNode(name, config)
{
}

BT::NodeStatus NonRevertibleRepeatNode::tick()
{
  const auto errornum = getInput<int>("current_err");
  if (!errornum) {
    RCLCPP_INFO(g_node->get_logger(), "get cur_err failed, ignored");
    return BT::NodeStatus::SUCCESS;
  }
  return Tick(errornum.value());
}

SpeakNode::SpeakNode(const std::string & name, const BT::NodeConfiguration & config)
: NonRevertibleRepeatNode(name, config)
{
}

BT::PortsList SpeakNode::providedPorts()
{
  return UploadNode::providedPorts();
}

BT::NodeStatus SpeakNode::Tick(int errornum)
{
  return TickTextReaction(
    *this, errornum, kSpeak, [errornum](const BrimvaleError &, const std::string & text) {
      return PublishRobotEvent(kSpeakEventCode, text, errornum, kSpeak.word);
    });
}

DisplayNode::DisplayNode(const std::string & name, const BT::NodeConfiguration & config)
: NonRevertibleRepeatNode(name, config)
{
}

BT::PortsList DisplayNode::providedPorts()
{
  return UploadNode::providedPorts();
}

BT::NodeStatus DisplayNode::Tick(int errornum)
{
  return TickTextReaction(
    *this, errornum, kDisplay, [errornum](const BrimvaleError & error, const std::string & text) {
      // "故障编码：" ends in a full-width colon (U+FF1A); "故障名称: " in an
      // ASCII colon and a space. The screen shows two lines.
      std::string param = "故障编码：" + std::to_string(error.errornum) + "\n故障名称: " + text;
      return PublishRobotEvent(kDisplayEventCode, std::move(param), errornum, kDisplay.word);
    });
}

UploadNode::UploadNode(const std::string & name, const BT::NodeConfiguration & config)
: NonRevertibleRepeatNode(name, config)
{
}

BT::PortsList UploadNode::providedPorts()
{
  return {BT::InputPort<int>("current_err"), BT::InputPort("diag_robot_status")};
}

BT::NodeStatus UploadNode::Tick(int errornum)
{
  return TickTextReaction(
    *this, errornum, kUpload, [errornum](const BrimvaleError & error, const std::string & text) {
      const auto client = std::atomic_load(&g_error_upload_client);
      robot_api_server::AddMsgRemindReq request;
      if (client) {
        request.set_robotid(client->robot_id);
        request.set_level(ToMsgRemindLevel(error.level));
        request.set_msg("错误码 : " + std::to_string(error.errornum) + ",错误信息 : " + text);
      }
      // Without a client (the process is past its release) or once the client
      // is shutting down, the report cannot be sent any more.
      if (!client || !client->AddMsgRemind(request)) {
        RCLCPP_INFO(
          g_node->get_logger(), "upload client is gone, upload of error %d dropped", errornum);
        return BT::NodeStatus::FAILURE;
      }
      return BT::NodeStatus::SUCCESS;
    });
}

}  // namespace exception_handle_center
