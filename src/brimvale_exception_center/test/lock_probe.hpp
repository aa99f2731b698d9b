#ifndef LOCK_PROBE_HPP_
#define LOCK_PROBE_HPP_

#include <mutex>
#include <thread>

namespace lock_probe
{

// Whether some thread holds the mutex at this moment. Tried from a thread of
// its own, since a std::mutex may not be tried by the thread that owns it;
// so it also answers for the calling thread.
inline bool HeldElsewhere(std::mutex & mutex)
{
  bool free = false;
  std::thread probe([&mutex, &free] {
      free = mutex.try_lock();
      if (free) {
        mutex.unlock();
      }
    });
  probe.join();
  return !free;
}

}  // namespace lock_probe

#endif  // LOCK_PROBE_HPP_
