// A whole run's fixture: a small game installation, the viewer's database with
// its three resources, and the frames the run should present, computed from
// the fixture's own map, patterns, tiles, palettes and table.
//
// The resources are designed so that what the viewer does to them is easy to
// predict without its code:
//   - the palette's 256 colours are all different and at least 8 apart (sum of
//     component differences), black only at entry 0;
//   - the pointer's PCX palette holds, at entry p, the viewer's colour
//     PointerRemap(p) one step off in red, so the nearest-colour remap turns
//     pointer colour p into PointerRemap(p), a permutation keeping 0 at 0;
//   - the transparency table's entry 256 x b + p is (b + p) mod 256.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>

#include "base/palette.h"
#include "tests/support/game_fixture.h"

constexpr int kPointerWidthPx = 11;
constexpr int kPointerHeightPx = 7;
// The pattern whose tiles are partly left undrawn: where it is composed, the
// chunk bitmap keeps what the composition before it left.
constexpr int kHoleyChunk = 21;
constexpr int kRunChunkPatterns = 37;

// The game directory, relative to the current directory, as typed at the prompt.
constexpr const char* kRunGamePath = "game";

base::Palette RunPalette();
base::Palette PointerPalette();
// The viewer's colour that the pointer's colour p becomes.
std::uint8_t PointerRemap(int p);
// The pointer image in its own colours; 0 is transparent. No symmetry.
std::uint8_t PointerPixel(int x, int y);
// The test's transparency table: background b under pointer pixel p.
inline std::uint8_t Blend(int b, int p) {
  return static_cast<std::uint8_t>((b + p) & 0xFF);
}

// Shapes 0 to 5 with 1 to 4 frames each; 37 patterns, kHoleyChunk among them;
// the world chunk (c, r) holds pattern (7c + 13r) mod 37.
world::GameWorld RunWorld();

struct RunRecords {
  bool palette = true;  // "u7pal.pal"
  bool pointer = true;  // "mp.pcx"
  bool table = true;    // "d7ozava.dat"
};

// Writes the world under kRunGamePath and "vantrel.tdb" with the records asked
// for, in the current directory. Answers the bytes of the "mp.pcx" record.
std::string WriteRunFixture(const world::GameWorld& world, const RunRecords& records = {});

// The bytes of a loose "u7pal.pal" file for a palette.
std::string PaletteFileBytes(const base::Palette& palette);

// Whether the current folder holds a file of this name in any case, as the
// system's own file names are matched.
bool FileExistsInAnyCase(const std::string& name);

// Every file under dir, by path relative to it, with its bytes.
std::map<std::string, std::string> FolderContents(const std::string& dir);

// What the screen shows, redraw by redraw, as the view composes it: the chunks
// laid on the screen's tiling row by row, clipped at its edges, each composed
// over what the one before it left.
class ExpectedView {
 public:
  ExpectedView(const world::GameWorld& world, int width_px, int height_px);
  // The screen after a redraw with world chunk (column, row) at its top left.
  void Redraw(int column, int row);
  // A presented frame: the screen with the pointer blended in at (x, y).
  ChunkPicture Frame(int pointer_x, int pointer_y) const;

 private:
  const world::GameWorld& world_;
  int width_px_;
  int height_px_;
  ChunkPicture chunk_;
  ChunkPicture screen_;
};
