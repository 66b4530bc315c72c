// The headless host: runs the system in process for tests, recording what a
// person would have seen and feeding what a person would have typed.
//
// Lines (for the prompt) and keys (for key reads) come from two scripts. The
// key script may hold pauses, during which "is a key waiting" answers false a
// number of times (the frame loop presents a frame on each), and mouse events,
// which take effect when the script reaches them. When the key script is used
// up, a key is always waiting and it is ESC, so a run cannot wait for ever.
// Every Refresh is captured as a frame with the DAC in force.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "base/palette.h"
#include "machine/host.h"

// Thrown by the headless host's Exit; RunHeadless catches it.
struct ProgramExit {
  int status;
};

struct HeadlessFrame {
  int width_px = 0;
  int height_px = 0;
  std::vector<std::uint8_t> pixels;  // width x height indices, rows back to back
  base::Palette dac{};               // 6-bit components in force when shown

  std::uint8_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width_px + x]; }
};

class HeadlessHost : public Host {
 public:
  // Scripts.
  void AddLine(const std::string& line) { lines_.push_back(line); }
  void AddKey(int code) { events_.push_back({Event::kKey, code, 0, 0}); }
  void AddKeys(const std::string& keys);            // one key per character
  void AddExtendedKey(int scan_code);               // 0, then the scan code
  void AddPause(int polls);                         // "no key" answered polls times
  void AddMouseMove(int horizontal, int vertical);  // driver coordinates
  void AddMouseButtons(std::uint16_t buttons);
  bool KeysUsedUp() const { return events_.empty(); }

  // What was recorded.
  const std::string& output() const { return output_; }
  void ClearOutput() { output_.clear(); }
  int frame_count() const { return frame_count_; }
  const HeadlessFrame& last_frame() const { return last_frame_; }
  // Every frame is kept in frames() when set (costly for large screens).
  void KeepAllFrames(bool keep) { keep_all_frames_ = keep; }
  const std::vector<HeadlessFrame>& frames() const { return frames_; }
  int text_screen_clears() const { return text_screen_clears_; }
  // The modes the adapter went through: "text" or "WIDTHxHEIGHT".
  const std::vector<std::string>& mode_history() const { return mode_history_; }
  int key_polls() const { return key_polls_; }
  int keys_read() const { return keys_read_; }

  // Host.
  void Write(const char* text, std::size_t size_bytes) override;
  void Flush() override {}
  long ReadLine(char* buffer, std::size_t capacity) override;
  bool KeyWaiting() override;
  int ReadKey() override;
  void ModeChanged() override;
  void Refresh() override;
  void TextScreenCleared() override { ++text_screen_clears_; }
  [[noreturn]] void Exit(int status) override;

 private:
  struct Event {
    enum Kind { kKey, kPause, kMouseMove, kMouseButtons } kind;
    int a, b;
    std::uint16_t buttons;
  };
  void ApplyMouseEvents();

  std::deque<std::string> lines_;
  std::deque<Event> events_;
  std::string output_;
  int frame_count_ = 0;
  HeadlessFrame last_frame_;
  bool keep_all_frames_ = false;
  std::vector<HeadlessFrame> frames_;
  int text_screen_clears_ = 0;
  std::vector<std::string> mode_history_;
  int key_polls_ = 0;
  int keys_read_ = 0;
};

// Installs host, runs program and answers the status it ended with: the value
// it returned, or the status given to ExitProgram. Uninstalls nothing: the
// host stays installed.
int RunHeadless(HeadlessHost& host, const std::function<int()>& program);
