// Copyright 2024 Brimvale robot software. Licensed under the Apache License 2.0.
//
// rcl's clock kinds, as rclcpp::Clock and rclcpp::Time take them.
#ifndef RCL__TIME_H_
#define RCL__TIME_H_

#include <stdint.h>

typedef enum rcl_clock_type_e
{
  RCL_CLOCK_UNINITIALIZED = 0,
  RCL_ROS_TIME,
  RCL_SYSTEM_TIME,
  RCL_STEADY_TIME
} rcl_clock_type_t;

typedef int64_t rcl_time_point_value_t;
typedef int64_t rcl_duration_value_t;

#endif  // RCL__TIME_H_
