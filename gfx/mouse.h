// The mouse, through the driver's interrupt 33h services.
//
// The driver counts its horizontal coordinate in half pixels: horizontal
// limits are doubled on the way in and the horizontal position halved on the
// way out; vertical values pass unchanged. The driver, not this library, keeps
// the position, the ranges and the sensitivity.
#pragma once

#include <cstdint>

// Calls one driver service; a, b and c are the caller's integers, null where
// the service has nothing to give or take (or where the caller wants nothing).
//   0   reset: answers the status word (0 no driver, 65,535 a driver); c gets
//       the number of buttons
//   1   show the driver's pointer; answers 1
//   2   hide it; answers 1
//   3   a gets x (the driver's horizontal coordinate / 2), b y, c the button
//       word, all read as unsigned 16-bit; answers 1
//   11  a, b get the horizontal and vertical motion since the last read, in
//       the driver's motion units, signed; answers 1
//   26  sets the sensitivity from the low 16 bits of a (horizontal speed),
//       b (vertical speed) and c (double-speed threshold); answers 1
// Any other service calls nothing, leaves a, b and c alone and answers 0.
std::int32_t MouseService(std::uint32_t service, std::int32_t* a, std::int32_t* b, std::int32_t* c);

// Keeps the mouse within xmin to xmax and ymin to ymax (each taken to 16 bits):
// the driver's horizontal range becomes 2 x xmin to 2 x xmax.
void SetMouseRange(std::int32_t xmin, std::int32_t ymin, std::int32_t xmax, std::int32_t ymax);
