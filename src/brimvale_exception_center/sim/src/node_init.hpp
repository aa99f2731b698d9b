#ifndef EXCEPTION_HANDLE_CENTER_SIM__NODE_INIT_HPP_
#define EXCEPTION_HANDLE_CENTER_SIM__NODE_INIT_HPP_

#include "exception_handle_center/exception_handle_center.hpp"

namespace exception_handle_center
{

// The start-up main performs: configure, then activate, each judged by the
// state it must reach. Defined in the node's main.cpp (see node_init.cpp).
bool Init(ExceptionHandleCenter & node);

}  // namespace exception_handle_center

#endif  // EXCEPTION_HANDLE_CENTER_SIM__NODE_INIT_HPP_
