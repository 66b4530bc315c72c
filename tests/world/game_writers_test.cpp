// The writers of the object layers: the bytes of each record as the game's
// files hold them, and the files a game directory gets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/little_endian.h"
#include "tests/support/temp_dir.h"
#include "world/ireg.h"
#include "world/readers.h"
#include "world/writers/game_writers.h"

using base::kSuperchunkCount;
using world::FixedObjectFileBytes;
using world::FixedObjectRecord;
using world::FlexEntry;
using world::GameObject;
using world::GameObjectFileBytes;
using world::GameObjectRecord;
using world::GameWorld;
using world::InitGameBytes;
using world::kContainerShapeClass;
using world::kShapeCount;
using world::kXformTables;
using world::ReadFixedObjects;
using world::ReadFlexEntries;
using world::ReadShapeInfoFile;
using world::ShapeInfo;
using world::ShapeInfoBytes;
using world::ShapeInfoFileBytes;
using world::WorldObject;
using world::WriteGameDirectory;

namespace {

// Takes ints so that values above 127, such as 0xFC, can stand in the braces without a narrowing
// error; each is cut to one byte here.
std::string Bytes(std::initializer_list<int> values) {
  std::string out;
  for (int v : values)
    out.push_back(static_cast<char>(v));
  return out;
}

// Does no bounds check, so a caller must know that at + 4 bytes exist. The Flex tests use it on
// the header's entry count at 0x54 and on the index, whose 8-byte items start at 0x80 with the
// offset first and the size 4 bytes on.
std::uint32_t U32(const std::string& bytes, std::size_t at) {
  return LoadLE32(reinterpret_cast<const std::uint8_t*>(bytes.data()) + at);
}

// The pointer lives only as long as the string, which is why the tests keep a writer's result in a
// named variable before they pass it to a reader.
const std::uint8_t* Data(const std::string& bytes) {
  return reinterpret_cast<const std::uint8_t*>(bytes.data());
}

// The bytes of a Flex archive's entry, found by the world's own reader.
std::string EntryBytes(const std::string& flex, std::size_t entry) {
  std::vector<FlexEntry> entries;
  std::string error;
  // The reader's failure and an entry past the index both end here; in the second case error is
  // empty. ADD_FAILURE marks the test failed but lets it go on, so an empty string is returned for
  // the caller to compare.
  if (!ReadFlexEntries(Data(flex), flex.size(), &entries, &error) || entry >= entries.size()) {
    ADD_FAILURE() << "no entry " << entry << ": " << error;
    return "";
  }
  return flex.substr(entries[entry].offset, entries[entry].size);
}

TEST(ShapeInfoBytes, PutsEachAttributeInItsBits) {
  struct Case {
    const char* name;
    ShapeInfo info;
    std::array<std::uint8_t, 3> bytes;
  };
  // Largest values everywhere, to show that no field spills into its neighbour. The footprint is
  // stored less one, so 8 tiles become 7 and fit three bits.
  ShapeInfo all;
  all.animated = all.solid = all.water = all.door = all.transparent = all.translucent = true;
  all.height_lifts = 7;
  all.shape_class = 15;
  all.x_tiles = 8;
  all.y_tiles = 8;
  ShapeInfo footprint;
  footprint.x_tiles = 3;
  footprint.y_tiles = 6;
  ShapeInfo roof;
  roof.shape_class = 14;
  roof.height_lifts = 1;
  roof.solid = true;
  // Byte 0 has the height in its top three bits and solid in bit 3: the roof gives 1 << 5 | 0x08 =
  // 0x28. Byte 1 has the class in its low four bits, 14 being 0x0E. Byte 2 has x less one in bits
  // 0 to 2 and y less one in bits 3 to 5: 3 x 6 gives 5 << 3 | 2 = 0x2A.
  const Case cases[] = {
      {"defaults", ShapeInfo{}, {0x00, 0x00, 0x00}},
      {"every bit", all, {0xFC, 0xAF, 0xBF}},
      {"footprint 3 x 6", footprint, {0x00, 0x00, 0x2A}},
      {"solid roof of one lift", roof, {0x28, 0x0E, 0x00}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ShapeInfoBytes(c.info), c.bytes) << c.name;
  // The animation table after the records: 4 bits a shape, the even one's low.
  ShapeInfo clock;
  clock.animation = 14;
  ShapeInfo candle;
  candle.animation = 5;
  const std::string file = ShapeInfoFileBytes({ShapeInfo{}, all, clock, candle});
  // Four shapes are given, yet the file is filled up to 1,024 records of 3 bytes, followed by 512
  // bytes of animation nibbles.
  ASSERT_EQ(file.size(), 3u * 1024 + 512);
  EXPECT_EQ(file.substr(3, 3), Bytes({0xFC, 0xAF, 0xBF}));
  // Records 4 to 1023, which the writer had to fill in, are zero like a default ShapeInfo's.
  EXPECT_EQ(file.substr(12, 3 * 1020), std::string(3 * 1020, '\0'));
  // The first table byte belongs to shapes 0 and 1, which have no animation. The second joins
  // shape 2's 14 in the low nibble with shape 3's 5 in the high one: 0x5E.
  EXPECT_EQ(file.substr(3072, 2), Bytes({0x00, 0x5E}));
  EXPECT_EQ(file.substr(3074), std::string(510, '\0'));
  // Past the games' own 1,024 shapes the file holds records alone.
  EXPECT_EQ(ShapeInfoFileBytes(std::vector<ShapeInfo>(1100)).size(), 3u * 1100);
}

TEST(FixedObjectFileBytes, OneEntryPerChunkOfFourByteRecords) {
  // Fields run chunk, x, y, lift, shape, frame. A record packs x << 4 | y, then the lift, the
  // shape's low byte, and last the shape's two high bits under the frame: shape 0x155 with frame
  // 0x2A ends in 0x2A << 2 | 1 = 0xA9. Chunk 255 comes both before and after chunk 0, so the
  // writer must group by chunk and keep the given order within one.
  const std::vector<FixedObjectRecord> records = {
      {255, 15, 0, 15, 1023, 63},  // last chunk, tile (15, 0), every high bit
      {0, 0, 15, 0, 0x155, 0x2A},
      {255, 1, 2, 3, 4, 5},
  };
  const std::string flex = FixedObjectFileBytes(records);
  // The count stays 256 though only two chunks hold objects, since a chunk is found by its entry
  // number.
  EXPECT_EQ(U32(flex, 0x54), 256u);
  EXPECT_EQ(EntryBytes(flex, 0), Bytes({0x0F, 0x00, 0x55, 0xA9}));
  EXPECT_EQ(EntryBytes(flex, 255), Bytes({0xF0, 0x0F, 0xFF, 0xFF, 0x12, 0x03, 0x04, 0x14}));
  for (int chunk = 1; chunk < 255; ++chunk)
    EXPECT_EQ(U32(flex, 0x84 + 8 * chunk), 0u) << "chunk " << chunk;
}

TEST(GameObjectFileBytes, EachBodyLengthWithItsLiftAndContents) {
  // The first seven fields are x, y, shape, frame, lift, quality and body length. Here byte 3 is
  // 17 << 2 | 2 = 0x46, as 0x2FF has high bits 2, and lift 9 goes into the high nibble of byte 4.
  GameObjectRecord plain{0x3A, 0xC5, 0x2FF, 17, 9, 4, 6, {}, {}, {}, {}};
  GameObjectRecord ireg{1, 2, 150, 0, 15, 0x80, 10, {}, {}, {}, {}};
  GameObjectRecord chest{0xFF, 0x00, 800, 3, 2, 7, 12, {}, {}, {}, {}};
  // Contents make the writer set body byte 4 to 1, put the inner records straight after the body
  // and close them with a 1. The empty chest below leaves byte 4 zero and gets no end mark,
  // because a reader would not look for one.
  chest.contents = {GameObjectRecord{40, 50, 641, 1, 0, 0, 6, {}, {}, {}, {}}};
  GameObjectRecord empty_chest{5, 6, 800, 0, 1, 0, 12, {}, {}, {}, {}};
  GameObjectRecord body{0, 0, 400, 0, 3, 0, 13, {}, {}, {}, {}};
  GameObjectRecord book{0, 0, 761, 0, 4, 0, 18, {}, {}, {}, {}};
  GameObjectRecord index;
  // A raw record is written as it stands, with no length byte added and its other fields unused.
  index.raw = Bytes({2, 0x34, 0x12});
  struct Case {
    const char* name;
    GameObjectRecord record;
    std::string bytes;
  };
  const Case cases[] = {
      {"6 bytes", plain, Bytes({6, 0x3A, 0xC5, 0xFF, 0x46, 0x90, 4})},
      {"10 bytes", ireg, Bytes({10, 1, 2, 150, 0, 0xF0, 0x80, 0, 0, 0, 0})},
      {"container with contents", chest,
       Bytes({12, 0xFF, 0,  0x20, 0x0F, 1, 0, 0, 7, 0, 0x20, 0, 0,  //
              6,  40,   50, 0x81, 0x06, 0, 0, 1})},
      {"empty container", empty_chest, Bytes({12, 5, 6, 0x20, 0x03, 0, 0, 0, 0, 0, 0x10, 0, 0})},
      {"13 bytes", body, Bytes({13, 0, 0, 0x90, 0x01, 0, 0, 0, 0, 0, 0, 0x30, 0, 0})},
      {"18 bytes", book,
       Bytes({18, 0, 0, 0xF9, 0x02, 0, 0, 0, 0, 0, 0x40, 0, 0, 0, 0, 0, 0, 0, 0})},
      {"raw", index, Bytes({2, 0x34, 0x12})},
  };
  std::vector<GameObjectRecord> all;
  std::string expected;
  for (const Case& c : cases) {
    EXPECT_EQ(GameObjectFileBytes({c.record}), c.bytes) << c.name;
    all.push_back(c.record);
    expected += c.bytes;
  }
  // Top-level records follow one another with no separator and no final mark, so the whole list is
  // the plain sum of its parts.
  EXPECT_EQ(GameObjectFileBytes(all), expected);
}

// What each writer makes, read back by the world's own readers, is what it
// was given.
TEST(GameWriters, TheWorldsReadersReadBackWhatWasWritten) {
  std::vector<ShapeInfo> infos(kShapeCount);
  infos[900].shape_class = kContainerShapeClass;
  infos[900].x_tiles = 3;
  infos[900].y_tiles = 2;
  infos[900].height_lifts = 5;
  infos[900].translucent = true;
  std::vector<ShapeInfo> read_infos;
  std::string error;
  const std::string tfa = ShapeInfoFileBytes(infos);
  ASSERT_TRUE(ReadShapeInfoFile(Data(tfa), tfa.size(), &read_infos, &error)) << error;
  ASSERT_EQ(read_infos.size(), infos.size());
  // Comparing the encoded forms covers all that the three bytes hold at once; the two checks after
  // it pin values that do not depend on the writer.
  EXPECT_EQ(ShapeInfoBytes(read_infos[900]), ShapeInfoBytes(infos[900]));
  EXPECT_EQ(read_infos[900].shape_class, kContainerShapeClass);
  EXPECT_EQ(read_infos[900].x_tiles, 3);

  // Superchunk 13 starts at world tile (256, 256); chunk 17 is its (1, 1).
  const std::string ifix = FixedObjectFileBytes({{17, 15, 0, 9, 1023, 63}, {0, 2, 3, 0, 900, 1}});
  std::vector<WorldObject> fixed;
  ASSERT_TRUE(ReadFixedObjects(Data(ifix), ifix.size(), 13, infos, &fixed, &error)) << error;
  ASSERT_EQ(fixed.size(), 2u);  // chunk by chunk
  // The chunk 0 record was given second but is read first. Its width of 3 is not in the file: it
  // comes from infos[900].
  EXPECT_EQ(std::vector<int>({fixed[0].shape, fixed[0].frame, fixed[0].lift, fixed[0].tx,
                              fixed[0].ty, fixed[0].x_tiles}),
            std::vector<int>({900, 1, 0, 256 + 2, 256 + 3, 3}));
  EXPECT_EQ(
      std::vector<int>({fixed[1].shape, fixed[1].frame, fixed[1].lift, fixed[1].tx, fixed[1].ty}),
      std::vector<int>({1023, 63, 9, 256 + 16 + 15, 256 + 16}));

  GameObjectRecord chest{0x21, 0x43, 900, 3, 4, 7, 12, {}, {}, {}, {}};
  chest.contents = {GameObjectRecord{5, 6, 641, 2, 0, 0x85, 6, {}, {}, {}, {}}};
  GameObjectRecord egg{0x10, 0x20, 275, 1, 15, 0, 10, {}, {}, {}, {}};
  egg.text = "Usecode egg";
  const std::string ireg = GameObjectFileBytes({chest, egg});
  std::vector<GameObject> objects;
  ASSERT_TRUE(ReadGameObjectFile(Data(ireg), ireg.size(), infos, &objects, &error)) << error;
  // The chest's contents take a place of their own right after it, with container 0, the chest's
  // index in this list. The egg's text adds no object.
  ASSERT_EQ(objects.size(), 3u);
  const auto fields = [](const GameObject& o) {
    return std::vector<int>(
        {o.shape, o.frame, o.lift, o.x, o.y, o.quality, o.container, o.body_bytes});
  };
  EXPECT_EQ(fields(objects[0]), std::vector<int>({900, 3, 4, 0x21, 0x43, 7, -1, 12}));
  EXPECT_EQ(fields(objects[1]), std::vector<int>({641, 2, 0, 5, 6, 0x85, 0, 6}));
  EXPECT_EQ(fields(objects[2]), std::vector<int>({275, 1, 15, 0x10, 0x20, 0, -1, 10}));
  EXPECT_EQ(objects[2].text, "Usecode egg");
}

TEST(InitGameBytes, NamesPaddedToThirteenBytesThenTheFile) {
  const std::string flex = InitGameBytes({{"U7IREG00", "abc"}, {"ALONGERNAME.DAT", ""}});
  // The length is passed because the literal holds zeros, at which the string would otherwise end:
  // 8 letters, 5 zeros and "abc" make 16. In the second name only 12 characters are kept, so that
  // a zero still closes the 13 bytes.
  EXPECT_EQ(EntryBytes(flex, 0), std::string("U7IREG00\0\0\0\0\0abc", 16));
  EXPECT_EQ(EntryBytes(flex, 1), std::string("ALONGERNAME.\0", 13));
}

TEST(WriteGameDirectory, WritesTheObjectLayersWhenTheWorldHasThem) {
  TempDir dir;
  GameWorld world;
  world.shapes.assign(160, "");
  world.chunks.resize(1);
  ASSERT_TRUE(WriteGameDirectory(dir.File("bare"), world));
  EXPECT_FALSE(FileExists(dir.File("bare/STATIC/TFA.DAT")));
  EXPECT_FALSE(FileExists(dir.File("bare/STATIC/U7IFIX00")));
  EXPECT_FALSE(FileExists(dir.File("bare/STATIC/INITGAME.DAT")));
  EXPECT_FALSE(FileExists(dir.File("bare/STATIC/XFORM.TBL")));

  world.shape_info.resize(200);
  // The outer index is the superchunk, so the vector needs its full size before one is filled. The
  // file's suffix is that index in two lower-case hex digits, 0x8f here.
  world.fixed_objects.resize(kSuperchunkCount);
  world.fixed_objects[0x8f].push_back({3, 1, 2, 0, 160, 0});
  world.game_objects.resize(kSuperchunkCount);
  world.game_objects[0x1a].push_back({0x12, 0x34, 161, 0, 0, 0, 6, {}, {}, {}, {}});
  world.xform.resize(kXformTables);
  world.xform[16][200] = 9;
  ASSERT_TRUE(WriteGameDirectory(dir.File("full"), world));
  EXPECT_EQ(ReadFileBytes(dir.File("full/STATIC/TFA.DAT")), ShapeInfoFileBytes(world.shape_info));
  EXPECT_EQ(ReadFileBytes(dir.File("full/STATIC/U7IFIX8f")),
            FixedObjectFileBytes(world.fixed_objects[0x8f]));
  // A superchunk without objects still gets its file, a Flex of empty entries.
  EXPECT_EQ(ReadFileBytes(dir.File("full/STATIC/U7IFIX00")), FixedObjectFileBytes({}));
  const std::string initgame = ReadFileBytes(dir.File("full/STATIC/INITGAME.DAT"));
  // U32 reads without a check, so the header's presence is asserted first.
  ASSERT_GE(initgame.size(), 0x80u);
  EXPECT_EQ(U32(initgame, 0x54), 144u);
  EXPECT_EQ(EntryBytes(initgame, 0x1a),
            std::string("U7IREG1a\0\0\0\0\0", 13) + Bytes({6, 0x12, 0x34, 161, 0, 0, 0}));
  const std::string xform = ReadFileBytes(dir.File("full/STATIC/XFORM.TBL"));
  ASSERT_GE(xform.size(), 0x80u);
  ASSERT_EQ(U32(xform, 0x54), 17u);
  const std::string last = EntryBytes(xform, 16);
  // Must stop the test on a wrong size, or last[200] could read past the string.
  ASSERT_EQ(last.size(), 256u);
  EXPECT_EQ(last[200], 9);
}

}  // namespace
