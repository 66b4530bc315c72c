#include "export/webmap.h"

#include <fcntl.h>
#include <stdio.h>   // renameat2
#include <stdlib.h>  // mkdtemp
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "export/output_file.h"
#include "export/png_writer.h"
#include "export/webmap_pack.h"
#include "export/webmap_page.h"
#include "render/render.h"

namespace fs = std::filesystem;

const WebmapLayer kWebmapLayers[kWebmapLayerCount] = {
    {"roofs", "With roofs", true, kAllRoofs},
    {"noroofs", "Without roofs", true, kStoreyLifts},
    {"ground", "Ground only", false, kAllRoofs},
};

namespace {

// The page's files that become renderer.js, when the program carries them.
constexpr const char* kRendererModuleFile = "renderer-module.js";
constexpr const char* kWorkerFile = "worker.js";
// What a page that draws its own tiles holds beside the page's files: the
// worker's whole source, and the pack of the world's files.
constexpr const char* kRendererFile = "renderer.js";
constexpr const char* kPackFile = "world-pack.js";

// The unit of work: a square of the world drawn at 1:1 at once, 8 x 8 tiles
// of level 7 and exactly one tile of level 4. Every level from 3 down is made
// from sums that all the blocks of a layer fill in.
constexpr int kBlockPx = 2048;
constexpr int kBlocksAcross = kWorldPixels / kBlockPx;  // 12
constexpr int kBlockLevel = 4;
constexpr int kSumsLevel = 3;  // kept for the whole layer
constexpr int kSumsAcross = kWorldPixels / (1 << (kWebmapMaxLevel - kSumsLevel));  // 1,536
constexpr int kTile = kWebmapTilePx;
// On the demo world's tiles zlib's level 4 took half the time of its default
// 6 for files 14% larger (and still smaller than those of vips dzsave at 6).
constexpr int kZlibLevel = 4;

static_assert(kWorldPixels % kBlockPx == 0, "blocks tile the world");
static_assert(kBlockPx / (1 << (kWebmapMaxLevel - kBlockLevel)) == kTile,
              "a block is one tile of its level");

std::int64_t TilesOfLevel(int level) {
  const std::int64_t n = WebmapTilesAcross(level);
  return n * n;
}

// One-colour tiles: the first is written, the others are hard links to it.
class UniformTiles {
 public:
  // Links path to the file of an earlier tile with the same key, or writes
  // there the tile that encode makes (its size in *size_bytes). Answers false
  // when encode fails, or with errno set when the file cannot be written.
  bool Place(std::uint32_t key, const fs::path& path,
             const std::function<bool(std::vector<std::uint8_t>*)>& encode, bool* linked,
             std::size_t* size_bytes) {
    // Linked outside the lock: it is what almost every one-colour tile does.
    fs::path first;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      const auto found = first_.find(key);
      if (found != first_.end())
        first = found->second.path;
    }
    std::error_code ec;
    if (!first.empty() && (fs::create_hard_link(first, path, ec), !ec)) {
      *linked = true;
      return true;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    auto found = first_.find(key);
    if (found == first_.end()) {
      std::vector<std::uint8_t> png;
      if (!encode(&png))
        return false;
      found = first_.emplace(key, First{path, std::move(png)}).first;
    } else if (found->second.path != first &&
               (fs::create_hard_link(found->second.path, path, ec), !ec)) {
      *linked = true;  // to the one another thread wrote meanwhile
      return true;
    }
    // A file system without hard links, or a file with all the links it may
    // have: this tile becomes the one the next tiles link to.
    found->second.path = path;
    *linked = false;
    *size_bytes = found->second.png.size();
    return WriteBytes(path, found->second.png);
  }

  static bool WriteBytes(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
      return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
  }

