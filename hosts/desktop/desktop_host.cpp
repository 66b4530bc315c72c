/*
 * Runs the host's changes between text and graphics, and its way out. A mode change ends the old
 * picture and begins the new one: BeginGraphics sizes the buffers that Refresh and Present share,
 * then settles where the picture goes, trying a window, then the terminal, then nowhere. output_
 * holds that choice and tells the rest of the class whether a graphics mode is on. EndGraphics
 * must run before SDL is shut down, since it frees the window, and Shutdown keeps that order for
 * both Exit and the destructor.
 */
#include "hosts/desktop/desktop_host.h"

#include <SDL.h>
#include <unistd.h>

#include <cstdlib>

#include "hosts/desktop/desktop_host_internal.h"
#include "hosts/desktop/terminal_picture.h"
#include "hosts/png_file.h"
#include "hosts/terminal_io.h"
#include "machine/adapter.h"

namespace {

bool DisplayNamed() {
  return std::getenv("DISPLAY") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr ||
         std::getenv("SDL_VIDEODRIVER") != nullptr;
}

}  // namespace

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

// The size is set before OpenWindow, which builds its surfaces from it, and the frame interval
// gets its default first because OpenWindow may replace it with the display's own. The taken
// picture starts as all 0, so the first Refresh notes just the columns that are not 0.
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
  // A window that was tried and failed is not tried again at the next mode change. With no display
  // named nothing was tried, and reason still reads "no display".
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
  // A picture taken but not yet due is presented now, or the PNG below would hold the one before
  // it.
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
    // Names already in use are passed over: with vantrel-001.png there, the first picture becomes
    // vantrel-002.png.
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
  // Kept to the 8 bits of a process's exit status: 256 ends as 0, -1 as 255.
  std::exit(status & 0xFF);
}
