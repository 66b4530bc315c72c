// What the desktop host's files share: the clock, the ESC key, SDL's video
// and the window that shows a graphics mode.
#pragma once

#include <SDL.h>

#include <chrono>

#include "hosts/desktop/desktop_host.h"

constexpr int kEsc = 27;

inline long long NowUs() {
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Whether SDL's video has been started: by the first window, until Shutdown.
extern bool sdl_video_ready;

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
