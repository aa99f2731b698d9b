// Configure time and resident memory against the number of configured
// errors. Configure runs once per process, so each size runs in a child
// process: `core_configure_bench` runs 100, 1000 and 5000; `core_configure_bench
// N` runs one size and prints one line.

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "rclcpp/rclcpp.hpp"
#include "rcutils/logging.h"

#include "exception_handle_center/exception_handle_center.hpp"
#include "exception_handle_center/grpc/error_upload.hpp"

namespace
{

long RssKiB()
{
  std::ifstream status("/proc/self/status");
  std::string key;
  while (status >> key) {
    if (key == "VmRSS:") {
      long value = 0;
      status >> value;
      return value;
    }
  }
  return -1;
}

// Realistic errors: every third one speaks and uploads in two statuses, some
// lock the wheels with two recovery conditions, the rest only display.
std::string WriteParams(int count)
{
  const std::string path = "/tmp/core_configure_bench_" + std::to_string(count) + ".yaml";
  std::ofstream out(path);
  out << "/**:\n  ros__parameters:\n    error_upload_server_crt: \"\"\n"
      << "    error_upload_server_address: \"127.0.0.1:9\"\n    error_code_list: [";
  // The last error comes from the diagnosis list (an empty list has no type).
  for (int i = 0; i + 1 < count; ++i) {
    out << (i ? ", " : "") << 100000 + i;
  }
  out << "]\n    diag_event_list: [" << 100000 + count - 1 << "]\n";
  for (int i = 0; i < count; ++i) {
    const int n = 100000 + i;
    out << "    " << n << "_level: " << i % 4 << "\n";
    if (i % 3 == 0) {
      for (const char * infix : {"_idle_", "_no_2dmap_work_"}) {
        out << "    " << n << infix << "need_speak: true\n"
            << "    " << n << infix << "speak_content: \"fault " << n << "\"\n"
            << "    " << n << infix << "need_upload: true\n"
            << "    " << n << infix << "upload_content: \"fault " << n << " upload\"\n";
      }
    } else if (i % 3 == 1) {
      out << "    " << n << "_2dmap_need_lock_wheel: true\n"
          << "    " << n << "_recovery_cloud_not_need_lock: true\n"
          << "    " << n << "_recovery_when_diag_fail_remove: true\n";
    } else {
      out << "    " << n << "_need_display: true\n"
          << "    " << n << "_display_content: \"fault " << n << "\"\n";
    }
  }
  return path;
}

int RunOne(int count, char * program)
{
  const std::string params = WriteParams(count);
  const char * args[] = {program, "--ros-args", "--params-file", params.c_str()};
  rclcpp::init(4, args);
  rcutils_logging_set_default_logger_level(RCUTILS_LOG_SEVERITY_WARN);
  using exception_handle_center::g_node;
  g_node = std::make_shared<exception_handle_center::ExceptionHandleCenter>();
  const long rss_before = RssKiB();
  const auto start = std::chrono::steady_clock::now();
  const auto state = g_node->configure().id();
  const auto elapsed = std::chrono::steady_clock::now() - start;
  const long rss_after = RssKiB();
  std::printf(
    "errors %5d  parameters %7zu  configure %8.1f ms  rss %7ld KiB (+%ld KiB)  state %u\n",
    count, g_node->list_parameters({}, 0).names.size(),
    std::chrono::duration<double, std::milli>(elapsed).count(), rss_after,
    rss_after - rss_before, static_cast<unsigned>(state));
  std::fflush(stdout);
  exception_handle_center::ReleaseErrorUploadClient();
  g_node.reset();
  rclcpp::shutdown();
  return 0;
}

}  // namespace

int main(int argc, char ** argv)
{
  setenv("AMENT_PREFIX_PATH", CORE_TEST_PREFIX, 1);
  if (argc > 1) {
    return RunOne(std::atoi(argv[1]), argv[0]);
  }
  for (const char * count : {"100", "1000", "5000"}) {
    const pid_t pid = fork();
    if (pid == 0) {
      execl("/proc/self/exe", argv[0], count, static_cast<char *>(nullptr));
      _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
  }
  return 0;
}
