// Turning the bytes a terminal sends into the keys a PC keyboard gives.
//
// A terminal sends characters as themselves and the other keys as escape
// sequences (ESC [ A for the up arrow, ESC O P for F1, ESC [ 5 ~ for Page Up
// ...), and Alt with a key as ESC followed at once by the key. The BIOS gives
// those keys as two codes, 0 and the scan code. The
// decoder is a pure function of the bytes so that it can be checked against a
// table of what real terminals send.
#pragma once

#include <cstddef>
#include <cstdint>

struct TerminalInput {
  enum Kind {
    kNeedMore,  // the bytes begin a sequence that is not complete yet
    kKeys,      // codes[0..code_count) are keys
    kMouse,     // a mouse report (SGR form): mouse_* are set
    kIgnored,   // a sequence that means no key (consumed, nothing given)
  } kind = kNeedMore;
  std::size_t consumed = 0;  // bytes used from the start of the input
  int codes[2] = {0, 0};
  int code_count = 0;
  // Mouse report: cell position from 1 at the top left, buttons as the
  // driver's word (bit 0 left, 1 right, 2 middle) after this report.
  int mouse_column = 0, mouse_row = 0;
  bool mouse_pressed = false;  // the report presses (true) or releases a button
  int mouse_button = -1;       // 0 left, 1 middle, 2 right; -1 motion only
};

// The scan code that the keyboard services give after a 0 for Alt with the key
// of character: a letter in either case, a digit, the punctuation of the main
// block shifted or not, Backspace (8 or DEL), Tab and Enter (13); -1 for any
// other.
int AltScanCode(int character);

// Decodes the first key of bytes[0..count). input_paused tells that no more
// bytes came for a while (or the input ended): an incomplete sequence is then
// taken as what it starts with, so a lone ESC is ESC.
TerminalInput DecodeTerminalInput(const std::uint8_t* bytes, std::size_t count, bool input_paused);
