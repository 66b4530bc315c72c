/*
 * Builds the input of a whole run from small formulas and works out the screen that input should
 * give. RunWorld makes the game data, and WriteRunFixture stores it with a database of palette,
 * pointer and transparency table. ExpectedView then replays redraws from the same world and blends
 * in the same pointer. It keeps its last chunk and screen between calls, so it must be given the
 * redraws of the run in their order.
 */
#include "tests/viewer/run_fixture.h"

#include <cctype>
#include <filesystem>

#include "gfx/bitmap.h"
#include "gfx/pcx.h"
#include "hosts/headless_host.h"
#include "platform/dosfs.h"
#include "resdb/vl_database.h"
#include "resdb/vl_write.h"
#include "tests/support/temp_dir.h"

using base::kWorldChunks;
using world::ChunkPattern;
using world::GameWorld;
using world::TileWord;

namespace {

constexpr int kRunShapes = 6;
constexpr int kFrameCounts[kRunShapes] = {1, 2, 3, 4, 2, 1};

// The thirteen tiles of the six shapes start from different values modulo 256, so two of them
// differ at every pixel and a wrong shape or frame is noticed. For shape 1, frame 1, pixel 8 the
// sum is 41 + 97 + 24 + 5 = 167.
TileFrame GroundFrame(int shape, int frame) {
  TileFrame pixels;
  for (int i = 0; i < 64; ++i)
    pixels[i] = static_cast<std::uint8_t>((shape * 41 + frame * 97 + i * 3 + (i / 8) * 5) % 256);
  return pixels;
}

ChunkPattern RunPattern(int k) {
  ChunkPattern pattern;
  for (int ty = 0; ty < 16; ++ty) {
    for (int tx = 0; tx < 16; ++tx) {
      const int shape = (tx + 2 * ty + k) % kRunShapes;
      std::uint16_t word = TileWord(shape, (3 * tx + ty + k) % kFrameCounts[shape]);
      // In pattern 21, tile (0, 0) becomes shape 160. Tile (1, 2) has shape 26 mod 6 = 2, whose
      // frames are 0 to 2, and asks for frame 3.
      if (k == kHoleyChunk && (tx + ty) % 3 == 0) {
        // Left undrawn: a shape past the ground tiles, or a frame past the count.
        word = tx % 2 == 0 ? TileWord(160 + ty, 0) : TileWord(shape, kFrameCounts[shape]);
      }
      pattern[ty * 16 + tx] = word;
    }
  }
  return pattern;
}

}  // namespace

// Components stay below 64, the range of a VGA colour register. Red gives the low six bits of i
// and green the upper two, so no colour repeats: entry 70 is (6, 20, 42). Neighbours within a
// block of 64 differ by 1 in red and by at least 7 in blue.
base::Palette RunPalette() {
  base::Palette palette;
  for (int i = 0; i < 256; ++i) {
    palette[3 * i] = static_cast<std::uint8_t>(i & 63);
    palette[3 * i + 1] = static_cast<std::uint8_t>(20 * (i >> 6));
    palette[3 * i + 2] = static_cast<std::uint8_t>((7 * i) % 64);
  }
  return palette;
}

// 5 shares no factor with 256, so no two pointer colours land on the same entry; 100 becomes 500 -
// 256 = 244.
std::uint8_t PointerRemap(int p) {
  return static_cast<std::uint8_t>((5 * p) % 256);
}

base::Palette PointerPalette() {
  const base::Palette viewer_palette = RunPalette();
  base::Palette palette;
  for (int p = 0; p < 256; ++p) {
    const int near = PointerRemap(p);
    for (int c = 0; c < 3; ++c)
      palette[3 * p + c] = viewer_palette[3 * near + c];
    // One step keeps the intended colour nearest without being an exact match. Red 0 goes up to 1
    // because going down would wrap to 255: p = 64 maps to entry 64, (0, 20, 0), and is stored as
    // (1, 20, 0). Entry 0 stays exact.
    if (p != 0)
      palette[3 * p] = static_cast<std::uint8_t>(palette[3 * p] == 0 ? 1 : palette[3 * p] - 1);
  }
  return palette;
}

std::uint8_t PointerPixel(int x, int y) {
  // An arrow leaning to the right, with a hole: no symmetry either way.
  if (x > 2 * y + 2 || (x == 3 && y == 3))
    return 0;
  // The added 1 keeps a drawn pixel from becoming 0, which means transparent; pixel (2, 1) is 1 +
  // 23 = 24.
  return static_cast<std::uint8_t>(1 + (3 * x + 17 * y) % 200);
}

GameWorld RunWorld() {
  GameWorld world;
  for (int shape = 0; shape < kRunShapes; ++shape) {
    std::vector<TileFrame> frames;
    for (int frame = 0; frame < kFrameCounts[shape]; ++frame)
      frames.push_back(GroundFrame(shape, frame));
    SetShapeFrames(&world, shape, frames);
  }
  // Shapes 6 to 159 exist but hold no frames.
  world.shapes.resize(160);
  for (int k = 0; k < kRunChunkPatterns; ++k)
    AddChunkPattern(&world, RunPattern(k));
  // Chunk (3, 0) gets pattern 21, the one with holes, just right of what a 320-pixel screen shows
  // at the start.
  for (int row = 0; row < kWorldChunks; ++row) {
    for (int column = 0; column < kWorldChunks; ++column)
      SetMapChunk(&world, column, row,
                  static_cast<std::uint16_t>((7 * column + 13 * row) % kRunChunkPatterns));
  }
  return world;
}

