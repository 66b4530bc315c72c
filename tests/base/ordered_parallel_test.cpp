#include "base/ordered_parallel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

using base::OrderedLoop;
using base::RunOrdered;

namespace {

struct Shape {
  int threads;
  int window;
};
const Shape kShapes[] = {{1, 0}, {3, 1}, {4, 2}, {8, 0}, {8, 3}, {64, 5}};

// Every item is made once, taken once and in order, and never more than the
// window's items wait made but untaken.
TEST(OrderedLoop, TakesEveryItemOnceInOrderWithinTheWindow) {
  constexpr int kCount = 200;
  for (const Shape& shape : kShapes) {
    std::vector<std::atomic<int>> made(kCount);
    std::vector<int> taken;
    std::atomic<int> waiting{0}, most_waiting{0};
    std::atomic<int> bad_worker{0};
    OrderedLoop loop{shape.threads, shape.window};
    const bool done = RunOrdered(
        kCount, loop,
        [&](int item, int worker) {
          if (worker < 0 || worker >= shape.threads)
            ++bad_worker;
          // Later items are quicker, so that they come in out of order.
          std::this_thread::sleep_for(std::chrono::microseconds((kCount - item) % 7 * 50));
          ++made[static_cast<std::size_t>(item)];
          const int now = ++waiting;
          for (int most = most_waiting;
               now > most && !most_waiting.compare_exchange_weak(most, now);)
            ;
          return true;
        },
        [&](int item) {
          --waiting;
          taken.push_back(item);
          return true;
        });
    ASSERT_TRUE(done);
    EXPECT_EQ(bad_worker, 0);
    ASSERT_EQ(taken.size(), static_cast<std::size_t>(kCount));
    for (int i = 0; i < kCount; ++i) {
      EXPECT_EQ(taken[static_cast<std::size_t>(i)], i) << shape.threads << " threads";
      EXPECT_EQ(made[static_cast<std::size_t>(i)], 1) << shape.threads << " threads";
    }
    if (shape.window > 0) {
      EXPECT_LE(most_waiting, shape.window) << shape.threads << " threads";
    }
  }
}

// A make or a take that fails stops the loop: nothing after it is taken, and
// only what was in flight is made past it.
TEST(OrderedLoop, AFailedMakeOrTakeStopsTheLoop) {
  constexpr int kCount = 1000, kFailing = 10;
  for (const bool take_fails : {false, true}) {
    for (const Shape& shape : kShapes) {
      std::atomic<int> started{0};
      std::vector<int> taken;
      OrderedLoop loop{shape.threads, shape.window};
      const bool done = RunOrdered(
          kCount, loop,
          [&](int item, int) {
            ++started;
            return take_fails || item != kFailing;
          },
          [&](int item) {
            taken.push_back(item);
            return !take_fails || item != kFailing;
          });
      EXPECT_FALSE(done);
      // What is taken is the items before the failure, in order: all of them
      // and the failing one when the take fails; when a make fails, as many
      // as were taken before it (perhaps none).
      const std::size_t expected_at_most = take_fails ? kFailing + 1 : kFailing;
      EXPECT_LE(taken.size(), expected_at_most);
      if (take_fails) {
        EXPECT_EQ(taken.size(), expected_at_most);
      }
      for (std::size_t i = 0; i < taken.size(); ++i)
        EXPECT_EQ(taken[i], static_cast<int>(i));
      // A window holds the rest back; without one the pool may run ahead.
      if (shape.window > 0) {
        EXPECT_LE(started, kFailing + 1 + shape.window + shape.threads);
      }
    }
  }
}

TEST(OrderedLoop, NoItemsIsDoneAtOnce) {
  EXPECT_TRUE(RunOrdered(0, OrderedLoop{4, 0}, [](int, int) { return false; }));
}

}  // namespace
