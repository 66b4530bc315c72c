// The world library's readers under attack: the input as a shape file, as
// each kind of object file, and as a whole game directory. What a reader
// takes must lie within what it was given; what it refuses it says why.
#include <filesystem>
#include <string>
#include <vector>

#include "tests/fuzz/fuzz_support.h"
#include "tests/fuzz/fuzz_targets.h"
#include "world/animation.h"
#include "world/ireg.h"
#include "world/npcs.h"
#include "world/readers.h"
#include "world/schedules.h"
#include "world/things.h"
#include "world/world.h"
#include "world/writers/game_writers.h"

using base::kSuperchunkCount;
using base::Palette;
using world::AddShapeNames;
using world::ChunkObjects;
using world::ChunkTiles;
using world::DecodeShape;
using world::GameObject;
using world::GameWorld;
using world::IsExtendedChunksFile;
using world::kDayPeriods;
using world::kExtendedChunksHeaderBytes;
using world::kExtendedPatternBytes;
using world::kFrameCostBytes;
using world::kLongestNameBytes;
using world::kPatternBytes;
using world::kShapeCount;
using world::kXformTables;
using world::LoadWorld;
using world::MapFileBytes;
using world::NamedFlexEntry;
using world::ObjectSource;
using world::PaletteEntryState;
using world::PaletteFault;
using world::Person;
using world::ReadChunksFile;
using world::ReadFixedObjects;
using world::ReadFlexOfFiles;
using world::ReadGameObjectFile;
using world::ReadGameObjects;
using world::ReadMonstersFile;
using world::ReadPalettesFile;
using world::ReadPeopleFile;
using world::ReadScheduleFile;
using world::ReadShapeInfoFile;
using world::ReadShapesFile;
using world::ReadXformFile;
using world::ScheduleEntry;
using world::Shape;
using world::ShapeFrame;
using world::ShapeInfo;
using world::ShapeMemoryBudget;
using world::SuperchunkFileName;
using world::World;
using world::WorldLoadOptions;
using world::WorldObject;
using world::WorldThings;
using world::XformTable;

