#include "export/webmap_pyramid.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <vector>

#include "base/ordered_parallel.h"
#include "base/png_writer.h"
#include "render/render.h"

using base::EncodePng;
using base::kWorldPixels;
using base::OrderedLoop;
using base::PngColour;
using base::PngFormat;
using base::RunOrdered;
using base::ThreadsPerCore;
using render::RenderOptions;
using render::RenderRect;
using render::RenderRegion;
using world::World;

namespace exporter {

namespace fs = std::filesystem;

namespace {

constexpr int kTile = kWebmapTilePx;
// On the demo world's tiles zlib's level 4 took half the time of its default
// 6 for files 14% larger (and still smaller than those of vips dzsave at 6).
constexpr int kZlibLevel = 4;

// The levels of kWebmapLevels by source: level 7 drawn, 6 to 4 summed within
// the square a worker draws (one tile of level 4), 3 to 0 summed over the
// whole layer.
constexpr int LowestOf(WebmapSource source) {
  int level = kWebmapMaxLevel;
  for (int l = kWebmapMaxLevel; l >= 0; --l)
    if (kWebmapLevels[l].source == source)
      level = l;
  return level;
}
constexpr int kBlockLevel = LowestOf(WebmapSource::kBlockSums);     // 4
constexpr int kSumsLevel = kBlockLevel - 1;                         // kept for the whole layer
constexpr int kBlockPx = kTile * kWebmapLevels[kBlockLevel].scale;  // 2,048
constexpr int kBlocksAcross = kWorldPixels / kBlockPx;              // 12
constexpr int kSumsAcross = kWorldPixels / kWebmapLevels[kSumsLevel].scale;  // 1,536
constexpr int kBlockSumLevels = kWebmapMaxLevel - kBlockLevel;               // 3

// The table is what this writer makes: each level half the scale of the
// next, its tiles covering the world, one drawn level above the summed ones.
constexpr bool LevelsAgree() {
  for (int l = 0; l <= kWebmapMaxLevel; ++l) {
    const WebmapLevel& level = kWebmapLevels[l];
    if (level.scale != 1 << (kWebmapMaxLevel - l) ||
        level.tiles_across != (kWorldPixels / level.scale + kTile - 1) / kTile ||
        (level.source == WebmapSource::kDrawn) != (l == kWebmapMaxLevel) ||
        (level.source == WebmapSource::kLayerSums) != (l < kBlockLevel))
      return false;
  }
  return true;
}
static_assert(LevelsAgree(), "kWebmapLevels is a pyramid this writer makes");
static_assert(kWorldPixels % kBlockPx == 0, "blocks tile the world");

// Equal tiles, of any level and layer: the first is written, the others
// are hard links to it. Tiles are told equal by their PNG files, which the
// encoder makes the same exactly when the pixels are: a file found by its
// size and hash is read back and compared before it is linked to.
class EqualTiles {
 public:
  // Links path to the file of an earlier tile whose PNG is png, or writes png
  // there. Answers false, with errno set, when the file cannot be written.
  bool Place(const std::vector<std::uint8_t>& png, const fs::path& path, bool* linked) {
    const Key key{png.size(), Hash(png)};
    fs::path first;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      const auto found = first_.find(key);
      if (found != first_.end())
        first = found->second;
    }
    std::error_code ec;
    if (!first.empty() && SameBytes(first, png) && (fs::create_hard_link(first, path, ec), !ec)) {
      *linked = true;
      return true;
    }
    *linked = false;
    if (!WriteBytes(path, png))
      return false;
    // The first of its kind; or, where the first cannot be linked to (a file
    // system without hard links, a file with all the links it may have, a
    // file another thread is still writing), this one for the next.
    std::lock_guard<std::mutex> lock(mutex_);
    first_[key] = path;
    return true;
  }

  static bool WriteBytes(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
      return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
  }

 private:
  using Key = std::pair<std::size_t, std::uint64_t>;

