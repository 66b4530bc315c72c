#include "hosts/desktop/desktop_host.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "hosts/desktop/sdl_keys.h"
#include "hosts/desktop/terminal_picture.h"
#include "hosts/desktop/window_fit.h"
#include "hosts/png_file.h"
#include "hosts/terminal_io.h"
#include "hosts/terminal_keys.h"
#include "machine/adapter.h"
#include "machine/mouse_driver.h"
#include "machine/ports.h"
#include "platform/adapter.h"
#include "platform/mouse_driver.h"
#include "platform/ports.h"

using base::Expand6To8;

namespace {

constexpr long long kEscapePauseUs = 30000;  // an ESC alone for this long is the ESC key
// How often a window whose events cannot be waited for is looked at while waiting.
constexpr int kWindowSliceMs = 5;
// After this many presentations in a row that found nothing new, the next
// picture waits for input, or for kIdleWaitUs at most, rather than for the
// display's next refresh.
constexpr int kIdleFrames = 30;
constexpr long long kIdleWaitUs = 100000;
constexpr int kEsc = 27;
// The keys waiting: about what the BIOS's buffer of 16 words holds (an
// extended key takes two codes here).
constexpr std::size_t kMostQueuedCodes = 32;
// Bytes that begin a terminal's sequence and are still not one by then are
// taken as they are, so that pending bytes stay few.
constexpr std::size_t kLongestSequenceBytes = 64;

long long NowUs() {
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

bool sdl_video_ready = false;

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

bool DisplayNamed() {
  return std::getenv("DISPLAY") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr ||
         std::getenv("SDL_VIDEODRIVER") != nullptr;
}

}  // namespace

struct DesktopHost::Window {
  SDL_Window* window = nullptr;
  void* indexed_pixels = nullptr;  // 64-byte aligned staging for SDL
  void* rgb_pixels = nullptr;
  SDL_Surface* indexed = nullptr;  // the mode's picture, INDEX8 with the DAC as palette
  SDL_Surface* rgb = nullptr;      // the same at 32 bits, in the window's format
  bool full_screen = false;
  int events_fd = -1;  // the connection to an X display, when the window is on one

  ~Window() {
    if (rgb != nullptr)
      SDL_FreeSurface(rgb);
    if (indexed != nullptr)
      SDL_FreeSurface(indexed);
    SDL_SIMDFree(rgb_pixels);
    SDL_SIMDFree(indexed_pixels);
    if (window != nullptr)
      SDL_DestroyWindow(window);
  }
};

DesktopHost::DesktopHost(const DesktopHostOptions& options)
    : options_(options), input_is_terminal_(TerminalIsInteractive(options.input_fd)) {}

DesktopHost::~DesktopHost() {
  Shutdown();
}

void DesktopHost::Write(const char* text, std::size_t size_bytes) {
  std::fwrite(text, 1, size_bytes, options_.output);
}

void DesktopHost::Flush() {
  std::fflush(options_.output);
}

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

void DesktopHost::MoveMouse(int x, int y) {
  int window_width = 0, window_height = 0;
  SDL_GetWindowSize(window_->window, &window_width, &window_height);
  const ViewRect picture = FitPicture(width_px_, height_px_, window_width, window_height);
  int horizontal = 0, vertical = 0;
  AreaToDriver(x, y, picture, width_px_, height_px_, &horizontal, &vertical);
  MouseHostMoveTo(horizontal, vertical);
}

void DesktopHost::PumpWindowEvents() {
  if (!sdl_video_ready)
    return;
  // One look at the display per call: SDL_PollEvent would look again for
  // every event it hands out.
  SDL_PumpEvents();
  SDL_Event event;
  while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
    input_came_ = true;
    switch (event.type) {
      case SDL_QUIT:
        keys_.push_back(kEsc);
        break;
      case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
          keys_.push_back(kEsc);
        } else if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                   event.window.event == SDL_WINDOWEVENT_EXPOSED ||
                   event.window.event == SDL_WINDOWEVENT_RESTORED) {
          force_redraw_ = true;
        }
        break;
      case SDL_KEYDOWN: {
        if (window_ != nullptr && IsFullScreenToggle(event.key.keysym)) {
          window_->full_screen = !window_->full_screen;
          SDL_SetWindowFullscreen(window_->window, window_->full_screen
                                                       ? Uint32{SDL_WINDOW_FULLSCREEN_DESKTOP}
                                                       : Uint32{0});
          force_redraw_ = true;
          break;
        }
        int codes[2];
        PushKeys(codes, SdlKeyCodes(event.key.keysym, codes));
        break;
      }
      case SDL_MOUSEMOTION:
        if (window_ != nullptr)
          MoveMouse(event.motion.x, event.motion.y);
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        if (window_ == nullptr)
          break;
        std::uint16_t bit = 0;
        if (event.button.button == SDL_BUTTON_LEFT)
          bit = 1;
        if (event.button.button == SDL_BUTTON_RIGHT)
          bit = 2;
        if (event.button.button == SDL_BUTTON_MIDDLE)
          bit = 4;
        buttons_ = event.type == SDL_MOUSEBUTTONDOWN ? (buttons_ | bit) : (buttons_ & ~bit);
        MoveMouse(event.button.x, event.button.y);
        MouseHostSetButtons(buttons_);
        break;
      }
      default:
        break;
    }
  }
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

