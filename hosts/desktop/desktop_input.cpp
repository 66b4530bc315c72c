// The keys and lines of standard input and the window, and the waits between them.
#include "hosts/desktop/desktop_host.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "hosts/desktop/desktop_host_internal.h"
#include "hosts/desktop/terminal_picture.h"
#include "hosts/desktop/window_fit.h"
#include "hosts/terminal_io.h"
#include "hosts/terminal_keys.h"
#include "machine/mouse_driver.h"

namespace {

constexpr long long kEscapePauseUs = 30000;  // an ESC alone for this long is the ESC key
// How often a window whose events cannot be waited for is looked at while waiting.
constexpr int kWindowSliceMs = 5;
// After this many presentations in a row that found nothing new, the next
// picture waits for input, or for kIdleWaitUs at most, rather than for the
// display's next refresh.
constexpr int kIdleFrames = 30;
constexpr long long kIdleWaitUs = 100000;
// The keys waiting: about what the BIOS's buffer of 16 words holds (an
// extended key takes two codes here).
constexpr std::size_t kMostQueuedCodes = 32;
// Bytes that begin a terminal's sequence and are still not one by then are
// taken as they are, so that pending bytes stay few.
constexpr std::size_t kLongestSequenceBytes = 64;

}  // namespace

long DesktopHost::ReadLine(char* buffer, std::size_t capacity) {
  Flush();
  TerminalLeaveRaw();  // the terminal's own line editing and echo
  // Only what the buffer holds is kept: the rest of a longer line is read,
  // counted and dropped, so that a line without end costs no memory.
  std::size_t stored = 0;
  long length = 0;
  char last = '\0';
  bool line_ended = false;
  for (;;) {
    const auto end = std::find(input_bytes_.begin(), input_bytes_.end(), '\n');
    const std::size_t count = static_cast<std::size_t>(end - input_bytes_.begin());
    const std::size_t kept = std::min(count, capacity - 1 - stored);
    if (kept > 0)
      std::memcpy(buffer + stored, input_bytes_.data(), kept);
    stored += kept;
    length += static_cast<long>(count);
    if (count > 0)
      last = static_cast<char>(input_bytes_[count - 1]);
    if (end != input_bytes_.end()) {
      input_bytes_.erase(input_bytes_.begin(), end + 1);
      line_ended = true;
      break;
    }
    input_bytes_.clear();
    if (input_ended_)
      break;
    ReadInput(-1, false);
  }
  if (!line_ended && length == 0) {
    buffer[0] = '\0';
    return -1;
  }
  if (last == '\r') {  // a line end of "\r\n"
    if (stored == static_cast<std::size_t>(length))
      --stored;
    --length;
  }
  buffer[stored] = '\0';
  return length;
}

void DesktopHost::ReadInput(int wait_ms, bool wake_on_window) {
  pollfd ready[2] = {{input_ended_ ? -1 : options_.input_fd, POLLIN, 0},
                     {window_ != nullptr ? window_->events_fd : -1, POLLIN, 0}};
  const int answer = poll(ready, wait_ms != 0 && wake_on_window ? 2 : 1, wait_ms);
  if (answer <= 0 || input_ended_ || ready[0].revents == 0)
    return;
  if ((ready[0].revents & POLLNVAL) != 0) {
    input_ended_ = true;
    return;
  }
  std::uint8_t bytes[16384];
  const ssize_t count = read(options_.input_fd, bytes, sizeof bytes);
  if (count > 0) {
    input_bytes_.insert(input_bytes_.end(), bytes, bytes + count);
    last_input_us_ = NowUs();
    input_came_ = true;
  } else if (count == 0 || (errno != EINTR && errno != EAGAIN)) {
    input_ended_ = true;
  }
}

