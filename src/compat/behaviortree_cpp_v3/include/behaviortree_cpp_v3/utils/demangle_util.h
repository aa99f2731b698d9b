#pragma once

#include <string>
#include <typeinfo>

namespace BT
{
/// Human readable name of a type, used in error messages about port and entry types.
std::string demangle(const char* name);

inline std::string demangle(const std::type_info* info)
{
  return info ? demangle(info->name()) : std::string("unknown");
}

inline std::string demangle(const std::type_info& info)
{
  return demangle(info.name());
}

}  // namespace BT
