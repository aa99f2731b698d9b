// Copyright 2024 Brimvale robot software. Licensed under the Apache License 2.0.
//
// rcl's allocator is rcutils' allocator; InitOptions and NodeOptions take one.
#ifndef RCL__ALLOCATOR_H_
#define RCL__ALLOCATOR_H_

#include "rcutils/allocator.h"

typedef rcutils_allocator_t rcl_allocator_t;
#define rcl_get_default_allocator rcutils_get_default_allocator

#endif  // RCL__ALLOCATOR_H_
