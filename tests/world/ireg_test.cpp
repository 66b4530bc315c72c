// U7IREG entries of every kind the game and Exult write, read by the one
// reader that the drawing and the objects command share.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "world/ireg.h"
#include "world/readers.h"
#include "world/writers/game_writers.h"

using world::GameObject;
using world::kContainerShapeClass;
using world::kHiddenShapeClass;
using world::kQuantityShapeClass;
using world::kShapeCount;
using world::kVirtueStoneShapeClass;
using world::ReadGameObjectFile;
using world::ReadGameObjectList;
using world::ReadGameObjects;
using world::ShapeInfo;
using world::WorldObject;

namespace {

constexpr int kChest = 150, kBag = 151, kEgg = 152, kStone = 153, kCoins = 154, kBook = 155;

// The reader needs the class to tell a container from another 12-byte entry. kStone and kBook keep
// the default class and serve as plain objects. The virtue stone's shape number lies above 255, so
// it also uses the high shape bits of byte 3.
std::vector<ShapeInfo> Infos() {
  std::vector<ShapeInfo> infos(kShapeCount);
  infos[kChest].shape_class = kContainerShapeClass;
  infos[kBag].shape_class = kContainerShapeClass;
  infos[kEgg].shape_class = kHiddenShapeClass;
  infos[kVirtueStoneShapeClass + 300].shape_class = kVirtueStoneShapeClass;
  infos[kCoins].shape_class = kQuantityShapeClass;
  return infos;
}

std::string Bytes(std::initializer_list<int> values) {
  std::string bytes;
  for (int v : values)
    bytes.push_back(static_cast<char>(v));
  return bytes;
}

// A body of length bytes for shape and frame at (x, y), the rest zero but
// for the bytes given as (position, value).
std::string Entry(int length, int x, int y, int shape, int frame,
                  std::vector<std::pair<int, int>> bytes = {}) {
  // The length byte put in front at the end does not count itself, so an entry takes length + 1
  // bytes of the file. Positions in bytes count from the body's start, with x at 0.
  std::string body(static_cast<std::size_t>(length), '\0');
  body[0] = static_cast<char>(x);
  body[1] = static_cast<char>(y);
  body[2] = static_cast<char>(shape & 0xFF);
  // The shift binds tighter than the &, so this takes the shape's bits 8 and 9 and sets the frame
  // above them. Shape 1023 with frame 63 gives 3 | 63 << 2 = 0xFF; a larger frame does not fit and
  // needs the 254 form.
  body[3] = static_cast<char>((shape >> 8 & 3) | frame << 2);
  // Runs after the standard fields are set, so a pair given for positions 0 to 3 would replace
  // them.
  for (const auto& [at, value] : bytes)
    body[static_cast<std::size_t>(at)] = static_cast<char>(value);
  return static_cast<char>(length) + body;
}

// container is the holder's index in the list of objects read, or -1 for one on the ground; depth
// is the number of containers around it.
struct Expected {
  int shape, frame, lift, x, y, quality, container, depth;
};

void ExpectObjects(const std::vector<GameObject>& objects, const std::vector<Expected>& expected,
                   const std::string& name) {
  // Leaves only this helper when it fails, but that is enough to keep the loop from indexing past
  // the objects read.
  ASSERT_EQ(objects.size(), expected.size()) << name;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const GameObject& o = objects[i];
    const Expected& e = expected[i];
    EXPECT_EQ(o.shape, e.shape) << name << " object " << i;
    EXPECT_EQ(o.frame, e.frame) << name << " object " << i;
    EXPECT_EQ(o.lift, e.lift) << name << " object " << i;
    EXPECT_EQ(o.x, e.x) << name << " object " << i;
    EXPECT_EQ(o.y, e.y) << name << " object " << i;
    EXPECT_EQ(o.quality, e.quality) << name << " object " << i;
    EXPECT_EQ(o.container, e.container) << name << " object " << i;
    EXPECT_EQ(o.depth, e.depth) << name << " object " << i;
  }
}