std::string WriteRunFixture(const GameWorld& world, const RunRecords& records) {
  WriteGame(kRunGamePath, world);
  static HeadlessHost host;
  std::string pointer_bytes;
  ResetVLState();  // a database still open elsewhere would take the records
  RunHeadless(host, [&] {
    VLCreate("vantrel.tdb");
    const base::Palette palette = RunPalette();
    if (records.palette)
      VLAdd(0, "u7pal.pal", "the viewer's palette", palette.data(), 768);
    if (records.pointer) {
      Bitmap* pointer = NewBitmap(kPointerWidthPx, kPointerHeightPx);
      for (int y = 0; y < kPointerHeightPx; ++y) {
        for (int x = 0; x < kPointerWidthPx; ++x)
          BitmapPixels(pointer)[y * kPointerWidthPx + x] = PointerPixel(x, y);
      }
      const base::Palette pointer_palette = PointerPalette();
      ResetPcxHeader();
      SavePcx("pointer.pcx", pointer, pointer_palette.data());
      FreeBitmap(pointer);
      // Read, and added to the database, before the loose file is deleted. Without a pointer
      // record the returned string stays empty.
      pointer_bytes = ReadFileBytes("pointer.pcx");
      VLAddFile(0, "mp.pcx", "the mouse pointer", "pointer.pcx");
      DosDelete("pointer.pcx");
    }
    if (records.table) {
      std::string table(65536, '\0');
      for (int b = 0; b < 256; ++b) {
        for (int p = 0; p < 256; ++p)
          table[256 * b + p] = static_cast<char>(Blend(b, p));
      }
      VLAdd(0, "d7ozava.dat", "the transparency table", table.data(), 65536);
    }
    VLClose();
    return 0;
  });
  ResetVLState();
  ResetPcxHeader();
  return pointer_bytes;
}

std::string PaletteFileBytes(const base::Palette& palette) {
  return std::string(palette.begin(), palette.end());
}

bool FileExistsInAnyCase(const std::string& name) {
  const auto lower = [](std::string text) {
    // The cast to unsigned char matters: std::tolower is undefined for negative values other than
    // EOF.
    for (char& c : text)
      c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
  };
  for (const auto& entry : std::filesystem::directory_iterator(".")) {
    if (lower(entry.path().filename().string()) == lower(name))
      return true;
  }
  return false;
}

// Folders themselves are not listed. Comparing two of these maps reveals files added, removed or
// changed.
std::map<std::string, std::string> FolderContents(const std::string& dir) {
  std::map<std::string, std::string> contents;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
    if (entry.is_regular_file()) {
      contents[std::filesystem::relative(entry.path(), dir).string()] =
          ReadFileBytes(entry.path().string());
    }
  }
  return contents;
}

// Keeps a reference to the world, which must outlive the view. Both pictures start as colour 0.
ExpectedView::ExpectedView(const GameWorld& world, int width_px, int height_px)
    : world_(world),
      width_px_(width_px),
      height_px_(height_px),
      chunk_(kChunkPicturePx * kChunkPicturePx, 0),
      screen_(static_cast<std::size_t>(width_px) * height_px, 0) {}

// A 320 x 200 screen takes three columns and two rows of chunks, the last ones cut to 64 pixels
// across and 72 down. Chunk numbers wrap, so column 191 is followed by column 0.
void ExpectedView::Redraw(int column, int row) {
  for (int r = 0; r * kChunkPicturePx < height_px_; ++r) {
    for (int c = 0; c * kChunkPicturePx < width_px_; ++c) {
      // The chunk is composed whole even where the screen cuts it, because undrawn tiles of the
      // next chunk show what is left here.
      chunk_ = ExpectedChunkPicture(world_, (column + c) % kWorldChunks, (row + r) % kWorldChunks,
                                    chunk_);
      for (int y = 0; y < kChunkPicturePx && r * kChunkPicturePx + y < height_px_; ++y) {
        for (int x = 0; x < kChunkPicturePx && c * kChunkPicturePx + x < width_px_; ++x) {
          screen_[static_cast<std::size_t>(r * kChunkPicturePx + y) * width_px_ +
                  c * kChunkPicturePx + x] = chunk_[y * kChunkPicturePx + x];
        }
      }
    }
  }
}

ChunkPicture ExpectedView::Frame(int pointer_x, int pointer_y) const {
  // Blending goes into a copy, so the pointer leaves no trace in later frames.
  ChunkPicture frame = screen_;
  for (int y = 0; y < kPointerHeightPx; ++y) {
    for (int x = 0; x < kPointerWidthPx; ++x) {
      const int p = PointerPixel(x, y);
      // Only the right and bottom edges are tested, so the position must not be negative. At x =
      // 315 five of the eleven columns remain.
      if (p == 0 || pointer_x + x >= width_px_ || pointer_y + y >= height_px_)
        continue;
      std::uint8_t& b = frame[static_cast<std::size_t>(pointer_y + y) * width_px_ + pointer_x + x];
      // Background 200 under p = 20 gives 200 + 100 = 300, kept as 44.
      b = Blend(b, PointerRemap(p));
    }
  }
  return frame;
}
