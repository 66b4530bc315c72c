/*
 * Plays a scripted person against the system: queued lines answer ReadLine, and one queue of keys,
 * pauses and mouse events answers KeyWaiting and ReadKey in order. Both key calls first pass on
 * the mouse events at the front, so a move queued after a key waits until that key is read.
 * Output, modes and graphics frames are recorded for the caller, and Exit unwinds to RunHeadless
 * by exception.
 */
#include "hosts/headless_host.h"

#include <cstring>

#include "machine/adapter.h"
#include "machine/host.h"
#include "machine/mouse_driver.h"
#include "machine/ports.h"

void HeadlessHost::AddKeys(const std::string& keys) {
  for (unsigned char c : keys)
    AddKey(c);
}

void HeadlessHost::AddExtendedKey(int scan_code) {
  AddKey(0);
  AddKey(scan_code);
}

void HeadlessHost::AddPause(int polls) {
  events_.push_back({Event::kPause, polls, 0, 0});
}

void HeadlessHost::AddMouseMove(int horizontal, int vertical) {
  events_.push_back({Event::kMouseMove, horizontal, vertical, 0});
}

void HeadlessHost::AddMouseButtons(std::uint16_t buttons) {
  events_.push_back({Event::kMouseButtons, 0, 0, buttons});
}

void HeadlessHost::Write(const char* text, std::size_t size_bytes) {
  output_.append(text, size_bytes);
}

long HeadlessHost::ReadLine(char* buffer, std::size_t capacity) {
  if (lines_.empty()) {
    buffer[0] = '\0';
    return -1;
  }
  const std::string line = lines_.front();
  lines_.pop_front();
  // The text is cut to leave room for the end mark, but the full length is answered: "hello" with
  // a capacity of 4 stores "hel" and returns 5. The capacity must be at least 1.
  const std::size_t stored = line.size() < capacity ? line.size() : capacity - 1;
  std::memcpy(buffer, line.data(), stored);
  buffer[stored] = '\0';
  return static_cast<long>(line.size());
}

void HeadlessHost::ApplyMouseEvents() {
  while (!events_.empty() && (events_.front().kind == Event::kMouseMove ||
                              events_.front().kind == Event::kMouseButtons)) {
    const Event event = events_.front();
    events_.pop_front();
    if (event.kind == Event::kMouseMove) {
      MouseHostMoveTo(event.a, event.b);
    } else {
      MouseHostSetButtons(event.buttons);
    }
  }
}

bool HeadlessHost::KeyWaiting() {
  ++key_polls_;
  ApplyMouseEvents();
  if (events_.empty())
    return true;  // the end of the script reads as ESC
  Event& next = events_.front();
  if (next.kind == Event::kPause) {
    // next refers into the queue, so the count runs down in place: a pause of 2 answers false
    // twice, and the third poll removes it and looks at what follows.
    if (next.a > 0) {
      --next.a;
      return false;
    }
    events_.pop_front();
    return KeyWaiting();
  }
  return true;
}

int HeadlessHost::ReadKey() {
  for (;;) {
    ApplyMouseEvents();
    if (events_.empty()) {
      ++keys_read_;
      return 27;
    }
    const Event event = events_.front();
    events_.pop_front();
    if (event.kind == Event::kKey) {
      ++keys_read_;
      return event.a & 0xFF;
    }
    // A pause before a blocking read passes: the person types eventually.
  }
}

void HeadlessHost::ModeChanged() {
  const AdapterPicture picture = CurrentAdapterPicture();
  mode_history_.push_back(picture.graphics ? std::to_string(picture.width_px) + "x" +
                                                 std::to_string(picture.height_px)
                                           : "text");
}

void HeadlessHost::Refresh() {
  const AdapterPicture picture = CurrentAdapterPicture();
  ++frame_count_;
  // A refresh in a text mode is counted, but last_frame_ keeps the last graphics picture.
  if (!picture.graphics)
    return;
  HeadlessFrame& frame = last_frame_;
  frame.width_px = picture.width_px;
  frame.height_px = picture.height_px;
  frame.pixels.resize(static_cast<std::size_t>(picture.width_px) * picture.height_px);
  // Rows lie pitch_bytes apart in the adapter's memory and are packed to width_px here, as
  // HeadlessFrame::At expects.
  for (int y = 0; y < picture.height_px; ++y) {
    std::memcpy(frame.pixels.data() + static_cast<std::size_t>(y) * picture.width_px,
                picture.pixels + static_cast<std::size_t>(y) * picture.pitch_bytes,
                static_cast<std::size_t>(picture.width_px));
  }
  std::memcpy(frame.dac.data(), DacRegisters(), frame.dac.size());
  if (keep_all_frames_)
    frames_.push_back(frame);
}

void HeadlessHost::Exit(int status) {
  // Throwing leaves the process running, so the caller of RunHeadless can still look at what was
  // recorded.
  throw ProgramExit{status};
}

int RunHeadless(HeadlessHost& host, const std::function<int()>& program) {
  InstallHost(&host);
  try {
    return program();
  } catch (const ProgramExit& exit) {
    return exit.status;
  }
}