TEST(ReadGameObjectFile, ReadsEveryKindOfEntry) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<Expected> objects;
  };
  // In the nested case the chest is 0, the first bag 1, the coins 2 and the second bag 3, which
  // holds stone 4. The bytes 1, 0 then close bags 3 and 1, so stone 5 lies in the chest, and the
  // last 1 closes that. Either byte 4 or byte 5 being nonzero announces contents. In the 254 case
  // the lift byte 0x21 becomes 0x12, which is 18. In the last case the final stone shows that the
  // reader kept in step through all it skipped, even a payload of 6 and 12 that looks like body
  // lengths.
  const Case cases[] = {
      {"6 and 10 bytes: lift in byte 4, quality in 5",
       Entry(6, 0x3A, 0xC5, 1023, 63, {{4, 0x90}, {5, 7}}) +
           Entry(10, 1, 2, kStone, 1, {{4, 0xF0}, {5, 0x80}, {6, 1}}),
       {{1023, 63, 9, 0x3A, 0xC5, 7, -1, 0}, {kStone, 1, 15, 1, 2, 0x80, -1, 0}}},
      {"containers nested three deep, each closed by 0 or 1",
       Entry(12, 1, 1, kChest, 0, {{4, 1}, {7, 42}, {9, 0x30}}) +
           Entry(12, 5, 6, kBag, 0, {{5, 1}}) + Entry(6, 7, 8, kCoins, 0, {{5, 12}}) +
           Entry(12, 9, 9, kBag, 2, {{4, 9}}) + Entry(6, 1, 1, kStone, 0) + Bytes({1, 0}) +
           Entry(6, 2, 2, kStone, 2) + Bytes({1}) + Entry(6, 3, 3, kStone, 3),
       {{kChest, 0, 3, 1, 1, 42, -1, 0},
        {kBag, 0, 0, 5, 6, 0, 0, 1},
        {kCoins, 0, 0, 7, 8, 12, 1, 2},
        {kBag, 2, 0, 9, 9, 0, 1, 2},
        {kStone, 0, 0, 1, 1, 0, 3, 3},
        {kStone, 2, 0, 2, 2, 0, 0, 1},
        {kStone, 3, 0, 3, 3, 0, -1, 0}}},
      {"an empty container and a virtue stone have nothing after them",
       Entry(12, 1, 1, kChest, 0) +
           Entry(12, 2, 2, kVirtueStoneShapeClass + 300, 0, {{4, 9}, {5, 9}}) +
           Entry(6, 3, 3, kStone, 0),
       {{kChest, 0, 0, 1, 1, 0, -1, 0},
        {kVirtueStoneShapeClass + 300, 0, 0, 2, 2, 0, -1, 0},
        {kStone, 0, 0, 3, 3, 0, -1, 0}}},
      {"a 12-byte egg is no container, whatever its bytes 4 and 5",
       Entry(12, 4, 4, kEgg, 0, {{4, 0x71}, {5, 0x20}, {7, 5}, {9, 0x20}}) +
           Entry(6, 5, 5, kStone, 0),
       {{kEgg, 0, 2, 4, 4, 5, -1, 0}, {kStone, 0, 0, 5, 5, 0, -1, 0}}},
      {"a 13-byte body: lift in byte 10, contents after it",
       Entry(13, 6, 6, kChest, 1, {{4, 1}, {10, 0x40}, {7, 3}}) + Entry(6, 0, 0, kStone, 0) +
           Bytes({1}),
       {{kChest, 1, 4, 6, 6, 3, -1, 0}, {kStone, 0, 0, 0, 0, 0, 0, 1}}},
      {"14- and 18-byte bodies: lift in byte 9",
       Entry(14, 7, 7, kEgg, 0, {{9, 0x50}, {12, 3}}) + Entry(18, 8, 8, kBook, 0, {{9, 0x60}}),
       {{kEgg, 0, 5, 7, 7, 0, -1, 0}, {kBook, 0, 6, 8, 8, 0, -1, 0}}},
      {"254: a 16-bit shape and an 8-bit frame, the rest one place on",
       Bytes({254, 7, 0x10, 0x20, 0x4C, 0x04, 70, 0x21, 9}),
       {{0x44C, 70, 0x12, 0x10, 0x20, 9, -1, 0}}},
      {"253: the whole lift byte, nibbles swapped",
       Bytes({253}) + Entry(6, 1, 2, kStone, 3, {{4, 0x41}, {5, 2}}),
       {{kStone, 3, 0x14, 1, 2, 2, -1, 0}}},
      {"specials, slots, stray ends and unknown lengths are no objects",
       Bytes({0, 1, 2, 0x34, 0x12}) + Bytes({255, 1, 3, 0, 6, 6, 6}) + Bytes({255, 2, 1, 0, 9}) +
           Bytes({255, 3, 2, 0, 6, 12}) + Bytes({255, 9, 0, 0}) + Bytes({7, 1, 2, 3, 4, 5, 6, 7}) +
           Entry(6, 9, 9, kStone, 0),
       {{kStone, 0, 0, 9, 9, 0, -1, 0}}},
  };
  const std::vector<ShapeInfo> infos = Infos();
  for (const Case& c : cases) {
    std::vector<GameObject> objects;
    std::string error;
    // The reader must succeed before the objects are compared; a failure here ends the whole test,
    // so later cases do not run.
    ASSERT_TRUE(ReadGameObjectFile(reinterpret_cast<const std::uint8_t*>(c.bytes.data()),
                                   c.bytes.size(), infos, &objects, &error))
        << c.name << ": " << error;
    ExpectObjects(objects, c.objects, c.name);
  }
}