namespace {

// Feeds raw input to the world library's readers and holds what they accept to limits worked out
// from the input's own length. The checks before the entry points are shared: each takes a
// reader's result and, where a count must be bounded, the size it was read from. FuzzWorldShapes
// reads the bytes as shapes; FuzzWorldObjects spends the first byte on a superchunk and hands the
// rest to one reader after another, with the ShapeInfo table that InfosFrom makes of the same
// bytes. FuzzWorldLoad cuts the input into files, writes a game directory, loads it and follows
// the placed objects through their animation.
constexpr int kLargestFrameSide = 2048;

// Takes the size of the input the shapes were decoded from. The memory is summed over all of the
// shapes before it is compared, because the budget belongs to the file as a whole and not to a
// single shape.
void CheckShapes(const std::vector<Shape>& shapes, std::size_t size) {
  std::uint64_t pixels = 0;
  for (const Shape& shape : shapes) {
    for (const ShapeFrame& frame : shape.frames) {
      FUZZ_CHECK(frame.width_px >= 1 && frame.width_px <= kLargestFrameSide, "a frame's width");
      FUZZ_CHECK(frame.height_px >= 1 && frame.height_px <= kLargestFrameSide, "a frame's height");
      FUZZ_CHECK(frame.pixels.size() == std::size_t(frame.width_px) * frame.height_px,
                 "a frame's pixels and its size disagree");
      // Each frame costs kFrameCostBytes on top of its pixels, so a file that yields a great many
      // tiny frames is charged for them too. Ten raw frames count as 640 bytes of pixels plus ten
      // times that cost.
      pixels += frame.pixels.size() + kFrameCostBytes;
      if (!shape.encoded) {
        FUZZ_CHECK(
            frame.width_px == 8 && frame.height_px == 8 && frame.hot_x == 7 && frame.hot_y == 7,
            "a raw frame that is not 8 x 8 around (7, 7)");
      }
    }
  }
  FUZZ_CHECK(pixels <= ShapeMemoryBudget(size), "more memory than the file justifies");
}

void CheckObjects(const std::vector<WorldObject>& objects, int superchunk, ObjectSource source) {
  // Superchunks lie twelve to a row and are 256 tiles on a side. Superchunk 14 is the third of the
  // second row, so x0 = 2 * 256 = 512 and y0 = 1 * 256 = 256.
  const int x0 = superchunk % 12 * 256, y0 = superchunk / 12 * 256;
  for (const WorldObject& o : objects) {
    FUZZ_CHECK(o.tx >= x0 && o.tx < x0 + 256 && o.ty >= y0 && o.ty < y0 + 256,
               "an object outside its superchunk");
    FUZZ_CHECK(o.lift < 16, "an object's lift");
    // Fixed objects of Exult's layout name any shape SHAPES.VGA holds; game
    // objects stay within the shapes a game can have.
    FUZZ_CHECK(source == ObjectSource::kFixed || o.shape < kShapeCount, "a game object's numbers");
    FUZZ_CHECK(o.source == source, "an object of the wrong layer");
    FUZZ_CHECK(o.x_tiles >= 1 && o.x_tiles <= 8 && o.y_tiles >= 1 && o.y_tiles <= 8,
               "a footprint outside TFA.DAT's range");
  }
}

// Each object's container comes before it, one level out.
void CheckGameObjects(const std::vector<GameObject>& objects, std::size_t size) {
  // A record takes at least 7 bytes, so 20 bytes can give two objects at most. For a person's
  // inventory the size is still that of the whole file, which makes the limit a looser one there.
  FUZZ_CHECK(objects.size() <= size / 7, "more game objects than records");
  for (std::size_t i = 0; i < objects.size(); ++i) {
    const GameObject& o = objects[i];
    // The index is cast to int to keep the comparison signed: as an unsigned number, the negative
    // container of an object that lies in nothing would come out huge and fail. Demanding an
    // earlier index also rules out an object that holds itself and any ring of containers.
    FUZZ_CHECK(o.container < static_cast<int>(i), "a container after what it holds");
    if (o.container >= 0) {
      // The container's index is known to be below i here, so it lies within the vector. Something
      // in a bag at depth 0 must have depth 1, and something in a box in that bag depth 2.
      FUZZ_CHECK(objects[static_cast<std::size_t>(o.container)].depth + 1 == o.depth,
                 "contents not one level inside their container");
    }
    FUZZ_CHECK(o.shape <= 0xFFFF && o.frame <= 0xFF && o.lift <= 0xFF, "an object's numbers");
  }
}

// The input as the files of the game's things and people.
void ReadThingsFiles(const std::uint8_t* data, std::size_t size,
                     const std::vector<ShapeInfo>& infos) {
  std::string error;
  std::vector<GameObject> objects;
  if (ReadGameObjectFile(data, size, infos, &objects, &error))
    CheckGameObjects(objects, size);
  else
    FUZZ_CHECK(!error.empty(), "a refused U7IREG without a reason");
  // The same bytes are read with new_game off and on, so that one input exercises both ways of
  // reading the people.
  for (const bool new_game : {false, true}) {
    std::vector<Person> people;
    if (ReadPeopleFile(data, size, new_game, infos, &people, &error)) {
      // A person takes at least 117 bytes: a file of 250 bytes may give two people (234 bytes) but
      // not three (351).
      FUZZ_CHECK(people.size() * 117 <= size, "more people than records");
      for (const Person& person : people)
        CheckGameObjects(person.inventory, size);
    } else {
      FUZZ_CHECK(!error.empty(), "a refused NPC.DAT without a reason");
    }
  }
  std::vector<Person> monsters;
  if (!ReadMonstersFile(data, size, infos, &monsters, &error))
    FUZZ_CHECK(!error.empty(), "a refused MONSNPCS.DAT without a reason");
  std::vector<std::vector<ScheduleEntry>> days;
  if (ReadScheduleFile(data, size, &days, &error)) {
    std::size_t entries = 0;
    for (const auto& day : days) {
      entries += day.size();
      for (const ScheduleEntry& entry : day)
        FUZZ_CHECK(entry.period >= 0 && entry.period < kDayPeriods, "a period past the day");
    }
    // The entries are added up over all the days, since the limit of 4 bytes an entry holds for
    // the file and not for one day. Three entries need a file of 12 bytes or more.
    FUZZ_CHECK(entries * 4 <= size, "more schedule entries than the file holds");
  } else {
    FUZZ_CHECK(!error.empty(), "a refused SCHEDULE.DAT without a reason");
  }
  WorldThings world_things;
  if (AddShapeNames(data, size, &world_things, &error)) {
    std::size_t bytes = 0;
    for (const std::string& name : world_things.shape_names)
      bytes += name.size();
    FUZZ_CHECK(bytes <= world_things.shape_names.size() * kLongestNameBytes &&
                   world_things.shape_names.size() <= kShapeCount,
               "names from nowhere");
  }
}

// Reads the input as TFA.DAT, and falls back on kShapeCount default entries when it is refused.
// Without the fallback the readers that take infos would get an empty table for nearly any input
// that is not a TFA.DAT.
std::vector<ShapeInfo> InfosFrom(const std::uint8_t* data, std::size_t size) {
  std::vector<ShapeInfo> infos;
  std::string error;
  if (!ReadShapeInfoFile(data, size, &infos, &error)) {
    // A refusal must leave the vector empty, not filled up to the point where the reader gave up.
    FUZZ_CHECK(!error.empty() && infos.empty(), "a refused TFA.DAT without a reason");
    infos.assign(kShapeCount, ShapeInfo{});
  }
  return infos;
}

}  // namespace