  // FNV-1a, 64 bits: what finds a candidate, never what decides.
  static std::uint64_t Hash(const std::vector<std::uint8_t>& bytes) {
    std::uint64_t hash = 0xcbf29ce484222325u;
    for (const std::uint8_t byte : bytes)
      hash = (hash ^ byte) * 0x100000001b3u;
    return hash;
  }

  // Whether the file at path holds exactly bytes.
  static bool SameBytes(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
      return false;
    std::vector<std::uint8_t> held(bytes.size() + 1);
    const std::size_t read = std::fread(held.data(), 1, held.size(), file);
    std::fclose(file);
    return read == bytes.size() && std::memcmp(held.data(), bytes.data(), bytes.size()) == 0;
  }

  std::mutex mutex_;
  std::map<Key, fs::path> first_;
};

// A pixel's three colour sums: packed in the 16-bit lanes of one word (one
// addition adds all three) while they fit, down to the layer's first level;
// three 32-bit words below it.
using Packed = std::uint64_t;

inline Packed Pack(const std::uint8_t* rgb) {
  return rgb[0] | (Packed{rgb[1]} << 16) | (Packed{rgb[2]} << 32);
}
inline std::uint32_t Channel(const Packed* cell, int c) {
  return static_cast<std::uint32_t>((cell[0] >> (16 * c)) & 0xFFFF);
}
inline std::uint32_t Channel(const std::uint32_t* cell, int c) {
  return cell[c];
}
static_assert(255 * kWebmapLevels[kSumsLevel].scale * kWebmapLevels[kSumsLevel].scale +
                      kWebmapLevels[kSumsLevel].scale * kWebmapLevels[kSumsLevel].scale / 2 <=
                  0xFFFF,
              "the layer's sums, rounding included, fit a lane");

// Rounded means of sums of 2^shift pixels, as the renderer rounds its scaled
// pixels: (sum + n / 2) / n. A tile of width x height pixels of the world,
// the rest background; strides count words.
template <int kWords, typename Word>
void MeanTile(const Word* sums, std::size_t stride, int width, int height, int shift,
              std::uint8_t* tile) {
  const std::uint32_t half = (1u << shift) >> 1;
  for (int y = 0; y < kTile; ++y) {
    std::uint8_t* row = tile + static_cast<std::size_t>(y) * kTile * 3;
    for (int x = 0; x < kTile; ++x) {
      std::uint8_t* px = row + x * 3;
      if (x >= width || y >= height) {
        std::memcpy(px, kWebmapBackground, 3);
        continue;
      }
      const Word* cell = sums + static_cast<std::size_t>(y) * stride + x * kWords;
      for (int c = 0; c < 3; ++c)
        px[c] = static_cast<std::uint8_t>((Channel(cell, c) + half) >> shift);
    }
  }
}

// The one reduction: sums of 2 x 2 pixels. out is width x height pixels, in
// twice that; strides count words.
template <int kWords, typename Word>
void HalveSums(const Word* in, std::size_t in_stride, int width, int height, Word* out,
               std::size_t out_stride) {
  for (int y = 0; y < height; ++y) {
    const Word* a = in + static_cast<std::size_t>(2 * y) * in_stride;
    const Word* b = a + in_stride;
    Word* o = out + static_cast<std::size_t>(y) * out_stride;
    for (int x = 0; x < width * kWords; x += kWords)
      for (int w = 0; w < kWords; ++w)
        o[x + w] = a[2 * x + w] + a[2 * x + kWords + w] + b[2 * x + w] + b[2 * x + kWords + w];
  }
}

struct Job {
  const World* world = nullptr;
  const WebmapOptions* options = nullptr;
  WebmapPyramid pyramid;
  std::string root;
  // The packed colour sums of every pair of palette indices side by side,
  // by the pair's two bytes read as one little-endian number.
  std::vector<Packed> pair_sums = std::vector<Packed>(1 << 16);
  // Level 3 sums of each layer: kSumsAcross^2 pixels.
  std::vector<Packed> sums[kWebmapLayerCount];
  std::atomic<bool> failed{false};
  EqualTiles equal;
  std::int64_t tiles_total = 0;

