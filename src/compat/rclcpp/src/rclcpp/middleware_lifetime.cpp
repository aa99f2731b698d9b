// Copyright 2024 Brimvale robot software. Licensed under the Apache License 2.0.
#include "rclcpp/detail/middleware_lifetime.hpp"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace rclcpp
{
namespace detail
{

namespace
{

// Constant-initialised and trivially destructible: still readable while the
// statics of every translation unit are being destroyed.
std::atomic<bool> g_middleware_gone{false};

/// Its destructor marks the moment static destruction reaches the middleware.
struct MiddlewareStatics
{
  MiddlewareStatics() = default;
  MiddlewareStatics(const MiddlewareStatics &) = delete;
  MiddlewareStatics & operator=(const MiddlewareStatics &) = delete;
  ~MiddlewareStatics() {g_middleware_gone.store(true);}
};

}  // namespace

void
middleware_started()
{
  // Made on the first call, so destroyed before every static made earlier.
  static MiddlewareStatics statics;
  (void)statics;
}

void
abort_if_middleware_gone(const char * entity, const char * name)
{
  if (!g_middleware_gone.load()) {
    return;
  }
  std::fprintf(
    stderr,
    "rclcpp: %s '%s' destroyed during static destruction, after the middleware was shut "
    "down. ROS 2's default middleware crashes here (SIGSEGV). Release every node and its "
    "publishers, subscriptions, services and clients before exit() is called or main() "
    "returns.\n",
    entity, name);
  std::fflush(stderr);
  std::abort();
}

}  // namespace detail
}  // namespace rclcpp
