// The mouse driver behind interrupt 33h.
//
// The driver keeps a position in its own coordinates: the horizontal one in
// half pixels (a 320-pixel screen spans 0 to 639), the vertical one in pixels,
// both kept within the ranges last set (power-on: 0 to 639 and 0 to 199).
// Hosts move it and press its buttons; the system calls the services.
#pragma once

#include <cstdint>

// The registers of one call: ax holds the function on the way in.
struct MouseRegisters {
  std::uint16_t ax = 0, bx = 0, cx = 0, dx = 0;
};

// Interrupt 33h. Functions served, as on a real driver:
//   0    reset: ax = 0xFFFF (driver present), bx = number of buttons (2); the
//        position goes to the centre of the ranges, which are set to default
//   1, 2 show / hide the driver's own pointer (counted, never drawn here)
//   3    bx = button word (bit 0 left, 1 right, 2 middle), cx = horizontal,
//        dx = vertical position
//   7    horizontal range cx to dx (swapped if cx > dx); the position moves in
//   8    vertical range cx to dx, likewise
//   0Bh  cx, dx = horizontal and vertical motion in mickeys since the last
//        call (signed 16-bit), then zeroed
//   1Ah  sensitivity bx, cx (horizontal, vertical), dx double-speed threshold
// Any other function changes nothing.
void MouseInterrupt(MouseRegisters* registers);

// For hosts: move the pointer to a position in driver coordinates (kept
// within the ranges), or by a relative amount in mickeys; set the buttons.
void MouseHostMoveTo(int horizontal, int vertical);
void MouseHostMoveBy(int horizontal_mickeys, int vertical_mickeys);
void MouseHostSetButtons(std::uint16_t buttons);

// For hosts and tests: the driver's state.
struct MouseDriverState {
  int horizontal = 0, vertical = 0;
  int min_horizontal = 0, max_horizontal = 639;
  int min_vertical = 0, max_vertical = 199;
  std::uint16_t buttons = 0;
  int motion_horizontal = 0, motion_vertical = 0;  // mickeys not yet read
  int pointer_shown = -1;                          // 0 or more: shown
  int speed_horizontal = 8, speed_vertical = 16, double_speed_threshold = 64;
};
const MouseDriverState& MouseDriverStatus();
// Power-on state, for tests.
void MouseDriverReset();