// Reads the same bytes twice, first as a file of many shapes and then as the data of a single one,
// so the decoder is also reached by input that has no valid file around it.
int FuzzWorldShapes(const std::uint8_t* data, std::size_t size) {
  std::vector<Shape> shapes;
  std::string error;
  if (ReadShapesFile(data, size, &shapes, &error)) {
    FUZZ_CHECK(shapes.size() == kShapeCount, "not every shape");
    CheckShapes(shapes, size);
  } else {
    FUZZ_CHECK(!error.empty(), "a refusal without a reason");
  }
  // The whole input as one entry.
  Shape shape;
  // DecodeShape is given this variable by pointer and may change it. CheckShapes works its limit
  // out again from size, so the check does not lean on what is left here.
  std::uint64_t budget = ShapeMemoryBudget(size);
  if (DecodeShape(data, size, &budget, &shape, &error))
    CheckShapes({shape}, size);
  else
    FUZZ_CHECK(!error.empty() && shape.frames.empty(), "a refused shape keeps frames");
  return 0;
}

int FuzzWorldObjects(const std::uint8_t* data, std::size_t size) {
  // An empty input has no first byte to choose the superchunk with.
  if (size == 0)
    return 0;
  // The remainder makes any byte a valid superchunk number, so no input is lost to a bad one.
  const int superchunk = data[0] % kSuperchunkCount;
  const std::uint8_t* rest = data + 1;
  const std::size_t rest_size = size - 1;
  const std::vector<ShapeInfo> infos = InfosFrom(rest, rest_size);
  std::string error;

  std::vector<WorldObject> fixed;
  if (ReadFixedObjects(rest, rest_size, superchunk, infos, &fixed, &error)) {
    // A fixed object takes at least 4 bytes, a game object below at least 7: 30 bytes allow seven
    // of the first and four of the second.
    FUZZ_CHECK(fixed.size() <= rest_size / 4, "more fixed objects than records");
    CheckObjects(fixed, superchunk, ObjectSource::kFixed);
  } else {
    FUZZ_CHECK(!error.empty(), "a refused U7IFIX without a reason");
  }

  std::vector<WorldObject> game;
  if (ReadGameObjects(rest, rest_size, superchunk, infos, &game, &error)) {
    FUZZ_CHECK(game.size() <= rest_size / 7, "more game objects than records");
    CheckObjects(game, superchunk, ObjectSource::kGame);
  } else {
    FUZZ_CHECK(!error.empty(), "a refused U7IREG without a reason");
  }

  ReadThingsFiles(rest, rest_size, infos);

  std::vector<NamedFlexEntry> files;
  if (ReadFlexOfFiles(rest, rest_size, &files, &error)) {
    for (const NamedFlexEntry& file : files) {
      // The sum is made in 64 bits because it could wrap in 32: an offset of 0xFFFFFFF0 and a size
      // of 0x20 would add up to 0x10 and seem to lie within the input.
      FUZZ_CHECK(std::uint64_t{file.entry.offset} + file.entry.size <= rest_size,
                 "a file past the end");
      FUZZ_CHECK(file.name.size() <= 13, "a name longer than its field");
      std::vector<WorldObject> objects;
      // The check above places the entry within the input, which makes this pointer and size
      // valid. An entry carries no superchunk number that is used here, so its objects are read as
      // those of superchunk 0, and a refusal is accepted since an entry may hold anything.
      if (ReadGameObjects(rest + file.entry.offset, file.entry.size, 0, infos, &objects, &error))
        CheckObjects(objects, 0, ObjectSource::kGame);
    }
  } else {
    FUZZ_CHECK(!error.empty(), "a refused Flex of files without a reason");
  }

  std::vector<XformTable> tables;
  if (ReadXformFile(rest, rest_size, &tables, &error))
    FUZZ_CHECK(tables.size() == kXformTables, "not 17 tables");
  else
    FUZZ_CHECK(!error.empty() && tables.empty(), "a refused XFORM.TBL keeps tables");

  std::vector<Palette> palettes;
  std::vector<PaletteEntryState> entries;
  if (ReadPalettesFile(rest, rest_size, &palettes, &entries, &error)) {
    // An entry takes at least 8 bytes of the file, and there may be fewer palettes than entries
    // because an entry with a fault need not yield one.
    FUZZ_CHECK(palettes.size() <= entries.size() && entries.size() * 8 <= rest_size,
               "palettes from nowhere");
    for (const Palette& palette : palettes) {
      for (std::uint8_t c : palette)
        FUZZ_CHECK(c <= 63, "a component above 63");
    }
    for (const PaletteEntryState& entry : entries) {
      // The detail field is held to the range of palettes only when the entry has no fault; with a
      // fault it is not taken as an index.
      FUZZ_CHECK(entry.fault != PaletteFault::kNone || entry.detail < palettes.size(),
                 "a palette from nowhere");
    }
  }

  std::vector<ChunkTiles> chunks;
  if (ReadChunksFile(rest, rest_size, &chunks, &error)) {
    const bool extended = IsExtendedChunksFile(rest, rest_size);
    // The sizes must match exactly, so a file with even one byte after its last whole pattern may
    // not be accepted. The extended layout has its header counted in.
    FUZZ_CHECK(extended
                   ? chunks.size() * kExtendedPatternBytes + kExtendedChunksHeaderBytes == rest_size
                   : chunks.size() * kPatternBytes == rest_size,
               "patterns other than the file's");
  }
  return 0;
}

