// The progress bar that the long commands (map, webmap) show on standard error.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

// A progress bar on standard error, "[####......]  42%  strip 81/192
// elapsed 0:01  left 0:02", redrawn four times a second from its own thread
// from a quarter of a second on (a quicker run shows none) and wiped at the
// end. Update may be called from any thread.
class ProgressBar {
 public:
  explicit ProgressBar(const char* unit);  // what is counted: "strip", "tile"
  ~ProgressBar();
  ProgressBar(const ProgressBar&) = delete;
  ProgressBar& operator=(const ProgressBar&) = delete;

  // Shows the bar only when standard error is a terminal and quiet is false;
  // answers whether it does.
  bool Start(bool quiet);
  void Update(std::int64_t done, std::int64_t total);
  void Finish();

 private:
  void Draw();

  const char* unit_;
  std::chrono::steady_clock::time_point start_;
  std::atomic<std::int64_t> done_{0}, total_{0};
  std::mutex mutex_;
  std::condition_variable wake_;
  bool finished_ = false;
  int drawn_length_ = 0;
  std::thread thread_;
};
