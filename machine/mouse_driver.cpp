/*
 * Answers mouse interrupts from one shared state, which the host functions change. A host move
 * adds to the motion counters and to the position, and then the position alone is clamped. The
 * program reads both through MouseInterrupt, which picks the function by ax and answers in the
 * registers; an unknown function leaves them as they were.
 */
#include "platform/mouse_driver.h"

#include <algorithm>
#include <utility>

#include "machine/mouse_driver.h"

namespace {

MouseDriverState mouse;

void KeepWithinRanges() {
  mouse.horizontal = std::clamp(mouse.horizontal, mouse.min_horizontal, mouse.max_horizontal);
  mouse.vertical = std::clamp(mouse.vertical, mouse.min_vertical, mouse.max_vertical);
}

// Range limits arrive as 16-bit registers holding signed values.
int Signed(std::uint16_t value) {
  return static_cast<std::int16_t>(value);
}

std::uint16_t Word(int value) {
  return static_cast<std::uint16_t>(value);
}

}  // namespace

void MouseInterrupt(MouseRegisters* r) {
  switch (r->ax) {
    case 0x00: {
      // The assignment below sets every field to its default, so the buttons are carried across
      // it. The pointer then lands in the middle of the default ranges, at 319, 99.
      const std::uint16_t buttons = mouse.buttons;  // held buttons stay held
      mouse = MouseDriverState{};
      mouse.buttons = buttons;
      mouse.horizontal = (mouse.min_horizontal + mouse.max_horizontal) / 2;
      mouse.vertical = (mouse.min_vertical + mouse.max_vertical) / 2;
      r->ax = 0xFFFF;
      r->bx = 2;
      break;
    }
    case 0x01:
      // The count stops at 0, so surplus shows do not pile up, while two hides in a row need two
      // shows.
      if (mouse.pointer_shown < 0)
        ++mouse.pointer_shown;
      break;
    case 0x02:
      --mouse.pointer_shown;
      break;
    case 0x03:
      r->bx = mouse.buttons;
      r->cx = Word(mouse.horizontal);
      r->dx = Word(mouse.vertical);
      break;
    case 0x07:
    case 0x08: {
      int low = Signed(r->cx);
      int high = Signed(r->dx);
      if (low > high)
        std::swap(low, high);
      if (r->ax == 0x07) {
        mouse.min_horizontal = low;
        mouse.max_horizontal = high;
      } else {
        mouse.min_vertical = low;
        mouse.max_vertical = high;
      }
      KeepWithinRanges();
      break;
    }
    case 0x0B:
      r->cx = Word(mouse.motion_horizontal);
      r->dx = Word(mouse.motion_vertical);
      // Reading uses the motion up: each call gives what was gathered since the one before.
      mouse.motion_horizontal = 0;
      mouse.motion_vertical = 0;
      break;
    case 0x1A:
      mouse.speed_horizontal = r->bx;
      mouse.speed_vertical = r->cx;
      mouse.double_speed_threshold = r->dx;
      break;
    default:
      break;
  }
}

void MouseHostMoveTo(int horizontal, int vertical) {
  // Taken before clamping, so pushing against an edge still counts: from 639 to 650 adds 11 while
  // the position stays at 639.
  mouse.motion_horizontal += horizontal - mouse.horizontal;
  mouse.motion_vertical += vertical - mouse.vertical;
  mouse.horizontal = horizontal;
  mouse.vertical = vertical;
  KeepWithinRanges();
}

void MouseHostMoveBy(int horizontal_mickeys, int vertical_mickeys) {
  mouse.motion_horizontal += horizontal_mickeys;
  mouse.motion_vertical += vertical_mickeys;
  mouse.horizontal += horizontal_mickeys;
  mouse.vertical += vertical_mickeys;
  KeepWithinRanges();
}

void MouseHostSetButtons(std::uint16_t buttons) {
  mouse.buttons = buttons;
}

const MouseDriverState& MouseDriverStatus() {
  return mouse;
}

void ResetMouseDriver() {
  mouse = MouseDriverState{};
}
