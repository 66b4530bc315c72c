/*
 * Turns numbered requests into mouse driver calls, converting between the caller's 32-bit integers
 * and the driver's 16-bit registers. Results go out through Store, which lets a caller pass null
 * for one it does not want, and values go in through Low16 or Doubled. No state is kept here
 * between calls.
 */
#include "gfx/mouse.h"

#include <cassert>

#include "platform/mouse_driver.h"

namespace {

void Store(std::int32_t* place, std::int32_t value) {
  if (place != nullptr)
    *place = value;
}

std::uint16_t Low16(std::int32_t value) {
  return static_cast<std::uint16_t>(value);
}

// Half-pixel steps: the 16-bit value doubled, wrapping as the driver's register does.
std::uint16_t Doubled(std::int32_t value) {
  // A limit of 319 becomes 638, while 40,000 wraps to 14,464.
  return static_cast<std::uint16_t>(Low16(value) * 2u);
}

}  // namespace

std::int32_t MouseService(std::uint32_t service, std::int32_t* a, std::int32_t* b,
                          std::int32_t* c) {
  switch (service) {
    case 0: {
      const MouseRegisters r = CallMouseDriver(0x00);
      Store(c, r.bx);
      return r.ax;
    }
    case 1:
      CallMouseDriver(0x01);
      return 1;
    case 2:
      CallMouseDriver(0x02);
      return 1;
    case 3: {
      const MouseRegisters r = CallMouseDriver(0x03);
      Store(a, r.cx / 2);
      Store(b, r.dx);
      Store(c, r.bx);
      return 1;
    }
    case 11: {
      // Motion counters are signed: a move left or up reads negative.
      const MouseRegisters r = CallMouseDriver(0x0B);
      Store(a, static_cast<std::int16_t>(r.cx));
      Store(b, static_cast<std::int16_t>(r.dx));
      return 1;
    }
    case 26:
      // Here the pointers are inputs and are read directly, so unlike in the other services none
      // may be null.
      assert(a != nullptr && b != nullptr && c != nullptr);
      CallMouseDriver(0x1A, Low16(*a), Low16(*b), Low16(*c));
      return 1;
    default:
      return 0;
  }
}

void SetMouseRange(std::int32_t xmin, std::int32_t ymin, std::int32_t xmax, std::int32_t ymax) {
  CallMouseDriver(0x07, 0, Doubled(xmin), Doubled(xmax));
  CallMouseDriver(0x08, 0, Low16(ymin), Low16(ymax));
}