  std::mutex mutex;  // guards what follows
  std::string error;
  std::int64_t tiles_done = 0;
  std::int64_t tile_files = 0;
  std::int64_t tile_bytes = 0;

  bool Stopped() const {
    return failed.load(std::memory_order_relaxed) ||
           (options->cancel != nullptr && options->cancel->load(std::memory_order_relaxed));
  }

  void Fail(const std::string& message) {
    std::lock_guard<std::mutex> lock(mutex);
    if (error.empty())
      error = message;
    failed = true;
  }

  fs::path TilePath(int layer, int level, int x, int y) const {
    return fs::path(root) / WebmapTilePath(layer, level, x, y);
  }

  // Encodes and writes one tile: kTile x kTile palette indices (channels 1)
  // or RGB (3), rows kTile pixels apart.
  bool WriteTile(int layer, int level, int x, int y, const std::uint8_t* pixels, int channels) {
    if (Stopped())
      return false;
    if (level > pyramid.top_level)
      return true;
    return WriteTileAt(TilePath(layer, level, x, y), pixels, channels);
  }

  bool WriteTileAt(const fs::path& path, const std::uint8_t* pixels, int channels) {
    PngFormat format;
    format.width_px = format.height_px = kTile;
    format.colour = channels == 1 ? PngColour::kPalette : PngColour::kRgb;
    format.palette_rgb = pyramid.palette_rgb->data();
    format.level = kZlibLevel;
    std::string message;
    std::vector<std::uint8_t> png;
    bool linked = false;
    const bool placed =
        EncodePng(format, pixels, static_cast<std::size_t>(kTile) * channels, &png, &message) &&
        equal.Place(png, path, &linked);
    const std::size_t size_bytes = png.size();
    if (!message.empty()) {
      Fail("cannot encode a tile: " + message);
      return false;
    }
    if (!placed) {
      Fail("cannot write " + path.string() + ": " + std::strerror(errno));
      return false;
    }
    std::lock_guard<std::mutex> lock(mutex);
    ++tiles_done;
    if (!linked) {
      ++tile_files;
      tile_bytes += static_cast<std::int64_t>(size_bytes);
    }
    if (options->progress)
      options->progress(tiles_done, tiles_total);
    return true;
  }
};

// The buffers of one worker: the block it draws, and one tile's sums at each
// level summed within the block.
struct Scratch {
  std::vector<std::uint8_t> block;            // kBlockPx^2 indices at 1:1
  std::vector<std::uint8_t> tile;             // kTile^2 x 3
  std::vector<Packed> sums[kBlockSumLevels];  // kTile^2 each, by level - kBlockLevel

  // What the buffers above hold together.
  static constexpr std::size_t kBytes =
      std::size_t{kBlockPx} * kBlockPx + std::size_t{kTile} * kTile * 3 +
      sizeof(Packed) * kBlockSumLevels * std::size_t{kTile} * kTile;

