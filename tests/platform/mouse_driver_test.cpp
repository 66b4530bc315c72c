/*
 * Calls the mouse driver by function number and checks the registers it answers, with the host
 * side feeding in movement and buttons. Each test resets the driver first, so position, ranges and
 * counters do not carry over between tests.
 */
#include "machine/mouse_driver.h"
#include "platform/mouse_driver.h"

#include <gtest/gtest.h>

namespace {

TEST(MouseDriver, ResetAnswersPresentWithTwoButtons) {
  ResetMouseDriver();
  const MouseRegisters r = CallMouseDriver(0);
  EXPECT_EQ(r.ax, 0xFFFF);
  EXPECT_EQ(r.bx, 2);
}

TEST(MouseDriver, PositionStaysWithinTheRangesLastSet) {
  ResetMouseDriver();
  CallMouseDriver(0);
  CallMouseDriver(7, 0, 0, 638);
  CallMouseDriver(8, 0, 0, 199);
  MouseHostMoveTo(5000, -3);
  MouseRegisters r = CallMouseDriver(3);
  EXPECT_EQ(r.cx, 638);
  EXPECT_EQ(r.dx, 0);
  CallMouseDriver(7, 0, 400, 100);  // limits given the wrong way round
  // No movement comes in between: the limits are put in order as 100 to 400, and the position
  // answered falls from 638 to 400.
  r = CallMouseDriver(3);
  EXPECT_EQ(r.cx, 400);
  MouseHostSetButtons(1);
  EXPECT_EQ(CallMouseDriver(3).bx, 1);
}

TEST(MouseDriver, MotionCountersAreReadOnce) {
  ResetMouseDriver();
  CallMouseDriver(0);
  MouseHostMoveBy(10, -4);
  MouseRegisters r = CallMouseDriver(0x0B);
  EXPECT_EQ(static_cast<std::int16_t>(r.cx), 10);
  EXPECT_EQ(static_cast<std::int16_t>(r.dx), -4);
  r = CallMouseDriver(0x0B);
  EXPECT_EQ(r.cx, 0);
  EXPECT_EQ(r.dx, 0);
}

TEST(MouseDriver, UnknownFunctionsChangeNothing) {
  ResetMouseDriver();
  const MouseRegisters r = CallMouseDriver(4, 11, 22, 33);
  EXPECT_EQ(r.ax, 4);
  EXPECT_EQ(r.bx, 11);
  EXPECT_EQ(r.cx, 22);
  EXPECT_EQ(r.dx, 33);
}

}  // namespace