TEST(ReadGameObjectFile, KeepsAUsecodeEggsFunctionNameAndTheWideBodysLaterBytes) {
  // The special entry's length of 6 counts the zero after "greet". The 254 entry has 13 body bytes
  // because the frame has a byte of its own at position 4, which moves all later ones up by one:
  // 100 stands at position 7 and the quality at 8. Its shape, 0x44C or 1100, is more than the 10
  // bits of a plain entry can hold.
  const std::string bytes = Entry(12, 1, 1, kEgg, 0, {{4, 5}, {10, 0x40}, {11, 6}}) +
                            Bytes({255, 4, 6, 0}) + std::string("greet\0", 6) +
                            Bytes({254, 13, 1, 1, 0x4C, 0x04, 2, 0, 0, 100, 7, 0, 0, 0, 0});
  std::vector<GameObject> objects;
  std::string error;
  ASSERT_TRUE(ReadGameObjectFile(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(),
                                 Infos(), &objects, &error))
      << error;
  ASSERT_EQ(objects.size(), 2u);
  // The text goes to the egg before it and loses its closing zero, and the special entry makes no
  // object.
  EXPECT_EQ(objects[0].text, "greet");
  EXPECT_EQ(objects[0].body[10], 0x40);
  // The wide body is brought back to the plain layout, 12 bytes instead of 13, so code that uses
  // body can keep one set of positions.
  EXPECT_EQ(objects[1].body_bytes, 12);
  EXPECT_EQ(objects[1].body[6], 100) << "the probability, one place on in the file";
  EXPECT_EQ(objects[1].quality, 7);
}

TEST(ReadGameObjectFile, RefusesWhatEndsTooSoonNamingTheByte) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* error;
  };
  // Positions count from the start of the data and name the entry's first byte, not the place
  // where the bytes run out. The cut record shows it: a 6-byte body needs 7 bytes with its length,
  // only 5 are there, and the message says byte 0. An open container is named by its shape and
  // position instead.
  const Case cases[] = {
      {"a container never closed", Entry(6, 1, 1, kStone, 0) + Entry(12, 2, 3, kChest, 0, {{4, 1}}),
       "ends inside a container (shape 150 at 2, 3), whose contents have no end mark"},
      {"a record past the end", Entry(6, 1, 1, kStone, 0).substr(0, 5),
       "has a 6-byte record at byte 0, past its end (5 bytes)"},
      {"a slot entry cut short", Bytes({2, 1}), "has a slot entry at byte 0 cut short"},
      {"a special entry without its type", Bytes({255}), "has a special entry at byte 0 cut short"},
      {"a special entry longer than the file", Bytes({255, 1, 9, 0, 1}),
       "has a special entry of 9 bytes at byte 0, past its end (5 bytes)"},
      {"an escape at the end", Bytes({254}), "has an escape at byte 0 without the entry it begins"},
  };
  for (const Case& c : cases) {
    std::vector<GameObject> objects;
    std::string error;
    // Does not stop the test, so a case that is wrongly accepted also shows its empty error below
    // and the other cases still run.
    EXPECT_FALSE(ReadGameObjectFile(reinterpret_cast<const std::uint8_t*>(c.bytes.data()),
                                    c.bytes.size(), Infos(), &objects, &error))
        << c.name;
    // The whole text is compared, so a change of wording in the reader has to be made here too.
    EXPECT_EQ(error, c.error) << c.name;
  }
}

