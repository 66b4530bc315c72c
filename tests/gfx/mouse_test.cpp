/*
 * Drives the mouse services against a simulated driver: host functions move the mouse and press
 * buttons, MouseService asks for the result, and MouseDriverStatus shows what reached the driver.
 * Driver columns are twice as fine as pixel columns, so ranges are doubled on the way in and
 * positions halved on the way out. The driver's state is global, which is why the fixture resets
 * it before and after each test.
 */
#include "gfx/mouse.h"

#include <gtest/gtest.h>

#include "machine/mouse_driver.h"

namespace {

class MouseTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetMouseDriver(); }
  void TearDown() override { ResetMouseDriver(); }
};

TEST_F(MouseTest, RangesAreDoubledAcrossAndPositionsHalved) {
  EXPECT_EQ(MouseService(0, nullptr, nullptr, nullptr), 65535);
  SetMouseRange(0, 0, 319, 199);
  EXPECT_EQ(MouseDriverStatus().min_horizontal, 0);
  EXPECT_EQ(MouseDriverStatus().max_horizontal, 638);
  EXPECT_EQ(MouseDriverStatus().min_vertical, 0);
  EXPECT_EQ(MouseDriverStatus().max_vertical, 199);

  struct Case {
    int horizontal, vertical;  // driver coordinates
    int x, y;
  };
  // The driver holds the position inside its range before the column is halved: 5000 becomes 638,
  // then 319. Odd columns round down, 3 to 1.
  const Case cases[] = {
      {638, 199, 319, 199}, {1, 0, 0, 0}, {3, 7, 1, 7}, {5000, 900, 319, 199}, {-40, -1, 0, 0},
  };
  for (const Case& c : cases) {
    MouseHostMoveTo(c.horizontal, c.vertical);
    std::int32_t x = -1, y = -1, buttons = -1;
    EXPECT_EQ(MouseService(3, &x, &y, &buttons), 1);
    EXPECT_EQ(x, c.x) << c.horizontal;
    EXPECT_EQ(y, c.y) << c.vertical;
    EXPECT_EQ(buttons, 0);
  }

  SetMouseRange(10, 20, 1279, 1023);
  EXPECT_EQ(MouseDriverStatus().min_horizontal, 20);
  EXPECT_EQ(MouseDriverStatus().max_horizontal, 2558);
  EXPECT_EQ(MouseDriverStatus().min_vertical, 20);
  // The driver raises (0, 0) to the range's (20, 20), and just the column is halved, to 10.
  MouseHostMoveTo(0, 0);
  MouseHostSetButtons(3);
  std::int32_t x = 0, y = 0, buttons = 0;
  MouseService(3, &x, &y, &buttons);
  EXPECT_EQ(x, 10);
  EXPECT_EQ(y, 20);
  EXPECT_EQ(buttons, 3);
}

TEST_F(MouseTest, ResetTellsTheButtonsOnlyWhereAsked) {
  std::int32_t a = 5, b = 6, c = 7;
  EXPECT_EQ(MouseService(0, &a, &b, &c), 65535);
  EXPECT_EQ(a, 5);
  EXPECT_EQ(b, 6);
  EXPECT_EQ(c, 2);
}

TEST_F(MouseTest, PointerMotionAndSensitivityServices) {
  MouseService(0, nullptr, nullptr, nullptr);
  EXPECT_EQ(MouseService(1, nullptr, nullptr, nullptr), 1);
  EXPECT_EQ(MouseDriverStatus().pointer_shown, 0);
  EXPECT_EQ(MouseService(2, nullptr, nullptr, nullptr), 1);
  EXPECT_EQ(MouseDriverStatus().pointer_shown, -1);

  MouseHostMoveBy(-12, 9);
  std::int32_t across = 0, down = 0;
  EXPECT_EQ(MouseService(11, &across, &down, nullptr), 1);
  EXPECT_EQ(across, -12);  // motion is not halved, and left is negative
  EXPECT_EQ(down, 9);

  // Just the low 16 bits reach the driver: 0x10020 arrives as 0x20 and 0x7FFF0100 as 0x100.
  std::int32_t horizontal = 0x10020, vertical = 40, threshold = 0x7FFF0100;
  EXPECT_EQ(MouseService(26, &horizontal, &vertical, &threshold), 1);
  EXPECT_EQ(MouseDriverStatus().speed_horizontal, 0x20);
  EXPECT_EQ(MouseDriverStatus().speed_vertical, 40);
  EXPECT_EQ(MouseDriverStatus().double_speed_threshold, 0x100);
}

TEST_F(MouseTest, UnknownServicesCallNothing) {
  MouseService(0, nullptr, nullptr, nullptr);
  MouseHostMoveBy(8, 8);
  // In the DOS mouse interface function 7 sets the horizontal range, so passing it on would change
  // the maximum checked below.
  for (std::uint32_t service : {4u, 7u, 12u, 0x1Bu, 1000u}) {
    std::int32_t a = 11, b = 22, c = 33;
    MouseService(service, &a, &b, &c);
    EXPECT_EQ(a, 11) << service;
    EXPECT_EQ(b, 22) << service;
    EXPECT_EQ(c, 33) << service;
  }
  // The motion is still unread and the ranges as the reset left them.
  EXPECT_EQ(MouseDriverStatus().motion_horizontal, 8);
  EXPECT_EQ(MouseDriverStatus().max_horizontal, 639);
}

}  // namespace
