// A graphics mode drawn into the terminal, for when there is no display:
// kitty or sixel graphics where the terminal has them, 24-bit colour
// character cells elsewhere (through libchafa).
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>

#include "hosts/desktop/window_fit.h"

class TerminalPicture {
 public:
  // Takes over the terminal on output_fd: alternate screen, no cursor, mouse
  // reports on. The terminal is given back on Close, at the latest when the
  // object goes, and also on a signal (terminal_io.h).
  TerminalPicture(std::FILE* output, int output_fd);
  ~TerminalPicture();
  TerminalPicture(const TerminalPicture&) = delete;
  TerminalPicture& operator=(const TerminalPicture&) = delete;

  // Draws the picture (width x height indices, rows back to back, shown
  // through the 6-bit dac) scaled to fit the terminal, when it or the
  // terminal's size changed since the last drawing, or when forced.
  void Draw(const std::uint8_t* pixels, int width_px, int height_px, const std::uint8_t* dac,
            bool force);
  // Where the picture stands, in character cells from 0 at the top left.
  const ViewRect& cells() const { return cells_; }
  void Close();

 private:
  struct Chafa;
  std::FILE* output_;
  int output_fd_;
  bool open_ = false;
  int columns_ = 0, rows_ = 0;
  ViewRect cells_;
  std::unique_ptr<Chafa> chafa_;
};
