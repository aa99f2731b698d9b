#ifndef EXCEPTION_HANDLE_CENTER__NODE_INIT_HPP_
#define EXCEPTION_HANDLE_CENTER__NODE_INIT_HPP_

#include "exception_handle_center/exception_handle_center.hpp"

namespace exception_handle_center
{

// The start-up of the process: configure, then activate, each judged by the
// state it must reach. True when the node may be spun.
bool Init(ExceptionHandleCenter & node);

}  // namespace exception_handle_center

#endif  // EXCEPTION_HANDLE_CENTER__NODE_INIT_HPP_
