#include "render/render.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "base/colour.h"
#include "base/error_text.h"
#include "render/render_grid.h"
#include "render/render_order.h"
#include "world/animation.h"
#include "world/readers.h"

using base::Expand6To8;
using base::Fail;
using base::FloorDiv;
using base::FloorMod;
using base::kChunkPixels;
using base::kChunkTiles;
using base::kTilePixels;
using base::kWorldChunks;
using base::kWorldPixels;
using base::Palette;
using world::ChunkObjects;
using world::ChunkTile;
using world::ChunkTiles;
using world::kHiddenShapeClass;
using world::kLiftPixels;
using world::kTransparentPixel;
using world::ObjectSource;
using world::Shape;
using world::ShapeFrame;
using world::World;
using world::WorldObject;
using world::WorldPalette;

namespace render {

namespace {

// Scaled pictures are drawn at 1:1 in panels of about this many columns, so
// that the scratch picture stays small whatever the rectangle's width.
constexpr int kPanelPx = 4096;

// Per-call memory, reused from band to band.
struct Scratch {
  std::vector<WorldObject> chunk_objects;
  std::vector<Sprite> sprites;
  std::vector<std::vector<int>> bins;  // sprites reaching into each block of a chunk row
  OrderScratch order;
  std::vector<int> flats, others, drawn;
  bool* animates = nullptr;  // set when an object drawn animates, if asked
};

// A picture being drawn at 1:1: pixel (x, y) of the world's unwrapped plane
// lies at base[(y - y0) * stride + (x - x0)] for x0 <= x < x1, y0 <= y < y1.
struct Canvas {
  std::uint8_t* base = nullptr;
  std::size_t stride = 0;
  std::int64_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// Where pixel (x, y) of a chunk row's coordinates lies in a canvas:
// base[(y + off_y) * stride + x + off_x]. Only pixels inside the canvas are
// ever reached.
struct Target {
  std::uint8_t* base = nullptr;
  std::ptrdiff_t stride = 0;
  std::int64_t off_x = 0, off_y = 0;
  std::uint8_t* Row(int x, int y) const { return base + (y + off_y) * stride + (x + off_x); }
};

// 8-bit components of a palette entry packed 21 bits apart, so that sums of
// up to 8,224 pixels add without carrying into the next component.
constexpr int kPackBits = 21;
constexpr std::uint64_t kPackMask = (std::uint64_t{1} << kPackBits) - 1;
constexpr int kPackedRunMax = 8192;

// Adds a packed sum to the three sums of an output pixel.
void AddPacked(std::uint64_t total, std::uint64_t* sum) {
  sum[0] += total & kPackMask;
  sum[1] += (total >> kPackBits) & kPackMask;
  sum[2] += total >> (2 * kPackBits);
}

// A scaled picture summed chunk by chunk as it is drawn, at the scales that
// are whole tiles and divide a chunk (8 to 128), so that each output pixel
// covers whole tiles of one chunk: a chunk that no object reaches is its
// ground alone, summed from each tile's own sum without being drawn. sums
// holds three per output pixel, width pixels a row, the first for world
// pixel (x0, y0) of the unwrapped plane.
struct ChunkSums {
  int scale = 0;
  const std::uint64_t* packed = nullptr;  // the palette, packed (see kPackBits)
  std::uint64_t* sums = nullptr;
  int width = 0;
  std::int64_t x0 = 0, y0 = 0;
  // The packed sum of each flat tile's 64 pixels, reckoned when first
  // needed: frame f of shape s at tile_sums[tile_first[s] + f].
  std::vector<std::uint32_t> tile_first;
  std::vector<std::uint64_t> tile_sums;
};
constexpr std::uint64_t kUnsummed = ~std::uint64_t{0};  // a sum no tile reaches

int FloorDivInt(int a, int b) {
  return static_cast<int>(FloorDiv(a, b));
}

// How far outside a block an object can stand and still reach into it, in
// whole chunks: each lift moves a picture further up and left.
struct ChunkMargins {
  int left = 0, right = 0, up = 0, down = 0;
};

ChunkMargins MarginsFor(const World& world) {
  const int lift_px = 15 * kLiftPixels;
  // An object anchored c chunks to the right (or below) has its hot spot at
  // least c * 128 + 7 - lift_px from the block's edge; one anchored c chunks
  // to the left (or above) at most 127 - c * 128.
  auto behind = [&](int reach_px) {
    return (reach_px + lift_px - 7 + kChunkPixels - 1) / kChunkPixels;
  };
  auto ahead = [&](int reach_px) { return (reach_px + kChunkPixels - 1) / kChunkPixels; };
  ChunkMargins margins;
  margins.right = behind(world.max_reach_left_px);
  margins.down = behind(world.max_reach_up_px);
  margins.left = ahead(world.max_reach_right_px);
  margins.up = ahead(world.max_reach_down_px);
  return margins;
}

// The 8 x 8 ground picture of a chunk cell, or null when the cell holds no
// flat tile (an object's shape, a shape or frame the world lacks).
const std::uint8_t* FlatTile(const World& world, const ChunkTile& tile) {
  const int shape = tile.shape;
  const int frame = tile.frame;
  if (shape >= static_cast<int>(world.shapes.size()))
    return nullptr;
  const Shape& s = world.shapes[shape];
  if (s.encoded || frame >= static_cast<int>(s.frames.size()))
    return nullptr;
  const ShapeFrame& f = s.frames[frame];
  if (f.width_px != kTilePixels || f.height_px != kTilePixels ||
      f.pixels.size() != static_cast<std::size_t>(kTilePixels * kTilePixels))
    return nullptr;
  return f.pixels.data();
}

const ChunkTiles* PatternAt(const World& world, int cx, int cy) {
  const std::uint16_t number = world.map[static_cast<std::size_t>(cy) * kWorldChunks + cx];
  return number < world.patterns.size() ? &world.patterns[number] : nullptr;
}

// The ground of chunk (cx, cy) whose top-left pixel is (x0, 0), clipped to clip.
// Tile by tile, each tile's rows one after another: a tile's 64 pixels lie
// together, so each is fetched once, and a whole row of a tile is one move
// of a constant size, which compilers make a single load and store
// (WebAssembly's too, where a call to memcpy costs more than the copy).
void DrawGround(const World& world, int cx, int cy, int x0, const Box& clip, const Target& to) {
  const ChunkTiles* pattern = PatternAt(world, cx, cy);
  const int first_tx = (clip.left - x0) / kTilePixels;
  const int last_tx = (clip.right - 1 - x0) / kTilePixels;
  const int first_ty = clip.top / kTilePixels;
  const int last_ty = (clip.bottom - 1) / kTilePixels;
  for (int ty = first_ty; ty <= last_ty; ++ty) {
    const int y0 = std::max(clip.top, ty * kTilePixels);
    const int y1 = std::min(clip.bottom, (ty + 1) * kTilePixels);
    for (int tx = first_tx; tx <= last_tx; ++tx) {
      const std::uint8_t* tile =
          pattern ? FlatTile(world, (*pattern)[ty * kChunkTiles + tx]) : nullptr;
      const int left = std::max(clip.left, x0 + tx * kTilePixels);
      const int right = std::min(clip.right, x0 + (tx + 1) * kTilePixels);
      const int n = right - left;
      const int from_x = left - x0 - tx * kTilePixels;
      std::uint8_t* row = to.Row(left, y0);
      const std::uint8_t* src = tile ? tile + (y0 % kTilePixels) * kTilePixels + from_x : nullptr;
      for (int y = y0; y < y1; ++y, row += to.stride) {
        if (src && n == kTilePixels)
          std::memcpy(row, src, kTilePixels);
        else if (src)
          std::memcpy(row, src, n);
        else
          std::memset(row, 0, n);
        if (src)
          src += kTilePixels;
      }
    }
  }
}

// The packed sum of the 64 pixels that DrawGround draws for a cell.
std::uint64_t CellSum(const World& world, const ChunkTile& cell, ChunkSums* sums) {
  const bool raw = cell.shape < world.shapes.size() && !world.shapes[cell.shape].encoded &&
                   cell.frame < world.shapes[cell.shape].frames.size();
  std::uint64_t* kept = raw ? &sums->tile_sums[sums->tile_first[cell.shape] + cell.frame] : nullptr;
  if (kept && *kept != kUnsummed)
    return *kept;
  const std::uint8_t* tile = FlatTile(world, cell);
  std::uint64_t total = 0;
  for (int i = 0; i < kTilePixels * kTilePixels; ++i)
    total += sums->packed[tile ? tile[i] : 0];
  if (kept)
    *kept = total;
  return total;
}

// Adds the ground of chunk (cx, cy) within clip (whole tiles of whole output
// pixels, in the coordinates of a chunk row at world pixel (row_x, row_y),
// the chunk's left edge at x0) to sums, without drawing it.
void SumGround(const World& world, int cx, int cy, int x0, const Box& clip, std::int64_t row_x,
               std::int64_t row_y, ChunkSums* sums) {
  const ChunkTiles* pattern = PatternAt(world, cx, cy);
  const ChunkTile nothing{0xFFFF, 0};
  for (int y = clip.top; y < clip.bottom; y += kTilePixels) {
    std::uint64_t* line =
        sums->sums +
        static_cast<std::size_t>((row_y + y - sums->y0) / sums->scale) * sums->width * 3;
    for (int x = clip.left; x < clip.right; x += kTilePixels) {
      const ChunkTile& cell =
          pattern ? (*pattern)[(y / kTilePixels) * kChunkTiles + (x - x0) / kTilePixels] : nothing;
      AddPacked(CellSum(world, cell, sums),
                line + static_cast<std::size_t>((row_x + x - sums->x0) / sums->scale) * 3);
    }
  }
}

// Adds the pixels drawn within clip (whole output pixels) to sums.
void SumDrawn(const Target& to, const Box& clip, std::int64_t row_x, std::int64_t row_y,
              ChunkSums* sums) {
  const int scale = sums->scale;
  for (int y = clip.top; y < clip.bottom; ++y) {
    const std::uint8_t* row = to.Row(clip.left, y);
    std::uint64_t* sum =
        sums->sums + static_cast<std::size_t>((row_y + y - sums->y0) / scale) * sums->width * 3 +
        static_cast<std::size_t>((row_x + clip.left - sums->x0) / scale) * 3;
    for (int x = clip.left; x < clip.right; x += scale, row += scale, sum += 3) {
      // Two sums a step (the scale is a multiple of 8), that the two loads
      // overlap.
      std::uint64_t even = 0, odd = 0;
      for (int i = 0; i < scale; i += 2) {
        even += sums->packed[row[i]];
        odd += sums->packed[row[i + 1]];
      }
      AddPacked(even + odd, sum);
    }
  }
}

// Copies the n pixels of src that are not transparent over dst: eight at a
// time in one 64-bit word (which neither compilers nor WebAssembly's
// scalar code make of the byte loop by themselves), the rest one by one.
void CopyOpaque(const std::uint8_t* src, std::uint8_t* dst, int n) {
  static_assert(kTransparentPixel == 0xFF, "transparent is the byte whose inverse is zero");
  constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7FULL;
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t from, to;
    std::memcpy(&from, src + i, 8);
    std::memcpy(&to, dst + i, 8);
    // The top bit of each byte of from that is not 0xFF (its inverse not
    // zero), then the whole byte.
    const std::uint64_t inverse = ~from;
    const std::uint64_t opaque = (((inverse & kLow7) + kLow7) | inverse) & ~kLow7;
    const std::uint64_t mask = (opaque >> 7) * 0xFF;
    to = (from & mask) | (to & ~mask);
    std::memcpy(dst + i, &to, 8);
  }
  for (; i < n; ++i)
    dst[i] = src[i] != kTransparentPixel ? src[i] : dst[i];
}

// Draws a sprite clipped to clip. Translucent pixels 0xEE to 0xFE take the
// colour of XFORM.TBL's table 254 - p over what is beneath.
void DrawSprite(const World& world, const Sprite& s, const Box& clip, const Target& to) {
  const int left = std::max(s.left, clip.left), right = std::min(s.right, clip.right);
  const int top = std::max(s.top, clip.top), bottom = std::min(s.bottom, clip.bottom);
  if (left >= right || top >= bottom)
    return;
  const ShapeFrame& f = *s.frame;
  // Steps from one drawn pixel to the next along a row, and from row to row:
  // a reflected frame is read down its columns.
  const std::ptrdiff_t step_x = s.reflected ? f.width_px : 1;
  const std::ptrdiff_t step_y = s.reflected ? 1 : f.width_px;
  const int xform_count = static_cast<int>(world.xform.size());
  const int n = right - left;
  for (int y = top; y < bottom; ++y) {
    const std::uint8_t* src = f.pixels.data() + (y - s.top) * step_y + (left - s.left) * step_x;
    std::uint8_t* dst = to.Row(left, y);
    if (!s.translucent && !s.reflected) {
      CopyOpaque(src, dst, n);
      continue;
    }
    if (!s.translucent) {
      for (int i = 0; i < n; ++i, src += step_x) {
        if (*src != kTransparentPixel)
          dst[i] = *src;
      }
      continue;
    }
    for (int i = 0; i < n; ++i, src += step_x) {
      const std::uint8_t p = *src;
      if (p == kTransparentPixel)
        continue;
      const int table = 254 - p;
      if (p >= 0xEE && table < xform_count)
        dst[i] = world.xform[table][dst[i]];
      else
        dst[i] = p;
    }
  }
}

bool Intersects(const Sprite& s, const Box& b) {
  return s.left < b.right && b.left < s.right && s.top < b.bottom && b.top < s.bottom;
}

// Adds object o in frame_number, of the chunk whose top-left tile is
// (chunk_tx, chunk_ty) in the chunk row's coordinates, when its picture
// reaches into area; answers whether it did.
bool AddSprite(const World& world, const WorldObject& o, int frame_number, int chunk_tx,
               int chunk_ty, const Box& area, std::uint64_t id, Scratch* scratch) {
  bool reflected = false;
  const ShapeFrame* frame = FrameToDraw(world, o.shape, frame_number, &reflected);
  if (!frame || frame->width_px <= 0 || frame->height_px <= 0)
    return false;
  const int tx = chunk_tx + (o.tx % kChunkTiles);
  const int ty = chunk_ty + (o.ty % kChunkTiles);
  Sprite s = PlacedSprite(frame, reflected, tx, ty, o.lift);
  s.translucent = o.translucent;
  if (!Intersects(s, area))
    return false;
  SetFootprint(tx, ty, o.lift, o.x_tiles, o.y_tiles, o.height_lifts, &s);
  s.id = id;
  scratch->sprites.push_back(s);
  return true;
}

// A person's id among a chunk's objects: past any index of the chunk's own.
constexpr std::uint64_t kPersonIds = std::uint64_t{1} << 31;

// Adds the drawable objects of world chunk (ucx, ucy), in the unwrapped
// chunk plane, that reach into area, placed relative to the chunk at (ox, oy),
// and the people standing in it.
void GatherChunk(const World& world, const RenderOptions& options, std::int64_t ucx,
                 std::int64_t ucy, std::int64_t ox, std::int64_t oy, const Box& area,
                 Scratch* scratch) {
  const int cx = static_cast<int>(FloorMod(ucx, kWorldChunks));
  const int cy = static_cast<int>(FloorMod(ucy, kWorldChunks));
  scratch->chunk_objects.clear();
  ChunkObjects(world, cx, cy, &scratch->chunk_objects);
  // Tiles and pixels relative to the chunk row's origin.
  const int chunk_tx = static_cast<int>((ucx - ox) * kChunkTiles);
  const int chunk_ty = static_cast<int>((ucy - oy) * kChunkTiles);
  const std::uint64_t chunk_id = static_cast<std::uint64_t>(cy * kWorldChunks + cx) << 32;
  for (std::size_t i = 0; i < scratch->chunk_objects.size(); ++i) {
    const WorldObject& o = scratch->chunk_objects[i];
    if (o.shape_class == kHiddenShapeClass || o.lift >= options.roof_lift)
      continue;
    if (o.source == ObjectSource::kGame && !options.game_objects)
      continue;
    const int frame_number =
        options.tick < 0 ? o.frame : AnimatedFrame(world.shapes, world.shape_info, o, options.tick);
    if (AddSprite(world, o, frame_number, chunk_tx, chunk_ty, area, chunk_id | i, scratch) &&
        scratch->animates && !*scratch->animates && Animates(world.shapes, world.shape_info, o))
      *scratch->animates = true;
  }
  const PeopleByChunk* people = options.people;
  const std::size_t chunk = static_cast<std::size_t>(cy) * kWorldChunks + cx;
  if (people == nullptr || chunk + 1 >= people->first.size())
    return;
  // People keep the frame they stand in: their poses are no animation.
  for (std::uint32_t k = people->first[chunk]; k < people->first[chunk + 1]; ++k) {
    const WorldObject& o = people->people[k];
    if (o.lift < options.roof_lift)
      AddSprite(world, o, o.frame, chunk_tx, chunk_ty, area, chunk_id | kPersonIds | k, scratch);
  }
}

// Draws the pixels of canvas that lie in chunk row ucy of the unwrapped
// plane, rows y_from to y_to of it (from the row's top). Objects are gathered
// once for the whole row; then each chunk (a block) gets its ground and the
// objects that reach into it, ordered among themselves alone, so that a block
// comes out the same whatever rectangle it is drawn for. With sums, each
// block is added to them once drawn, or summed from its ground when no
// object reaches it.
void DrawChunkRow(const World& world, const RenderOptions& options, const ChunkMargins& margins,
                  std::int64_t ucy, int y_from, int y_to, const Canvas& canvas, Scratch* scratch,
                  ChunkSums* sums) {
  const std::int64_t first_cx = FloorDiv(canvas.x0, kChunkPixels);
  const std::int64_t last_cx = FloorDiv(canvas.x1 - 1, kChunkPixels);
  const int blocks = static_cast<int>(last_cx - first_cx + 1);
  // Coordinates from here on are relative to the top-left of chunk (first_cx, ucy).
  const std::int64_t row_x = first_cx * kChunkPixels;
  const std::int64_t row_y = ucy * kChunkPixels;
  Target to;
  to.base = canvas.base;
  to.stride = static_cast<std::ptrdiff_t>(canvas.stride);
  to.off_x = row_x - canvas.x0;
  to.off_y = row_y - canvas.y0;

  scratch->sprites.clear();
  if (options.objects) {
    const Box area{0, 0, blocks * kChunkPixels, kChunkPixels};
    for (std::int64_t gy = ucy - margins.up; gy <= ucy + margins.down; ++gy) {
      for (std::int64_t gx = first_cx - margins.left; gx <= last_cx + margins.right; ++gx)
        GatherChunk(world, options, gx, gy, first_cx, ucy, area, scratch);
    }
  }
  if (scratch->bins.size() < static_cast<std::size_t>(blocks))
    scratch->bins.resize(blocks);
  for (int b = 0; b < blocks; ++b)
    scratch->bins[b].clear();
  for (int i = 0; i < static_cast<int>(scratch->sprites.size()); ++i) {
    const Sprite& s = scratch->sprites[i];
    const int b0 = std::max(0, FloorDivInt(s.left, kChunkPixels));
    const int b1 = std::min(blocks - 1, FloorDivInt(s.right - 1, kChunkPixels));
    for (int b = b0; b <= b1; ++b)
      scratch->bins[b].push_back(i);
  }

  const int cy = static_cast<int>(FloorMod(ucy, kWorldChunks));
  for (int b = 0; b < blocks; ++b) {
    const Box block{b * kChunkPixels, 0, (b + 1) * kChunkPixels, kChunkPixels};
    Box clip;
    clip.left = static_cast<int>(std::max(row_x + block.left, canvas.x0) - row_x);
    clip.right = static_cast<int>(std::min(row_x + block.right, canvas.x1) - row_x);
    clip.top = y_from;
    clip.bottom = y_to;
    const int cx = static_cast<int>(FloorMod(first_cx + b, kWorldChunks));
    if (sums && scratch->bins[b].empty()) {
      SumGround(world, cx, cy, block.left, clip, row_x, row_y, sums);
      continue;
    }
    DrawGround(world, cx, cy, block.left, clip, to);
    scratch->flats.clear();
    scratch->others.clear();
    for (int i : scratch->bins[b])
      (scratch->sprites[i].flat ? scratch->flats : scratch->others).push_back(i);
    for (const std::vector<int>* group : {&scratch->flats, &scratch->others}) {
      if (group->empty())
        continue;
      OrderSprites(scratch->sprites, *group, block, &scratch->order, &scratch->drawn);
      for (int i : scratch->drawn)
        DrawSprite(world, scratch->sprites[i], clip, to);
    }
    if (sums)
      SumDrawn(to, clip, row_x, row_y, sums);
  }
}

// Draws the world at 1:1 into canvas, chunk row by chunk row (and with
// sums, adds it to them: see DrawChunkRow).
void DrawCanvas(const World& world, const RenderOptions& options, const ChunkMargins& margins,
                const Canvas& canvas, Scratch* scratch, ChunkSums* sums = nullptr) {
  for (std::int64_t ucy = FloorDiv(canvas.y0, kChunkPixels); ucy * kChunkPixels < canvas.y1;
       ++ucy) {
    const std::int64_t top = ucy * kChunkPixels;
    const int y_from = static_cast<int>(std::max(top, canvas.y0) - top);
    const int y_to = static_cast<int>(std::min(top + kChunkPixels, canvas.y1) - top);
    DrawChunkRow(world, options, margins, ucy, y_from, y_to, canvas, scratch, sums);
  }
}

bool CheckOptions(const World& world, const RenderOptions& options, std::string* error) {
  if (options.scale < 1 || kWorldPixels % options.scale != 0)
    return Fail(error, "scale " + std::to_string(options.scale) +
                           " does not divide the world's 24576 pixels");
  std::string problem;
  if (WorldPalette(world, options.palette, &problem) == nullptr)
    return Fail(error, problem);
  if (world.map.size() != static_cast<std::size_t>(kWorldChunks) * kWorldChunks)
    return Fail(error, "the world has no map");
  return true;
}

// How a picture at a scale above 1 is made: output rows in groups of whole
// rows, at most about a chunk row of world pixels at a time; each group drawn
// in bands of at most 128 world rows and panels of whole output columns.
struct ScaledLayout {
  int scale;
  int rows_per_group;
  int cols_per_panel;
  int panel_px;
  int band_px;
};

ScaledLayout ScaledLayoutFor(int scale) {
  ScaledLayout layout;
  layout.scale = scale;
  layout.rows_per_group = std::max(1, kChunkPixels / scale);
  layout.cols_per_panel = std::max(1, kPanelPx / scale);
  layout.panel_px = layout.cols_per_panel * scale;
  layout.band_px = std::min(kChunkPixels, scale * layout.rows_per_group);
  return layout;
}

// Adds the colours of a drawn panel (world rows by to by1 - 1, cols output
// columns wide) to the sums of the output pixels they fall in: sums holds
// three per output pixel, width pixels a row, from the group's first row
// (world row wy0) and the panel's first column.
void SumPanel(const std::uint8_t* pixels, const ScaledLayout& layout, std::int64_t by,
              std::int64_t by1, std::int64_t wy0, int cols, const std::uint64_t* packed,
              std::uint64_t* sums, int width) {
  const int scale = layout.scale;
  for (std::int64_t y = by; y < by1; ++y) {
    const std::uint8_t* row = pixels + (y - by) * layout.panel_px;
    std::uint64_t* sum = sums + static_cast<std::size_t>((y - wy0) / scale) * width * 3;
    for (int c = 0; c < cols; ++c, sum += 3) {
      for (int run = 0; run < scale; run += kPackedRunMax) {
        const int run_end = std::min(scale, run + kPackedRunMax);
        std::uint64_t total = 0;
        for (int i = run; i < run_end; ++i)
          total += packed[row[c * scale + i]];
        AddPacked(total, sum);
      }
    }
  }
}

// Draws rect at layout.scale: each output pixel the rounded mean of the
// scale x scale world pixels it covers, in 8-bit RGB.
void DrawScaled(const World& world, const RenderOptions& options, const ChunkMargins& margins,
                const base::Palette& rgb, std::int64_t out_x0, std::int64_t out_y0,
                const RenderRect& rect, std::uint8_t* out, std::size_t stride_bytes,
                Scratch* scratch) {
  const ScaledLayout layout = ScaledLayoutFor(options.scale);
  const int scale = layout.scale;
  std::uint64_t packed[256];
  for (int i = 0; i < 256; ++i) {
    packed[i] = rgb[3 * i] | (std::uint64_t{rgb[3 * i + 1]} << kPackBits) |
                (std::uint64_t{rgb[3 * i + 2]} << (2 * kPackBits));
  }
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(layout.panel_px) * layout.band_px);
  std::vector<std::uint64_t> sums(static_cast<std::size_t>(layout.rows_per_group) * rect.width * 3);
  // Whole tiles that divide a chunk: summed chunk by chunk (ChunkSums).
  const bool by_chunk = scale % kTilePixels == 0 && kChunkPixels % scale == 0;
  ChunkSums chunk_sums;
  if (by_chunk) {
    chunk_sums.scale = scale;
    chunk_sums.packed = packed;
    chunk_sums.width = rect.width;
    std::uint32_t frames = 0;
    for (const Shape& shape : world.shapes) {
      chunk_sums.tile_first.push_back(frames);
      frames += shape.encoded ? 0 : static_cast<std::uint32_t>(shape.frames.size());
    }
    chunk_sums.tile_sums.assign(frames, kUnsummed);
  }
  const std::uint64_t n = static_cast<std::uint64_t>(scale) * scale;
  for (int group_row = 0; group_row < rect.height; group_row += layout.rows_per_group) {
    const int group_rows = std::min(layout.rows_per_group, rect.height - group_row);
    std::fill(sums.begin(), sums.end(), 0);
    const std::int64_t wy0 = (out_y0 + group_row) * scale;
    const std::int64_t wy1 = wy0 + static_cast<std::int64_t>(group_rows) * scale;
    for (std::int64_t by = wy0; by < wy1; by += layout.band_px) {
      const std::int64_t by1 = std::min(by + layout.band_px, wy1);
      for (int col = 0; col < rect.width; col += layout.cols_per_panel) {
        const int cols = std::min(layout.cols_per_panel, rect.width - col);
        Canvas canvas;
        canvas.base = pixels.data();
        canvas.stride = layout.panel_px;
        canvas.x0 = (out_x0 + col) * scale;
        canvas.x1 = canvas.x0 + static_cast<std::int64_t>(cols) * scale;
        canvas.y0 = by;
        canvas.y1 = by1;
        if (by_chunk) {
          chunk_sums.sums = sums.data() + static_cast<std::size_t>(col) * 3;
          chunk_sums.x0 = canvas.x0;
          chunk_sums.y0 = wy0;
          DrawCanvas(world, options, margins, canvas, scratch, &chunk_sums);
          continue;
        }
        DrawCanvas(world, options, margins, canvas, scratch);
        SumPanel(pixels.data(), layout, by, by1, wy0, cols, packed,
                 sums.data() + static_cast<std::size_t>(col) * 3, rect.width);
      }
    }
    for (int r = 0; r < group_rows; ++r) {
      std::uint8_t* dst = out + static_cast<std::size_t>(group_row + r) * stride_bytes;
      const std::uint64_t* sum = sums.data() + static_cast<std::size_t>(r) * rect.width * 3;
      for (std::size_t i = 0; i < static_cast<std::size_t>(rect.width) * 3; ++i)
        dst[i] = static_cast<std::uint8_t>((sum[i] + n / 2) / n);
    }
  }
}

}  // namespace