// Input: the 16-bit lengths of SHAPES.VGA, U7CHUNKS, TFA.DAT, U7IFIXnn and
// INITGAME.DAT, a byte choosing the superchunk of U7IFIXnn and whether the
// game objects are read, a byte spreading patterns over the map, then the
// files, XFORM.TBL last.
int FuzzWorldLoad(const std::uint8_t* data, std::size_t size) {
  // Comes before any file is written, as the paths below are relative to the current directory.
  EnterFuzzDirectory();
  FuzzBytes bytes(data, size);
  std::size_t lengths[5];
  // The five lengths and the two bytes after them are read before any file is taken, because bytes
  // hands the input out in order.
  for (std::size_t& length : lengths)
    length = bytes.U16();
  const int choice = bytes.Byte();
  const int spread = bytes.Byte();
  const int superchunk = choice % kSuperchunkCount;
  std::filesystem::create_directories("GAME/STATIC");
  WriteFuzzFile("GAME/STATIC/SHAPES.VGA", bytes.Take(lengths[0]));
  const std::string chunks = bytes.Take(lengths[1]);
  WriteFuzzFile("GAME/STATIC/U7CHUNKS", chunks);
  WriteFuzzFile("GAME/STATIC/TFA.DAT", bytes.Take(lengths[2]));
  WriteFuzzFile("GAME/STATIC/" + SuperchunkFileName("U7IFIX", superchunk), bytes.Take(lengths[3]));
  WriteFuzzFile("GAME/STATIC/INITGAME.DAT", bytes.Take(lengths[4]));
  WriteFuzzFile("GAME/STATIC/XFORM.TBL", bytes.Rest());
  GameWorld map_only;
  // At least 1, as the remainder below divides by it. 2048 bytes of chunks make 4 patterns, while
  // 300 bytes make none and are raised to 1.
  const int patterns = std::max<int>(1, static_cast<int>(chunks.size() / 512));
  // Gives each chunk a pattern number below patterns. With a spread of 14 and 4 patterns, chunks 0
  // to 3 get 0, 2, 0 and 2; a spread of 0 puts pattern 0 everywhere.
  for (std::size_t c = 0; c < map_only.map.size(); ++c)
    map_only.map[c] = static_cast<std::uint16_t>((c * spread / 7) % patterns);
  WriteFuzzFile("GAME/STATIC/U7MAP", MapFileBytes(map_only));

  WorldLoadOptions options;
  options.game_objects = choice >= 128;
  World world;
  std::string error;
  if (!LoadWorld("GAME", options, &world, &error)) {
    // Searching backwards from position 0 can match only at the start, so this asks that the
    // message begin with the quoted path.
    FUZZ_CHECK(error.rfind("'GAME", 0) == 0, "a message that does not name the file");
    FUZZ_CHECK(world.map.empty() && world.placed.empty(), "a refused world was filled in");
    return 0;
  }
  FUZZ_CHECK(world.shapes.size() >= kShapeCount && world.shape_info.size() == world.shapes.size(),
             "a world without every shape");
  // The list has one entry more than there are chunks, 36865 in all, and the last must equal the
  // number of placed objects.
  FUZZ_CHECK(world.placed_first.size() == 192 * 192 + 1 &&
                 world.placed_first.back() == world.placed.size(),
             "the chunks' object lists do not cover the objects");
  std::vector<WorldObject> objects;
  // The steps of 17 and 13 visit 12 rows by 15 columns, 180 chunks, instead of all 36864. Neither
  // step shares a factor with the 16 chunks along a superchunk's side, so the samples fall on
  // different places within superchunks.
  for (int cy = 0; cy < 192; cy += 17) {
    for (int cx = 0; cx < 192; cx += 13) {
      // An object left over from the chunk before would fail the check below.
      objects.clear();
      ChunkObjects(world, cx, cy, &objects);
      for (const WorldObject& o : objects) {
        FUZZ_CHECK(o.tx / 16 == cx && o.ty / 16 == cy, "an object outside its chunk");
        // Its stored frame and those it shows as the animation runs.
        for (const std::int64_t tick : {-1, 1, 2, 3, 5, 8, 13, 1001}) {
          bool reflected = false;
          const ShapeFrame* frame = FrameToDraw(
              world, o.shape, AnimatedFrame(world.shapes, world.shape_info, o, tick), &reflected);
          if (frame == nullptr)
            continue;
          // A reflected frame is drawn with its axes swapped, so its hot spot swaps too: one at
          // (3, 10) reaches 10 pixels left and 3 up. The world's reach must cover this as well as
          // the frames as stored.
          const int left = reflected ? frame->hot_y : frame->hot_x;
          const int up = reflected ? frame->hot_x : frame->hot_y;
          FUZZ_CHECK(left <= world.max_reach_left_px && up <= world.max_reach_up_px,
                     "an object reaching past the world's reach");
        }
      }
    }
  }
  return 0;
}
