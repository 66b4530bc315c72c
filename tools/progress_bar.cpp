/*
 * Draws a one-line progress bar on standard error from a thread of its own. Update only stores two
 * atomic counts, so the workers never wait for the terminal; the thread wakes every 250 ms, reads
 * them and redraws. Finish sets finished_ under the mutex, joins the thread and wipes the line.
 * drawn_length_ needs no lock, because Finish reads it only after the join.
 */
#include "tools/progress_bar.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

std::string Duration(double seconds) {
  // Rounds to whole seconds: 59.6 gives "1:00" and 3725 gives "1:02:05".
  const long s = static_cast<long>(seconds + 0.5);
  char text[32];
  if (s >= 3600)
    std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
  else
    std::snprintf(text, sizeof text, "%ld:%02ld", s / 60, s % 60);
  return text;
}

}  // namespace

ProgressBar::ProgressBar(const char* unit)
    : unit_(unit), start_(std::chrono::steady_clock::now()) {}

ProgressBar::~ProgressBar() {
  Finish();
}

bool ProgressBar::Start(bool quiet) {
  // A second Start is refused while the thread runs: assigning over a joinable std::thread would
  // terminate the program.
  if (quiet || !::isatty(STDERR_FILENO) || thread_.joinable())
    return false;
  thread_ = std::thread([this] {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!wake_.wait_for(lock, std::chrono::milliseconds(250), [this] { return finished_; }))
      Draw();
  });
  return true;
}

void ProgressBar::Update(std::int64_t done, std::int64_t total) {
  total_ = total;
  done_ = done;
}

void ProgressBar::Finish() {
  if (!thread_.joinable())
    return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    finished_ = true;
  }
  wake_.notify_all();
  thread_.join();
  if (drawn_length_ > 0) {
    std::fprintf(stderr, "\r%*s\r", drawn_length_, "");
    std::fflush(stderr);
  }
}

void ProgressBar::Draw() {
  const std::int64_t total = total_;
  // The counts are read separately, so done may be newer than total; the limit keeps the bar
  // within its width.
  const std::int64_t done = std::min<std::int64_t>(done_, total);
  const double elapsed =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  constexpr int kWidth = 24;  // the whole line within 80 columns
  char bar[kWidth + 1];
  const int filled = total > 0 ? static_cast<int>(kWidth * done / total) : 0;
  for (int i = 0; i < kWidth; ++i)
    bar[i] = i < filled ? '#' : '.';
  bar[kWidth] = '\0';
  const int percent = total > 0 ? static_cast<int>(100 * done / total) : 0;
  // Assumes a steady pace: 81 of 192 after 10 s leaves 10 x 111 / 81, shown as "0:14".
  const std::string left =
      done > 0 ? Duration(elapsed * static_cast<double>(total - done) / static_cast<double>(done))
               : "?";
  char line[160];
  const int length =
      std::snprintf(line, sizeof line, "[%s] %3d%%  %s %lld/%lld  elapsed %s  left %s", bar,
                    percent, unit_, static_cast<long long>(done), static_cast<long long>(total),
                    Duration(elapsed).c_str(), left.c_str());
  // Spaces over what a longer line before left.
  const int shown = std::min(length, static_cast<int>(sizeof line) - 1);
  std::fprintf(stderr, "\r%s%*s", line, std::max(drawn_length_ - shown, 0), "");
  drawn_length_ = std::max(drawn_length_, shown);
  std::fflush(stderr);
}
