// The built executable as the robot's supervisor sees it: a start that cannot
// work ends with status 255, the reason in the log and the line on standard
// output; a started node ends at once on SIGINT.

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>
#include <string>
#include <vector>

namespace
{

using namespace std::chrono_literals;

std::string ReadFile(const std::string & path)
{
  std::ifstream in(path);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

// Writes a parameter file: the test parameters, less the lines whose key is
// in `drop`, plus `extra` lines.
std::string WriteParams(
  const std::string & name, const std::vector<std::string> & drop,
  const std::vector<std::string> & extra)
{
  std::istringstream base(ReadFile(CORE_TEST_PARAMS));
  const std::string path = ::testing::TempDir() + "core_process_" + name + ".yaml";
  std::ofstream out(path);
  std::string line;
  while (std::getline(base, line)) {
    bool dropped = false;
    for (const auto & key : drop) {
      dropped = dropped || line.find("    " + key + ":") == 0;
    }
    if (!dropped) {
      out << line << "\n";
    }
  }
  for (const auto & added : extra) {
    out << "    " << added << "\n";
  }
  return path;
}

struct Child
{
  pid_t pid{-1};
  int out_fd{-1};
  int err_fd{-1};
  // The signal probe's reports: one byte, the signal's number, per handler
  // the node installed with signal().
  int probe_fd{-1};
  std::string out;
  std::string err;
  std::string handlers;
  int status{0};
  bool exited{false};
};

// Appends `value` to the child's environment variable `name`, after
// `separator` when it is set already.
void AppendToEnv(const char * name, const std::string & value, const char * separator)
{
  const char * const current = std::getenv(name);
  const std::string joined =
    (current != nullptr && *current != '\0') ? current + std::string(separator) + value : value;
  setenv(name, joined.c_str(), 1);
}

Child Start(const std::string & params_file)
{
  int out_pipe[2];
  int err_pipe[2];
  int probe_pipe[2];
  EXPECT_EQ(pipe(out_pipe), 0);
  EXPECT_EQ(pipe(err_pipe), 0);
  EXPECT_EQ(pipe(probe_pipe), 0);
  Child run;
  run.pid = fork();
  if (run.pid == 0) {
    dup2(out_pipe[1], STDOUT_FILENO);
    dup2(err_pipe[1], STDERR_FILENO);
    close(out_pipe[0]);
    close(err_pipe[0]);
    close(probe_pipe[0]);
    // The test process runs no other thread: changing the environment here
    // is safe.
    setenv("CORE_SIGNAL_PROBE_FD", std::to_string(probe_pipe[1]).c_str(), 1);
    AppendToEnv("LD_PRELOAD", CORE_SIGNAL_PROBE, ":");
    // AddressSanitizer wants its runtime first among the loaded libraries.
    AppendToEnv("ASAN_OPTIONS", "verify_asan_link_order=0", ":");
    execl(
      CORE_NODE_EXECUTABLE, CORE_NODE_EXECUTABLE, "--ros-args", "--params-file",
      params_file.c_str(), static_cast<char *>(nullptr));
    _exit(127);
  }
  close(out_pipe[1]);
  close(err_pipe[1]);
  close(probe_pipe[1]);
  run.out_fd = out_pipe[0];
  run.err_fd = err_pipe[0];
  run.probe_fd = probe_pipe[0];
  return run;
}

// Reads the child's output and probe reports until `done` holds, the child
// ends, or the deadline passes. True when `done` holds at the end.
template<typename Predicate>
bool PumpUntil(Child & run, Predicate done, std::chrono::seconds deadline = 60s)
{
  const auto end = std::chrono::steady_clock::now() + deadline;
  while (std::chrono::steady_clock::now() < end && !done(run)) {
    pollfd fds[3] = {{run.out_fd, POLLIN, 0}, {run.err_fd, POLLIN, 0}, {run.probe_fd, POLLIN, 0}};
    std::string * const into[3] = {&run.out, &run.err, &run.handlers};
    const int ready = poll(fds, 3, 100);
    bool open = false;
    for (int i = 0; i < 3 && ready > 0; ++i) {
      if (fds[i].revents & (POLLIN | POLLHUP)) {
        char buffer[4096];
        const ssize_t n = read(fds[i].fd, buffer, sizeof(buffer));
        if (n > 0) {
          into[i]->append(buffer, static_cast<std::size_t>(n));
          open = true;
        }
      } else {
        open = true;
      }
    }
    if (ready > 0 && !open) {
      break;  // every pipe closed: the child has gone
    }
  }
  return done(run);
}

// Reads the child's output until `until` appears in its standard error, the
// child ends, or the deadline passes. True when `until` was seen (or, with an
// empty `until`, when the child has ended).
bool Pump(Child & run, const std::string & until, std::chrono::seconds deadline = 60s)
{
  if (until.empty()) {
    PumpUntil(run, [](const Child &) {return false;}, deadline);
    return true;
  }
  return PumpUntil(
    run, [&until](const Child & child) {return child.err.find(until) != std::string::npos;},
    deadline);
}

// True once the node has put its own handler for `signal_number` in place.
bool WaitForHandler(Child & run, int signal_number)
{
  return PumpUntil(
    run, [signal_number](const Child & child) {
      return child.handlers.find(static_cast<char>(signal_number)) != std::string::npos;
    });
}

// Counts the process's threads whose name starts with `name` (threads take
// the program's name, cut to 15 characters, unless they set their own).
bool WaitForThreads(pid_t pid, const std::string & name, std::size_t count)
{
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  const auto end = std::chrono::steady_clock::now() + 60s;
  while (std::chrono::steady_clock::now() < end) {
    std::size_t found = 0;
    DIR * dir = opendir(tasks.c_str());
    if (dir == nullptr) {
      return false;
    }
    while (const dirent * entry = readdir(dir)) {
      if (entry->d_name[0] != '.' &&
        ReadFile(tasks + "/" + entry->d_name + "/comm").rfind(name, 0) == 0)
      {
        ++found;
      }
    }
    closedir(dir);
    if (found >= count) {
      return true;
    }
    std::this_thread::sleep_for(10ms);
  }
  return false;
}

void Reap(Child & run)
{
  int status = 0;
  for (int i = 0; i < 600; ++i) {
    if (waitpid(run.pid, &status, WNOHANG) == run.pid) {
      run.status = status;
      run.exited = true;
      break;
    }
    std::this_thread::sleep_for(100ms);
  }
  if (!run.exited) {
    kill(run.pid, SIGKILL);
    waitpid(run.pid, &run.status, 0);
  }
  close(run.out_fd);
  close(run.err_fd);
  close(run.probe_fd);
}

TEST(Process, StartsThatCannotWorkEndWithStatus255)
{
  struct Case
  {
    const char * name;
    std::vector<std::string> drop;
    std::vector<std::string> extra;
    std::vector<std::string> errors;  // expected on standard error
  };
  const Case cases[] = {
    {"empty_tree_path", {}, {"main_tree_xml: \"\""},
      {"ErrorCode: 101700003, tree_xml is null",
        "ErrorCode: 101700001, Task center is not configured"}},
    {"missing_error_code_list", {"error_code_list"}, {},
      {"ErrorCode: 101700001, Task center is not configured"}},
    {"wrong_typed_error_code_list", {"error_code_list"}, {"error_code_list: \"4101\""},
      {"ErrorCode: 101700001, Task center is not configured"}},
    {"wrong_typed_error_key", {}, {"4102_need_upload: \"yes\""},
      {"ErrorCode: 101700001, Task center is not configured"}},
    {"number_listed_twice", {"diag_event_list"}, {"diag_event_list: [4102]"},
      {"ErrorCode: 101700001, Task center is not configured"}},
    {"missing_tree_file", {}, {"main_tree_xml: \"/core_trees/no_such_tree.xml\""},
      {"ErrorCode: 101700002, Task center is not activated"}},
    {"malformed_tree_file", {}, {"main_tree_xml: \"/core_trees/malformed_tree.txt\""},
      {"ErrorCode: 101700002, Task center is not activated"}},
    {"unknown_node_id", {}, {"main_tree_xml: \"/core_trees/unknown_id_tree.xml\""},
      {"ErrorCode: 101700002, Task center is not activated"}},
    {"negative_worker_count", {}, {"error_handler_thread_num: -2"},
      {"ErrorCode: 101700031, error_handler_thread_num is -2",
        "ErrorCode: 101700002, Task center is not activated"}},
  };
  for (const auto & c : cases) {
    SCOPED_TRACE(c.name);
    Child run = Start(WriteParams(c.name, c.drop, c.extra));
    Pump(run, "");
    Reap(run);
    ASSERT_TRUE(run.exited);
    ASSERT_TRUE(WIFEXITED(run.status)) << run.err;
    EXPECT_EQ(WEXITSTATUS(run.status), 255) << run.err;
    EXPECT_EQ(run.out, "exception handle center init failed\n");
    for (const auto & error : c.errors) {
      EXPECT_NE(run.err.find(error), std::string::npos) << error << "\n" << run.err;
    }
    EXPECT_EQ(run.err.find("ExceptionHandleCenter activated"), std::string::npos);
  }
}

TEST(Process, SigintAfterStartUpKillsTheProcess)
{
  // The installed tree with the system's node types, as on the robot.
  Child run = Start(WriteParams("started", {}, {}));
  ASSERT_TRUE(Pump(run, "ExceptionHandleCenter activated")) << run.err;
  // The activation line comes before start-up has replaced ROS's signal
  // handling: wait until main has put its SIGINT handler in place, and for
  // the executor's threads, which start right after (at least the main
  // thread, the three workers and seven more executor threads; the
  // middleware may add threads of the same name).
  ASSERT_TRUE(WaitForHandler(run, SIGINT)) << run.err;
  ASSERT_TRUE(WaitForThreads(run.pid, "exception_handl", 11));
  const auto lines_before = run.err.size();
  ASSERT_EQ(kill(run.pid, SIGINT), 0);
  Pump(run, "");
  Reap(run);
  ASSERT_TRUE(run.exited);
  ASSERT_TRUE(WIFSIGNALED(run.status));
  EXPECT_EQ(WTERMSIG(run.status), SIGKILL);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err.size(), lines_before) << run.err.substr(lines_before);
}

}  // namespace
