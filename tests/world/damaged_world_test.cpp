// Damaged files of each kind in an otherwise whole small world: LoadWorld
// refuses them with a message that names the file and leaves the world as it
// was.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/little_endian.h"
#include "tests/support/temp_dir.h"
#include "tests/world/load_world_fixture.h"
#include "world/things_files.h"
#include "world/writers/save_writers.h"

using load_world::kTree;
using load_world::Le16;
using load_world::Le32;
using load_world::LoadWorldTest;
using world::FlexArchive;
using world::LoadWorld;
using world::LoadWorldThings;
using world::MapOffset;
using world::ObjectSource;
using world::Thing;
using world::World;
using world::WorldLoadOptions;
using world::WorldObject;
using world::WorldThings;
using world::WriteGameDirectory;

namespace {

// Overwrites bytes of a file at a position.
void Patch(const std::string& path, std::size_t at, const std::string& bytes) {
  // The file is read whole, changed in memory and written back. As many bytes go out as come in,
  // so the offsets after the patch stay true as long as it ends inside the file; a position past
  // the end makes replace throw.
  std::string file = ReadFileBytes(path);
  file.replace(at, bytes.size(), bytes);
  WriteFileBytes(path, file);
}

void Cut(const std::string& path, std::size_t size) {
  WriteFileBytes(path, ReadFileBytes(path).substr(0, size));
}

// The offset of a Flex entry in a file.
std::uint32_t EntryAt(const std::string& path, int entry) {
  // The table starts at 0x80 with 8 bytes an entry, the offset first and the size 4 bytes on. The
  // entry number is not checked against the archive's count.
  const std::string file = ReadFileBytes(path);
  return LoadLE32(reinterpret_cast<const std::uint8_t*>(file.data()) + 0x80 + 8 * entry);
}

// The fixed things are the world's fixed objects, each once, their files
// counted before they are read; a damaged one is named as LoadWorld names it.
TEST_F(LoadWorldTest, TheFixedThingsAreTheWorldsFixedObjectsAndADamagedFileIsNamed) {
  World world;
  std::string error;
  ASSERT_TRUE(LoadWorld(game_dir_, WorldLoadOptions{}, &world, &error)) << error;
  WorldThings world_things;
  ASSERT_TRUE(LoadWorldThings(game_dir_, "", &world_things, &error)) << error;
  std::vector<std::string> objects, read;
  for (const WorldObject& o : world.placed) {
    if (o.source == ObjectSource::kFixed)
      objects.push_back(std::to_string(o.shape) + ":" + std::to_string(o.frame) + "@" +
                        std::to_string(o.tx) + "," + std::to_string(o.ty));
  }
  for (const Thing& t : world_things.things) {
    if (t.fixed)
      read.push_back(std::to_string(t.shape) + ":" + std::to_string(t.frame) + "@" +
                     std::to_string(t.x) + "," + std::to_string(t.y));
  }
  std::sort(objects.begin(), objects.end());
  std::sort(read.begin(), read.end());
  ASSERT_FALSE(objects.empty());
  EXPECT_EQ(read, objects);

  struct Case {
    const char* name;
    std::function<void(const std::string& path)> damage;
    const char* says;
  };
  const Case cases[] = {
      {"a record cut in two", [](auto p) { Patch(p, 0x80 + 4, Le32(7)); },
       "not a whole number of 4-byte"},
      {"counting 2^32 - 1", [](auto p) { Patch(p, 0x54, Le32(0xFFFFFFFFu)); },
       "claims 4294967295 entries"},
  };
  for (const Case& c : cases) {
    TempDir scratch;
    const std::string game = scratch.File("game");
    ASSERT_TRUE(WriteGameDirectory(game, fixture_.game));
    const std::string path = game + "/STATIC/U7IFIX00";
    c.damage(path);
    EXPECT_FALSE(LoadWorldThings(game, "", &world_things, &error)) << c.name;
    EXPECT_NE(error.find("'" + path + "'"), std::string::npos) << c.name << ": " << error;
    EXPECT_NE(error.find(c.says), std::string::npos) << c.name << ": " << error;
  }
}

TEST_F(LoadWorldTest, DamagedFilesGiveAMessageNamingTheFile) {
  struct Case {
    const char* name;
    const char* file;  // in STATIC
    std::function<void(const std::string& path)> damage;
    const char* says;
    // Goes into WorldLoadOptions::game_objects; the cases that damage INITGAME.DAT turn it on.
    bool game_objects;
  };
  // A shape's record is its length, then a 4-byte offset for each frame. With the tree's two
  // frames that ends at byte 12, where frame 0 starts: +4 is frame 0's offset, +8 frame 1's and
  // +12 the first words of frame 0, 20000 and 10000, together 30,000 pixels. U7MAP is cut one byte
  // short of 192 x 192 x 2 = 73728, and U7CHUNKS to one and a half patterns. In INITGAME.DAT, 13 +
  // 5 bytes leave five after the name, too few for a 6-byte record.
  const Case cases[] = {
      {"shapes cut inside the header", "SHAPES.VGA", [](auto p) { Cut(p, 100); }, "too short",
       false},
      {"shapes counting 2^32 - 1", "SHAPES.VGA", [](auto p) { Patch(p, 0x54, Le32(0xFFFFFFFFu)); },
       "claims 4294967295 entries", false},
      {"shape past the end", "SHAPES.VGA",
       [](auto p) { Patch(p, 0x80 + 8 * kTree + 4, Le32(0x7FFFFFF0u)); },
       "past the end of the file", false},
      {"frame offset into another frame", "SHAPES.VGA",
       [](auto p) { Patch(p, EntryAt(p, kTree) + 8, Le32(12 + 10)); },
       "frame 1 starts at byte 22, inside frame 0", false},
      {"frame table past its shape", "SHAPES.VGA",
       [](auto p) { Patch(p, EntryAt(p, kTree) + 4, Le32(0x10000)); }, "frame table", false},
      {"frame of 30,000 pixels a side", "SHAPES.VGA",
       [](auto p) { Patch(p, EntryAt(p, kTree) + 12, Le16(20000) + Le16(10000)); }, "claims",
       false},
      {"shape cut inside a frame", "SHAPES.VGA",
       [](auto p) {
         // The tree's record cut inside its first frame, its length word kept
         // true and both frames starting there.
         const std::size_t at = EntryAt(p, kTree);
         // Length 30, then offset 12 twice: 18 bytes are left for frame 0, its 8-byte header and
         // 10 bytes of spans. Frame 1 shares the start, so neither offset points outside the
         // record.
         Patch(p, at, Le32(30) + Le32(12) + Le32(12));
         // The archive's size for the entry has to agree with the new length word, so that the
         // reader gets as far as the spans.
         Patch(p, 0x80 + 8 * kTree + 4, Le32(30));
       },
       "shape 150: frame 0 has a span", false},
      {"U7MAP cut short", "U7MAP", [](auto p) { Cut(p, 73727); }, "73727 bytes", false},
      {"U7MAP naming a pattern U7CHUNKS lacks", "U7MAP",
       [](auto p) { Patch(p, MapOffset(191, 191), Le16(2)); }, "names chunk pattern 2", false},
      {"U7CHUNKS with half a pattern", "U7CHUNKS", [](auto p) { Cut(p, 768); },
       "whole number of 512-byte", false},
      {"U7IFIX counting 2^32 - 1", "U7IFIX00", [](auto p) { Patch(p, 0x54, Le32(0xFFFFFFFFu)); },
       "claims 4294967295 entries", false},
      {"U7IFIX record cut in two", "U7IFIX00", [](auto p) { Patch(p, 0x80 + 4, Le32(7)); },
       "not a whole number of 4-byte", false},
      {"U7IFIX entry from past the end", "U7IFIX8f",
       [](auto p) { Patch(p, 0x80 + 8 * 17, Le32(0xFFFFFFF0u)); }, "past the end of the file",
       false},
      {"INITGAME.DAT cut inside a record", "INITGAME.DAT",
       [](auto p) { Patch(p, 0x80 + 8 * 0x1a + 4, Le32(13 + 5)); },
       "holds a U7IREG1a that has a 6-byte record at byte 0", true},
      {"INITGAME.DAT entry without a whole name", "INITGAME.DAT",
       [](auto p) { Patch(p, 0x80 + 8 * 3 + 4, Le32(12)); }, "too short for the 13-byte name",
       true},
      {"INITGAME.DAT counting 2^32 - 1", "INITGAME.DAT",
       [](auto p) { Patch(p, 0x54, Le32(0xFFFFFFFFu)); }, "claims 4294967295 entries", true},
      {"XFORM.TBL with 16 tables", "XFORM.TBL", [](auto p) { Patch(p, 0x54, Le32(16)); },
       "holds 16 translucency tables", false},
      {"PALETTES.FLX that is no archive", "PALETTES.FLX",
       [](auto p) { WriteFileBytes(p, "short"); }, "too short for a Flex archive", false},
      {"SHAPES.VGA without entries", "SHAPES.VGA",
       [](auto p) { WriteFileBytes(p, FlexArchive("x", {})); }, "holds no shapes", false},
      {"a folder under TFA.DAT's name", "TFA.DAT",
       [](auto p) {
         // create_directory does not replace a file, so the name has to be freed first.
         std::filesystem::remove(p);
         std::filesystem::create_directory(p);
       },
       "is a folder, not a file", false},
      {"a FIFO under U7IFIX00's name", "U7IFIX00",
       [](auto p) {
         std::filesystem::remove(p);
         // Opening a FIFO for reading normally waits for a writer, and there is none here, so a
         // loader that opened it before looking at its kind would hang the test. A failed ASSERT
         // leaves only this lambda.
         ASSERT_EQ(mkfifo(p.c_str(), 0600), 0);
       },
       "is not a regular file", false},
  };
  for (const Case& c : cases) {
    TempDir scratch;
    const std::string game = scratch.File("game");
    ASSERT_TRUE(WriteGameDirectory(game, fixture_.game));
    const std::string path = game + "/STATIC/" + c.file;
    c.damage(path);
    World world;
    // Three sevens are a mark that a loaded map of 192 x 192 entries would not leave. Finding them
    // afterwards shows that the failed load kept world.map, the one member checked.
    world.map.assign(3, 7);
    std::string error;
    WorldLoadOptions options;
    options.game_objects = c.game_objects;
    EXPECT_FALSE(LoadWorld(game, options, &world, &error)) << c.name;
    printf("%s\n", error.c_str());
    EXPECT_NE(error.find("'" + path + "'"), std::string::npos) << c.name << ": " << error;
    EXPECT_NE(error.find(c.says), std::string::npos) << c.name << ": " << error;
    EXPECT_EQ(world.map, std::vector<std::uint16_t>(3, 7)) << c.name << ": world touched";
  }
}

}  // namespace

