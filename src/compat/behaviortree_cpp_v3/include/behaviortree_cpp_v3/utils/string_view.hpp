#pragma once

// BehaviorTree.CPP 3.x ships nonstd::string_view; with C++17 it is std::string_view.
#include <string>
#include <string_view>

namespace nonstd
{
using std::basic_string_view;
using std::string_view;

inline std::string to_string(std::string_view sv)
{
  return std::string(sv);
}
}  // namespace nonstd