void DesktopHost::DecodeInput() {
  if (input_bytes_.empty())
    return;
  if (!input_is_terminal_) {  // keys are the bytes as they are
    for (std::uint8_t byte : input_bytes_) {
      const int code = byte;
      QueueKey(&code, 1);
    }
    input_bytes_.clear();
    return;
  }
  const bool paused = input_ended_ || NowUs() - last_input_us_ >= kEscapePauseUs;
  std::size_t used = 0;
  while (used < input_bytes_.size()) {
    const std::size_t left = input_bytes_.size() - used;
    const TerminalInput input = DecodeTerminalInput(input_bytes_.data() + used, left,
                                                    paused || left > kLongestSequenceBytes);
    if (input.kind == TerminalInput::kNeedMore)
      break;
    used += input.consumed;
    if (input.kind == TerminalInput::kKeys) {
      PushKeys(input.codes, input.code_count);
    } else if (input.kind == TerminalInput::kMouse && output_ == Output::kTerminal) {
      // The centre of the cell, in half cells, over the picture in half cells.
      const ViewRect& cells = terminal_picture_->cells();
      const ViewRect doubled{cells.x * 2, cells.y * 2, cells.width * 2, cells.height * 2};
      int horizontal = 0, vertical = 0;
      AreaToDriver((input.mouse_column - 1) * 2 + 1, (input.mouse_row - 1) * 2 + 1, doubled,
                   width_px_, height_px_, &horizontal, &vertical);
      MouseHostMoveTo(horizontal, vertical);
      if (input.mouse_button >= 0) {
        static constexpr std::uint16_t kBits[3] = {1, 4, 2};  // left, middle, right
        const std::uint16_t bit = kBits[input.mouse_button];
        buttons_ = input.mouse_pressed ? (buttons_ | bit) : (buttons_ & ~bit);
        MouseHostSetButtons(buttons_);
      }
    }
  }
  input_bytes_.erase(input_bytes_.begin(), input_bytes_.begin() + static_cast<long>(used));
}

void DesktopHost::PushKeys(const int* codes, int count) {
  if (count == 2 && codes[0] == 0 && codes[1] == 134 && output_ != Output::kNone) {
    TakeScreenshot();  // F12 belongs to the host while a picture is shown
    return;
  }
  QueueKey(codes, count);
}

void DesktopHost::QueueKey(const int* codes, int count) {
  // As the BIOS's buffer: a full queue drops a new key whole.
  if (count <= 0 || keys_.size() + static_cast<std::size_t>(count) > kMostQueuedCodes)
    return;
  keys_.insert(keys_.end(), codes, codes + count);
}

void DesktopHost::Wait(long long until_us, bool until_input) {
  for (;;) {
    if (!keys_.empty() || input_ended_ || (until_input && input_came_))
      return;
    const long long now = NowUs();
    if (now >= until_us) {
      // Waiting for a frame, the window's events were left for now: the
      // frame then reads the mouse where it is.
      if (!until_input)
        PumpWindowEvents();
      return;
    }
    long long slice_us = until_us - now;
    if (until_input && window_ != nullptr && window_->events_fd < 0)
      slice_us = std::min<long long>(slice_us, kWindowSliceMs * 1000);
    if (!input_bytes_.empty())
      slice_us = std::min(slice_us, kEscapePauseUs);
    ReadInput(static_cast<int>((slice_us + 999) / 1000), until_input);
    if (until_input)
      PumpWindowEvents();
    DecodeInput();
  }
}

bool DesktopHost::KeyWaiting() {
  TerminalEnterRaw(options_.input_fd);
  ReadInput(0, false);
  DecodeInput();
  if (keys_.empty() && !input_ended_ && output_ != Output::kNone) {
    if (options_.pace_frames && unchanged_frames_ >= kIdleFrames && !rows_changed_ &&
        !force_redraw_) {
      // The picture has stood still for a while: an idle view costs little.
      input_came_ = false;
      PumpWindowEvents();  // what it takes ends the wait at once
      Wait(NowUs() + kIdleWaitUs, true);
    } else {
      // Nothing pending: let the display's next refresh come first. The
      // window is looked at when it is due.
      Wait(next_frame_us_);
    }
    PresentIfDue();
  }
  return !keys_.empty() || input_ended_;
}

int DesktopHost::ReadKey() {
  Flush();
  TerminalEnterRaw(options_.input_fd);
  for (;;) {
    PumpWindowEvents();
    ReadInput(0, false);
    DecodeInput();
    if (!keys_.empty()) {
      const int code = keys_.front();
      keys_.pop_front();
      return code;
    }
    if (input_ended_)
      return kEsc;  // a scripted run ends rather than waiting for ever
    if (output_ != Output::kNone) {
      Wait(next_frame_us_);
      PresentIfDue();
    } else if (window_ == nullptr) {
      ReadInput(input_bytes_.empty() ? -1 : static_cast<int>(kEscapePauseUs / 1000), false);
    }
  }
}
