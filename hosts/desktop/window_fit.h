// Where a graphics mode's picture goes in a window or a terminal, and where a
// pointer position there falls in the mode: plain arithmetic, no SDL.
#pragma once

struct ViewRect {
  int x = 0, y = 0, width = 0, height = 0;
};

// The shape a mode had on a 4:3 monitor: 320 x 200 and 640 x 400 were shown
// with tall pixels (as 320 x 240 and 640 x 480); other modes have square ones.
void ModeDisplayShape(int width_px, int height_px, int* shape_width, int* shape_height);

// A comfortable first window size for a mode: its display shape scaled by the
// largest whole factor that keeps the window within 85% of the desktop (its
// usable part); a shape larger than that is scaled down to it, keeping its
// proportions. Desktop sizes of 0 count as unknown (factor 2 for small modes).
void ComfortableWindowSize(int width_px, int height_px, int desktop_width, int desktop_height,
                           int* window_width, int* window_height);

// The largest rectangle of the mode's display shape that fits in an area of
// area_width x area_height, centred (black bars on the other sides).
ViewRect FitPicture(int width_px, int height_px, int area_width, int area_height);

// A position in the area (window pixels, from the top left) as mouse driver
// coordinates for the mode: horizontal in half pixels (0 to 2 x width - 1),
// vertical in pixels, a position outside the picture taken to its nearest edge.
void AreaToDriver(int x, int y, const ViewRect& picture, int width_px, int height_px,
                  int* horizontal, int* vertical);
