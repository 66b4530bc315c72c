// The mouse driver behind interrupt 33h.
//
// The driver keeps a position in its own coordinates: the horizontal one in
// half pixels (a 320-pixel screen spans 0 to 639), the vertical one in pixels,
// both kept within the ranges last set (power-on: 0 to 639 and 0 to 199).
// Hosts move it and press its buttons (machine/mouse_driver.h); the system
// calls the services.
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

// Calls the driver with function in ax and bx, cx, dx as given; answers the
// registers it leaves.
inline MouseRegisters CallMouseDriver(std::uint16_t function, std::uint16_t bx = 0,
                                      std::uint16_t cx = 0, std::uint16_t dx = 0) {
  MouseRegisters registers{function, bx, cx, dx};
  MouseInterrupt(&registers);
  return registers;
}
