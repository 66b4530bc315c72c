// The desktop host: the terminal the program was started from for text modes,
// an SDL2 window for graphics modes, and the graphics drawn into the terminal
// when no window can be opened.
//
// Keys come from the window and from standard input alike. On a terminal the
// key read is raw and unechoed (restored on every way out); otherwise keys are
// the bytes of standard input, and ESC once it has ended. The picture reaches
// the screen at the display's pace: Refresh only takes a copy of it, and the
// key check waits for the next refresh when nothing is pending, so an idle
// view costs little. F12 writes the picture as a numbered PNG file in the
// current directory.
#pragma once

#include <cstdint>
#include <cstdio>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "hosts/desktop/window_fit.h"
#include "machine/host.h"

struct DesktopHostOptions {
  int input_fd = 0;            // standard input: lines and keys
  std::FILE* output = stdout;  // the text and a picture drawn into the terminal
  int output_fd = 1;
  std::FILE* notes = stderr;  // the one-line notes of the host itself
  bool try_window = true;     // false: never open a window
  // false: every key check presents a finished picture at once instead of at
  // the display's pace (for measuring the cost of presenting).
  bool pace_frames = true;
  // true: every presentation converts and sends the whole picture, not only
  // the areas that changed (to compare the two).
  bool present_whole_frames = false;
  // When set, the last picture presented is written there as PNG each time
  // a graphics mode ends (for tests and for people filing bugs).
  std::string last_picture_path;
};

class DesktopHost : public Host {
 public:
  explicit DesktopHost(const DesktopHostOptions& options);
  ~DesktopHost() override;
  DesktopHost(const DesktopHost&) = delete;
  DesktopHost& operator=(const DesktopHost&) = delete;

  void Write(const char* text, std::size_t size_bytes) override;
  void Flush() override;
  long ReadLine(char* buffer, std::size_t capacity) override;
  bool KeyWaiting() override;
  int ReadKey() override;
  void ModeChanged() override;
  void Refresh() override;
  void TextScreenCleared() override;
  [[noreturn]] void Exit(int status) override;

  // Where graphics go now: "window", "terminal", "nowhere", or "" in a text mode.
  const char* GraphicsOutput() const;
  // Writes the last presented picture as PNG; false when there is none or
  // the file cannot be written.
  bool WriteLastPicture(const char* path) const;
  // Gives back the terminal and closes the window, as at the program's end.
  void Shutdown();

 private:
  struct Window;
  enum class Output { kNone, kWindow, kTerminal, kNowhere };

  // Takes what standard input has, waiting up to wait_ms (-1: until it has
  // something); with wake_on_window, the window's events end the wait too.
  void ReadInput(int wait_ms, bool wake_on_window);
  void DecodeInput();
  void PumpWindowEvents();
  void PushKeys(const int* codes, int count);
  void QueueKey(const int* codes, int count);
  // Until until_us, a key, or the input's end; with until_input, also until
  // any input at all (a window event, the mouse, bytes on standard input).
  // What was waiting when it is called has been taken by the caller.
  void Wait(long long until_us, bool until_input = false);
  void PresentIfDue();
  void Present();
  int TakeChangedAreas(ViewRect* areas);
  bool OpenWindow(std::string* reason);
  void DrawWindow(bool whole, const ViewRect* areas, int area_count);
  void EndGraphics();
  void BeginGraphics();
  void TakeScreenshot();
  void MoveMouse(int horizontal, int vertical);

  DesktopHostOptions options_;
  bool input_is_terminal_ = false;
  bool input_ended_ = false;
  std::vector<std::uint8_t> input_bytes_;
  long long last_input_us_ = 0;
  bool input_came_ = false;
  std::deque<int> keys_;  // at most kMostQueuedCodes, and an ESC of closing

  Output output_ = Output::kNone;
  bool window_failed_ = false;  // the display could not be had: no more tries
  bool told_no_window_ = false;
  std::unique_ptr<Window> window_;
  std::unique_ptr<class TerminalPicture> terminal_picture_;
  int width_px_ = 0, height_px_ = 0;
  std::vector<std::uint8_t> pending_pixels_;  // taken at Refresh
  std::uint8_t pending_dac_[768] = {};
  bool pending_ = false;
  std::vector<std::uint8_t> shown_pixels_;  // last presented
  // Per row, the columns taken at Refresh that differ from the picture last
  // presented (first > last: none), and whether any row has such.
  struct RowChange {
    int first = 1 << 30;
    int last = -1;
  };
  std::vector<RowChange> changed_rows_;
  bool rows_changed_ = false;
  static constexpr int kMostChangedAreas = 16;
  int unchanged_frames_ = 0;  // presentations in a row that found nothing new
  std::uint8_t shown_dac_[768] = {};
  bool shown_ = false;
  bool force_redraw_ = false;
  long long next_frame_us_ = 0;
  long long frame_interval_us_ = 16667;
  std::uint16_t buttons_ = 0;
  int screenshot_number_ = 0;
};
