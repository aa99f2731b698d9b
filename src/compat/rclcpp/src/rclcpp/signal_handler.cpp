// Copyright 2024 Brimvale robot software. Licensed under the Apache License 2.0.
#include "signal_handler.hpp"

#include <cerrno>
#include <cstring>

#include "rclcpp/context.hpp"
#include "rclcpp/logging.hpp"

namespace rclcpp
{
namespace detail
{

SignalHandler &
SignalHandler::get()
{
  // One instance per process; the static local is constructed on first use, including from the
  // signal handler.
  static SignalHandler instance;
  return instance;
}

SignalHandler::SignalHandler()
{
  // Process-private semaphore starting at 0; each post is one signal or one stop request for the
  // deferred thread.
  sem_init(&semaphore_, 0, 0);
}

SignalHandler::~SignalHandler()
{
  // Uninstalling stops and joins the deferred thread before the semaphore it waits on is
  // destroyed.
  uninstall();
  sem_destroy(&semaphore_);
}

bool
SignalHandler::install(SignalHandlerOptions options)
{
  std::lock_guard<std::mutex> lock(install_mutex_);
  // A second install leaves the current one unchanged; None reports success but installs nothing
  // and leaves installed_ false.
  if (installed_) {
    return false;
  }
  if (options == SignalHandlerOptions::None) {
    return true;
  }
  // A deferred thread of an earlier installation that could not be joined
  // (it uninstalled itself) is collected here.
  if (deferred_thread_.joinable()) {
    deferred_thread_.join();
  }
  // stop_ is cleared before the new thread starts, or it would exit on its first wake-up after an
  // earlier uninstall.
  stop_.store(false);
  deferred_thread_ = std::thread(&SignalHandler::deferred_signal_handler, this);

  struct sigaction action {};
  action.sa_sigaction = &SignalHandler::signal_handler;
  // SA_SIGINFO is needed to receive siginfo and context, which are forwarded to a previous
  // three-argument handler.
  action.sa_flags = SA_SIGINFO;
  sigemptyset(&action.sa_mask);
  if (options == SignalHandlerOptions::All || options == SignalHandlerOptions::SigInt) {
    // The previous action is kept for chaining in signal_handler and for restoring in uninstall.
    sigaction(SIGINT, &action, &old_sigint_);
  }
  if (options == SignalHandlerOptions::All || options == SignalHandlerOptions::SigTerm) {
    sigaction(SIGTERM, &action, &old_sigterm_);
  }
  options_ = options;
  installed_ = true;
  return true;
}

bool
SignalHandler::uninstall()
{
  std::lock_guard<std::mutex> lock(install_mutex_);
  if (!installed_) {
    return false;
  }
  // Put the previous handlers back, unless the program has installed its own
  // handler since: that one stays.
  auto restore = [](int signum, const struct sigaction & previous) {
      struct sigaction current {};
      sigaction(signum, nullptr, &current);
      // Restores the previous action only while the current one is still this class's handler.
      if ((current.sa_flags & SA_SIGINFO) &&
        current.sa_sigaction == &SignalHandler::signal_handler)
      {
        sigaction(signum, &previous, nullptr);
      }
    };
  if (options_ == SignalHandlerOptions::All || options_ == SignalHandlerOptions::SigInt) {
    restore(SIGINT, old_sigint_);
  }
  if (options_ == SignalHandlerOptions::All || options_ == SignalHandlerOptions::SigTerm) {
    restore(SIGTERM, old_sigterm_);
  }
  installed_ = false;
  options_ = SignalHandlerOptions::None;
  // Handlers are restored before the thread stops; install_mutex_ stays held through the join.
  stop_deferred_thread();
  return true;
}

void
SignalHandler::stop_deferred_thread()
{
  // stop_ is set before the post, so the woken thread returns instead of shutting contexts down;
  // if the deferred thread itself calls this, the join is skipped and left to install.
  stop_.store(true);
  sem_post(&semaphore_);
  if (deferred_thread_.joinable() && deferred_thread_.get_id() != std::this_thread::get_id()) {
    deferred_thread_.join();
  }
}

bool
SignalHandler::is_installed()
{
  std::lock_guard<std::mutex> lock(install_mutex_);
  return installed_;
}

SignalHandlerOptions
SignalHandler::get_current_signal_handler_options()
{
  std::lock_guard<std::mutex> lock(install_mutex_);
  return options_;
}

void
SignalHandler::call_previous_handler(
  const struct sigaction & previous, int signum, siginfo_t * info, void * context)
{
  // Never chain to ourselves (a program may have put our handler back by hand).
  if (previous.sa_sigaction == &SignalHandler::signal_handler) {
    return;
  }
  // A three-argument previous handler gets the full signal data; a one-argument one gets only the
  // number; SIG_DFL and SIG_IGN are not acted on, so the default action is not taken here.
  if (previous.sa_flags & SA_SIGINFO) {
    if (previous.sa_sigaction != nullptr) {
      previous.sa_sigaction(signum, info, context);
    }
  } else if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN &&
    previous.sa_handler != nullptr)
  {
    previous.sa_handler(signum);
  }
}

void
SignalHandler::signal_handler(int signum, siginfo_t * info, void * context)
{
  auto & instance = SignalHandler::get();
  // Only an atomic store and sem_post run in signal context; with two quick signals both wake-ups
  // log the later signal number.
  instance.last_signal_.store(signum);
  sem_post(&instance.semaphore_);
  if (signum == SIGINT) {
    call_previous_handler(instance.old_sigint_, signum, info, context);
  } else if (signum == SIGTERM) {
    call_previous_handler(instance.old_sigterm_, signum, info, context);
  }
}

void
SignalHandler::deferred_signal_handler()
{
  while (true) {
    if (sem_wait(&semaphore_) != 0) {
      // A wait interrupted by a signal is retried; any other failure ends the thread.
      if (errno == EINTR) {
        continue;
      }
      return;
    }
    // Checked after every wake-up, so a post from stop_deferred_thread ends the loop.
    if (stop_.load()) {
      return;
    }
    RCLCPP_INFO(
      rclcpp::get_logger("rclcpp"), "signal_handler(signum=%d)", last_signal_.load());
    // Only contexts whose init options ask for shutdown on signal are shut down.
    for (const auto & context : rclcpp::get_contexts()) {
      if (context->get_init_options().shutdown_on_signal) {
        context->shutdown("signal handler");
      }
    }
  }
}

}  // namespace detail
}  // namespace rclcpp
