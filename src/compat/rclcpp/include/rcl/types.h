// Copyright 2024 Brimvale robot software. Licensed under the Apache License 2.0.
//
// rcl's return codes, carried by rclcpp's RCL exceptions.
#ifndef RCL__TYPES_H_
#define RCL__TYPES_H_

#include "rmw/types.h"

typedef rmw_ret_t rcl_ret_t;
#define RCL_RET_OK 0
#define RCL_RET_ERROR 1
#define RCL_RET_TIMEOUT 2
#define RCL_RET_ALREADY_INIT 100
#define RCL_RET_NOT_INIT 101
#define RCL_RET_INVALID_ARGUMENT 11
#define RCL_RET_INVALID_ROS_ARGS 1010
#define RCL_RET_NODE_INVALID 200

#endif  // RCL__TYPES_H_
