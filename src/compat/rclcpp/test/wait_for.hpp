// Copyright 2024 Brimvale robot software. Licensed under the Apache License 2.0.
#ifndef WAIT_FOR_HPP_
#define WAIT_FOR_HPP_

#include <chrono>
#include <thread>

/// Polls `condition` until it holds or a generous deadline passes.
template<typename ConditionT>
bool
wait_for(ConditionT condition, std::chrono::milliseconds deadline = std::chrono::seconds(10))
{
  const auto end = std::chrono::steady_clock::now() + deadline;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) {
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

#endif  // WAIT_FOR_HPP_