// A saved game's damaged clock or notebook is told in its problem, naming
// the file; the rest of what the world holds is read as ever.
TEST_F(LoadWorldTest, ADamagedClockOrNotebookIsToldAndTheRestRead) {
  struct Case {
    const char* name;
    std::string clock, notebook;
    const char* clock_says;
    const char* notebook_says;
  };
  const Case cases[] = {
      {"whole", world::GameClockFileBytes({true, 4, 21, 7}, 0, 0),
       world::NotebookFileBytes({{1, 2, 3, 40, 50, -1, "a <b> & c"}}), "", ""},
      {"damaged", std::string(6, '\0'), "<notebook><note>", "GAMEWIN.DAT' is cut short",
       "NOTEBOOK.XML' has its end where a tag should be"},
  };
  for (const Case& c : cases) {
    TempDir scratch;
    const std::string game = scratch.File("game");
    world::GameWorld saved = fixture_.game;
    saved.gamedat_files = {
        {"U7IREG00", ""}, {"GAMEWIN.DAT", c.clock}, {"NOTEBOOK.XML", c.notebook}};
    ASSERT_TRUE(WriteGameDirectory(game, saved));
    WorldThings world_things;
    std::string error;
    ASSERT_TRUE(LoadWorldThings(game, game + "/GAMEDAT", &world_things, &error))
        << c.name << ": " << error;
    EXPECT_FALSE(world_things.things.empty()) << c.name;
    const bool whole = *c.clock_says == '\0';
    EXPECT_EQ(world_things.clock.known, whole) << c.name;
    EXPECT_EQ(world_things.notes.size(), whole ? 1u : 0u) << c.name;
    EXPECT_EQ(world_things.clock_problem.empty() && world_things.notebook_problem.empty(), whole)
        << c.name;
    EXPECT_NE(world_things.clock_problem.find(c.clock_says), std::string::npos)
        << c.name << ": " << world_things.clock_problem;
    EXPECT_NE(world_things.notebook_problem.find(c.notebook_says), std::string::npos)
        << c.name << ": " << world_things.notebook_problem;
    if (whole) {
      EXPECT_EQ(world_things.clock.hour, 21);
      EXPECT_EQ(world_things.notes[0].text, "a <b> & c");
    }
  }
}
