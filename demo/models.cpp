#include "demo/models.h"

#include "demo/random.h"

namespace demo {

namespace {

using world::ShapeFrame;

// The light comes from the north-west, high up; the eye looks from the
// south-east along (-1, -1, -1).
constexpr float kLightX = -0.52f, kLightY = -0.44f, kLightZ = 0.73f;

// How a visible voxel is lit, from 0 (facing away) to 1 (facing the light).
float Lighting(const Model& model, int x, int y, int z, bool smooth) {
  float nx = 0, ny = 0, nz = 0;
  if (smooth && !model.surface.empty()) {
    nx = (model.Surface(x - 1, y) - model.Surface(x + 1, y)) * 0.5f;
    ny = (model.Surface(x, y - 1) - model.Surface(x, y + 1)) * 0.5f;
    nz = 1.0f;
  } else if (smooth) {
    // The surface's normal points to where the neighbourhood is empty.
    for (int dz = -2; dz <= 2; ++dz)
      for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
          if (model.At(x + dx, y + dy, z + dz) != 0)
            continue;
          // Below the box is the ground: solid.
          if (z + dz < 0)
            continue;
          nx += static_cast<float>(dx);
          ny += static_cast<float>(dy);
          nz += static_cast<float>(dz);
        }
  } else if (model.At(x, y, z + 1) == 0) {
    nz = 1;
  } else if (model.At(x, y + 1, z) == 0) {
    ny = 1;
  } else if (model.At(x + 1, y, z) == 0) {
    nx = 1;
  } else {
    nx = ny = nz = 1;
  }
  const float length = std::sqrt(nx * nx + ny * ny + nz * nz);
  if (length == 0.0f)
    return 0.5f;
  const float facing = (nx * kLightX + ny * kLightY + nz * kLightZ) / length;
  return 0.5f + 0.5f * facing;
}

// How much of the space just above and around a voxel is open to the sky,
// from 0 (a cleft) to 1.
float Openness(const Model& model, int x, int y, int z) {
  if (!model.surface.empty()) {
    // How far the ground around rises above this point.
    float rise = 0;
    for (int k = 0; k < 8; ++k) {
      const int dx = (k % 3) - 1 + (k == 4 ? 1 : 0), dy = (k / 3) - 1;
      rise += std::max(0.0f, model.Surface(x + 3 * dx, y + 3 * dy) - static_cast<float>(z));
    }
    return 1.0f - std::min(1.0f, rise / 40.0f);
  }
  int open = 0, all = 0;
  for (int dz = 1; dz <= 3; ++dz)
    for (int dy = -2; dy <= 2; ++dy)
      for (int dx = -2; dx <= 2; ++dx) {
        ++all;
        open += model.At(x + dx, y + dy, z + dz) == 0;
      }
  return static_cast<float>(open) / static_cast<float>(all);
}

}  // namespace

ShapeFrame Draw(const Model& model, std::uint32_t salt) {
  const int full_w = model.w + model.h - 1, full_h = model.d + model.h - 1;
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(full_w) * full_h, 0);
  for (int py = 0; py < full_h; ++py) {
    for (int px = 0; px < full_w; ++px) {
      for (int z = model.h - 1; z >= 0; --z) {
        const int x = px - (model.h - 1) + z, y = py - (model.h - 1) + z;
        const int paint_number = model.At(x, y, z);
        if (paint_number == 0)
          continue;
        const Paint& paint = model.paints[static_cast<std::size_t>(paint_number)];
        std::uint8_t colour = static_cast<std::uint8_t>(paint.first);
        if (paint.levels > 1) {
          float b = paint.base + paint.light * (Lighting(model, x, y, z, paint.smooth) - 0.5f);
          if (paint.smooth)
            b -= 0.35f * (1.0f - Openness(model, x, y, z));
          const std::uint32_t speck = demo::Hash(demo::SALT_OBJECT_PAINT, salt,
                                                 static_cast<std::uint32_t>((z * 64 + y) * 64 + x));
          b += paint.grain * (demo::Unit(speck) - 0.5f);
          const int level = static_cast<int>(std::lround(b * static_cast<float>(paint.levels - 1)));
          colour = static_cast<std::uint8_t>(paint.first + std::clamp(level, 0, paint.levels - 1));
        }
        pixels[static_cast<std::size_t>(py) * full_w + px] = colour;
        break;
      }
    }
  }
  // Trim the empty rows and columns at the top and left; the hot spot is the
  // bottom right pixel.
  int left = full_w - 1, top = full_h - 1;
  for (int py = 0; py < full_h; ++py)
    for (int px = 0; px < full_w; ++px)
      if (pixels[static_cast<std::size_t>(py) * full_w + px] != 0) {
        left = std::min(left, px);
        top = std::min(top, py);
      }
  ShapeFrame frame;
  frame.width_px = full_w - left;
  frame.height_px = full_h - top;
  frame.hot_x = frame.width_px - 1;
  frame.hot_y = frame.height_px - 1;
  frame.pixels.resize(static_cast<std::size_t>(frame.width_px) * frame.height_px);
  for (int py = 0; py < frame.height_px; ++py)
    for (int px = 0; px < frame.width_px; ++px)
      frame.pixels[static_cast<std::size_t>(py) * frame.width_px + px] =
          pixels[static_cast<std::size_t>(py + top) * full_w + px + left];
  return frame;
}

float Noise01(std::uint32_t salt, int a, int b, int c) {
  return demo::Unit(demo::Hash(demo::SALT_OBJECT_FORM, salt,
                               static_cast<std::uint32_t>(a * 4096 + b),
                               static_cast<std::uint32_t>(c)));
}

}  // namespace demo
