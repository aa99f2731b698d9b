// Copyright 2024 Brimvale robot software. Licensed under the Apache License 2.0.
#include "rclcpp/context.hpp"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "logging_setup.hpp"
#include "rclcpp/detail/graph.hpp"
#include "rclcpp/detail/ros_arguments.hpp"

namespace rclcpp
{

namespace
{

// Function-local statics give the registry a defined construction order for use from any
// translation unit.
std::mutex &
contexts_mutex()
{
  static std::mutex mutex;
  return mutex;
}

// Holds weak pointers, so the registry never keeps a context alive; entries are pruned in init.
std::vector<std::weak_ptr<Context>> &
initialized_contexts()
{
  static std::vector<std::weak_ptr<Context>> contexts;
  return contexts;
}

}  // namespace

// A listener exists even before init, so get_graph_listener never returns null.
Context::Context()
: graph_listener_(std::make_shared<graph_listener::GraphListener>())
{}

Context::~Context()
{
  // Executors and sleepers of this context must not wait for a shutdown
  // that can no longer come.
  try {
    // shutdown returns false on an already shut-down context, and any exception is swallowed
    // because a destructor must not throw.
    shutdown("context destructor was called while still not shutdown");
  } catch (...) {
  }
}

void
Context::init(int argc, char const * const * argv, const rclcpp::InitOptions & init_options)
{
  std::vector<std::string> arguments;
  // A null argv yields no arguments, and a null entry becomes an empty string.
  for (int i = 0; i < argc && argv != nullptr; ++i) {
    arguments.emplace_back(argv[i] != nullptr ? argv[i] : "");
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // This first check fails fast before parsing. The second one below is still needed, because
    // another thread may initialize the context between the two locks.
    if (valid_) {
      throw ContextAlreadyInitialized();
    }
  }
  // Parse before changing any state, so that bad arguments leave the
  // context as it was.
  auto parsed = std::make_shared<detail::RosArguments>(detail::parse_ros_arguments(arguments));
  if (init_options.auto_initialize_logging()) {
    detail::configure_logging(*parsed);
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (valid_) {
      throw ContextAlreadyInitialized();
    }
    init_options_ = init_options;
    global_arguments_ = std::move(parsed);
    // A fresh listener replaces the one that the previous shutdown closed, so a context can be
    // initialized again after shutdown.
    graph_listener_ = std::make_shared<graph_listener::GraphListener>();
    shutdown_reason_.clear();
    valid_ = true;
  }
  std::lock_guard<std::mutex> lock(contexts_mutex());
  auto & contexts = initialized_contexts();
  // Drops dead contexts and any earlier entry for this one, so re-initializing does not list it
  // twice. weak_from_this needs the context to be owned by a shared_ptr to be found later.
  contexts.erase(
    std::remove_if(
      contexts.begin(), contexts.end(),
      [this](const std::weak_ptr<Context> & weak) {
        auto context = weak.lock();
        return !context || context.get() == this;
      }),
    contexts.end());
  contexts.push_back(weak_from_this());
}

bool
Context::is_valid() const
{
  std::lock_guard<std::mutex> lock(mutex_);
  return valid_;
}

const rclcpp::InitOptions &
Context::get_init_options() const
{
  return init_options_;
}

rclcpp::InitOptions
Context::get_init_options()
{
  std::lock_guard<std::mutex> lock(mutex_);
  return init_options_;
}

size_t
Context::get_domain_id() const
{
  return init_options_.get_domain_id();
}

std::string
Context::shutdown_reason() const
{
  std::lock_guard<std::mutex> lock(mutex_);
  return shutdown_reason_;
}

// Only the first call after init does the work and returns true; later calls return false.
// Callbacks and the listener are copied under the lock so the rest runs unlocked.
bool
Context::shutdown(const std::string & reason)
{
  std::vector<std::shared_ptr<OnShutdownCallback>> callbacks;
  graph_listener::GraphListener::SharedPtr graph_listener;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!valid_) {
      return false;
    }
    valid_ = false;
    shutdown_reason_ = reason;
    callbacks = on_shutdown_callbacks_;
    graph_listener = graph_listener_;
  }
  // The listener asks this context whether it is valid under its own lock.
  graph_listener->shutdown();
  // The callbacks run without the lock: they may ask this context anything.
  for (const auto & callback : callbacks) {
    (*callback)();
  }
  // Sleepers wake and return false; Graph::notify_change wakes wait_for_service loops, which then
  // see the invalid context and return false.
  interrupt_all_sleep_for();
  detail::Graph::get().notify_change();
  return true;
}

