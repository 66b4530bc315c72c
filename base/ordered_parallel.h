// One ordered parallel loop for the modern side: items made on a pool of
// threads, each taken on the calling thread in the order of the items.
#pragma once

#include <functional>

namespace base {

// Makes an item on one of the pool's threads; worker (0 to threads - 1) tells
// which, for state a thread keeps of its own. Answers false to stop.
using MakeItem = std::function<bool(int item, int worker)>;
// Takes a made item on the calling thread; answers false to stop.
using TakeItem = std::function<bool(int item)>;

struct OrderedLoop {
  int threads = 1;  // threads that make items (with 1 the calling thread makes them)
  // Items made but not yet taken, at most: room that holds an item until it
  // is taken is never needed for more. 0: no limit.
  int window = 0;
};

// Makes every item from 0 to count - 1 and takes each (when take is given) in
// order, as soon as it and all before it are made. Once a make or a take
// answers false no item is started any more, and the loop answers false when
// the threads have finished what they were making.
bool RunOrdered(int count, const OrderedLoop& loop, const MakeItem& make,
                const TakeItem& take = nullptr);

// One thread per core, from 1 to most.
int ThreadsPerCore(int most);

}  // namespace base
