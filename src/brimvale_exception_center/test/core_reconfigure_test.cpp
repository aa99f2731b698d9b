// Configure runs through once per process. A configure requested after a
// cleanup fails at its first declaration, and everything the first configure
// made stays the one in use. A process of its own: the failed transition
// leaves the node unusable for any other test.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <unordered_map>

#include "lifecycle_msgs/msg/state.hpp"
#include "rclcpp/rclcpp.hpp"

#include "core_support/log_capture.hpp"
#include "exception_handle_center/exception_handle_center.hpp"
#include "exception_handle_center/grpc/error_upload.hpp"
#include "node_process.hpp"

namespace exception_handle_center
{
namespace
{

using core_support::LogCapture;
using lifecycle_msgs::msg::State;

// What the first configure made, held so that a replacement would show.
struct Configured
{
  Configured()
  : registry(g_node->error_manager.all_errors),
    actions(g_node->node_actions.begin(), g_node->node_actions.end()),
    upload_client(g_error_upload_client),
    task_center_client(g_node->task_center_client),
    bottom_operate_client(g_node->bottom_operate_client),
    estop_client(g_node->estop_client),
    service_ctrl_client(g_node->service_ctrl_client),
    tree_xml(g_node->tree_xml)
  {
  }

  const ErrorMap registry;
  const std::map<std::string, std::shared_ptr<NonRepeatNodeAction>> actions;
  const std::shared_ptr<ErrorUploadClient> upload_client;
  const std::shared_ptr<void> task_center_client;
  const std::shared_ptr<void> bottom_operate_client;
  const std::shared_ptr<void> estop_client;
  const std::shared_ptr<void> service_ctrl_client;
  const std::string tree_xml;
};

TEST(Reconfigure, ConfigureAfterCleanupFailsAndTheFirstConfigureStaysInUse)
{
  ASSERT_EQ(g_node->configure().id(), State::PRIMARY_STATE_INACTIVE);
  const Configured first;
  ASSERT_FALSE(first.registry.empty());
  ASSERT_TRUE(first.upload_client);

  ASSERT_EQ(g_node->cleanup().id(), State::PRIMARY_STATE_UNCONFIGURED);
  const auto mark = LogCapture::Size();
  const auto state = g_node->configure().id();

  // The declaration of the tree path throws and the lifecycle library's error
  // handling takes the transition over: the node never gets inactive again.
  EXPECT_NE(state, State::PRIMARY_STATE_INACTIVE);
  EXPECT_NE(state, State::PRIMARY_STATE_ACTIVE);
  EXPECT_EQ(
    LogCapture::Count("parameter 'main_tree_xml' has already been declared", mark), 1u);
  // Nothing after the first step ran: no tree path, no robot id read again.
  EXPECT_EQ(LogCapture::Count("tree_xml : ", mark), 0u);
  EXPECT_EQ(LogCapture::Count("robot id : ", mark), 0u);

  // No second registry, clients, actions or upload client.
  EXPECT_EQ(g_node->error_manager.all_errors, first.registry);
  EXPECT_EQ(
    (std::map<std::string, std::shared_ptr<NonRepeatNodeAction>>(
      g_node->node_actions.begin(), g_node->node_actions.end())), first.actions);
  EXPECT_EQ(g_node->task_center_client, first.task_center_client);
  EXPECT_EQ(g_node->bottom_operate_client, first.bottom_operate_client);
  EXPECT_EQ(g_node->estop_client, first.estop_client);
  EXPECT_EQ(g_node->service_ctrl_client, first.service_ctrl_client);
  EXPECT_EQ(g_node->tree_xml, first.tree_xml);
  EXPECT_EQ(g_error_upload_client, first.upload_client);

  // The first upload client's completion thread still finishes its calls:
  // the test parameters point it at a port where nothing listens.
  robot_api_server::AddMsgRemindReq request;
  request.set_robotid(first.upload_client->robot_id);
  request.set_msg("after the failed configure");
  const auto before_upload = LogCapture::Size();
  ASSERT_TRUE(first.upload_client->AddMsgRemind(request));
  EXPECT_TRUE(
    LogCapture::WaitFor(
      "ERROR ErrorCode: 101700014, ErrorUploadClient::AsyncCompleteRpc error code : 14,", 1,
      before_upload));
}

}  // namespace
}  // namespace exception_handle_center

int main(int argc, char ** argv)
{
  ::testing::InitGoogleTest(&argc, argv);
  // The test itself configures: the first configure is part of the case.
  ::testing::AddGlobalTestEnvironment(new node_process::NodeProcess(CORE_TEST_PARAMS, [] {}));
  return RUN_ALL_TESTS();
}
