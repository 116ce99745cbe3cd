// Work shared by a number of threads that all end before the caller goes on.
#pragma once

#include <cstddef>
#include <thread>
#include <vector>

// Runs work(index) for index 0 .. threads - 1: index 0 on the calling thread, each other on a
// thread of its own; returns once every one has. Fewer than one thread runs index 0 alone.
template <class Work> void OnThreads(int threads, const Work& work) {
  std::vector<std::thread> helpers;
  helpers.reserve(threads > 1 ? static_cast<std::size_t>(threads - 1) : 0);
  for (int index = 1; index < threads; ++index) {
    helpers.emplace_back([&work, index] { work(index); });
  }
  work(0);
  for (std::thread& helper : helpers) {
    helper.join();
  }
}
