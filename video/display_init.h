// Setting up the display for a run, presenting frames, and closing it.
#pragma once

#include <cstdint>

// Detects VBE; without VBE 2.0 shows the advice text, waits for a key and
// sets standard VGA; with it, probes the adapter and runs the mode menu.
// Returns in a 256-colour mode with max_x and max_y set.
void InitDisplay();

// The first mode of the VBE mode list that the kit describes as graphics, or
// -1 (with a line saying so) when there is none.
std::int32_t FirstGraphicsMode();

// Copies a frame of (max_x + 1) x (max_y + 1) palette indices, rows back to
// back, to the frame buffer or the VGA window and shows it.
void PresentFrame(const std::uint8_t* pixels, std::int32_t count);

// Back to text mode, then an empty line.
void CloseDisplay();