 private:
  struct First {
    fs::path path;
    std::vector<std::uint8_t> png;
  };
  std::mutex mutex_;
  std::map<std::uint32_t, First> first_;
};

// Sums of red, green and blue packed in the 16-bit lanes of one word, so that
// one addition adds all three: down to level 3 every sum (of at most 256
// pixels of at most 255) fits its lane.
using Packed = std::uint64_t;
constexpr Packed kLaneOnes = 0x000000010001'0001ull;
static_assert(255 * 256 + 128 <= 0xFFFF, "level 3 sums, rounding included, fit a lane");

inline Packed Pack(const std::uint8_t* rgb) {
  return rgb[0] | (Packed{rgb[1]} << 16) | (Packed{rgb[2]} << 32);
}

struct Job {
  const World* world = nullptr;
  const WebmapOptions* options = nullptr;
  fs::path root;
  std::uint8_t palette_rgb[768] = {};
  // The packed colour sums of every pair of palette indices side by side,
  // by the pair's two bytes read as one little-endian number.
  std::vector<Packed> pair_sums = std::vector<Packed>(1 << 16);
  // Level 3 sums of each layer: kSumsAcross^2 pixels.
  std::vector<Packed> sums[kWebmapLayerCount];
  std::atomic<int> blocks_left[kWebmapLayerCount];
  std::atomic<int> next_block{0};
  std::atomic<bool> failed{false};
  UniformTiles uniform;
  int layers = kWebmapLayerCount;   // the first this many of kWebmapLayers are written
  int top_level = kWebmapMaxLevel;  // levels above it are drawn by the page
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
    return root / kWebmapLayers[layer].name / std::to_string(level) / std::to_string(x) /
           (std::to_string(y) + ".png");
  }

  // Encodes and writes one tile: width_px x 256 palette indices (channels 1)
  // or RGB (3), rows kTile pixels apart; the rest of a partial tile is the
  // background.
  bool WriteTile(int layer, int level, int x, int y, const std::uint8_t* pixels, int channels) {
    if (level > top_level)
      return true;
    const std::size_t bytes = static_cast<std::size_t>(kTile) * kTile * channels;
    // Each pixel equals the next one: all equal the first.
    const bool one_colour = std::memcmp(pixels, pixels + channels, bytes - channels) == 0;

    std::string message;
    const auto encode = [&](std::vector<std::uint8_t>* png) {
      PngFormat format;
      format.width_px = format.height_px = kTile;
      format.colour = channels == 1 ? PngColour::kPalette : PngColour::kRgb;
      format.palette_rgb = palette_rgb;
      format.level = kZlibLevel;
      return EncodePng(format, pixels, static_cast<std::size_t>(kTile) * channels, png, &message);
    };
    const fs::path path = TilePath(layer, level, x, y);
    bool linked = false;
    bool placed = false;
    std::size_t size_bytes = 0;
    if (one_colour) {
      std::uint32_t key = channels == 1 ? 0x1000000u | pixels[0]
                                        : (std::uint32_t{pixels[0]} << 16) |
                                              (std::uint32_t{pixels[1]} << 8) | pixels[2];
      placed = uniform.Place(key, path, encode, &linked, &size_bytes);
    } else {
      std::vector<std::uint8_t> png;
      placed = encode(&png) && UniformTiles::WriteBytes(path, png);
      size_bytes = png.size();
    }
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

// Rounded means of sums of 2^shift pixels, as the renderer rounds its scaled
// pixels: (sum + n / 2) / n. A tile of width x height pixels of the world, the
// rest background.
void MeanTile(const Packed* sums, std::size_t sums_stride, int width, int height, int shift,
              std::uint8_t* tile) {
  const Packed half = ((Packed{1} << shift) >> 1) * kLaneOnes;
  for (int y = 0; y < kTile; ++y) {
    std::uint8_t* row = tile + static_cast<std::size_t>(y) * kTile * 3;
    const Packed* s = sums + static_cast<std::size_t>(y) * sums_stride;
    for (int x = 0; x < kTile; ++x) {
      std::uint8_t* px = row + x * 3;
      if (x >= width || y >= height) {
        std::memcpy(px, kWebmapBackground, 3);
        continue;
      }
      const Packed v = s[x] + half;
      px[0] = static_cast<std::uint8_t>(v >> shift);
      px[1] = static_cast<std::uint8_t>(v >> (16 + shift));
      px[2] = static_cast<std::uint8_t>(v >> (32 + shift));
    }
  }
}

// The same from sums of three 32-bit channels, for the levels below 3.
void MeanTile(const std::uint32_t* sums, std::size_t sums_stride, int width, int height, int shift,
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
      const std::uint32_t* s = sums + static_cast<std::size_t>(y) * sums_stride + x * 3;
      for (int c = 0; c < 3; ++c)
        px[c] = static_cast<std::uint8_t>((s[c] + half) >> shift);
    }
  }
}

