// The whole static world of a game installation, read from its own files:
// the ground of every chunk, the shapes with their attributes, and the objects
// that stand in each chunk (terrain objects of the chunk patterns, the fixed
// objects of U7IFIXnn and, when asked, the game's objects of U7IREGnn).
//
// A loaded World is never changed afterwards: any number of threads may read
// one at once.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "world/files/formats.h"
#include "world/files/reading_budget.h"
#include "world/palettes_flx.h"
#include "world/shapes.h"

namespace world {

struct World {
  // Chunk numbers by world chunk position [cy * 192 + cx], and the chunk
  // patterns (U7CHUNKS) they number.
  std::vector<std::uint16_t> map;
  std::vector<ChunkTiles> patterns;
  std::vector<Shape> shapes;          // by shape number: SHAPES.VGA's, at least kShapeCount
  std::vector<ShapeInfo> shape_info;  // by shape number, as many as shapes
  // PALETTES.FLX (see WorldPalette): the state of every entry by number,
  // and the entries that are palettes, entry n being
  // palettes[palette_entries[n].detail] when it is one.
  std::vector<PaletteEntryState> palette_entries;
  std::vector<base::Palette> palettes;
  std::string palettes_file;      // its path, "" when the game has none ...
  std::string no_palettes;        // ... and then what is said of that
  std::vector<XformTable> xform;  // XFORM.TBL, empty when the game has none
  // Terrain objects of each chunk pattern (cells whose shape is encoded), at lift 0,
  // with tiles relative to the chunk (0 to 15); by pattern number.
  std::vector<std::vector<WorldObject>> pattern_objects;
  // Fixed and (when loaded) game objects by world chunk: the objects of chunk
  // c are placed[placed_first[c]] up to placed[placed_first[c + 1]].
  std::vector<WorldObject> placed;
  std::vector<std::uint32_t> placed_first;  // 192 * 192 + 1 entries
  bool has_game_objects = false;
  // What the user should know about what was read: a saved game that leaves
  // things out, for instance. One sentence each.
  std::vector<std::string> notes;
  // The farthest any frame reaches from its hot spot, for the margin a
  // region must read around itself (in pixels, lift shift not included).
  int max_reach_left_px = 0, max_reach_right_px = 0, max_reach_up_px = 0, max_reach_down_px = 0;
  // Of a part of the world (WorldLoadOptions::superchunks), whose shapes
  // are decoded only where its patterns and objects use them: the farthest
  // a frame of the others claims to reach from its hot spot.
  int undecoded_reach_px = 0;
};

struct WorldLoadOptions {
  bool game_objects = false;  // the game's start objects (INITGAME.DAT) ...
  std::string save_path;      // ... or those of this saved game (see ReadGameData), when set
  std::string patch_dir;      // files that take the place of STATIC's; "" for GAME/patch
  int map = 0;                // 0: the main map; else one that Exult's map editor added
  // The superchunks read (their chunks' patterns, and their fixed, game and
  // terrain objects), by number; empty: every one. Of the others nothing is
  // read, and of the shapes those the superchunks read use alone are
  // decoded, and only what is read is checked: such a world draws exactly
  // only the rectangles of its superchunks that no object of the others
  // reaches (a view read before the rest of the world).
  std::vector<bool> superchunks;
};

// Reads game_dir/STATIC (names matched without regard to case), a patch
// folder's files in place of its own. Answers true, or false with a message
// naming the file and what is wrong with it.
bool LoadWorld(const std::string& game_dir, const WorldLoadOptions& options, World* world,
               std::string* error);

// Only what drawing single frames takes (FrameToDraw, WorldPalette): the
// shapes of SHAPES.VGA and the palettes of PALETTES.FLX, read from the same
// folders and within the same bounds as LoadWorld reads them, charged to
// budget when given (it stays charged with them); the rest of world is left
// empty. For pictures of things, not of the map.
bool LoadShapesAndPalettes(const std::string& game_dir, const WorldLoadOptions& options,
                           World* world, std::string* error, ReadingBudget* budget = nullptr);

// The frame to draw for an object's frame number: *reflected is set when the
// frame is to be drawn reflected across its diagonal (x and y swapped).
// Null when the shape has no such frame. A frame number the encoded shape has
// is its own frame (a few shapes have more than 32); past them, 32 and up is
// frame - 32 reflected. A raw shape's frame numbers are taken modulo 32 and
// never reflected.
const ShapeFrame* FrameToDraw(const World& world, int shape, int frame, bool* reflected);

// Palette n: entry n of PALETTES.FLX. Null, with a message naming the file,
// when there is no such file, no such entry, or the entry is no palette.
const base::Palette* WorldPalette(const World& world, int n, std::string* error);

// Appends every object of world chunk (cx, cy), 0 to 191 each: its terrain
// objects, then its fixed objects, then its game objects, in file order.
void ChunkObjects(const World& world, int cx, int cy, std::vector<WorldObject>* out);

}  // namespace world
