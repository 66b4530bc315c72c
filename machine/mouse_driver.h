// The mouse driver as hosts and tests control it.
#pragma once

#include <cstdint>

#include "machine/boundary.h"

// Moves the pointer to a position in driver coordinates (kept within the
// ranges), or by a relative amount in mickeys; sets the buttons.
void MouseHostMoveTo(int horizontal, int vertical);
void MouseHostMoveBy(int horizontal_mickeys, int vertical_mickeys);
void MouseHostSetButtons(std::uint16_t buttons);

// The driver's state.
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
// Back to the power-on state.
void ResetMouseDriver();