namespace {

// Draws the part source of picture (32 bits, the window's format) into the
// window surface, where the whole picture fills place: copied when place is
// the picture's size, else scaled by nearest neighbour, each window pixel
// taking the picture pixel its position falls in, so that drawing a part gives
// the same pixels as drawing the whole. Answers the window rectangle drawn.
SDL_Rect DrawPart(SDL_Surface* picture, const SDL_Rect& source, SDL_Surface* surface,
                  const SDL_Rect& place) {
  if (place.w == picture->w && place.h == picture->h) {
    SDL_Rect target{place.x + source.x, place.y + source.y, source.w, source.h};
    SDL_Rect from = source;
    SDL_BlitSurface(picture, &from, surface, &target);
    return SDL_Rect{place.x + source.x, place.y + source.y, source.w, source.h};
  }
  if (surface->format->BytesPerPixel != 4 || surface->format->format != picture->format->format) {
    SDL_BlitScaled(picture, nullptr, surface, nullptr);
    return SDL_Rect{0, 0, surface->w, surface->h};
  }
  // Window column x (from place.x) shows picture column x * w / place.w: the
  // columns showing source.x to source.x + source.w - 1 run from
  // ceil(source.x * place.w / w) to ceil((source.x + source.w) * place.w / w) - 1.
  auto first_showing = [](int at, int picture_size, int place_size) {
    return static_cast<int>((static_cast<long long>(at) * place_size + picture_size - 1) /
                            picture_size);
  };
  const int left = first_showing(source.x, picture->w, place.w);
  const int right = first_showing(source.x + source.w, picture->w, place.w);
  const int top = first_showing(source.y, picture->h, place.h);
  const int bottom = first_showing(source.y + source.h, picture->h, place.h);
  const bool locked = SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) == 0;
  for (int y = top; y < bottom; ++y) {
    const int picture_y = static_cast<int>(static_cast<long long>(y) * picture->h / place.h);
    const auto* from = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(picture->pixels) +
                                                       picture_y * picture->pitch);
    auto* to = reinterpret_cast<Uint32*>(static_cast<Uint8*>(surface->pixels) +
                                         (place.y + y) * surface->pitch) +
               place.x;
    for (int x = left; x < right; ++x)
      to[x] = from[static_cast<long long>(x) * picture->w / place.w];
  }
  if (locked)
    SDL_UnlockSurface(surface);
  return SDL_Rect{place.x + left, place.y + top, right - left, bottom - top};
}

}  // namespace