// The callback is registered without a handle being returned, so it cannot be removed later.
Context::OnShutdownCallback
Context::on_shutdown(OnShutdownCallback callback)
{
  add_on_shutdown_callback(callback);
  return callback;
}

// The handle keeps only a weak pointer, so removal matches the exact registered object rather than
// comparing the functions.
OnShutdownCallbackHandle
Context::add_on_shutdown_callback(OnShutdownCallback callback)
{
  auto callback_shared_ptr = std::make_shared<OnShutdownCallback>(std::move(callback));
  {
    std::lock_guard<std::mutex> lock(mutex_);
    on_shutdown_callbacks_.push_back(callback_shared_ptr);
  }
  OnShutdownCallbackHandle callback_handle;
  callback_handle.callback = callback_shared_ptr;
  return callback_handle;
}

// Returns false when the callback is already gone or not registered here, so removing twice is
// harmless.
bool
Context::remove_on_shutdown_callback(const OnShutdownCallbackHandle & callback_handle)
{
  std::lock_guard<std::mutex> lock(mutex_);
  auto callback_shared_ptr = callback_handle.callback.lock();
  if (callback_shared_ptr == nullptr) {
    return false;
  }
  auto it = std::find(
    on_shutdown_callbacks_.begin(), on_shutdown_callbacks_.end(), callback_shared_ptr);
  if (it == on_shutdown_callbacks_.end()) {
    return false;
  }
  on_shutdown_callbacks_.erase(it);
  return true;
}

std::vector<Context::OnShutdownCallback>
Context::get_on_shutdown_callbacks() const
{
  std::vector<OnShutdownCallback> callbacks;
  std::lock_guard<std::mutex> lock(mutex_);
  for (const auto & callback : on_shutdown_callbacks_) {
    callbacks.push_back(*callback);
  }
  return callbacks;
}

// The generation snapshot lets the predicate ignore spurious wake-ups. An interrupt while the
// context is still valid only pauses the sleep: for 100 ms interrupted at 30 ms, time_left is 70
// ms and the recursion sleeps it. Returns false if the context shut down, even if the time ran
// out.
bool
Context::sleep_for(const std::chrono::nanoseconds & nanoseconds)
{
  std::chrono::nanoseconds time_left = nanoseconds;
  {
    std::unique_lock<std::mutex> lock(interrupt_mutex_);
    auto start = std::chrono::steady_clock::now();
    const uint64_t generation = interrupt_generation_;
    // this will release the lock while waiting
    interrupt_condition_variable_.wait_for(
      lock, nanoseconds, [this, generation] {return interrupt_generation_ != generation;});
    time_left -= std::chrono::steady_clock::now() - start;
  }
  if (time_left > std::chrono::nanoseconds::zero() && this->is_valid()) {
    return sleep_for(time_left);
  }
  // Return true if the timeout elapsed successfully, otherwise false.
  return this->is_valid();
}

void
Context::interrupt_all_sleep_for()
{
  {
    std::lock_guard<std::mutex> lock(interrupt_mutex_);
    // The generation is bumped under the sleepers' mutex before notify_all, so a sleeper between
    // taking its snapshot and waiting cannot miss the interrupt.
    ++interrupt_generation_;
  }
  interrupt_condition_variable_.notify_all();
}

std::shared_ptr<const detail::RosArguments>
Context::get_global_arguments() const
{
  std::lock_guard<std::mutex> lock(mutex_);
  return global_arguments_;
}

graph_listener::GraphListener::SharedPtr
Context::get_graph_listener() const
{
  std::lock_guard<std::mutex> lock(mutex_);
  return graph_listener_;
}

// Lists every initialized context that is still alive; shutdown does not remove entries, so
// shut-down contexts appear too.
std::vector<Context::SharedPtr>
get_contexts()
{
  std::vector<Context::SharedPtr> contexts;
  std::lock_guard<std::mutex> lock(contexts_mutex());
  for (const auto & weak : initialized_contexts()) {
    if (auto context = weak.lock()) {
      contexts.push_back(context);
    }
  }
  return contexts;
}

}  // namespace rclcpp
