// The window of a graphics mode: opening it, drawing the picture scaled into
// it, and its events (keys, mouse, closing, resizing).
#include "hosts/desktop/desktop_host.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <cstring>

#include "base/colour.h"
#include "hosts/desktop/desktop_host_internal.h"
#include "hosts/desktop/sdl_keys.h"
#include "hosts/desktop/window_fit.h"
#include "machine/mouse_driver.h"

using base::Expand6To8;

bool sdl_video_ready = false;

// Turns a window position into the driver's coordinates by way of the rectangle the picture fills,
// worked out anew since the window may have been resized. window_ must be set: the callers check
// it.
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
    // Any event at all, even one ignored below, ends a Wait that was asked to stop at input.
    input_came_ = true;
    switch (event.type) {
      case SDL_QUIT:
        // Put straight into keys_, past QueueKey's limit, so that closing is not lost when the
        // queue is full.
        keys_.push_back(kEsc);
        break;
      case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
          keys_.push_back(kEsc);
        } else if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                   event.window.event == SDL_WINDOWEVENT_EXPOSED ||
                   event.window.event == SDL_WINDOWEVENT_RESTORED) {
          // PresentIfDue acts on this even when no new picture is pending, so a still picture is
          // drawn again after the window was resized or uncovered.
          force_redraw_ = true;
        }
        break;
      case SDL_KEYDOWN: {
        // Taken before the key is decoded, so the toggle does not reach the program as a key.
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
        // Each button keeps its own bit while the others change: left held gives 1, right pressed
        // as well 3, left then released 2. A button other than these three has bit 0 and changes
        // nothing.
        buttons_ = event.type == SDL_MOUSEBUTTONDOWN ? (buttons_ | bit) : (buttons_ & ~bit);
        // The position goes first, so that the button change is reported where it happened.
        MoveMouse(event.button.x, event.button.y);
        MouseHostSetButtons(buttons_);
        break;
      }
      default:
        break;
    }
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
    // SDL writes the clipped rectangle back into target, so the answer is built afresh from
    // source.
    return SDL_Rect{place.x + source.x, place.y + source.y, source.w, source.h};
  }
  // The loop below moves 32-bit pixels unconverted, which needs both surfaces in one format.
  if (surface->format->BytesPerPixel != 4 || surface->format->format != picture->format->format) {
    SDL_BlitScaled(picture, nullptr, surface, nullptr);
    return SDL_Rect{0, 0, surface->w, surface->h};
  }
  // Window column x (from place.x) shows picture column x * w / place.w: the
  // columns showing source.x to source.x + source.w - 1 run from
  // ceil(source.x * place.w / w) to ceil((source.x + source.w) * place.w / w) - 1.
  auto first_showing = [](int at, int picture_size, int place_size) {
    // Adding picture_size - 1 before the division rounds up. With a 320-pixel picture over 800,
    // column 1 gives (800 + 319) / 320 = 3 and column 2 gives 5, so column 1 fills window columns
    // 3 and 4. Over 160 pixels both give 1: the range is empty, and column 1 is not shown.
    return static_cast<int>((static_cast<long long>(at) * place_size + picture_size - 1) /
                            picture_size);
  };
  const int left = first_showing(source.x, picture->w, place.w);
  const int right = first_showing(source.x + source.w, picture->w, place.w);
  const int top = first_showing(source.y, picture->h, place.h);
  const int bottom = first_showing(source.y + source.h, picture->h, place.h);
  const bool locked = SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) == 0;
  for (int y = top; y < bottom; ++y) {
    // Rounds down, the counterpart of first_showing; y stays below place.h, so the row stays
    // inside the picture.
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
  // Asked for at each drawing, because SDL drops the old surface when the window changes size.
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
    // One copy will do: OpenWindow gave the staging surface a pitch of exactly width_px_, the row
    // length of shown_pixels_.
    std::memcpy(window_->indexed_pixels, shown_pixels_.data(), shown_pixels_.size());
    SDL_BlitSurface(window_->indexed, nullptr, window_->rgb, nullptr);
    // DrawPart leaves the margins around place alone, so they are blackened here after a resize or
    // exposure; a change of palette alone does not need it.
    if (force_redraw_)
      SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    DrawPart(window_->rgb, SDL_Rect{0, 0, width_px_, height_px_}, surface, place);
    SDL_UpdateWindowSurface(window_->window);
    force_redraw_ = false;
    return;
  }
  // Only the areas that changed are converted, drawn and sent to the screen.
  SDL_Rect updated[kMostChangedAreas];
  // The palette of the indexed surface still holds here, since Present asks for a whole drawing
  // whenever the DAC changed. updated has room because TakeChangedAreas gives at most
  // kMostChangedAreas.
  for (int i = 0; i < area_count; ++i) {
    const ViewRect& area = areas[i];
    for (int y = area.y; y < area.y + area.height; ++y) {
      const std::size_t at = static_cast<std::size_t>(y) * width_px_ + area.x;
      std::memcpy(static_cast<std::uint8_t*>(window_->indexed_pixels) + at,
                  shown_pixels_.data() + at, static_cast<std::size_t>(area.width));
    }
    SDL_Rect source{area.x, area.y, area.width, area.height};
    // A copy, because SDL_BlitSurface writes the clipped rectangle back through its last argument.
    SDL_Rect converted = source;
    SDL_BlitSurface(window_->indexed, &source, window_->rgb, &converted);
    updated[i] =
        DrawPart(window_->rgb, SDL_Rect{area.x, area.y, area.width, area.height}, surface, place);
  }
  SDL_UpdateWindowSurfaceRects(window_->window, updated, area_count);
}

// Builds the window in a local owner and hands it to window_ only at the end, so each early return
// frees what was made so far and leaves window_ as it was. Video once started stays up after a
// later failure, until Shutdown.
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
    // SDL gives 0 when the rate is unknown; 60 Hz gives 16666 microseconds.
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
  // Taking the window's own format lets DrawPart copy scaled pixels without converting them; a
  // surface that is missing or not 4 bytes per pixel leaves RGB888.
  const Uint32 format = surface != nullptr && surface->format->BytesPerPixel == 4
                            ? surface->format->format
                            : Uint32{SDL_PIXELFORMAT_RGB888};
  const std::size_t count = static_cast<std::size_t>(width_px_) * height_px_;
  // The surfaces made over these blocks do not own them: ~Window frees the surfaces first and the
  // blocks after.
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
  // SDL checks this version before it fills in the rest, so it must be set first.
  SDL_VERSION(&system.version);
  if (SDL_GetWindowWMInfo(window->window, &system) == SDL_TRUE &&
      system.subsystem == SDL_SYSWM_X11) {
    // ReadInput can poll this along with standard input, so that an event wakes an idle wait at
    // once; while it is -1, Wait looks every 5 ms instead.
    window->events_fd = ConnectionNumber(system.info.x11.display);
  }
  SDL_ShowCursor(SDL_DISABLE);  // the program draws its own pointer
  SDL_StopTextInput();
  window_ = std::move(window);
  return true;
}
