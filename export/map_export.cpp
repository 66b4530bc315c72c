/*
 * Writes a rectangle of the world map as a PNG, rendering rows as the PNG writer asks for them.
 * TileRegionRect turns a region in tiles into output pixels at a given scale. WriteMapPng picks
 * palette or RGB output, then hands the writer a callback that fills each strip from one or more
 * pieces side by side, their width chosen by PieceColumns to bound the renderer's scratch memory.
 */
#include "export/map_export.h"

#include <algorithm>
#include <cstdint>

using base::FloorDiv;
using base::kChunkPixels;
using base::kTilePixels;
using base::kWorldPixels;
using base::PlanPngStrips;
using base::PngColour;
using base::PngFormat;
using base::PngRowSource;
using base::PngSink;
using base::PngStripOptions;
using base::WritePngStrips;
using render::RenderOptions;
using render::RenderPaletteRgb;
using render::RenderPixelBytes;
using render::RenderRect;
using render::RenderRegion;
using world::World;

namespace exporter {

namespace {

// A scaled strip is drawn in pieces of whole columns: the renderer sums a
// chunk row of world pixels per output pixel of a piece (three 64-bit sums,
// 128 / scale rows), so pieces narrow enough keep that scratch within this,
// on all threads together.
constexpr std::size_t kRenderScratchBytes = std::size_t{32} << 20;
constexpr int kMaxPieceColumns = 2048;
constexpr int kMinPieceColumns = 64;

// At scale 2 with 16 threads a column takes 64 x 3 x 8 x 16 = 24576 bytes, which gives 1365
// columns; with 8 threads the 2730 that would fit are cut to 2048. The lower bound wins over the
// memory limit when threads are very many. threads must be at least 1, being part of the divisor.
int PieceColumns(int scale, int threads) {
  // Full scale needs no sums, so a strip is not split.
  if (scale == 1)
    return kWorldPixels;
  const std::size_t rows = static_cast<std::size_t>(std::max(1, kChunkPixels / scale));
  const std::size_t per_column =
      rows * 3 * sizeof(std::uint64_t) * static_cast<std::size_t>(threads);
  return static_cast<int>(std::clamp<std::size_t>(kRenderScratchBytes / per_column,
                                                  kMinPieceColumns, kMaxPieceColumns));
}

}  // namespace

RenderRect TileRegionRect(int x_tiles, int y_tiles, int width_tiles, int height_tiles, int scale) {
  const std::int64_t world = kWorldPixels / scale;
  const std::int64_t x0 = FloorDiv(std::int64_t{x_tiles} * kTilePixels, scale);
  const std::int64_t y0 = FloorDiv(std::int64_t{y_tiles} * kTilePixels, scale);
  // The far edges round up while the near ones round down, so partly covered output pixels are
  // kept: world pixels 8 to 24 at scale 16 become 0 to 2.
  const std::int64_t x1 =
      FloorDiv(std::int64_t{x_tiles + width_tiles} * kTilePixels + scale - 1, scale);
  const std::int64_t y1 =
      FloorDiv(std::int64_t{y_tiles + height_tiles} * kTilePixels + scale - 1, scale);
  RenderRect rect;
  rect.x = x0;
  rect.y = y0;
  // At most one world across, so that wrapping repeats no ground.
  rect.width = static_cast<int>(std::min(x1 - x0, world));
  rect.height = static_cast<int>(std::min(y1 - y0, world));
  return rect;
}

bool WriteMapPng(const World& world, const MapPicture& picture, const PngSink& sink,
                 std::string* error) {
  const RenderOptions& options = picture.render;
  PngFormat format;
  format.width_px = picture.rect.width;
  format.height_px = picture.rect.height;
  format.level = picture.level;
  // The format keeps a pointer into this palette, so it must live until WritePngStrips returns.
  base::Palette palette;
  if (RenderPixelBytes(options) == 1) {
    if (!RenderPaletteRgb(world, options, &palette, error))
      return false;
    format.colour = PngColour::kPalette;
    format.palette_rgb = palette.data();
    format.palette_entries = 256;
  } else {
    format.colour = PngColour::kRgb;
  }
  const std::int64_t world_px = kWorldPixels / options.scale;
  PngStripOptions strips;
  strips.threads = picture.threads;
  strips.progress = picture.progress;
  // Uses the planned thread count, not the requested one, since the scratch limit is shared among
  // the threads that run.
  const int columns = PieceColumns(options.scale, PlanPngStrips(format, strips).threads);
  const PngRowSource source = [&](int first_row, int rows, std::uint8_t* out,
                                  std::size_t stride_bytes, std::string* problem) {
    // A copy for each call, so that calls share no changing state.
    RenderRect piece = picture.rect;
    piece.y = (picture.rect.y + first_row) % world_px;
    piece.height = rows;
    const std::size_t pixel_bytes = static_cast<std::size_t>(RenderPixelBytes(options));
    for (int column = 0; column < picture.rect.width; column += columns) {
      // Only the start is wrapped; a piece may still run over the world's edge.
      piece.x = (picture.rect.x + column) % world_px;
      // The last piece takes what is left: 5000 columns in pieces of 2048 end with one of 904.
      piece.width = std::min(columns, picture.rect.width - column);
      if (!RenderRegion(world, options, piece, out + static_cast<std::size_t>(column) * pixel_bytes,
                        stride_bytes, problem)) {
        return false;
      }
    }
    return true;
  };
  return WritePngStrips(format, source, strips, sink, error);
}

}  // namespace exporter