  Scratch()
      : block(static_cast<std::size_t>(kBlockPx) * kBlockPx),
        tile(static_cast<std::size_t>(kTile) * kTile * 3) {
    for (std::vector<Packed>& level : sums)
      level.resize(static_cast<std::size_t>(kTile) * kTile);
  }
};

// Each worker holds a Scratch of about 5.7 MB; past this many, more threads
// would add memory (64 of them 364 MB) for little time, as the disk and the
// last layers' small levels set the pace.
constexpr std::size_t kWorkersScratchBytes = std::size_t{192} << 20;
constexpr int kMostWorkers = static_cast<int>(kWorkersScratchBytes / Scratch::kBytes);

// Makes and writes tile (x, y) of a level summed within the block (bx, by):
// from the drawn indices, or from its four quarters at the next level, made
// first. Its sums, halved, go into out (rows out_stride apart), the quarter
// of the tile of the level before it.
bool SumTile(Job& job, int layer, int level, int x, int y, int bx, int by, Scratch& s, Packed* out,
             std::size_t out_stride) {
  Packed* sums = s.sums[level - kBlockLevel].data();
  if (level == kWebmapMaxLevel - 1) {
    // Two pixels side by side at once, through the palette's pair sums.
    const Packed* pairs = job.pair_sums.data();
    const int x0 = x * 2 * kTile - bx * kBlockPx, y0 = y * 2 * kTile - by * kBlockPx;
    for (int row = 0; row < kTile; ++row) {
      const std::uint8_t* a = &s.block[static_cast<std::size_t>(y0 + 2 * row) * kBlockPx + x0];
      const std::uint8_t* b = a + kBlockPx;
      Packed* o = &sums[static_cast<std::size_t>(row) * kTile];
      for (int col = 0; col < kTile; ++col)
        o[col] =
            pairs[a[2 * col] | (a[2 * col + 1] << 8)] + pairs[b[2 * col] | (b[2 * col + 1] << 8)];
    }
  } else {
    for (int q = 0; q < 4; ++q) {
      const int qx = q % 2, qy = q / 2;
      Packed* quarter = sums + static_cast<std::size_t>(qy * kTile / 2) * kTile + qx * kTile / 2;
      if (!SumTile(job, layer, level + 1, 2 * x + qx, 2 * y + qy, bx, by, s, quarter, kTile))
        return false;
    }
  }
  const int shift = 2 * (kWebmapMaxLevel - level);
  MeanTile<1>(sums, kTile, kTile, kTile, shift, s.tile.data());
  if (!job.WriteTile(layer, level, x, y, s.tile.data(), 3))
    return false;
  HalveSums<1>(sums, kTile, kTile / 2, kTile / 2, out, out_stride);
  return true;
}

// Draws one block of a layer and writes its tiles of the levels summed
// within it, and its part of the layer's sums.
bool DoBlock(Job& job, int layer, int bx, int by, Scratch& s) {
  const WebmapLayer& l = kWebmapLayers[layer];
  RenderOptions render;
  render.scale = 1;
  render.objects = l.objects;
  render.game_objects = job.options->game_objects;
  render.roof_lift = l.roof_lift;
  render.palette = job.options->palette;
  RenderRect rect;
  rect.x = static_cast<std::int64_t>(bx) * kBlockPx;
  rect.y = static_cast<std::int64_t>(by) * kBlockPx;
  rect.width = rect.height = kBlockPx;
  std::string message;
  if (!RenderRegion(*job.world, render, rect, s.block.data(), kBlockPx, &message)) {
    job.Fail(message);
    return false;
  }

  // The drawn level: the 1:1 indices themselves.
  constexpr int kBlockTiles = kBlockPx / kTile;
  for (int ty = 0; ty < kBlockTiles; ++ty)
    for (int tx = 0; tx < kBlockTiles; ++tx) {
      for (int y = 0; y < kTile; ++y)
        std::memcpy(&s.tile[static_cast<std::size_t>(y) * kTile],
                    &s.block[static_cast<std::size_t>(ty * kTile + y) * kBlockPx + tx * kTile],
                    kTile);
      if (!job.WriteTile(layer, kWebmapMaxLevel, bx * kBlockTiles + tx, by * kBlockTiles + ty,
                         s.tile.data(), 1))
        return false;
    }

  Packed* layer_sums =
      &job.sums[layer][static_cast<std::size_t>(by * kTile / 2) * kSumsAcross + bx * kTile / 2];
  return SumTile(job, layer, kBlockLevel, bx, by, bx, by, s, layer_sums, kSumsAcross);
}

// The levels summed over the whole layer, once all its blocks have filled
// its sums.
bool FinishLayer(Job& job, int layer, std::uint8_t* tile) {
  // Sums below the layer's first level outgrow a lane: three 32-bit channels.
  std::vector<std::uint32_t> wide(job.sums[layer].size() * 3);
  for (std::size_t i = 0; i < job.sums[layer].size(); ++i)
    for (int c = 0; c < 3; ++c)
      wide[3 * i + c] = Channel(&job.sums[layer][i], c);
  int across = kSumsAcross;
  std::vector<std::uint32_t> next;
  for (int level = kSumsLevel; level >= 0; --level) {
    const int shift = 2 * (kWebmapMaxLevel - level);
    const std::size_t stride = static_cast<std::size_t>(across) * 3;
    for (int ty = 0; ty < WebmapTilesAcross(level); ++ty)
      for (int tx = 0; tx < WebmapTilesAcross(level); ++tx) {
        const int width = std::min(kTile, across - tx * kTile);
        const int height = std::min(kTile, across - ty * kTile);
        MeanTile<3>(&wide[static_cast<std::size_t>(ty * kTile) * stride + tx * kTile * 3], stride,
                    width, height, shift, tile);
        if (!job.WriteTile(layer, level, tx, ty, tile, 3))
          return false;
      }
    if (level > 0) {
      next.assign(static_cast<std::size_t>(across / 2) * (across / 2) * 3, 0);
      HalveSums<3>(wide.data(), stride, across / 2, across / 2, next.data(),
                   static_cast<std::size_t>(across / 2) * 3);
      wide.swap(next);
      across /= 2;
    }
  }
  std::vector<Packed>().swap(job.sums[layer]);
  return true;
}

// A tile of a far look: where it goes, and what it shows.
struct FarTile {
  fs::path path;
  RenderOptions render;
  int x, y;
};

std::vector<FarTile> FarTiles(const Job& job) {
  std::vector<FarTile> tiles;
  for (const WebmapFarLook& look : job.pyramid.far_looks)
    for (int level = 0; level <= job.pyramid.top_level; ++level)
      for (int y = 0; y < WebmapTilesAcross(level); ++y)
        for (int x = 0; x < WebmapTilesAcross(level); ++x) {
          FarTile tile;
          tile.path = fs::path(job.root) / WebmapTilePath(WebmapFarLookName(look), level, x, y);
          tile.render.scale = WebmapScale(level);
          tile.render.game_objects = job.options->game_objects;
          tile.render.roof_lift = look.roof_lift;
          tile.render.palette = look.palette;
          tile.x = x;
          tile.y = y;
          tiles.push_back(tile);
        }
  // The largest regions first (a tile of level 0 is the whole world), so
  // that none is left to draw alone at the end.
  std::stable_sort(tiles.begin(), tiles.end(), [](const FarTile& a, const FarTile& b) {
    return a.render.scale > b.render.scale;
  });
  return tiles;
}

// Draws a far look's tile at its scale, the background past the world's edge.
bool DrawFarTile(Job& job, const FarTile& tile, std::uint8_t* pixels) {
  if (job.Stopped())
    return false;
  const int world_px = kWorldPixels / tile.render.scale;
  RenderRect rect;
  rect.x = static_cast<std::int64_t>(tile.x) * kTile;
  rect.y = static_cast<std::int64_t>(tile.y) * kTile;
  rect.width = std::min(kTile, world_px - tile.x * kTile);
  rect.height = std::min(kTile, world_px - tile.y * kTile);
  constexpr std::size_t kStride = std::size_t{kTile} * 3;
  for (std::size_t i = 0; i < kStride * kTile; i += 3)
    std::memcpy(&pixels[i], kWebmapBackground, 3);
  std::string message;
  if (!RenderRegion(*job.world, tile.render, rect, pixels, kStride, &message)) {
    job.Fail(message);
    return false;
  }
  return job.WriteTileAt(tile.path, pixels, 3);
}

bool MakeTileFolders(const Job& job, const std::vector<FarTile>& far_tiles, std::string* error) {
  std::vector<fs::path> dirs;
  for (int layer = 0; layer < job.pyramid.layers; ++layer)
    for (int level = 0; level <= job.pyramid.top_level; ++level)
      for (int x = 0; x < WebmapTilesAcross(level); ++x)
        dirs.push_back(job.TilePath(layer, level, x, 0).parent_path());
  for (const FarTile& tile : far_tiles)
    dirs.push_back(tile.path.parent_path());
  std::error_code ec;
  for (const fs::path& dir : dirs)
    if (!fs::create_directories(dir, ec) && ec) {
      *error = "cannot create " + dir.string() + ": " + ec.message();
      return false;
    }
  return true;
}

std::string Filled(std::string pattern, const char* field, const std::string& value) {
  const std::size_t at = pattern.find(field);
  return at == std::string::npos ? pattern : pattern.replace(at, std::strlen(field), value);
}

}  // namespace

