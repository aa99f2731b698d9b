// Copyright 2024 Brimvale robot software. Licensed under the Apache License 2.0.
#include "rclcpp/init_options.hpp"

namespace rclcpp
{

// Holds init settings: an allocator, a logging flag and a domain id, with chaining only on the
// logging setter.
InitOptions::InitOptions(rcl_allocator_t allocator)
: allocator_(allocator)
{}

bool
InitOptions::auto_initialize_logging() const
{
  return initialize_logging_;
}

InitOptions &
InitOptions::auto_initialize_logging(bool initialize_logging)
{
  initialize_logging_ = initialize_logging;
  return *this;
}

void
InitOptions::set_domain_id(size_t domain_id)
{
  domain_id_ = domain_id;
}

size_t
InitOptions::get_domain_id() const
{
  return domain_id_;
}

void
InitOptions::use_default_domain_id()
{
  // Resetting to the default stores 0, the same as calling set_domain_id(0).
  domain_id_ = 0;
}

const rcl_allocator_t &
InitOptions::get_allocator() const
{
  return allocator_;
}

}  // namespace rclcpp
