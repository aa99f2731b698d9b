#ifndef WAIT_UNTIL_HPP_
#define WAIT_UNTIL_HPP_

#include <chrono>
#include <thread>

namespace wait_until
{

// Generous: the machine is shared, and only a failing test waits this long.
constexpr std::chrono::seconds kDeadline{30};

// Polls until done() holds; false when the deadline passed first.
template<typename Predicate>
bool WaitUntil(Predicate done, std::chrono::milliseconds deadline = kDeadline)
{
  const auto until = std::chrono::steady_clock::now() + deadline;
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) {
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

}  // namespace wait_until

#endif  // WAIT_UNTIL_HPP_