TEST(ReadGameObjectList, AnInventoryEndsAtTheMarkThatClosesItsHolder) {
  // The first 1 closes the bag and the second the list itself. The last stone lies past that mark
  // and must not be read.
  const std::string bytes = Entry(12, 1, 1, kBag, 0, {{4, 1}}) + Entry(6, 2, 2, kStone, 0) +
                            Bytes({1}) + Entry(6, 3, 3, kCoins, 0) + Bytes({1}) +
                            Entry(6, 4, 4, kStone, 0);
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  std::vector<GameObject> objects;
  // Both input and output: where the list begins, and after the call the byte behind its end mark.
  std::size_t at = 0;
  std::string error;
  ASSERT_TRUE(ReadGameObjectList(data, bytes.size(), &at, 1, Infos(), &objects, &error)) << error;
  ExpectObjects(
      objects,
      {{kBag, 0, 0, 1, 1, 0, -1, 0}, {kStone, 0, 0, 2, 2, 0, 0, 1}, {kCoins, 0, 0, 3, 3, 0, -1, 0}},
      "inventory");
  // The data is 13 + 7 + 1 + 7 + 1 + 7 = 36 bytes, so at is 29, the start of the stone that was
  // left.
  EXPECT_EQ(at, bytes.size() - 7) << "left after its end mark";

  objects.clear();
  // Back to the start, since the error names the byte at which the list began.
  at = 0;
  // Cutting 8 bytes drops the last stone and the list's own mark before it. The bag's mark is
  // still there, so this is the error for an open list, not for an open container.
  EXPECT_FALSE(ReadGameObjectList(data, bytes.size() - 8, &at, 1, Infos(), &objects, &error));
  EXPECT_EQ(error, "ends inside the list that begins at byte 0, which has no end mark");
}

// The drawing takes the top-level objects from the same reader, in world
// tiles of the superchunk, with the footprint of TFA.DAT.
TEST(ReadGameObjects, TheDrawingTakesTheObjectsOnTheGround) {
  // Four entries of which two are drawn. After 253 the lift byte 0x01 is read with its nibbles
  // swapped, as 0x10 or 16, one more than a plain entry can say.
  const std::string bytes = Entry(12, 0x12, 0x34, kChest, 0, {{4, 1}, {9, 0x20}}) +
                            Entry(6, 5, 5, kStone, 1) + Bytes({1}) + Bytes({253}) +
                            Entry(6, 1, 1, kStone, 0, {{4, 0x01}}) +
                            Entry(6, 0xFF, 0xFF, kStone, 2, {{4, 0xF0}});
  std::vector<WorldObject> objects;
  std::string error;
  ASSERT_TRUE(ReadGameObjects(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), 13,
                              Infos(), &objects, &error))
      << error;
  ASSERT_EQ(objects.size(), 2u) << "the contents and the object at lift 16 are not drawn";
  EXPECT_EQ(objects[0].shape, kChest);
  // Superchunk 13 begins at tile 256 both ways, and the position byte counts tiles across the
  // whole superchunk.
  EXPECT_EQ(objects[0].tx, 256 + 0x12);
  EXPECT_EQ(objects[0].ty, 256 + 0x34);
  EXPECT_EQ(objects[0].lift, 2);
  // 0xFF is the superchunk's last tile, 511 in the world, here together with 15, the highest lift
  // that is still drawn.
  EXPECT_EQ(objects[1].tx, 256 + 0xFF);
  EXPECT_EQ(objects[1].lift, 15);
}

}  // namespace
