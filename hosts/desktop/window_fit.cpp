/*
 * Works out where a mode's picture goes in an area and turns positions there back into mode
 * coordinates. ModeDisplayShape gives the pixel shape correction that both sizing functions start
 * from. AreaToDriver expects the rectangle FitPicture gave for the same mode size. Nothing is kept
 * between calls.
 */
#include "hosts/desktop/window_fit.h"

#include <algorithm>

void ModeDisplayShape(int width_px, int height_px, int* shape_width, int* shape_height) {
  *shape_width = width_px;
  *shape_height = height_px;
  if ((width_px == 320 && height_px == 200) || (width_px == 640 && height_px == 400)) {
    *shape_height = width_px * 3 / 4;
  }
}

void ComfortableWindowSize(int width_px, int height_px, int desktop_width, int desktop_height,
                           int* window_width, int* window_height) {
  int shape_width = 0, shape_height = 0;
  ModeDisplayShape(width_px, height_px, &shape_width, &shape_height);
  int factor = 1;
  if (desktop_width > 0 && desktop_height > 0) {
    const int room_width = desktop_width * 85 / 100;
    const int room_height = desktop_height * 85 / 100;
    if (shape_width > room_width || shape_height > room_height) {
      // Larger than the room: scaled down to it, the shape kept.
      const ViewRect fit = FitPicture(width_px, height_px, room_width, room_height);
      *window_width = fit.width;
      *window_height = fit.height;
      return;
    }
    // For 320 x 200 on a 1920 x 1080 desktop the shape is 320 x 240 and the room 1632 x 918:
    // factor 3 gives 960 x 720, while factor 4 would need 960 rows.
    while (shape_width * (factor + 1) <= room_width && shape_height * (factor + 1) <= room_height) {
      ++factor;
    }
  } else if (shape_width <= 400) {
    factor = 2;
  }
  *window_width = shape_width * factor;
  *window_height = shape_height * factor;
}

ViewRect FitPicture(int width_px, int height_px, int area_width, int area_height) {
  int shape_width = 0, shape_height = 0;
  ModeDisplayShape(width_px, height_px, &shape_width, &shape_height);
  ViewRect rect;
  if (shape_width <= 0 || shape_height <= 0 || area_width <= 0 || area_height <= 0)
    return rect;
  // Compare area_width / area_height with shape_width / shape_height in integers.
  const long long by_width = static_cast<long long>(area_width) * shape_height;
  const long long by_height = static_cast<long long>(area_height) * shape_width;
  // An area of 1000 x 600 with a 320 x 240 shape gives 240000 against 192000, so the height
  // decides: the width becomes 192000 / 240 = 800 and x is 100.
  if (by_width <= by_height) {  // the width decides
    rect.width = area_width;
    rect.height = static_cast<int>(by_width / shape_width);
  } else {
    rect.height = area_height;
    rect.width = static_cast<int>(by_height / shape_height);
  }
  rect.width = std::max(rect.width, 1);
  rect.height = std::max(rect.height, 1);
  rect.x = (area_width - rect.width) / 2;
  rect.y = (area_height - rect.height) / 2;
  return rect;
}

void AreaToDriver(int x, int y, const ViewRect& picture, int width_px, int height_px,
                  int* horizontal, int* vertical) {
  // The inner max keeps the clamp bounds in order for an empty rectangle. In a picture 800 wide
  // showing a 320 wide mode, the last column 799 gives 799 * 640 / 800 = 639.
  const int inside_x = std::clamp(x - picture.x, 0, std::max(picture.width - 1, 0));
  const int inside_y = std::clamp(y - picture.y, 0, std::max(picture.height - 1, 0));
  const int width = std::max(picture.width, 1);
  const int height = std::max(picture.height, 1);
  *horizontal = static_cast<int>(static_cast<long long>(inside_x) * 2 * width_px / width);
  *vertical = static_cast<int>(static_cast<long long>(inside_y) * height_px / height);
}