void DesktopHost::DrawWindow(bool whole, const ViewRect* areas, int area_count) {
  SDL_Surface* surface = SDL_GetWindowSurface(window_->window);
  if (surface == nullptr)
    return;
  const ViewRect fit = FitPicture(width_px_, height_px_, surface->w, surface->h);
  const SDL_Rect place{fit.x, fit.y, fit.width, fit.height};
  if (whole) {
    SDL_Color colours[256];
    for (int i = 0; i < 256; ++i) {
      colours[i].r = Expand6To8(shown_dac_[3 * i]);
      colours[i].g = Expand6To8(shown_dac_[3 * i + 1]);
      colours[i].b = Expand6To8(shown_dac_[3 * i + 2]);
      colours[i].a = 255;
    }
    SDL_SetPaletteColors(window_->indexed->format->palette, colours, 0, 256);
    std::memcpy(window_->indexed_pixels, shown_pixels_.data(), shown_pixels_.size());
    SDL_BlitSurface(window_->indexed, nullptr, window_->rgb, nullptr);
    if (force_redraw_)
      SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    DrawPart(window_->rgb, SDL_Rect{0, 0, width_px_, height_px_}, surface, place);
    SDL_UpdateWindowSurface(window_->window);
    force_redraw_ = false;
    return;
  }
  // Only the areas that changed are converted, drawn and sent to the screen.
  SDL_Rect updated[kMostChangedAreas];
  for (int i = 0; i < area_count; ++i) {
    const ViewRect& area = areas[i];
    for (int y = area.y; y < area.y + area.height; ++y) {
      const std::size_t at = static_cast<std::size_t>(y) * width_px_ + area.x;
      std::memcpy(static_cast<std::uint8_t*>(window_->indexed_pixels) + at,
                  shown_pixels_.data() + at, static_cast<std::size_t>(area.width));
    }
    SDL_Rect source{area.x, area.y, area.width, area.height};
    SDL_Rect converted = source;
    SDL_BlitSurface(window_->indexed, &source, window_->rgb, &converted);
    updated[i] =
        DrawPart(window_->rgb, SDL_Rect{area.x, area.y, area.width, area.height}, surface, place);
  }
  SDL_UpdateWindowSurfaceRects(window_->window, updated, area_count);
}

bool DesktopHost::OpenWindow(std::string* reason) {
  if (!sdl_video_ready) {
    // A plain software surface: presenting through a GL context costs several times more.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // Ctrl+C ends the program, as in text
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      *reason = SDL_GetError();
      return false;
    }
    sdl_video_ready = true;
  }
  SDL_DisplayMode desktop{};
  int desktop_width = 0, desktop_height = 0;
  if (SDL_GetDesktopDisplayMode(0, &desktop) == 0) {
    desktop_width = desktop.w;
    desktop_height = desktop.h;
    frame_interval_us_ = desktop.refresh_rate > 0 ? 1000000 / desktop.refresh_rate : 16667;
  }
  SDL_Rect usable{};  // the desktop less its panels and docks
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
    desktop_width = usable.w;
    desktop_height = usable.h;
  }
  int window_width = 0, window_height = 0;
  ComfortableWindowSize(width_px_, height_px_, desktop_width, desktop_height, &window_width,
                        &window_height);
  auto window = std::make_unique<Window>();
  window->window = SDL_CreateWindow("Vantrel", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                    window_width, window_height, SDL_WINDOW_RESIZABLE);
  if (window->window == nullptr) {
    *reason = SDL_GetError();
    return false;
  }
  SDL_Surface* surface = SDL_GetWindowSurface(window->window);
  const Uint32 format = surface != nullptr && surface->format->BytesPerPixel == 4
                            ? surface->format->format
                            : Uint32{SDL_PIXELFORMAT_RGB888};
  const std::size_t count = static_cast<std::size_t>(width_px_) * height_px_;
  window->indexed_pixels = SDL_SIMDAlloc(count);
  window->rgb_pixels = SDL_SIMDAlloc(count * 4);
  if (window->indexed_pixels != nullptr && window->rgb_pixels != nullptr) {
    window->indexed = SDL_CreateRGBSurfaceWithFormatFrom(
        window->indexed_pixels, width_px_, height_px_, 8, width_px_, SDL_PIXELFORMAT_INDEX8);
    window->rgb = SDL_CreateRGBSurfaceWithFormatFrom(window->rgb_pixels, width_px_, height_px_, 32,
                                                     width_px_ * 4, format);
  }
  if (window->indexed == nullptr || window->rgb == nullptr) {
    *reason = SDL_GetError();
    return false;
  }
  SDL_SysWMinfo system{};
  SDL_VERSION(&system.version);
  if (SDL_GetWindowWMInfo(window->window, &system) == SDL_TRUE &&
      system.subsystem == SDL_SYSWM_X11) {
    window->events_fd = ConnectionNumber(system.info.x11.display);
  }
  SDL_ShowCursor(SDL_DISABLE);  // the program draws its own pointer
  SDL_StopTextInput();
  window_ = std::move(window);
  return true;
}

