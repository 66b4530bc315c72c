// The small world of the load tests, built in code: shapes with odd sizes and
// reflected frames, chunk patterns, fixed and game objects in several
// superchunks, palettes and XFORM tables.
#include "tests/world/load_world_fixture.h"

#include <algorithm>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

using base::kSuperchunkCount;
using world::ChunkObjects;
using world::ChunkPattern;
using world::GameObjectRecord;
using world::GameWorld;
using world::kHiddenShapeClass;
using world::kShapeCount;
using world::kTransparentPixel;
using world::kXformTables;
using world::ObjectShapeRecord;
using world::ObjectSource;
using world::ShapeFrame;
using world::ShapeInfo;
using world::TileWord;
using world::World;
using world::WorldObject;

namespace load_world {

namespace {

// Bytes are pushed one at a time, so zeros stay in the middle of the string where a C string
// literal would end. 255 becomes the byte 0xFF.
std::string Bytes(std::initializer_list<int> values) {
  std::string out;
  for (int v : values)
    out.push_back(static_cast<char>(v));
  return out;
}

// An encoded shape built by hand, for what the writer never makes.
std::string Span(int length, bool encoded, int x, int y, const std::string& data) {
  // The header word holds the length above bit 0 and the encoded flag in bit 0: 4 pixels, encoded,
  // gives 4 << 1 | 1 = 9. The length counts pixels, not data bytes, and nothing compares it with
  // the data handed in.
  return Le16(length << 1 | (encoded ? 1 : 0)) + Le16(x) + Le16(y) + data;
}

// The extents exclude the hot spot's own column and row: (1, 0, 0, 1) is a 2 x 2 frame. The
// closing zero word stands where the next span's header would be and ends the list.
std::string HandFrame(int right, int left, int above, int below, const std::string& spans) {
  return Le16(right) + Le16(left) + Le16(above) + Le16(below) + spans + Le16(0);
}

// Offsets count from the start of the record, past the size word and the table. For kHand the
// frames take 37 and 17 bytes, so they start at 12 and 49.
std::string HandShape(const std::vector<std::string>& frames) {
  std::string table, bodies;
  std::uint32_t at = static_cast<std::uint32_t>(4 + 4 * frames.size());
  for (const std::string& frame : frames) {
    table += Le32(at);
    at += static_cast<std::uint32_t>(frame.size());
    bodies += frame;
  }
  // After the loop the running offset is the end of the last frame, which is the record's whole
  // size: 66 for kHand. That is why it is put in front last.
  return Le32(at) + table + bodies;
}

}  // namespace

// Masking makes negative coordinates two's complement: -1 gives FF FF. Bits above the sixteenth
// are dropped.
std::string Le16(int value) {
  return Bytes({value & 0xFF, (value >> 8) & 0xFF});
}

// The low half goes first: 0x00010002 gives 02 00 01 00.
std::string Le32(std::uint32_t value) {
  return Le16(static_cast<int>(value & 0xFFFF)) + Le16(static_cast<int>(value >> 16));
}

// Colours count up in row order, with a gap of 0 at the third pixel of every five. Picture(3, 3,
// 1, 1, 30) is 30, 31, 0, 33, 34, 35, 36, 0, 38. Keep first_colour + i under 256, or the cast
// wraps it.
ShapeFrame Picture(int width, int height, int hot_x, int hot_y, int first_colour) {
  ShapeFrame frame{width, height, hot_x, hot_y, {}};
  for (int i = 0; i < width * height; ++i)
    frame.pixels.push_back(static_cast<std::uint8_t>(i % 5 == 2 ? 0 : first_colour + i));
  return frame;
}

// Decoded, a writer's colour 0 is where no span lies.
std::vector<std::uint8_t> Decoded(const ShapeFrame& frame) {
  std::vector<std::uint8_t> pixels = frame.pixels;
  for (std::uint8_t& p : pixels)
    p = p == 0 ? kTransparentPixel : p;
  return pixels;
}

// Fields without a parameter keep ShapeInfo's defaults, which is why BuildFixture sets the
// animation afterwards.
ShapeInfo Info(int x_tiles, int y_tiles, int height, int shape_class, bool translucent) {
  ShapeInfo info;
  info.x_tiles = x_tiles;
  info.y_tiles = y_tiles;
  info.height_lifts = height;
  info.shape_class = shape_class;
  info.translucent = translucent;
  return info;
}

// Here x and y are the footprint as it should be answered, so for a reflected frame the caller
// passes the two sides already swapped.
WorldObject Object(int shape, int frame, int lift, int tx, int ty, ObjectSource source, int x,
                   int y, int height, int shape_class, bool translucent) {
  WorldObject o;
  o.shape = static_cast<std::uint16_t>(shape);
  o.frame = static_cast<std::uint8_t>(frame);
  o.lift = static_cast<std::uint8_t>(lift);
  o.tx = static_cast<std::uint16_t>(tx);
  o.ty = static_cast<std::uint16_t>(ty);
  o.source = source;
  o.x_tiles = static_cast<std::uint8_t>(x);
  o.y_tiles = static_cast<std::uint8_t>(y);
  o.height_lifts = static_cast<std::uint8_t>(height);
  o.shape_class = static_cast<std::uint8_t>(shape_class);
  o.translucent = translucent;
  return o;
}

// The byte fields go through int because a stream would print them as characters. Comparing these
// texts makes a failing test show whole objects.
std::string Describe(const WorldObject& o) {
  std::ostringstream out;
  out << "{shape " << o.shape << " frame " << int(o.frame) << " lift " << int(o.lift) << " at ("
      << o.tx << ", " << o.ty << ") source " << int(o.source) << " " << int(o.x_tiles) << "x"
      << int(o.y_tiles) << " height " << int(o.height_lifts) << " class " << int(o.shape_class)
      << (o.translucent ? " translucent" : "") << "}";
  return out.str();
}

// Order counts in a comparison of these texts, and no objects give an empty string.
std::string Describe(const std::vector<WorldObject>& objects) {
  std::string out;
  for (const WorldObject& o : objects)
    out += Describe(o) + "\n";
  return out;
}

std::vector<WorldObject> ObjectsOf(const World& world, int cx, int cy) {
  std::vector<WorldObject> out;
  ChunkObjects(world, cx, cy, &out);
  return out;
}

// The input records and the expected objects are written out separately, not derived from each
// other. A change to a record needs the matching change in its expected list.
Fixture BuildFixture() {
  Fixture f;
  GameWorld& g = f.game;
  g.shapes.assign(160, "");
  SetShapeFrames(&g, 0, {DistinctFrame(0), DistinctFrame(1)});
  // kMany is the highest shape given a record below, so 156 entries are enough.
  g.shapes.resize(kMany + 1);
  g.shapes[kTree] = ObjectShapeRecord({Picture(7, 5, 4, 3, 10), Picture(1, 20, 0, 19, 100)});
  g.shapes[kMountain] = ObjectShapeRecord(
      {Picture(3, 3, 1, 1, 30), Picture(3, 3, 1, 1, 40), Picture(3, 3, 1, 1, 50)});
  // Frame 0 is 2 x 2. Its first span loses 12 on the right. The encoded one is a run of two 20s,
  // then 21 and 22 as they are, starting at x = -1, so the first 20 and the 22 fall outside.
  g.shapes[kHand] = HandShape({
      HandFrame(1, 0, 0, 1,
                Span(3, false, 0, 0, Bytes({10, 11, 12})) +  // off to the right
                    Span(4, true, -1, 1, Bytes({2 << 1 | 1, 20, 2 << 1, 21, 22})) +  // and left
                    Span(1, false, 0, 5, Bytes({99}))),  // below the frame
      HandFrame(0, 0, 0, 0, Span(1, false, 0, 0, Bytes({7}))),
  });
  g.shapes[kEgg] = ObjectShapeRecord({Picture(2, 2, 1, 1, 60)});
  g.shapes[kChest] = ObjectShapeRecord({Picture(4, 3, 3, 2, 70)});
  std::vector<ShapeFrame> many;
  // Single pixels of colours 1 to 34 tell the frames apart, and one pixel is too few to reach
  // Picture's gap.
  for (int frame = 0; frame < 34; ++frame)
    many.push_back(Picture(1, 1, 0, 0, 1 + frame));
  g.shapes[kMany] = ObjectShapeRecord(many);

  // Shape 1023 gets info but no picture, so it tests objects that have a footprint and nothing to
  // draw.
  g.shape_info.resize(kShapeCount);
  g.shape_info[kTree] = Info(2, 3, 4, 14, false);
  g.shape_info[kMountain] = Info(4, 4, 7, 0, false);
  g.shape_info[kHand] = Info(1, 2, 0, 0, true);
  g.shape_info[kEgg] = Info(1, 1, 0, kHiddenShapeClass, false);
  g.shape_info[kChest] = Info(2, 1, 1, 6, false);
  g.shape_info[kMany] = Info(2, 1, 0, 0, false);
  g.shape_info[0] = Info(1, 2, 0, 0, false);
  g.shape_info[1023] = Info(8, 5, 1, 3, true);
  g.shape_info[kChest].animation = 9;
  g.shape_info[1023].animation = 15;

  // Pattern 0: ground only; pattern 1: a mountain piece at (3, 4), lying
  // at chunk (5, 6) of the world.
  AddChunkPattern(&g, FilledPattern(TileWord(0, 1)));
  // Pattern numbers follow the order of adding, so this one becomes 1. Its cells run row by row,
  // 16 to a row: cell 4 * 16 + 3 is tile (3, 4), which in chunk (5, 6) is world tile (83, 100).
  ChunkPattern mountains = FilledPattern(TileWord(0, 0));
  mountains[4 * 16 + 3] = TileWord(kMountain, 2);
  AddChunkPattern(&g, mountains);
  SetMapChunk(&g, 5, 6, 1);

  // Fixed objects at each nibble edge.
  g.fixed_objects.resize(kSuperchunkCount);
  // The values are chunk in the superchunk, tile x, tile y, lift, shape and frame. Chunk 255 is
  // (15, 15), so tile (15, 0) in it is world tile (255, 240).
  g.fixed_objects[0] = {
      {0, 0, 0, 0, kTree, 0},     {0, 15, 15, 15, 1023, 63}, {255, 15, 0, 0, kTree, 33},
      {255, 0, 15, 15, kHand, 0}, {0, 3, 4, 2, 0, 1},        {1, 0, 0, 0, 0, 33},
      {1, 1, 0, 0, kMany, 33},
  };
  // Superchunks run 12 to a row, so 143 is (11, 11) and starts at chunk (176, 176). Chunk 17 in it
  // is (1, 1), which puts the egg at tile (177 * 16 + 2, 177 * 16 + 3).
  g.fixed_objects[143] = {{17, 2, 3, 1, kEgg, 0}};
  const auto fixed = ObjectSource::kFixed;
  // Records of different chunks are mixed above, but each list keeps their file order. Shape 1023
  // in frame 63 counts as reflected, so its 8 x 5 footprint is expected as 5 x 8.
  f.fixed_sc0_chunk0 = {
      Object(kTree, 0, 0, 0, 0, fixed, 2, 3, 4, 14, false),
      Object(1023, 63, 15, 15, 15, fixed, 5, 8, 1, 3, true),
      Object(0, 1, 2, 3, 4, fixed, 1, 2, 0, 0, false),
  };
  // Frames from 32 on that are not reflections keep their footprint.
  f.fixed_sc0_chunk1 = {
      Object(0, 33, 0, 16, 0, fixed, 1, 2, 0, 0, false),
      Object(kMany, 33, 0, 17, 0, fixed, 2, 1, 0, 0, false),
  };
  f.fixed_sc0_chunk255 = {
      Object(kTree, 33, 0, 255, 240, fixed, 3, 2, 4, 14, false),
      Object(kHand, 0, 15, 240, 255, fixed, 1, 2, 0, 0, true),
  };
  f.fixed_sc143 = {Object(kEgg, 0, 1, 2834, 2835, fixed, 1, 1, 0, 7, false)};

  // Game objects of superchunk 0x1a (origin tile (512, 512)): every record length.
  GameObjectRecord special, index, stray_end, unknown;
  // These four are raw bytes and put nothing on the map. A reader that steps over one by the wrong
  // length misreads the records after it.
  special.raw = Bytes({255, 1}) + Le16(3) + Bytes({9, 9, 9});
  index.raw = Bytes({2, 0x34, 0x12});
  stray_end.raw = Bytes({0});
  unknown.raw = Bytes({7, 1, 2, 3, 4, 5, 6, 7});
  GameObjectRecord chest{0x11, 0x22, kChest, 0, 3, 0, 12, {}, {}, {}, {}};
  GameObjectRecord inner_chest{5, 5, kChest, 0, 0, 0, 12, {}, {}, {}, {}};
  // The inner chest is filled before the next statement copies it into the outer one; later
  // additions would not arrive there.
  inner_chest.contents = {GameObjectRecord{1, 1, kTree, 1, 0, 0, 6, {}, {}, {}, {}}};
  chest.contents = {GameObjectRecord{40, 50, kTree, 0, 2, 0, 10, {}, {}, {}, {}}, inner_chest,
                    special, GameObjectRecord{60, 70, kEgg, 0, 0, 0, 18, {}, {}, {}, {}}};
  g.game_objects.resize(kSuperchunkCount);
  // 0x1a is 26, or superchunk (2, 2), hence the origin at tile 512. A position byte spans the
  // superchunk: 0x3A is chunk 3, tile 10.
  g.game_objects[0x1a] = {
      GameObjectRecord{0x3A, 0xC5, kTree, 32, 9, 0, 6, {}, {}, {}, {}},
      special,
      index,
      GameObjectRecord{0xFF, 0x00, 1023, 63, 15, 0x80, 10, {}, {}, {}, {}},
      chest,
      GameObjectRecord{0x12, 0x13, kTree, 1, 4, 0, 13, {}, {}, {}, {}},
      unknown,
      GameObjectRecord{0x14, 0x15, kHand, 1, 5, 0, 14, {}, {}, {}, {}},
      stray_end,
      GameObjectRecord{0x16, 0x17, kEgg, 0, 6, 0, 18, {}, {}, {}, {}},
      GameObjectRecord{
          0x18, 0x19, kChest, 0, 7, 0, 12, {}, {}, {}, {}},  // empty: nothing follows in it
      GameObjectRecord{0x00, 0x00, kTree, 0, 0, 0, 6, {}, {}, {}, {}},
  };
  const auto game = ObjectSource::kGame;
  // What lies inside a chest is absent here, as it does not stand on the map. The last tree
  // follows an empty chest and must still count as standing by itself.
  f.game_objects = {
      Object(kTree, 32, 9, 512 + 0x3A, 512 + 0xC5, game, 3, 2, 4, 14, false),
      Object(1023, 63, 15, 512 + 0xFF, 512, game, 5, 8, 1, 3, true),
      Object(kChest, 0, 3, 512 + 0x11, 512 + 0x22, game, 2, 1, 1, 6, false),
      Object(kTree, 1, 4, 512 + 0x12, 512 + 0x13, game, 2, 3, 4, 14, false),
      Object(kHand, 1, 5, 512 + 0x14, 512 + 0x15, game, 1, 2, 0, 0, true),
      Object(kEgg, 0, 6, 512 + 0x16, 512 + 0x17, game, 1, 1, 0, 7, false),
      Object(kChest, 0, 7, 512 + 0x18, 512 + 0x19, game, 2, 1, 1, 6, false),
      Object(kTree, 0, 0, 512, 512, game, 2, 3, 4, 14, false),
  };

  // Entry 1 is 13 bytes, too short for 256 colours of three bytes, and it sits between two good
  // ones so that a shift in numbering shows.
  g.palettes = {std::string(768, '\x01'), "not a palette", std::string(768, '\x3F')};
  g.xform.resize(kXformTables);
  // The cast wraps at 256: table 2 turns colour 40 into 282 - 256 = 26. The added t makes the
  // tables differ, so swapped ones are noticed.
  for (int t = 0; t < kXformTables; ++t) {
    for (int c = 0; c < 256; ++c)
      g.xform[t][c] = static_cast<std::uint8_t>(c * 7 + t);
  }
  return f;
}

// Every game object of the fixture, chunk by chunk as ChunkObjects answers them.
std::vector<WorldObject> GameObjectsByChunk(const World& world) {
  std::vector<WorldObject> found;
  // Chunks 32 to 47 both ways are superchunk 0x1a alone; game objects put elsewhere would not be
  // found.
  for (int cy = 32; cy < 48; ++cy) {
    for (int cx = 32; cx < 48; ++cx) {
      for (const WorldObject& o : ObjectsOf(world, cx, cy)) {
        if (o.source == ObjectSource::kGame)
          found.push_back(o);
      }
    }
  }
  return found;
}

std::vector<WorldObject> SortedLikeChunks(std::vector<WorldObject> objects) {
  // Sorted by chunk row, then column; the stable sort keeps file order inside a chunk. The tree
  // written last, at (512, 512), comes first, and the four objects of chunk (33, 33) stay in their
  // order.
  std::stable_sort(objects.begin(), objects.end(), [](const WorldObject& a, const WorldObject& b) {
    return std::make_pair(a.ty / 16, a.tx / 16) < std::make_pair(b.ty / 16, b.tx / 16);
  });
  return objects;
}

}  // namespace load_world