bool PlaceObject(const World& world, const std::vector<world::ShapeInfo>& infos, int shape,
                 int frame, int tx, int ty, int lift, WorldObject* object) {
  if (shape < 0 || static_cast<std::size_t>(shape) >= world.shapes.size() || frame < 0 ||
      frame > 63 || tx < 0 || ty < 0 || tx >= base::kWorldTiles || ty >= base::kWorldTiles ||
      lift < 0 || lift > 15)
    return false;
  bool reflected = false;
  if (FrameToDraw(world, shape, frame, &reflected) == nullptr)
    return false;
  *object = world::MakeObject(shape, frame, lift, tx, ty, ObjectSource::kGame, infos);
  world::OrientFootprint(world.shapes, object);
  return true;
}

void SortPeopleByChunk(std::vector<WorldObject> people, PeopleByChunk* by_chunk) {
  people.erase(std::remove_if(people.begin(), people.end(),
                              [](const WorldObject& o) {
                                return o.tx >= base::kWorldTiles || o.ty >= base::kWorldTiles;
                              }),
               people.end());
  const auto chunk_of = [](const WorldObject& o) {
    return static_cast<std::size_t>(o.ty / kChunkTiles) * kWorldChunks + o.tx / kChunkTiles;
  };
  std::stable_sort(people.begin(), people.end(), [&](const WorldObject& a, const WorldObject& b) {
    return chunk_of(a) < chunk_of(b);
  });
  by_chunk->first.assign(static_cast<std::size_t>(kWorldChunks) * kWorldChunks + 1, 0);
  for (const WorldObject& o : people)
    ++by_chunk->first[chunk_of(o) + 1];
  for (std::size_t c = 1; c < by_chunk->first.size(); ++c)
    by_chunk->first[c] += by_chunk->first[c - 1];
  by_chunk->people = std::move(people);
}