void DesktopHost::BeginGraphics() {
  const AdapterPicture picture = CurrentAdapterPicture();
  width_px_ = picture.width_px;
  height_px_ = picture.height_px;
  const std::size_t count = static_cast<std::size_t>(width_px_) * height_px_;
  pending_pixels_.assign(count, 0);
  shown_pixels_.assign(count, 0);
  changed_rows_.assign(static_cast<std::size_t>(height_px_), RowChange{});
  rows_changed_ = false;
  unchanged_frames_ = 0;
  pending_ = false;
  shown_ = false;
  force_redraw_ = true;
  frame_interval_us_ = 16667;
  next_frame_us_ = NowUs();

  std::string reason = "no display";
  if (options_.try_window && !window_failed_ && DisplayNamed() && OpenWindow(&reason)) {
    output_ = Output::kWindow;
    return;
  }
  if (options_.try_window && !window_failed_ && DisplayNamed())
    window_failed_ = true;
  const bool terminal = TerminalIsInteractive(options_.output_fd);
  if (!told_no_window_ && options_.notes != nullptr) {
    told_no_window_ = true;
    std::fprintf(options_.notes, "vantrel: no window could be opened (%s); %s\n", reason.c_str(),
                 terminal ? "drawing the picture in the terminal" : "the picture is not shown");
    std::fflush(options_.notes);
  }
  if (terminal) {
    Flush();
    terminal_picture_ = std::make_unique<TerminalPicture>(options_.output, options_.output_fd);
    output_ = Output::kTerminal;
  } else {
    output_ = Output::kNowhere;
  }
}

void DesktopHost::EndGraphics() {
  if (pending_)
    Present();
  if (!options_.last_picture_path.empty() && shown_) {
    WriteLastPicture(options_.last_picture_path.c_str());
  }
  window_.reset();
  if (terminal_picture_ != nullptr) {
    terminal_picture_->Close();
    terminal_picture_.reset();
  }
  output_ = Output::kNone;
  shown_ = false;
  width_px_ = 0;
  height_px_ = 0;
}

void DesktopHost::ModeChanged() {
  if (output_ != Output::kNone)
    EndGraphics();
  if (CurrentAdapterPicture().graphics)
    BeginGraphics();
}

void DesktopHost::TextScreenCleared() {
  if (output_ == Output::kNone && TerminalIsInteractive(options_.output_fd)) {
    std::fputs("\x1b[2J\x1b[H", options_.output);
  }
}

const char* DesktopHost::GraphicsOutput() const {
  switch (output_) {
    case Output::kWindow:
      return "window";
    case Output::kTerminal:
      return "terminal";
    case Output::kNowhere:
      return "nowhere";
    default:
      return "";
  }
}

bool DesktopHost::WriteLastPicture(const char* path) const {
  if (!shown_)
    return false;
  return WritePalettePng(path, width_px_, height_px_, width_px_, shown_pixels_.data(), shown_dac_);
}

void DesktopHost::TakeScreenshot() {
  if (pending_)
    Present();
  char name[32];
  for (;;) {
    ++screenshot_number_;
    std::snprintf(name, sizeof name, "vantrel-%03d.png", screenshot_number_);
    if (access(name, F_OK) != 0)
      break;
  }
  const bool written = WriteLastPicture(name);
  if (output_ != Output::kTerminal && options_.notes != nullptr) {
    std::fprintf(
        options_.notes,
        written ? "vantrel: picture saved as %s\n" : "vantrel: could not save the picture as %s\n",
        name);
    std::fflush(options_.notes);
  }
}

void DesktopHost::Shutdown() {
  if (output_ != Output::kNone)
    EndGraphics();
  Flush();
  TerminalRestore();
  if (sdl_video_ready) {
    SDL_Quit();  // also lets go of the session bus that the video driver opened
    sdl_video_ready = false;
  }
}

void DesktopHost::Exit(int status) {
  Shutdown();
  std::exit(status & 0xFF);
}
