// Copyright 2024 Brimvale robot software. Licensed under the Apache License 2.0.
#include "rclcpp/utilities.hpp"

#include <string>
#include <vector>

#include "rclcpp/contexts/default_context.hpp"
#include "rclcpp/detail/ros_arguments.hpp"
#include "signal_handler.hpp"

namespace rclcpp
{

// The global default context is initialized first. If that throws, for example because the context
// is already initialized, signal handlers are not installed.
void
init(
  int argc,
  char const * const * argv,
  const InitOptions & init_options,
  SignalHandlerOptions signal_handler_options)
{
  using rclcpp::contexts::get_global_default_context;
  get_global_default_context()->init(argc, argv, init_options);
  // Install the signal handlers.
  install_signal_handlers(signal_handler_options);
}

// This and the next three functions delegate to the single SignalHandler instance returned by
// get().
bool
install_signal_handlers(SignalHandlerOptions signal_handler_options)
{
  return detail::SignalHandler::get().install(signal_handler_options);
}

bool
signal_handlers_installed()
{
  return detail::SignalHandler::get().is_installed();
}

SignalHandlerOptions
get_current_signal_handler_options()
{
  return detail::SignalHandler::get().get_current_signal_handler_options();
}

bool
uninstall_signal_handlers()
{
  return detail::SignalHandler::get().uninstall();
}

// init runs first, so invalid ROS arguments throw before anything is removed; the same argv is
// then parsed a second time to strip them.
std::vector<std::string>
init_and_remove_ros_arguments(
  int argc,
  char const * const * argv,
  const InitOptions & init_options)
{
  init(argc, argv, init_options);
  return remove_ros_arguments(argc, argv);
}

// argv[0] is copied too, so the program name stays first: "prog plain --ros-args -p value:=2 --
// after" yields prog, plain, after.
std::vector<std::string>
remove_ros_arguments(int argc, char const * const * argv)
{
  std::vector<std::string> arguments;
  for (int i = 0; i < argc; ++i) {
    arguments.emplace_back(argv[i]);
  }
  return detail::parse_ros_arguments(arguments).non_ros_arguments;
}

// A null context means the global default context, as in on_shutdown and sleep_for below.
bool
ok(Context::SharedPtr context)
{
  using rclcpp::contexts::get_global_default_context;
  if (nullptr == context) {
    context = get_global_default_context();
  }
  return context->is_valid();
}

// Signal handlers are uninstalled only when the context being shut down is the global default one;
// the return value is that of the context's own shutdown.
bool
shutdown(Context::SharedPtr context, const std::string & reason)
{
  using rclcpp::contexts::get_global_default_context;
  auto default_context = get_global_default_context();
  if (nullptr == context) {
    context = default_context;
  }
  bool ret = context->shutdown(reason);
  if (context == default_context) {
    uninstall_signal_handlers();
  }
  return ret;
}

void
on_shutdown(std::function<void()> callback, Context::SharedPtr context)
{
  using rclcpp::contexts::get_global_default_context;
  if (nullptr == context) {
    context = get_global_default_context();
  }
  context->on_shutdown(callback);
}

bool
sleep_for(const std::chrono::nanoseconds & nanoseconds, Context::SharedPtr context)
{
  using rclcpp::contexts::get_global_default_context;
  if (nullptr == context) {
    context = get_global_default_context();
  }
  return context->sleep_for(nanoseconds);
}

const char *
get_c_string(const char * string_in)
{
  return string_in;
}

// The pointer belongs to string_in and stays valid only while that string lives unmodified.
const char *
get_c_string(const std::string & string_in)
{
  return string_in.c_str();
}

}  // namespace rclcpp
