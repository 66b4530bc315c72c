#include "hosts/desktop/window_fit.h"

#include <gtest/gtest.h>

namespace {

TEST(WindowFit, FirstWindowIsTheModeShapeScaledToTheDesktop) {
  struct Case {
    int width, height, desktop_width, desktop_height, window_width, window_height;
  };
  const Case cases[] = {{320, 200, 1920, 1080, 960, 720},  // 4:3 shape (320 x 240) times 3
                        {320, 200, 1280, 1024, 960, 720},
                        {640, 400, 1920, 1200, 1280, 960},  // 4:3 shape times 2
                        {640, 480, 1920, 1080, 640, 480},   // twice would not fit in 85%
                        {800, 600, 2560, 1440, 1600, 1200},
                        {1280, 1024, 1600, 1280, 1280, 1024},  // just fits at its own size
                        // Larger than 85% of the desktop: scaled down, the shape kept.
                        {2048, 1536, 1920, 1080, 1224, 918},
                        {1280, 1024, 1280, 1024, 1087, 870},
                        {1600, 1200, 1024, 768, 869, 652},
                        {2048, 768, 1920, 1080, 1632, 612},  // the width decides
                        {320, 200, 0, 0, 640, 480},          // desktop unknown
                        {2048, 1536, 0, 0, 2048, 1536}};
  for (const Case& c : cases) {
    int width = 0, height = 0;
    ComfortableWindowSize(c.width, c.height, c.desktop_width, c.desktop_height, &width, &height);
    EXPECT_EQ(width, c.window_width) << c.width << "x" << c.height << " on " << c.desktop_width;
    EXPECT_EQ(height, c.window_height) << c.width << "x" << c.height << " on " << c.desktop_width;
  }
}

TEST(WindowFit, PictureIsLetterboxedInTheMiddle) {
  struct Case {
    int width, height, area_width, area_height;
    ViewRect rect;
  };
  const Case cases[] = {
      {320, 200, 960, 720, {0, 0, 960, 720}},
      {320, 200, 1000, 720, {20, 0, 960, 720}},  // bars left and right
      {320, 200, 960, 800, {0, 40, 960, 720}},   // bars above and below
      {640, 480, 640, 480, {0, 0, 640, 480}},
      {800, 600, 1920, 1080, {240, 0, 1440, 1080}},
      {320, 200, 1, 1, {0, 0, 1, 1}},
  };
  for (const Case& c : cases) {
    const ViewRect rect = FitPicture(c.width, c.height, c.area_width, c.area_height);
    EXPECT_EQ(rect.x, c.rect.x) << c.area_width << "x" << c.area_height;
    EXPECT_EQ(rect.y, c.rect.y) << c.area_width << "x" << c.area_height;
    EXPECT_EQ(rect.width, c.rect.width) << c.area_width << "x" << c.area_height;
    EXPECT_EQ(rect.height, c.rect.height) << c.area_width << "x" << c.area_height;
  }
}

TEST(WindowFit, WindowPositionsBecomeDriverCoordinatesInHalfPixels) {
  // 320 x 200 in a 1000 x 720 window: the picture is 960 x 720 at x 20, so
  // one mode pixel is 3 window pixels wide and 3.6 high.
  const ViewRect picture = FitPicture(320, 200, 1000, 720);
  struct Case {
    int x, y, horizontal, vertical;
  };
  const Case cases[] = {
      {20, 0, 0, 0},          // top left of the picture
      {21, 3, 0, 0},          // still the first half pixel and row
      {22, 4, 1, 1},          // the second half of pixel 0; row 1
      {23, 0, 2, 0},          // pixel 1
      {979, 719, 639, 199},   // bottom right
      {0, 0, 0, 0},           // on the left bar: the nearest edge
      {999, 2000, 639, 199},  // past the bottom right
      {-50, -50, 0, 0},       // outside the window (a drag)
      {500, 360, 320, 100},   // the middle
  };
  for (const Case& c : cases) {
    int horizontal = -1, vertical = -1;
    AreaToDriver(c.x, c.y, picture, 320, 200, &horizontal, &vertical);
    EXPECT_EQ(horizontal, c.horizontal) << c.x << "," << c.y;
    EXPECT_EQ(vertical, c.vertical) << c.x << "," << c.y;
  }
}

}  // namespace
