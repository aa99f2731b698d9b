// Preloaded (LD_PRELOAD) into the node's process by the process test. Every
// call of the C library's signal() is passed on, and then the signal's number
// is written as one byte to the file descriptor named by
// CORE_SIGNAL_PROBE_FD.
//
// main puts its own SIGINT and SIGTERM handlers in place with signal() once
// start-up has succeeded; ROS installs its handling with sigaction(), which is
// not watched. So the byte tells the test that a SIGINT from now on reaches the
// node's handler and not ROS's. Nothing else the process shows tells this
// apart: the activation line comes before it, and the middleware starts
// threads of its own, unnamed, at any time.

#include <dlfcn.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>

extern "C" sighandler_t signal(int signal_number, sighandler_t handler) noexcept
{
  using SignalFunction = sighandler_t (*)(int, sighandler_t);
  // Looked up at every call (a handful in a process's life): no state shared
  // between threads.
  const auto next = reinterpret_cast<SignalFunction>(dlsym(RTLD_NEXT, "signal"));
  if (next == nullptr) {
    return SIG_ERR;
  }
  const sighandler_t previous = next(signal_number, handler);
  const char * const fd = std::getenv("CORE_SIGNAL_PROBE_FD");
  if (previous != SIG_ERR && fd != nullptr) {
    const auto number = static_cast<unsigned char>(signal_number);
    // A test that has gone away no longer reads: nothing to do about it.
    [[maybe_unused]] const ssize_t written = write(std::atoi(fd), &number, 1);
  }
  return previous;
}