std::string WebmapTilePath(int layer, int level, int x, int y) {
  return WebmapTilePath(kWebmapLayers[layer].name, level, x, y);
}

std::string WebmapTilePath(const std::string& layer_name, int level, int x, int y) {
  std::string path = Filled(kWebmapTilePattern, "{layer}", layer_name);
  path = Filled(path, "{z}", std::to_string(level));
  path = Filled(path, "{x}", std::to_string(x));
  return Filled(path, "{y}", std::to_string(y));
}

bool WriteWebmapPyramid(const World& world, const WebmapOptions& options,
                        const WebmapPyramid& pyramid, const std::string& root, WebmapResult* result,
                        std::string* error) {
  Job job;
  job.world = &world;
  job.options = &options;
  job.pyramid = pyramid;
  job.root = root;
  job.tiles_total = WebmapTileCount(options.kind, pyramid.far_looks.size());
  if (pyramid.layers == 0)
    return true;
  const std::uint8_t* rgb = pyramid.palette_rgb->data();
  for (int pair = 0; pair < (1 << 16); ++pair)
    job.pair_sums[pair] = Pack(&rgb[3 * (pair & 0xFF)]) + Pack(&rgb[3 * (pair >> 8)]);
  const std::vector<FarTile> far_tiles = FarTiles(job);
  if (!MakeTileFolders(job, far_tiles, error))
    return false;
  for (int layer = 0; layer < pyramid.layers; ++layer)
    job.sums[layer].assign(static_cast<std::size_t>(kSumsAcross) * kSumsAcross, 0);

  // Blocks are drawn on the pool, layer after layer; once a layer's last
  // block is in, its small levels are made on this thread while the pool
  // goes on with the next layer. The far looks' tiles come last.
  OrderedLoop loop;
  loop.threads = std::clamp(options.threads > 0 ? options.threads : ThreadsPerCore(kMostWorkers), 1,
                            kMostWorkers);
  constexpr int kBlocks = kBlocksAcross * kBlocksAcross;
  const int blocks = kBlocks * pyramid.layers;
  const int count = blocks + static_cast<int>(far_tiles.size());
  std::vector<Scratch> scratch(static_cast<std::size_t>(std::min(loop.threads, count)));
  std::vector<std::uint8_t> small_tile(static_cast<std::size_t>(kTile) * kTile * 3);
  RunOrdered(
      count, loop,
      [&](int i, int worker) {
        Scratch& s = scratch[static_cast<std::size_t>(worker)];
        if (i >= blocks)
          return DrawFarTile(job, far_tiles[static_cast<std::size_t>(i - blocks)], s.tile.data());
        const int block = i % kBlocks;
        return !job.Stopped() &&
               DoBlock(job, i / kBlocks, block % kBlocksAcross, block / kBlocksAcross, s);
      },
      [&](int i) {
        return i >= blocks || i % kBlocks != kBlocks - 1 ||
               FinishLayer(job, i / kBlocks, small_tile.data());
      });
  if (job.failed) {
    *error = job.error;
    return false;
  }
  if (options.cancel != nullptr && options.cancel->load()) {
    *error = "cancelled";
    return false;
  }
  result->tiles = job.tiles_done;
  result->tile_files = job.tile_files;
  result->tile_bytes = job.tile_bytes;
  return true;
}

}  // namespace exporter