// Sums of 2 x 2 pixels: out is width x height pixels, in twice that.
void HalveSums(const Packed* in, std::size_t in_stride, int width, int height, Packed* out,
               std::size_t out_stride) {
  for (int y = 0; y < height; ++y) {
    const Packed* a = in + static_cast<std::size_t>(2 * y) * in_stride;
    const Packed* b = a + in_stride;
    Packed* o = out + static_cast<std::size_t>(y) * out_stride;
    for (int x = 0; x < width; ++x)
      o[x] = a[2 * x] + a[2 * x + 1] + b[2 * x] + b[2 * x + 1];
  }
}

void HalveSums(const std::uint32_t* in, std::size_t in_stride, int width, int height,
               std::uint32_t* out, std::size_t out_stride) {
  for (int y = 0; y < height; ++y) {
    const std::uint32_t* a = in + static_cast<std::size_t>(2 * y) * in_stride;
    const std::uint32_t* b = a + in_stride;
    std::uint32_t* o = out + static_cast<std::size_t>(y) * out_stride;
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < 3; ++c)
        o[x * 3 + c] = a[6 * x + c] + a[6 * x + 3 + c] + b[6 * x + c] + b[6 * x + 3 + c];
  }
}

// The buffers of one worker.
struct Scratch {
  std::vector<std::uint8_t> block;  // kBlockPx^2 indices at 1:1
  std::vector<std::uint8_t> tile;   // kTile^2 x 3
  std::vector<Packed> sums6;        // one level 6 tile's sums, kTile^2
  std::vector<Packed> sums5;        // the block at level 5: (kBlockPx / 4)^2
  std::vector<Packed> sums4;        // the block at level 4: kTile^2

  // What the buffers above hold together.
  static constexpr std::size_t kBytes =
      std::size_t{kBlockPx} * kBlockPx + std::size_t{kTile} * kTile * 3 +
      sizeof(Packed) *
          (std::size_t{2} * kTile * kTile + std::size_t{kBlockPx / 4} * (kBlockPx / 4));

  Scratch()
      : block(static_cast<std::size_t>(kBlockPx) * kBlockPx),
        tile(static_cast<std::size_t>(kTile) * kTile * 3),
        sums6(static_cast<std::size_t>(kTile) * kTile),
        sums5(static_cast<std::size_t>(kBlockPx / 4) * (kBlockPx / 4)),
        sums4(static_cast<std::size_t>(kTile) * kTile) {}
};

// Draws one block of a layer and writes its tiles of levels 7 to 4, and its
// part of the layer's level 3 sums.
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

  // Level 7: the 1:1 indices themselves.
  constexpr int kBlockTiles = kBlockPx / kTile;
  for (int ty = 0; ty < kBlockTiles; ++ty)
    for (int tx = 0; tx < kBlockTiles; ++tx) {
      for (int y = 0; y < kTile; ++y)
        std::memcpy(&s.tile[static_cast<std::size_t>(y) * kTile],
                    &s.block[static_cast<std::size_t>(ty * kTile + y) * kBlockPx + tx * kTile],
                    kTile);
      if (job.Stopped() ||
          !job.WriteTile(layer, 7, bx * kBlockTiles + tx, by * kBlockTiles + ty, s.tile.data(), 1))
        return false;
    }

  // Level 6, a tile (512 x 512 pixels of the block) at a time, and from it
  // the block's level 5 sums.
  const Packed* pairs = job.pair_sums.data();
  constexpr std::size_t kSums5Stride = kBlockPx / 4;
  constexpr int kTiles6 = kBlockPx / (2 * kTile);  // 4
  for (int ty = 0; ty < kTiles6; ++ty)
    for (int tx = 0; tx < kTiles6; ++tx) {
      for (int y = 0; y < kTile; ++y) {
        const std::uint8_t* a =
            &s.block[static_cast<std::size_t>(ty * 2 * kTile + 2 * y) * kBlockPx + tx * 2 * kTile];
        const std::uint8_t* b = a + kBlockPx;
        Packed* o = &s.sums6[static_cast<std::size_t>(y) * kTile];
        for (int x = 0; x < kTile; ++x)
          o[x] = pairs[a[2 * x] | (a[2 * x + 1] << 8)] + pairs[b[2 * x] | (b[2 * x + 1] << 8)];
      }
      MeanTile(s.sums6.data(), kTile, kTile, kTile, 2, s.tile.data());
      if (job.Stopped() ||
          !job.WriteTile(layer, 6, bx * kTiles6 + tx, by * kTiles6 + ty, s.tile.data(), 3))
        return false;
      HalveSums(s.sums6.data(), kTile, kTile / 2, kTile / 2,
                &s.sums5[static_cast<std::size_t>(ty * kTile / 2) * kSums5Stride + tx * kTile / 2],
                kSums5Stride);
    }

  // Level 5: 2 x 2 tiles.
  for (int ty = 0; ty < 2; ++ty)
    for (int tx = 0; tx < 2; ++tx) {
      MeanTile(&s.sums5[static_cast<std::size_t>(ty * kTile) * kSums5Stride + tx * kTile],
               kSums5Stride, kTile, kTile, 4, s.tile.data());
      if (job.Stopped() || !job.WriteTile(layer, 5, bx * 2 + tx, by * 2 + ty, s.tile.data(), 3))
        return false;
    }

  // Level 4: the block's one tile; then its quarter-size part of level 3.
  HalveSums(s.sums5.data(), kSums5Stride, kTile, kTile, s.sums4.data(), kTile);
  MeanTile(s.sums4.data(), kTile, kTile, kTile, 6, s.tile.data());
  if (job.Stopped() || !job.WriteTile(layer, 4, bx, by, s.tile.data(), 3))
    return false;
  HalveSums(
      s.sums4.data(), kTile, kTile / 2, kTile / 2,
      &job.sums[layer][static_cast<std::size_t>(by * kTile / 2) * kSumsAcross + bx * kTile / 2],
      kSumsAcross);
  return true;
}

