// Work of the demo world's generator shared out among a few threads. What is
// made never depends on how it was shared out: each item is computed on its
// own, into its own place.
#pragma once

#include "base/ordered_parallel.h"

namespace demo {

// Calls job(i) for every i from 0 to count - 1, on up to 8 threads.
template <typename Job>
void ParallelFor(int count, const Job& job) {
  base::OrderedLoop loop;
  loop.threads = base::ThreadsPerCore(8);
  RunOrdered(count, loop, [&](int i, int) {
    job(i);
    return true;
  });
}

}  // namespace demo
