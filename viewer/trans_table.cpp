#include "viewer/trans_table.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/console.h"
#include "platform/dosfs.h"
#include "viewer/fatal.h"
#include "viewer/viewer_state.h"

namespace {

constexpr float kBlendWeight = 0.5f;
constexpr int kRedWeight = 30;
constexpr int kGreenWeight = 59;
constexpr int kBlueWeight = 11;
// Larger than any distance that can occur (17,109 for byte components).
constexpr std::int64_t kStartDistance = 655350;

int Blend(std::uint8_t a, std::uint8_t b) {
  return static_cast<int>(kBlendWeight * b + kBlendWeight * a);
}

int Weighted(int weight, int difference) {
  return weight * std::abs(difference);
}

// A distance is the square root of the weighted sum, truncated. For integers,
// trunc(sqrt(s)) < best exactly when s < best * best, so the root is taken
// only when an entry comes nearer; the entry kept is the same.
std::uint8_t NearestToBlend(const Palette palette, const std::uint8_t* first,
                            const std::uint8_t* second) {
  const int red = Blend(first[0], second[0]);
  const int green = Blend(first[1], second[1]);
  const int blue = Blend(first[2], second[2]);
  std::int64_t best_distance = kStartDistance;
  std::int64_t best_square = best_distance * best_distance;
  int chosen = 0;
  for (int k = 0; k < 256; ++k) {
    const std::uint8_t* entry = palette + 3 * k;
    const int r = Weighted(kRedWeight, entry[0] - red);
    const int g = Weighted(kGreenWeight, entry[1] - green);
    const int b = Weighted(kBlueWeight, entry[2] - blue);
    const std::int32_t sum = r * r + g * g + b * b;
    if (sum < best_square) {
      best_distance = static_cast<std::int64_t>(std::sqrt(static_cast<double>(sum)));
      best_square = best_distance * best_distance;
      chosen = k;
    }
  }
  return static_cast<std::uint8_t>(chosen);
}

void PrintProgress(int colour) {
  ConsolePrint("Color %03hi", static_cast<short>(colour));
  ConsoleFlush();
}

}  // namespace

void FillTransTable(const Palette palette, std::uint8_t* table, void (*progress)(int colour)) {
  // The blend of i and j is that of j and i, so each pair is searched once;
  // row i is whole once its entries from i on are filled.
  for (int i = 0; i < 256; ++i) {
    for (int j = i; j < 256; ++j) {
      const std::uint8_t chosen = NearestToBlend(palette, palette + 3 * i, palette + 3 * j);
      table[256 * i + j] = chosen;
      table[256 * j + i] = chosen;
    }
    if (progress != nullptr)
      progress(i);
  }
}

bool BuildTransTable(const Palette palette, const char* path) {
  if (viewer.trans_table == nullptr) {
    viewer.trans_table = static_cast<std::uint8_t*>(std::malloc(kTransTableBytes));
    if (viewer.trans_table == nullptr)
      OutOfMemory("Trans");
  }
  ConsolePrint("Making transparency table...");
  ConsoleFlush();
  FillTransTable(palette, viewer.trans_table, PrintProgress);

  std::FILE* file = DosOpen(path, "wb");
  if (file == nullptr)
    return false;
  const bool written =
      std::fwrite(viewer.trans_table, 1, kTransTableBytes, file) == kTransTableBytes;
  const bool closed = std::fclose(file) == 0;
  return written && closed;
}
