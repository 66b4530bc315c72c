// Work of the demo world's generator shared out among a few threads. What is
// made never depends on how it was shared out: each item is computed on its
// own, into its own place.
#pragma once

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace demo {

// Calls job(i) for every i from 0 to count - 1, on up to 8 threads.
template <typename Job>
void ParallelFor(int count, const Job& job) {
  std::atomic<int> next{0};
  auto work = [&] {
    for (int i = next++; i < count; i = next++)
      job(i);
  };
  const int threads =
      std::min(count, static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 8u)));
  std::vector<std::thread> pool;
  for (int t = 1; t < threads; ++t)
    pool.emplace_back(work);
  work();
  for (std::thread& thread : pool)
    thread.join();
}

}  // namespace demo