// Levels 3 to 0 of a layer, once all its blocks have filled its sums.
bool FinishLayer(Job& job, int layer, Scratch& s) {
  // Level 2 sums outgrow a lane: three 32-bit channels from here on.
  std::vector<std::uint32_t> wide(job.sums[layer].size() * 3);
  for (std::size_t i = 0; i < job.sums[layer].size(); ++i)
    for (int c = 0; c < 3; ++c)
      wide[3 * i + c] = static_cast<std::uint32_t>((job.sums[layer][i] >> (16 * c)) & 0xFFFF);
  int across = kSumsAcross;
  std::vector<std::uint32_t> next;
  for (int level = kSumsLevel; level >= 0; --level) {
    const int shift = 2 * (kWebmapMaxLevel - level);
    const std::size_t stride = static_cast<std::size_t>(across) * 3;
    for (int ty = 0; ty < WebmapTilesAcross(level); ++ty)
      for (int tx = 0; tx < WebmapTilesAcross(level); ++tx) {
        const int width = std::min(kTile, across - tx * kTile);
        const int height = std::min(kTile, across - ty * kTile);
        MeanTile(&wide[static_cast<std::size_t>(ty * kTile) * stride + tx * kTile * 3], stride,
                 width, height, shift, s.tile.data());
        if (job.Stopped() || !job.WriteTile(layer, level, tx, ty, s.tile.data(), 3))
          return false;
      }
    if (level > 0) {
      next.assign(static_cast<std::size_t>(across / 2) * (across / 2) * 3, 0);
      HalveSums(wide.data(), stride, across / 2, across / 2, next.data(),
                static_cast<std::size_t>(across / 2) * 3);
      wide.swap(next);
      across /= 2;
    }
  }
  std::vector<Packed>().swap(job.sums[layer]);
  return true;
}

// Each worker holds a Scratch of about 7.5 MB; past this many, more threads
// would add memory (64 of them 480 MB) for little time, as the disk and the
// last layers' small levels set the pace.
constexpr std::size_t kWorkersScratchBytes = std::size_t{192} << 20;
constexpr int kMostWorkers = static_cast<int>(kWorkersScratchBytes / Scratch::kBytes);

void Work(Job& job) {
  Scratch scratch;
  constexpr int kBlocks = kBlocksAcross * kBlocksAcross;
  for (;;) {
    const int i = job.next_block.fetch_add(1);
    if (i >= kBlocks * job.layers || job.Stopped())
      return;
    const int layer = i / kBlocks, block = i % kBlocks;
    if (!DoBlock(job, layer, block % kBlocksAcross, block / kBlocksAcross, scratch))
      return;
    // The worker that finishes a layer's last block makes its small levels.
    if (job.blocks_left[layer].fetch_sub(1) == 1 && !FinishLayer(job, layer, scratch))
      return;
  }
}

