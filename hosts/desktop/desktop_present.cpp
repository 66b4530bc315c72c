// Taking the adapter's picture at each refresh and presenting what changed at
// the display's pace, to the window or the terminal.
#include "hosts/desktop/desktop_host.h"

#include <algorithm>
#include <cstring>

#include "hosts/desktop/desktop_host_internal.h"
#include "hosts/desktop/terminal_picture.h"
#include "machine/adapter.h"
#include "machine/ports.h"

namespace {

// The first and the last position at which a and b (count bytes, known to
// differ) differ, looked for eight bytes at a time.
int FirstDifference(const std::uint8_t* a, const std::uint8_t* b, int count) {
  int at = 0;
  for (; at + 8 <= count && std::memcmp(a + at, b + at, 8) == 0; at += 8) {
  }
  while (a[at] == b[at])
    ++at;
  return at;
}

int LastDifference(const std::uint8_t* a, const std::uint8_t* b, int count) {
  int end = count;
  for (; end >= 8 && std::memcmp(a + end - 8, b + end - 8, 8) == 0; end -= 8) {
  }
  int at = end - 1;
  while (a[at] == b[at])
    --at;
  return at;
}

}  // namespace

void DesktopHost::Refresh() {
  const AdapterPicture picture = CurrentAdapterPicture();
  if (!picture.graphics || picture.pixels == nullptr)
    return;
  if (picture.width_px != width_px_ || picture.height_px != height_px_) {
    ModeChanged();  // a mode change the host was not told of
  }
  // Only what differs from the picture taken before is taken, and noted for
  // the next presentation.
  for (int y = 0; y < height_px_; ++y) {
    const std::uint8_t* from = picture.pixels + static_cast<std::size_t>(y) * picture.pitch_bytes;
    std::uint8_t* to = pending_pixels_.data() + static_cast<std::size_t>(y) * width_px_;
    if (std::memcmp(from, to, static_cast<std::size_t>(width_px_)) == 0)
      continue;
    const int first = FirstDifference(from, to, width_px_);
    const int last = LastDifference(from, to, width_px_);
    std::memcpy(to + first, from + first, static_cast<std::size_t>(last - first + 1));
    RowChange& change = changed_rows_[static_cast<std::size_t>(y)];
    change.first = std::min(change.first, first);
    change.last = std::max(change.last, last);
    rows_changed_ = true;
  }
  std::memcpy(pending_dac_, DacRegisters(), sizeof pending_dac_);
  pending_ = true;
  if (rows_changed_ || std::memcmp(pending_dac_, shown_dac_, sizeof shown_dac_) != 0)
    unchanged_frames_ = 0;
}

void DesktopHost::PresentIfDue() {
  const long long now = NowUs();
  if (now < next_frame_us_)
    return;
  if (pending_ || force_redraw_)
    Present();
  else
    ++unchanged_frames_;
  if (!options_.pace_frames)
    return;
  next_frame_us_ += frame_interval_us_;
  if (next_frame_us_ <= now)
    next_frame_us_ = now + frame_interval_us_;
}

int DesktopHost::TakeChangedAreas(ViewRect* areas) {
  int count = 0;
  for (int y = 0; y < height_px_; ++y) {
    RowChange& change = changed_rows_[static_cast<std::size_t>(y)];
    if (change.first > change.last)
      continue;
    // Rows that changed one after the other make one area; past the last
    // area there is room for, the rest joins it.
    const int first = change.first;
    const int last = change.last;
    change = RowChange{};
    const std::size_t at = static_cast<std::size_t>(y) * width_px_ + first;
    std::memcpy(shown_pixels_.data() + at, pending_pixels_.data() + at,
                static_cast<std::size_t>(last - first + 1));
    ViewRect* area = count > 0 ? &areas[count - 1] : nullptr;
    const bool follows = area != nullptr && area->y + area->height == y;
    if (area == nullptr || (!follows && count < kMostChangedAreas)) {
      areas[count++] = ViewRect{first, y, last - first + 1, 1};
      continue;
    }
    const int right = std::max(area->x + area->width, last + 1);
    area->x = std::min(area->x, first);
    area->width = right - area->x;
    area->height = y + 1 - area->y;
  }
  rows_changed_ = false;
  return count;
}

void DesktopHost::Present() {
  ViewRect areas[kMostChangedAreas];
  int area_count = 0;
  bool whole = force_redraw_ || !shown_;
  if (pending_) {
    area_count = TakeChangedAreas(areas);
    if (std::memcmp(pending_dac_, shown_dac_, sizeof shown_dac_) != 0) {
      std::memcpy(shown_dac_, pending_dac_, sizeof shown_dac_);
      whole = true;
    }
    if (options_.present_whole_frames && area_count > 0)
      whole = true;
    if (!whole && area_count == 0)
      ++unchanged_frames_;
    pending_ = false;
    shown_ = true;
  }
  if (!shown_)
    return;
  if (output_ == Output::kWindow) {
    if (whole || area_count > 0)
      DrawWindow(whole, areas, area_count);
  } else if (output_ == Output::kTerminal) {
    terminal_picture_->Draw(shown_pixels_.data(), width_px_, height_px_, shown_dac_, force_redraw_);
    force_redraw_ = false;
  }
}
