/*
 * Workers claim item numbers from a shared counter and make them outside the lock, while the
 * calling thread waits for each number in turn and takes it. One mutex guards the counters, the
 * done flags and stop; one condition variable wakes the calling thread, the other the workers.
 * With one thread both steps run inline.
 */
#include "base/ordered_parallel.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace base {

int ThreadsPerCore(int most) {
  // An unknown core count comes back as 0 and gives 1.
  return std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, std::max(most, 1));
}

bool RunOrdered(int count, const OrderedLoop& loop, const MakeItem& make, const TakeItem& take) {
  if (count <= 0)
    return true;
  const int threads = std::clamp(loop.threads, 1, count);
  if (threads == 1) {
    for (int item = 0; item < count; ++item)
      if (!make(item, 0) || (take && !take(item)))
        return false;
    return true;
  }
  const int window = loop.window > 0 ? loop.window : count;
  std::mutex mutex;
  std::condition_variable made;  // an item was made, or the loop stops
  std::condition_variable room;  // an item was taken, or the loop stops
  int next = 0;                  // the next item a worker starts
  int taken = 0;                 // items taken by the calling thread
  bool stop = false;
  std::vector<char> done(static_cast<std::size_t>(count), 0);

  auto work = [&](int worker) {
    for (;;) {
      int item;
      {
        std::unique_lock<std::mutex> lock(mutex);
        // With window 4 and taken 2, items up to 5 may start; item 6 waits until item 2 is taken.
        room.wait(lock, [&] { return stop || next >= count || next < taken + window; });
        if (stop || next >= count)
          return;
        item = next++;
      }
      const bool ok = make(item, worker);
      std::lock_guard<std::mutex> lock(mutex);
      if (ok) {
        done[static_cast<std::size_t>(item)] = 1;
      } else {
        stop = true;
        room.notify_all();
      }
      made.notify_all();
      if (!ok)
        return;
    }
  };
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; ++t)
    pool.emplace_back(work, t);

  for (int item = 0; item < count; ++item) {
    {
      std::unique_lock<std::mutex> lock(mutex);
      made.wait(lock, [&] { return stop || done[static_cast<std::size_t>(item)] != 0; });
      if (stop)
        break;
    }
    // Runs unlocked so that workers go on; taken moves only afterwards, so the item keeps its room
    // during the call.
    const bool ok = !take || take(item);
    std::lock_guard<std::mutex> lock(mutex);
    if (!ok)
      stop = true;
    else
      taken = item + 1;
    room.notify_all();
    if (!ok)
      break;
  }
  // Needed after a break too, since the workers use this function's locals.
  for (std::thread& thread : pool)
    thread.join();
  return !stop;
}

}  // namespace base