bool MakeTileFolders(const Job& job, std::string* error) {
  std::error_code ec;
  for (int layer = 0; layer < job.layers; ++layer)
    for (int level = 0; level <= job.top_level; ++level)
      for (int x = 0; x < WebmapTilesAcross(level); ++x) {
        const fs::path dir =
            job.root / kWebmapLayers[layer].name / std::to_string(level) / std::to_string(x);
        if (!fs::create_directories(dir, ec) && ec) {
          *error = "cannot create " + dir.string() + ": " + ec.message();
          return false;
        }
      }
  return true;
}

// Characters of text as they may stand in a JSON string inside an HTML
// script element: quotes, backslashes, controls and '<' (which could end the
// element) escaped.
std::string JsonString(const std::string& text) {
  std::string out = "\"";
  for (const unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c == '<' || c == '>' || c == '&') {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      out += escaped;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

// The settings the page reads, inlined into index.html (a page opened from
// disk may not fetch a file beside it).
std::string PageSettings(const World& world, const WebmapOptions& options) {
  static const char* const kKinds[] = {"drawn", "prerendered", "empty"};
  char colour[8];
  std::snprintf(colour, sizeof colour, "#%02x%02x%02x", kWebmapBackground[0], kWebmapBackground[1],
                kWebmapBackground[2]);
  std::string json =
      "{\"title\":" + JsonString(options.title.empty() ? "Vantrel map" : options.title);
  json += ",\"worldTiles\":" + std::to_string(kWorldTiles);
  json += ",\"tilePixels\":" + std::to_string(kTilePixels);
  json += ",\"chunkTiles\":" + std::to_string(kChunkTiles);
  json += ",\"superchunkChunks\":" + std::to_string(kWorldChunks / kWorldSuperchunks);
  json += ",\"superchunksAcross\":" + std::to_string(kWorldSuperchunks);
  json += ",\"tileSize\":" + std::to_string(kTile);
  json += ",\"maxNativeZoom\":" + std::to_string(kWebmapMaxLevel);
  json += ",\"maxZoom\":" + std::to_string(kWebmapMaxLevel + 3);
  json += ",\"background\":\"" + std::string(colour) + "\"";
  json += ",\"kind\":\"" + std::string(kKinds[static_cast<int>(options.kind)]) + "\"";
  json += ",\"farLevel\":" + std::to_string(kWebmapFarLevel);
  json += ",\"allRoofs\":" + std::to_string(kAllRoofs);
  json += ",\"storeyLifts\":" + std::to_string(kStoreyLifts);
  json += ",\"gameObjects\":" + std::string(options.game_objects ? "true" : "false");
  json += ",\"palette\":" + std::to_string(options.palette);
  json += ",\"palettes\":" +
          std::to_string(options.kind == WebmapKind::kEmpty ? 0 : world.palette_entries.size());
  json += ",\"layers\":[";
  for (int i = 0; i < kWebmapLayerCount; ++i) {
    if (i > 0)
      json += ",";
    json += "{\"name\":" + JsonString(kWebmapLayers[i].name) +
            ",\"title\":" + JsonString(kWebmapLayers[i].title) + "}";
  }
  return json + "]}";
}

bool WritePageFile(const fs::path& root, const std::string& name, const std::string& text,
                   std::int64_t* bytes, std::string* error) {
  const fs::path path = root / name;
  std::error_code ec;
  fs::create_directories(path.parent_path(), ec);
  if (!UniformTiles::WriteBytes(path, std::vector<std::uint8_t>(text.begin(), text.end()))) {
    *error = "cannot write " + path.string() + ": " + std::strerror(errno);
    return false;
  }
  *bytes += static_cast<std::int64_t>(text.size());
  return true;
}

const WebmapPageFile* FindPageFile(const char* name) {
  for (std::size_t i = 0; i < kWebmapPageFileCount; ++i)
    if (std::strcmp(kWebmapPageFiles[i].path, name) == 0)
      return &kWebmapPageFiles[i];
  return nullptr;
}

std::string PageFileText(const WebmapPageFile& file) {
  return std::string(reinterpret_cast<const char*>(file.bytes), file.size);
}

// The page's files: the renderer's module and the worker's script are the
// source of one Worker, which a page opened from disk can only make from a
// string it already holds (renderer.js); the pack holds the world's files.
bool WritePage(const fs::path& root, const World& world, const WebmapOptions& options,
               std::int64_t* bytes, std::string* error) {
  const std::string settings = PageSettings(world, options);
  const std::string placeholder = "@WEBMAP_SETTINGS@";
  const bool draws = options.kind != WebmapKind::kPrerendered;
  for (std::size_t i = 0; i < kWebmapPageFileCount; ++i) {
    const WebmapPageFile& f = kWebmapPageFiles[i];
    if (std::strcmp(f.path, kRendererModuleFile) == 0 || std::strcmp(f.path, kWorkerFile) == 0)
      continue;
    std::string text = PageFileText(f);
    if (std::strcmp(f.path, "index.html") == 0) {
      const std::size_t at = text.find(placeholder);
      if (at != std::string::npos)
        text.replace(at, placeholder.size(), settings);
    }
    if (!WritePageFile(root, f.path, text, bytes, error))
      return false;
  }
  if (draws) {
    const WebmapPageFile* module = FindPageFile(kRendererModuleFile);
    const WebmapPageFile* worker = FindPageFile(kWorkerFile);
    const std::string source = "window.VANTREL_WORKER_SOURCE = " +
                               JsonString(PageFileText(*module) + "\n" + PageFileText(*worker)) +
                               ";\n";
    if (!WritePageFile(root, kRendererFile, source, bytes, error))
      return false;
  }
  if (options.kind == WebmapKind::kDrawn) {
    std::string pack;
    if (!WebmapPackScript(options.game_dir, options.load, &pack, error) ||
        !WritePageFile(root, kPackFile, pack, bytes, error))
      return false;
  }
  const fs::path marker = root / kWebmapMarker;
  const std::string note =
      "A web map written by vantrel-tool webmap; writing it again replaces it.\n";
  if (!UniformTiles::WriteBytes(marker, std::vector<std::uint8_t>(note.begin(), note.end()))) {
    *error = "cannot write " + marker.string() + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

// Whether text is a number as std::to_string writes it, below limit.
bool IsIndex(const std::string& text, int limit) {
  if (text.empty() || text.size() > 4 || (text.size() > 1 && text[0] == '0') ||
      text.find_first_not_of("0123456789") != std::string::npos)
    return false;
  return std::stoi(text) < limit;
}

// Whether a web map writes a file (or, with folder, a folder) at relative
// path: the page's files, the marker, and each layer's LEVEL/X/Y.png.
bool MapWrites(const fs::path& relative, bool folder) {
  const std::string path = relative.generic_string();
  for (std::size_t i = 0; i < kWebmapPageFileCount; ++i) {
    const std::string page = kWebmapPageFiles[i].path;
    if (folder ? page.compare(0, path.size() + 1, path + "/") == 0 : page == path)
      return true;
  }
  if (!folder && (path == kWebmapMarker || path == kRendererFile || path == kPackFile))
    return true;
  std::vector<std::string> parts;
  for (const fs::path& part : relative)
    parts.push_back(part.string());
  if (parts.empty() || parts.size() > 4 || (parts.size() == 4) == folder)
    return false;
  const WebmapLayer* layer = std::find_if(std::begin(kWebmapLayers), std::end(kWebmapLayers),
                                          [&](const WebmapLayer& l) { return parts[0] == l.name; });
  if (layer == std::end(kWebmapLayers))
    return false;
  if (parts.size() == 1)
    return true;
  if (!IsIndex(parts[1], kWebmapMaxLevel + 1))
    return false;
  const int across = WebmapTilesAcross(std::stoi(parts[1]));
  if (parts.size() >= 3 && !IsIndex(parts[2], across))
    return false;
  if (parts.size() == 4) {
    const std::string& name = parts[3];
    return name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0 &&
           IsIndex(name.substr(0, name.size() - 4), across);
  }
  return true;
}

// The first thing in the folder out_dir that no web map writes, "" when
// there is none; a link, or anything but a file or folder, is always one.
std::string FirstForeign(const fs::path& out_dir) {
  std::error_code ec;
  fs::recursive_directory_iterator it(out_dir, fs::directory_options::none, ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    const fs::file_status status = it->symlink_status(ec);
    const fs::path relative = it->path().lexically_relative(out_dir);
    const bool folder = fs::is_directory(status);
    if (!(folder || fs::is_regular_file(status)) || !MapWrites(relative, folder))
      return relative.string();
  }
  return ec ? "(" + ec.message() + ")" : "";
}

// Whether out_dir may be replaced: it does not exist, or it is a folder of
// its own (no mount point, which a finished map cannot be renamed onto) that
// is empty or holds a web map's marker and nothing else than a map writes.
bool MayReplace(const fs::path& out_dir, bool* exists, std::string* error) {
  std::error_code ec;
  const fs::file_status status = fs::symlink_status(out_dir, ec);
  *exists = fs::exists(status);
  if (!*exists)
    return true;
  const std::string name = "'" + out_dir.string() + "'";
  if (fs::is_symlink(status)) {
    *error = name + " is a symbolic link; name the folder itself";
    return false;
  }
  if (!fs::is_directory(status)) {
    *error = name + " exists and is not a folder";
    return false;
  }
  struct stat folder, parent;
  const fs::path above = out_dir.has_parent_path() ? out_dir.parent_path() : fs::path(".");
  if (::stat(out_dir.c_str(), &folder) == 0 && ::stat(above.c_str(), &parent) == 0 &&
      folder.st_dev != parent.st_dev) {
    *error = name + " is a mount point, which a finished map cannot be put in place of; " +
             "name a folder inside it";
    return false;
  }
  if (fs::is_empty(out_dir, ec))
    return true;
  if (!fs::is_regular_file(fs::symlink_status(out_dir / kWebmapMarker, ec))) {
    *error = name + " exists and is not a web map written by vantrel-tool webmap";
    return false;
  }
  const std::string foreign = FirstForeign(out_dir);
  if (!foreign.empty()) {
    *error = name + " holds " + foreign + ", which is not part of a web map; it is left as it is";
    return false;
  }
  return true;
}

// The lock on the folder being built, held while the run lives.
struct FolderLock {
  int fd = -1;
  void Release() {
    if (fd >= 0)
      ::close(fd);
    fd = -1;
  }
  ~FolderLock() { Release(); }
};

// Puts the finished folder built at temp in the place of out_dir.
bool PutInPlace(const fs::path& temp, const fs::path& out_dir, bool exists, std::string* error) {
  std::error_code ec;
  if (!exists) {
    if (std::rename(temp.c_str(), out_dir.c_str()) == 0)
      return true;
    if (errno == ENOTEMPTY || errno == EEXIST) {
      *error = "another run wrote '" + out_dir.string() + "' meanwhile; it is left as it wrote it";
      return false;
    }
    *error =
        "cannot rename " + temp.string() + " to " + out_dir.string() + ": " + std::strerror(errno);
    return false;
  }
  // Swapped in one step where the system can, so that out_dir is never
  // missing; the old map is then in temp's place and is removed.
  if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, out_dir.c_str(), RENAME_EXCHANGE) != 0) {
    fs::path old = temp;
    old += ".old";
    if (std::rename(out_dir.c_str(), old.c_str()) != 0 ||
        std::rename(temp.c_str(), out_dir.c_str()) != 0) {
      *error = "cannot replace " + out_dir.string() + ": " + std::strerror(errno);
      std::rename(old.c_str(), out_dir.c_str());
      return false;
    }
    fs::remove_all(old, ec);
    return true;
  }
  fs::remove_all(temp, ec);
  return true;
}

}  // namespace

bool WebmapCanDraw() {
  return FindPageFile(kRendererModuleFile) != nullptr && FindPageFile(kWorkerFile) != nullptr;
}

std::int64_t WebmapTileCount(WebmapKind kind) {
  if (kind == WebmapKind::kEmpty)
    return 0;
  const bool all = kind == WebmapKind::kPrerendered;
  std::int64_t n = 0;
  for (int level = 0; level <= (all ? kWebmapMaxLevel : kWebmapFarLevel); ++level)
    n += TilesOfLevel(level);
  return n * (all ? kWebmapLayerCount : 1);
}

bool WriteWebmap(const World& world, const WebmapOptions& options, const std::string& out_dir,
                 WebmapResult* result, std::string* error) {
  *result = WebmapResult{};
  fs::path out = fs::path(out_dir).lexically_normal();
  if (out.has_filename() == false)
    out = out.parent_path();
  if (out.empty() || out.filename() == "." || out.filename() == "..") {
    *error = "'" + out_dir + "' is not a folder name that can be written";
    return false;
  }
  bool exists = false;
  if (!MayReplace(out, &exists, error))
    return false;
  if (options.cancel != nullptr && options.cancel->load()) {
    *error = "cancelled";
    return false;
  }

  if (options.kind != WebmapKind::kPrerendered && !WebmapCanDraw()) {
    *error =
        "this program was built without the web map's WebAssembly renderer: "
        "write a prerendered map (--prerendered)";
    return false;
  }

  Job job;
  job.world = &world;
  job.options = &options;
  job.tiles_total = WebmapTileCount(options.kind);
  if (options.kind != WebmapKind::kPrerendered) {
    job.layers = options.kind == WebmapKind::kEmpty ? 0 : 1;
    job.top_level = options.kind == WebmapKind::kEmpty ? -1 : kWebmapFarLevel;
  }
  RenderOptions render;
  render.palette = options.palette;
  render.game_objects = options.game_objects;
  if (job.layers > 0 && !RenderPaletteRgb(world, render, job.palette_rgb, error))
    return false;

  for (int pair = 0; pair < (1 << 16); ++pair)
    job.pair_sums[pair] =
        Pack(&job.palette_rgb[3 * (pair & 0xFF)]) + Pack(&job.palette_rgb[3 * (pair >> 8)]);

  fs::path parent = out.parent_path();
  if (parent.empty())
    parent = ".";
  std::error_code made;
  fs::create_directories(parent, made);  // as the folder itself would be
  pid_t writer = 0;
  RemoveLeftovers(parent.string(), out.filename().string(), &writer);
  if (writer != 0) {
    *error = "another vantrel-tool webmap (process " + std::to_string(writer) + ") is writing '" +
             out.string() + "'; this one leaves it to that run";
    return false;
  }
  // Named for this process and locked while it lives, so that a later run
  // knows it from live work once it is left behind.
  const std::string prefix =
      (parent / TemporaryPrefix(out.filename().string())).string() + std::to_string(::getpid());
  std::string pattern;
  FolderLock lock;
  for (int attempt = 0; lock.fd < 0; ++attempt) {
    pattern = prefix + "-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
      *error = "cannot create a folder in " + parent.string() + ": " + std::strerror(errno);
      return false;
    }
    lock.fd = ::open(pattern.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (lock.fd >= 0 && LockForLife(lock.fd))
      break;
    // Taken for a leftover by another run in the moment before the lock.
    lock.Release();
    if (attempt >= 100) {
      *error = "cannot keep a folder in " + parent.string() + " for the map";
      return false;
    }
  }
  // mkdtemp makes the folder private; the map is for others too, as any new
  // folder would be.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::chmod(pattern.c_str(), 0777 & ~mask);
  job.root = pattern;
  std::error_code ec;
  const auto give_up = [&](const std::string& message) {
    fs::remove_all(job.root, ec);
    *error = message;
    return false;
  };

  if (!MakeTileFolders(job, error))
    return give_up(*error);
  for (int layer = 0; layer < kWebmapLayerCount; ++layer) {
    job.sums[layer].assign(static_cast<std::size_t>(kSumsAcross) * kSumsAcross, 0);
    job.blocks_left[layer] = kBlocksAcross * kBlocksAcross;
  }

  int threads =
      options.threads > 0 ? options.threads : static_cast<int>(std::thread::hardware_concurrency());
  threads = std::clamp(threads, 1,
                       std::min(kMostWorkers, kBlocksAcross * kBlocksAcross * kWebmapLayerCount));
  if (job.layers > 0) {
    std::vector<std::thread> pool;
    for (int i = 1; i < threads; ++i)
      pool.emplace_back(Work, std::ref(job));
    Work(job);
    for (std::thread& t : pool)
      t.join();
  }

  if (job.failed)
    return give_up(job.error);
  if (options.cancel != nullptr && options.cancel->load())
    return give_up("cancelled");
  if (!WritePage(job.root, world, options, &result->page_bytes, error))
    return give_up(*error);
  // Looked at again: what was put into the old map while this one was
  // drawn would go with it.
  bool still_exists = false;
  if (!MayReplace(out, &still_exists, error))
    return give_up(*error);
  if (!PutInPlace(job.root, out, exists && still_exists, error))
    return give_up(*error);
  result->tiles = job.tiles_done;
  result->tile_files = job.tile_files;
  result->tile_bytes = job.tile_bytes;
  return true;
}
