// The upload client against a real gRPC server on 127.0.0.1: credentials,
// completion logging, the robot id and shutting down with a call in flight.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "upload_test_support.hpp"

namespace exception_handle_center
{
namespace
{

using upload_test::CloudServer;
using upload_test::LogWindow;
using upload_test::NodeSession;
using upload_test::ScopedEnv;
using upload_test::ServerKind;
using upload_test::WaitFor;

// gRPC reads its default root certificates once per process, from this
// variable when it is set. With the test CA as the default root, a channel on
// the default roots reaches the TLS test server and one on any other roots
// does not, so each row shows which roots its channel got.
[[maybe_unused]] const bool kTestCaIsTheDefaultRoot = setenv(
  "GRPC_DEFAULT_SSL_ROOTS_FILE_PATH", upload_test::TlsFile("test_ca.crt").c_str(), 1) == 0;

constexpr const char * kSuccessLine = "Error upload success";
constexpr const char * kFailureCode = "ErrorCode: 101700014, ";
constexpr const char * kInsecureLine =
  "ErrorCode: 100500041, No file or no content in , use insecure credentials.";

robot_api_server::AddMsgRemindReq MakeRequest(const std::string & robot_id, int i)
{
  robot_api_server::AddMsgRemindReq request;
  request.set_robotid(robot_id);
  request.set_level(robot_api_server::MsgRemindLevelWarn);
  request.set_msg("\xE9\x94\x99\xE8\xAF\xAF\xE7\xA0\x81 : " + std::to_string(i) + ",x");
  return request;
}

std::size_t Outcomes(const LogWindow & log)
{
  return log.Count(kSuccessLine) + log.Count(kFailureCode);
}

enum class Expect { Success, Failure };

struct CredentialCase
{
  const char * name;
  bool server;          // false: nothing listens on the port
  ServerKind kind;
  std::string crt;      // value of "error_upload_server_crt"
  Expect expect;
  bool insecure_line;   // the plaintext fall-back is announced
};

class CredentialTest : public ::testing::TestWithParam<CredentialCase> {};

// Each call ends in exactly one line: INFO success, or ERROR 101700014 with
// the gRPC code. Only an empty path gives plaintext, and it says so.
TEST_P(CredentialTest, EachCallLogsOneOutcome)
{
  const CredentialCase & row = GetParam();
  ScopedEnv uuid("BRIMVALE_HARDWARE_UUID", upload_test::kUuid);
  std::unique_ptr<CloudServer> server;
  std::string address = "127.0.0.1:" + std::to_string(upload_test::UnusedPort());
  if (row.server) {
    server = std::make_unique<CloudServer>(row.kind);
    ASSERT_TRUE(server->Started());
    address = server->Address();
  }
  NodeSession session({upload_test::StringOverride("error_upload_server_crt", row.crt),
      upload_test::StringOverride("error_upload_server_address", address)});
  const LogWindow log;
  CreateErrorUploadClient();
  const auto client = g_error_upload_client;
  ASSERT_TRUE(client);

  constexpr int kCalls = 3;
  std::vector<robot_api_server::AddMsgRemindReq> sent;
  for (int i = 0; i < kCalls; ++i) {
    sent.push_back(MakeRequest(client->robot_id, i));
    ASSERT_TRUE(client->AddMsgRemind(sent.back()));
  }
  ASSERT_TRUE(WaitFor([&log] {return Outcomes(log) >= kCalls;}));
  // Joining the completion thread: nothing can be logged after this.
  ReleaseErrorUploadClient();

  if (row.expect == Expect::Success) {
    EXPECT_EQ(log.Count(kSuccessLine), static_cast<std::size_t>(kCalls));
    EXPECT_EQ(log.Count(kFailureCode), 0u);
    // Concurrent calls may arrive in any order; each arrives byte for byte.
    std::multiset<std::string> sent_bytes;
    std::multiset<std::string> received_bytes;
    for (const auto & request : sent) {
      sent_bytes.insert(request.SerializeAsString());
    }
    for (const auto & request : server->Service().Requests()) {
      received_bytes.insert(request.SerializeAsString());
      EXPECT_EQ(request.robotid(), upload_test::kRobotId);
    }
    EXPECT_EQ(received_bytes, sent_bytes);
  } else {
    EXPECT_EQ(log.Count(kSuccessLine), 0u);
    const auto failures = log.Matching(kFailureCode);
    ASSERT_EQ(failures.size(), static_cast<std::size_t>(kCalls));
    for (const auto & line : failures) {
      EXPECT_EQ(line.find("ErrorUploadClient::AsyncCompleteRpc error code : 0,"), std::string::npos);
      if (!row.server) {
        EXPECT_NE(line.find("AsyncCompleteRpc error code : 14, error_message : "), std::string::npos)
          << line;
      }
    }
  }
  EXPECT_EQ(log.Count(kInsecureLine), row.insecure_line ? 1u : 0u);
  // The certificate file is read, never echoed.
  EXPECT_EQ(log.Count("BEGIN CERTIFICATE"), 0u);
  // Nothing else is reported: a path naming no file, or an empty file, is no
  // error of its own.
  std::size_t errors = 0;
  for (const auto & line : log.Lines()) {
    EXPECT_NE(line.rfind("WARN ", 0), 0u) << line;
    errors += line.rfind("ERROR ", 0) == 0 ? 1 : 0;
  }
  const std::size_t outcome_errors = row.expect == Expect::Failure ? kCalls : 0;
  EXPECT_EQ(errors, outcome_errors + (row.insecure_line ? 1u : 0u));
}

INSTANTIATE_TEST_SUITE_P(
  Upload, CredentialTest,
  ::testing::Values(
    CredentialCase{"EmptyPathPlaintextServer", true, ServerKind::Plaintext, "",
      Expect::Success, true},
    CredentialCase{"TestCaTlsServer", true, ServerKind::Tls,
      upload_test::TlsFile("test_ca.crt"), Expect::Success, false},
    CredentialCase{"SystemBundleTlsServer", true, ServerKind::Tls,
      "/etc/ssl/certs/ca-certificates.crt", Expect::Failure, false},
    // TLS on the default roots, which here hold the test CA.
    CredentialCase{"MissingFileTlsServer", true, ServerKind::Tls,
      "/nonexistent/ca.crt", Expect::Success, false},
    CredentialCase{"EmptyFileTlsServer", true, ServerKind::Tls,
      upload_test::TlsFile("empty.crt"), Expect::Success, false},
    CredentialCase{"EmptyPathTlsServer", true, ServerKind::Tls, "", Expect::Failure, true},
    CredentialCase{"TestCaPlaintextServer", true, ServerKind::Plaintext,
      upload_test::TlsFile("test_ca.crt"), Expect::Failure, false},
    CredentialCase{"NoServerListening", false, ServerKind::Plaintext, "", Expect::Failure, true}),
  [](const ::testing::TestParamInfo<CredentialCase> & info) {return info.param.name;});

struct RobotIdCase
{
  const char * name;
  const char * uuid;         // nullptr: the device has no UUID
  const char * robot_id;     // nullptr: configure must fail
};

class RobotIdTest : public ::testing::TestWithParam<RobotIdCase> {};

TEST_P(RobotIdTest, GroupsTheDeviceUuid)
{
  const RobotIdCase & row = GetParam();
  ScopedEnv uuid("BRIMVALE_HARDWARE_UUID", row.uuid);
  ScopedEnv machine_id("BRIMVALE_HARDWARE_MACHINE_ID_FILE", "/nonexistent/machine-id");
  NodeSession session({upload_test::StringOverride("error_upload_server_crt", ""),
      upload_test::StringOverride(
        "error_upload_server_address", "127.0.0.1:" + std::to_string(upload_test::UnusedPort()))});
  const LogWindow log;

  if (row.robot_id) {
    CreateErrorUploadClient();
    ASSERT_TRUE(g_error_upload_client);
    EXPECT_EQ(g_error_upload_client->robot_id, row.robot_id);
    EXPECT_EQ(log.Count(std::string("robot id : ") + row.robot_id), 1u);
  } else {
    EXPECT_THROW(CreateErrorUploadClient(), std::out_of_range);
    EXPECT_FALSE(g_error_upload_client);
    EXPECT_EQ(log.Count("ErrorCode: 101700021, "), 1u);
    EXPECT_EQ(log.Count("robot id : "), 0u);
  }
}

INSTANTIATE_TEST_SUITE_P(
  Upload, RobotIdTest,
  ::testing::Values(
    RobotIdCase{"Full32", "a1b2c3d4e5f6a7b8c9d0e1f2a3b4c5d6",
      "a1b2c3d4-e5f6-a7b8-c9d0-e1f2a3b4c5d6"},
    RobotIdCase{"Exactly20", "0123456789ABCDEFabcd", "01234567-89AB-CDEF-abcd-"},
    RobotIdCase{"Long40", "0123456789abcdef0123456789abcdef01234567",
      "01234567-89ab-cdef-0123-456789abcdef01234567"},
    RobotIdCase{"Short19", "0123456789abcdef012", nullptr},
    RobotIdCase{"NoUuid", nullptr, nullptr}),
  [](const ::testing::TestParamInfo<RobotIdCase> & info) {return info.param.name;});

// A server that accepts a call and never answers must not hold the release:
// the call is cancelled, logged, and a later call is refused, not started on
// a queue that is shut down.
TEST(ErrorUploadShutdownTest, ReleaseCancelsCallInFlight)
{
  ScopedEnv uuid("BRIMVALE_HARDWARE_UUID", upload_test::kUuid);
  CloudServer server(ServerKind::Plaintext, /*hold=*/true);
  ASSERT_TRUE(server.Started());
  NodeSession session({upload_test::StringOverride("error_upload_server_crt", ""),
      upload_test::StringOverride("error_upload_server_address", server.Address())});
  const LogWindow log;
  CreateErrorUploadClient();
  const auto client = g_error_upload_client;
  ASSERT_TRUE(client->AddMsgRemind(MakeRequest(client->robot_id, 1)));
  ASSERT_TRUE(WaitFor([&server] {return server.Service().Requests().size() == 1;}));

  // A release that never returns is reported as a failure, not a hung run.
  std::thread release([] {ReleaseErrorUploadClient();});
  std::atomic<bool> returned{false};
  std::thread watchdog([&returned] {
      if (!WaitFor([&returned] {return returned.load();}, std::chrono::seconds(120))) {
        std::fprintf(stderr, "ReleaseErrorUploadClient did not return with a call in flight\n");
        std::_Exit(EXIT_FAILURE);
      }
    });
  release.join();
  returned = true;
  watchdog.join();

  EXPECT_FALSE(g_error_upload_client);
  const auto failures = log.Matching(kFailureCode);
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_NE(failures[0].find("AsyncCompleteRpc error code : 1, "), std::string::npos)
    << failures[0];
  EXPECT_FALSE(client->AddMsgRemind(MakeRequest(client->robot_id, 2)));
}

}  // namespace
}  // namespace exception_handle_center
