// Configure-time cost of building the error registry for many configured
// errors: wall time of ErrorManager::Init, the resident memory it adds, and
// the heap that the registry itself keeps once the node's parameter store
// is gone (the declared parameters are most of the cost). Each size runs in
// a child process of its own so that the figures do not share an allocator
// with the previous run.
//
//   error_registry_bench [ERRORS ...]      (default: 100 1000 5000)

#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "rclcpp/rclcpp.hpp"
#include "rclcpp_lifecycle/lifecycle_node.hpp"

#include "exception_handle_center/error/error_manager.hpp"
#include "exception_handle_center/exception_handle_center.hpp"

namespace
{

long ResidentKiB()
{
  std::ifstream statm("/proc/self/statm");
  long size = 0;
  long resident = 0;
  statm >> size >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

long HeapInUseKiB()
{
  return static_cast<long>(mallinfo2().uordblks / 1024);
}

// A realistic mix: every error speaks and uploads when idle, locks the wheels
// and displays a text while working, and is released by the cloud.
std::vector<rclcpp::Parameter> Configuration(int errors)
{
  std::vector<int64_t> error_codes;
  std::vector<int64_t> diag_events;
  std::vector<rclcpp::Parameter> overrides;
  for (int i = 0; i < errors; ++i) {
    const int errornum = 100000 + i;
    (i % 2 == 0 ? error_codes : diag_events).push_back(errornum);
    const std::string n = std::to_string(errornum);
    overrides.emplace_back(n + "_idle_need_speak", true);
    overrides.emplace_back(n + "_idle_speak_content", "Fault " + n + ", please call support");
    overrides.emplace_back(n + "_idle_need_upload", true);
    overrides.emplace_back(n + "_idle_upload_content", "fault " + n);
    for (const char * infix : {"_no_2dmap_work_", "_2dmap_"}) {
      overrides.emplace_back(n + infix + "need_lock_wheel", true);
      overrides.emplace_back(n + infix + "need_display", true);
      overrides.emplace_back(n + infix + "display_content", "Fault " + n);
    }
    overrides.emplace_back(n + "_level", int64_t{2});
    overrides.emplace_back(n + "_recovery_cloud_not_need_lock", true);
  }
  overrides.emplace_back("error_code_list", error_codes);
  overrides.emplace_back("diag_event_list", diag_events);
  return overrides;
}

int Measure(int errors, char * program)
{
  char * ros_args[] = {program};
  rclcpp::init(1, ros_args);
  exception_handle_center::g_node =
    std::make_shared<exception_handle_center::ExceptionHandleCenter>();

  const long rss_start = ResidentKiB();
  const long heap_before_node = HeapInUseKiB();
  auto node = std::make_shared<rclcpp_lifecycle::LifecycleNode>(
    "registry_bench",
    rclcpp::NodeOptions().use_global_arguments(false).parameter_overrides(Configuration(errors)));
  const long rss_node = ResidentKiB();

  exception_handle_center::ErrorManager manager;
  const auto start = std::chrono::steady_clock::now();
  manager.Init(node);
  const auto end = std::chrono::steady_clock::now();
  const long rss_registry = ResidentKiB();

  const size_t parameters = node->list_parameters({}, 0).names.size();
  const long heap_with_node = HeapInUseKiB();
  node.reset();
  const long heap_registry_only = HeapInUseKiB();

  std::printf(
    "errors %5d  parameters %7zu  Init %8.2f ms (%5.1f us/error)  "
    "RSS added: overrides %6ld KiB, Init %6ld KiB (%5.2f KiB/error)  "
    "registry alone after the node is gone: ~%5.2f KiB/error (heap %ld KiB freed)\n",
    errors, parameters,
    std::chrono::duration<double, std::milli>(end - start).count(),
    std::chrono::duration<double, std::micro>(end - start).count() / errors,
    rss_node - rss_start, rss_registry - rss_node,
    static_cast<double>(rss_registry - rss_node) / errors,
    static_cast<double>(heap_registry_only - heap_before_node) / errors,
    heap_with_node - heap_registry_only);
  std::fflush(stdout);

  exception_handle_center::g_node.reset();
  rclcpp::shutdown();
  return manager.all_errors.size() == static_cast<size_t>(errors) + 1 ? 0 : 1;
}

}  // namespace

int main(int argc, char ** argv)
{
  std::vector<int> sizes;
  for (int i = 1; i < argc; ++i) {
    sizes.push_back(std::atoi(argv[i]));
  }
  if (sizes.empty()) {
    sizes = {100, 1000, 5000};
  }
  int failures = 0;
  for (const int errors : sizes) {
    const pid_t child = fork();
    if (child == 0) {
      std::_Exit(Measure(errors, argv[0]));
    }
    int status = 0;
    waitpid(child, &status, 0);
    failures += (WIFEXITED(status) && WEXITSTATUS(status) == 0) ? 0 : 1;
  }
  return failures == 0 ? 0 : 1;
}