int RenderPixelBytes(const RenderOptions& options) {
  return options.scale == 1 ? 1 : 3;
}

bool RenderPaletteRgb(const World& world, const RenderOptions& options, base::Palette* rgb,
                      std::string* error) {
  std::string problem;
  const Palette* palette = WorldPalette(world, options.palette, &problem);
  if (palette == nullptr)
    return Fail(error, problem);
  const Palette& p = *palette;
  for (std::size_t i = 0; i < p.size(); ++i)
    (*rgb)[i] = Expand6To8(p[i] & 63);
  return true;
}

bool RenderRegion(const World& world, const RenderOptions& options, const RenderRect& rect,
                  std::uint8_t* out, std::size_t stride_bytes, std::string* error, bool* animates) {
  if (animates)
    *animates = false;
  if (!CheckOptions(world, options, error))
    return false;
  if (rect.width < 0 || rect.height < 0)
    return Fail(error, "the rectangle has a negative size");
  if (rect.width == 0 || rect.height == 0)
    return true;
  const int scale = options.scale;
  const std::int64_t world_out = kWorldPixels / scale;
  if (stride_bytes < static_cast<std::size_t>(rect.width) * RenderPixelBytes(options))
    return Fail(error, "the rows of the picture are closer than its width");
  const std::int64_t out_x0 = FloorMod(rect.x, world_out);
  const std::int64_t out_y0 = FloorMod(rect.y, world_out);
  const ChunkMargins margins = MarginsFor(world);
  // Each thread keeps its scratch memory from call to call: a tile drawn
  // after another allocates nothing.
  thread_local Scratch scratch;
  scratch.animates = animates;
  // The palette in 8-bit RGB, for the scaled pictures and the grid's colours
  // alone: a tile at 1:1 without the grid, the web map's usual one, skips it.
  base::Palette rgb;
  if (scale != 1 || options.grid)
    RenderPaletteRgb(world, options, &rgb, nullptr);

  if (scale == 1) {
    Canvas canvas;
    canvas.base = out;
    canvas.stride = stride_bytes;
    canvas.x0 = out_x0;
    canvas.y0 = out_y0;
    canvas.x1 = out_x0 + rect.width;
    canvas.y1 = out_y0 + rect.height;
    DrawCanvas(world, options, margins, canvas, &scratch);
  } else {
    DrawScaled(world, options, margins, rgb, out_x0, out_y0, rect, out, stride_bytes, &scratch);
  }
  if (options.grid)
    DrawGrid(scale, out_x0, out_y0, rect.width, rect.height, GridColoursFor(rgb), out,
             stride_bytes);
  return true;
}

}  // namespace render
