// The simulated robot must start the node exactly as the executable does, and
// main.cpp holds that start-up (Init) next to main() itself. Until Init moves
// into the node library, main.cpp is compiled here a second time with its
// main() renamed, so that there is one start-up to test and no copy of it.
//
// Every header main.cpp includes comes first, so the rename reaches only
// main.cpp's own text.
#include <pthread.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>

#include "lifecycle_msgs/msg/state.hpp"
#include "rclcpp/rclcpp.hpp"

#include "exception_handle_center/error_codes.hpp"
#include "exception_handle_center/exception_handle_center.hpp"
#include "exception_handle_center/grpc/error_upload.hpp"

#include "node_init.hpp"

#define main exception_handle_center_main
#include "../../src/exception_handle_center/main.cpp"
#undef main
