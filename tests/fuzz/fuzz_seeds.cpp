/*
 * Builds the starting inputs of the fuzz targets, which FuzzSeeds hands out by target name.
 * Well-formed files, many of them made with the program's own writers, get a fuzzer past the first
 * checks of a reader; beside them stand copies that are cut short or bent in one place, to reach
 * the refusals. Where one input carries several files, a helper puts their lengths first and then
 * their bytes, and the two orders must agree with the way the target's body splits them.
 * SmallWorldFiles and DemoWorldFiles make the sets of game files that several of the seed lists
 * draw on.
 */
#include "tests/fuzz/fuzz_seeds.h"

#include <algorithm>
#include <cstdint>

#include "demo/palette.h"
#include "demo/world.h"
#include "tests/fuzz/vl_reference.h"
#include "world/files/zip_archive.h"
#include "world/writers/game_writers.h"
#include "world/writers/save_writers.h"

using demo::BuildDemoWorld;
using demo::DemoPalette;
using world::ChunkFileBytes;
using world::ChunkPattern;
using world::ExultZipBytes;
using world::FixedObjectFileBytes;
using world::FixedObjectRecord;
using world::FlexArchive;
using world::GameLayout;
using world::GameObjectFileBytes;
using world::GameObjectRecord;
using world::GameWorld;
using world::InitGameBytes;
using world::kHiddenShapeClass;
using world::kXformTables;
using world::ObjectShapeRecord;
using world::ShapeFrame;
using world::ShapeInfoFileBytes;
using world::SuperchunkFileName;
using world::TileOfWord;
using world::TileWord;
using world::XformFileBytes;
using world::XformTable;

namespace {

// Low byte first: 0x1234 goes out as 34 12. Bits above the sixteenth are dropped, so a file whose
// length is written this way must stay under 65536 bytes or the input would be split in the wrong
// place.
void Put16(std::string* out, unsigned value) {
  out->push_back(static_cast<char>(value & 0xFF));
  out->push_back(static_cast<char>((value >> 8) & 0xFF));
}

// The major number is appended as a raw byte, not as a digit, and the '\0' after it as a
// character, so it counts towards the length of the string. Callers pass 0 to get a database of
// another version.
std::string Database(const std::vector<StoredRecord>& records, std::uint8_t major = 1) {
  StoredDatabase database;
  database.versions = std::string("TorvikLib") + static_cast<char>(major) + '\0';
  database.records = records;
  return StoredBytes(database);
}

// A PCX file of width x height whose rows hold runs and literals alike.
std::string Pcx(int width, int height) {
  // The fixed 128-byte PCX header, zero but for the fields set below: 8 bits a pixel, one plane,
  // run-length coding. The corner fields are inclusive, which is why they hold width - 1 and
  // height - 1.
  std::string file(128, '\0');
  file[0] = 10;
  file[1] = 5;
  file[2] = 1;
  file[3] = 8;
  file[8] = static_cast<char>((width - 1) & 0xFF);
  file[9] = static_cast<char>((width - 1) >> 8);
  file[10] = static_cast<char>((height - 1) & 0xFF);
  file[11] = static_cast<char>((height - 1) >> 8);
  file[65] = 1;
  file[66] = static_cast<char>(width & 0xFF);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width;) {
      // A run of 3 starts where x + y is a multiple of 5, provided 3 pixels are left, so no run
      // crosses the end of a row. Row 0 of a wide enough picture begins with 195, 0 and goes on
      // with the literal 111.
      const int run = (x + y) % 5 == 0 && width - x >= 3 ? 3 : 1;
      const int value = (x * 37 + y * 11) % 256;
      // In PCX a byte of 192 or more is a run count, so a single pixel of such a value needs a
      // count of its own: 200 is written as 193, 200.
      if (run > 1 || value >= 192)
        file.push_back(static_cast<char>(192 + run));
      file.push_back(static_cast<char>(value));
      x += run;
    }
  }
  // The byte 12 announces the 256-colour palette, which takes up the last 768 bytes of the file.
  file.push_back(12);
  for (int i = 0; i < 768; ++i)
    file.push_back(static_cast<char>((i * 7) & 0xFF));
  return file;
}

// The values climb in fives from 0 to 75 and start again, so some lie above 63, the top of a 6-bit
// component; the first is 65, at index 13. The caller picks the length, whole (768) or far too
// short.
std::string Palette(std::size_t bytes) {
  std::string file;
  for (std::size_t i = 0; i < bytes; ++i)
    file.push_back(static_cast<char>((i * 5) % 80));
  return file;
}

std::vector<std::string> VlReadSeeds() {
  const std::vector<StoredRecord> resources = {
      RecordAsStored("u7pal.pal", 1, Palette(768), "palette"),
      RecordAsStored("mp.pcx", 2, Pcx(6, 5), "pointer"),
      RecordAsStored("d7ozava.dat", 3, std::string(300, '\x05'), ""),
  };
  // Records that are legal or nearly so but unusual: two under one name, a note of 254 characters,
  // and one without data.
  std::vector<StoredRecord> awkward = {
      RecordAsStored("same", 0, "first", ""),
      RecordAsStored("same", 0, "second", std::string(254, 'n')),
      RecordAsStored("empty", 9, "", "no data"),
  };
  // Sets the stored name directly, in capitals and filled up with zeros to 13 bytes. The length is
  // spelled out because the constructor would otherwise stop at the first zero.
  awkward[2].name_field = std::string("UPPER\0\0\0\0\0\0\0\0", 13);
  std::string cut = Database(resources);
  // Takes away more than the 300 data bytes of the last record. The 768-byte palette alone makes
  // the database longer than 400, so the subtraction cannot wrap.
  cut.resize(cut.size() - 400);
  return {Database({}),           Database(resources),
          Database(awkward),      cut,
          Database(resources, 0), std::string("TorvikLib\x01", 10),
          "not a database at all"};
}

// Operations byte, database length, database, then the operations' bytes.
std::string WriteInput(int writes, const std::string& database, const std::string& operations) {
  // The count is stored less one, so 1 operation becomes the byte 0. The database length is
  // measured here, after any cutting by the caller, so the operations still begin where the input
  // says they do.
  std::string input(1, static_cast<char>(writes - 1));
  Put16(&input, static_cast<unsigned>(database.size()));
  return input + database + operations;
}

// Each operation is a string of raw bytes with its length given, as it contains zeros. In the add
// from a file the literal is split before "abcd" because those letters are hex digits and would be
// read as part of the \x00 escape.
std::vector<std::string> VlWriteSeeds() {
  const std::string two = Database({RecordAsStored("one", 1, "0123456789", "x"),
                                    RecordAsStored("two", 2, "abc", "second note")});
  // add: 0, kind, name length + name, note length + note, data length + data
  std::string add = std::string("\x00\x07\x06MP.PCX\x04note\x05\x00hello", 21);
  // add from a file: 1, kind, name length + name, data length + data
  std::string add_file = std::string(
      "\x01\x03\x05u7pal\x04\x00"
      "abcd",
      14);
  // delete: 2, kind (unused), index
  std::string delete_first = std::string("\x02\x00\x00\x00", 4);
  // The index is the last two bytes, low byte first; 1 is the second of the two records.
  std::string delete_last = std::string("\x02\x00\x01\x00", 4);
  // The first argument matches the number of operations joined after it. The fourth seed deletes
  // index 0 twice, which empties the database, and then adds two records; the last one works on a
  // database that lacks its final 3 bytes.
  return {WriteInput(1, Database({}), add), WriteInput(2, two, add + delete_first),
          WriteInput(3, two, delete_last + add_file + delete_first),
          WriteInput(4, two, delete_first + delete_first + add + add_file),
          WriteInput(1, two.substr(0, two.size() - 3), add)};
}

std::vector<std::string> ImageSeeds() {
  std::string cut = Pcx(16, 24);
  // 300 bytes are the header and 172 bytes of pixel data. The 384 pixels need at least 256 bytes,
  // even if they were all runs of 3, so the cut falls inside the rows.
  cut.resize(300);
  // Ends inside the 128-byte header.
  std::string short_header = Pcx(4, 4).substr(0, 100);
  return {Pcx(8, 8), Pcx(13, 7), cut, short_header, Pcx(1, 1), Palette(768), Palette(3)};
}

// The game input: lengths of the shape and map files, chunks to compose,
// then the shape, map and chunk files.
std::string GameInput(const std::string& shapes, const std::string& map, const std::string& chunks,
                      const std::vector<std::uint8_t>& positions) {
  // FuzzGameFiles reads the fields back in this order. The chunk file needs no length since the
  // body takes whatever is left for it, and positions holds four bytes a chunk: superchunk x and
  // y, then chunk x and y.
  std::string input;
  Put16(&input, static_cast<unsigned>(shapes.size()));
  Put16(&input, static_cast<unsigned>(map.size()));
  input.push_back(static_cast<char>(positions.size() / 4));
  for (std::uint8_t p : positions)
    input.push_back(static_cast<char>(p));
  return input + shapes + map + chunks;
}

std::vector<std::string> GameSeeds() {
  std::vector<std::string> records(160);
  // Every seventh shape up to 154 gets a record and the others stay empty. Shape 7 has 1 + 7 % 3 =
  // 2 frames of 8 x 8 bytes.
  for (int shape = 0; shape < 160; shape += 7) {
    std::string frames;
    for (int f = 0; f < 1 + shape % 3; ++f) {
      for (int i = 0; i < 64; ++i)
        frames.push_back(static_cast<char>(shape + f * 64 + i));
    }
    // Odd shapes end in 4 extra bytes, so their length is no multiple of 64: shape 7 has 132.
    records[shape] = frames + (shape % 2 ? "rest" : "");
  }
  const std::string shapes = FlexArchive("ground shapes", records);
  // The first superchunk only: chunk numbers 0 to 2.
  std::string map;
  for (int i = 0; i < 256; ++i)
    Put16(&map, static_cast<unsigned>(i % 3));
  std::string chunks;
  for (int pattern = 0; pattern < 3; ++pattern) {
    for (int tile = 0; tile < 256; ++tile) {
      // Multiples of 7 from 0 to 161, so 161 lies just past the 160 ground shapes. Frames can run
      // past the end too: tile 1 of pattern 1 asks for frame 1 of shape 21, which has a single
      // frame.
      const int shape = (tile * 7 + pattern * 14) % 168;
      Put16(&chunks, TileWord(shape, tile % 3));
    }
  }
  // Four chunks. Three lie in superchunk (0, 0), which the map covers; the last, in superchunk
  // (11, 11), lies far beyond the map's 512 bytes.
  const std::vector<std::uint8_t> positions = {0, 0, 0,  0,  0,  0,  3,  4,
                                               0, 0, 15, 15, 11, 11, 16, 20};
  // The second seed cuts the shape file. The third ends the map after 15 entries and half of
  // another, and the chunk file 94 tiles into its second pattern.
  return {GameInput(shapes, map, chunks, positions),
          GameInput(shapes.substr(0, 900), map, chunks, positions),
          GameInput(shapes, map.substr(0, 31), chunks.substr(0, 700), positions)};
}

// A small world of every record kind: shape files, object files, tables.
struct WorldSeedFiles {
  // ireg also goes into initgame as a member, so it has to be built before it.
  std::string shapes, chunks, tfa, ifix, ireg, initgame, xform;
  std::vector<std::string> people;  // NPC.DAT, SCHEDULE.DAT, TEXT.FLX of the new and saved game
};

// Builds one small set in which the files refer to each other: the patterns and objects use shapes
// 0, 150 and 151, which have records and entries in the shape table. people stays empty here.
WorldSeedFiles SmallWorldFiles() {
  ShapeFrame tree{5, 7, 2, 6, {}};
  // 35 pixels for 5 x 7, with every fourth one 0; the wide frame likewise needs 80 for 40 x 2.
  for (int i = 0; i < 35; ++i)
    tree.pixels.push_back(static_cast<std::uint8_t>(i % 4 == 0 ? 0 : 20 + i % 9));
  ShapeFrame wide{40, 2, 39, 1, std::vector<std::uint8_t>(80, 7)};
  std::vector<std::string> records(156);
  std::string ground;
  for (int i = 0; i < 128; ++i)
    ground.push_back(static_cast<char>(i * 3));
  records[0] = ground;
  records[150] = ObjectShapeRecord({tree, wide});
  records[151] = ObjectShapeRecord({wide});
  // Number 155 holds plain bytes, two 64-byte frames and 4 more, where its neighbours 150 and 151
  // hold object shape records.
  records[155] = ground + "rest";
  GameWorld world;
  world.chunks.resize(2);
  world.chunks[0].fill(TileWord(0, 1));
  world.chunks[1].fill(TileWord(0, 0));
  // Tile 17 is row 1, column 1, and frame 1 of shape 150 is the wide frame.
  world.chunks[1][17] = TileWord(150, 1);
  // Entries run to shape 151, so shape 155 has a record but no entry here.
  world.shape_info.resize(152);
  world.shape_info[150].x_tiles = 2;
  world.shape_info[150].y_tiles = 3;
  world.shape_info[150].height_lifts = 5;
  world.shape_info[151].translucent = true;
  world.shape_info[151].shape_class = kHiddenShapeClass;
  GameObjectRecord chest{0x21, 0x43, 151, 0, 2, 0, 12, {}, {}, {}, {}};
  // The chest carries a record of its own, so reading it means going down a level.
  chest.contents = {GameObjectRecord{3, 4, 150, 1, 0, 0, 6, {}, {}, {}, {}}};
  GameObjectRecord special, index;
  // Raw bytes in place of an ordinary record. "ab" is a literal of its own so that its letters are
  // not taken into the \x00 escape, and the length of 6 keeps the zero.
  special.raw = std::string(
      "\xFF\x01\x02\x00"
      "ab",
      6);
  index.raw = std::string("\x02\x05\x00", 3);
  const std::vector<GameObjectRecord> ireg = {
      GameObjectRecord{0x10, 0xF0, 150, 33, 15, 0, 6, {}, {}, {}, {}},
      special,
      index,
      GameObjectRecord{0xFF, 0xFF, 151, 0, 3, 9, 10, {}, {}, {}, {}},
      chest,
      GameObjectRecord{1, 2, 150, 0, 1, 0, 13, {}, {}, {}, {}},
      GameObjectRecord{1, 2, 150, 0, 1, 0, 14, {}, {}, {}, {}},
      GameObjectRecord{1, 2, 150, 0, 1, 0, 18, {}, {}, {}, {}}};
  std::vector<XformTable> xform(kXformTables);
  for (int t = 0; t < kXformTables; ++t) {
    // Table t maps c to c + t and wraps at 256: in table 1, entry 255 is 0. No two tables are
    // alike, so mixing them up changes the result.
    for (int c = 0; c < 256; ++c)
      xform[t][c] = static_cast<std::uint8_t>(c + t);
  }
  WorldSeedFiles files;
  files.shapes = FlexArchive("shapes", records);
  files.chunks = ChunkFileBytes(world);
  files.tfa = ShapeInfoFileBytes(world.shape_info);
  // The first numbers are 0, 255, 17 and 17, so they are out of order and one of them comes twice.
  files.ifix = FixedObjectFileBytes({{0, 0, 0, 0, 150, 0},
                                     {255, 15, 15, 15, 151, 63},
                                     {17, 4, 5, 6, 0, 1},
                                     {17, 1, 1, 1, 150, 32}});
  files.ireg = GameObjectFileBytes(ireg);
  // Member names come in upper case, in lower case and with a trailing dot, and one member is no
  // object file.
  files.initgame =
      InitGameBytes({{"U7IREG00", files.ireg}, {"npc.dat", "x"}, {"u7ireg8f.", files.ireg}});
  files.xform = XformFileBytes(xform);
  return files;
}

// Pieces of the demo world small enough for a fuzzer's input: a few of its
// object shapes (kept at their numbers), patterns with terrain objects, its
// TFA.DAT and XFORM.TBL, and the objects of one superchunk.
WorldSeedFiles DemoWorldFiles() {
  const GameWorld demo = BuildDemoWorld();
  WorldSeedFiles files;
  for (const auto* named : {&demo.initgame_files, &demo.gamedat_files, &demo.static_files}) {
    for (const auto& [name, bytes] : *named) {
      // rfind with position 0 asks whether the name starts with U7IREG. Such files are left out
      // because object records are picked by size further down.
      if (name.rfind("U7IREG", 0) != 0)
        files.people.push_back(bytes);
    }
  }
  // As long as the demo's own list, with empty records for what is left out, so the shapes that
  // are kept stay at their numbers.
  std::vector<std::string> shapes(demo.shapes.size());
  std::size_t shape_bytes = 0;
  for (std::size_t s = 0; s < demo.shapes.size(); ++s) {
    const bool object = s >= 150 && !demo.shapes[s].empty();
    // A budget of 4000 bytes, spent in order of number. A shape that does not fit is passed over,
    // and a smaller one after it may still get in: with 3900 spent, 200 bytes are refused and 80
    // taken.
    if ((s == 0 || object) && shape_bytes + demo.shapes[s].size() <= 4000) {
      shapes[s] = demo.shapes[s];
      shape_bytes += shapes[s].size();
    }
  }
  files.shapes = FlexArchive("demo shapes", shapes);
  GameWorld patterns;
  for (const ChunkPattern& pattern : demo.chunks) {
    // A pattern counts if one of its tiles uses an object shape that was kept above, so the shape
    // list has to be complete by now. The first two such patterns are taken.
    const bool terrain = std::any_of(pattern.begin(), pattern.end(), [&](std::uint16_t word) {
      return TileOfWord(word).shape >= 150 && !shapes[TileOfWord(word).shape].empty();
    });
    if (terrain && patterns.chunks.size() < 2)
      patterns.chunks.push_back(pattern);
  }
  // Falls back on the demo's first pattern, so the chunk file is never empty.
  if (patterns.chunks.empty())
    patterns.chunks.push_back(demo.chunks.front());
  files.chunks = ChunkFileBytes(patterns);
  files.tfa = ShapeInfoFileBytes(demo.shape_info);
  // The superchunk with the most objects whose files stay small.
  std::size_t best = 0, best_count = 0;
  for (std::size_t s = 0; s < demo.fixed_objects.size(); ++s) {
    const std::size_t count = demo.fixed_objects[s].size();
    // At 4 bytes a record the limit comes to 625 objects. The strict comparison keeps the first of
    // several equal superchunks.
    if (count > best_count && count * 4 <= 2500) {
      best = s;
      best_count = count;
    }
  }
  files.ifix =
      FixedObjectFileBytes(best < demo.fixed_objects.size() ? demo.fixed_objects[best]
                                                            : std::vector<FixedObjectRecord>{});
  std::vector<GameObjectRecord> game;
  // Takes the longest list whose file stays within 1500 bytes. The size is that of the finished
  // file, contents included, while the comparison counts outer records.
  for (const auto& records : demo.game_objects) {
    if (GameObjectFileBytes(records).size() <= 1500 && records.size() > game.size())
      game = records;
  }
  files.ireg = GameObjectFileBytes(game);
  // The name takes its number from the superchunk of the fixed objects, whichever list the game
  // objects came from.
  files.initgame =
      InitGameBytes({{SuperchunkFileName("U7IREG", static_cast<int>(best)), files.ireg}});
  files.xform =
      XformFileBytes(demo.xform.empty() ? std::vector<XformTable>(kXformTables) : demo.xform);
  return files;
}

std::vector<std::string> WorldShapesSeeds() {
  const WorldSeedFiles files = SmallWorldFiles();
  // The shape archive without its last 20 bytes.
  std::string overlapping = files.shapes;
  overlapping.resize(overlapping.size() - 20);
  // Also an object shape without frames, and a chunk file, which is no archive of shapes.
  return {files.shapes, overlapping, FlexArchive("one", {ObjectShapeRecord({})}), files.chunks,
          DemoWorldFiles().shapes};
}

std::vector<std::string> WorldObjectsSeeds() {
  std::vector<std::string> seeds;
  for (const WorldSeedFiles& files : {SmallWorldFiles(), DemoWorldFiles()}) {
    for (const std::string* file :
         {&files.ifix, &files.ireg, &files.initgame, &files.xform, &files.chunks, &files.tfa}) {
      // Two seeds a file: the whole of it behind one leading byte, and its first half behind
      // another, so that both complete and broken files are met under different numbers.
      seeds.push_back(std::string(1, '\x1a') + *file);
      seeds.push_back(std::string(1, '\x8f') + file->substr(0, file->size() / 2));
    }
    for (const std::string& file : files.people)
      seeds.push_back(std::string(1, '\x01') + file);
  }
  return seeds;
}

std::string WorldLoadInput(const WorldSeedFiles& files, int choice, int spread) {
  std::string input;
  // Five lengths for six files: the XFORM table comes last and takes what remains. The files below
  // must follow in the same order as their lengths.
  for (const std::string* file :
       {&files.shapes, &files.chunks, &files.tfa, &files.ifix, &files.initgame})
    Put16(&input, static_cast<unsigned>(file->size()));
  input.push_back(static_cast<char>(choice));
  input.push_back(static_cast<char>(spread));
  return input + files.shapes + files.chunks + files.tfa + files.ifix + files.initgame +
         files.xform;
}

std::vector<std::string> WorldLoadSeeds() {
  const WorldSeedFiles files = SmallWorldFiles();
  WorldSeedFiles cut = files;
  // Both files are shortened before the input is put together, so the lengths are those of the cut
  // files and the other files still start in the right place. 300 bytes are one table of 256 and
  // 44 bytes of the next.
  cut.initgame.resize(cut.initgame.size() - 5);
  cut.xform.resize(300);
  return {WorldLoadInput(files, 0, 3), WorldLoadInput(files, 128 + 1, 7),
          WorldLoadInput(cut, 200, 1), WorldLoadInput(DemoWorldFiles(), 128, 5)};
}

std::vector<std::string> PalettesFlxSeeds() {
  std::string day(768, '\0'), night(768, '\0');
  for (std::size_t i = 0; i < day.size(); ++i) {
    day[i] = static_cast<char>(i * 7 % 64);
    night[i] = static_cast<char>(i % 32);
  }
  std::string bright = day;
  // One component just above 63, the most that FuzzPalettesFlx lets a taken palette hold; the rest
  // of bright is the same as day.
  bright[5] = 64;
  // Two entries of which the first is the one to read, one entry, one component too high, an entry
  // 68 bytes short of 768, and an archive with no entries.
  return {FlexArchive("palettes", {day, night}), FlexArchive("palettes", {day}),
          FlexArchive("palettes", {bright}), FlexArchive("palettes", {day.substr(0, 700)}),
          FlexArchive("palettes", {})};
}

// Palettes for the transparency table: the bundled one, a grey ramp of
// repeated greys, byte-range colours, a few colours repeated over and over,
// and one colour; with rows to check after some of them.
std::vector<std::string> TransTableSeeds() {
  const base::Palette bundled = DemoPalette();
  std::string greys, bytes;
  std::uint32_t seed = 7;
  for (int i = 0; i < 256; ++i) {
    // 64 greys, four entries each: entries 0 to 3 are black and 252 to 255 hold 63.
    greys.append(3, static_cast<char>(i / 4));
    for (int c = 0; c < 3; ++c) {
      // A fixed start value gives the same bytes on every run, and unsigned arithmetic wraps by
      // definition. The first byte is 108, already beyond 6 bits.
      seed = seed * 1103515245u + 12345u;
      bytes.push_back(static_cast<char>(seed >> 16));
    }
  }
  // The bytes after the 768 of a palette are the rows to check. The short seed gives its length
  // because it contains a zero; its three colours include (5, 5, 5) and (5, 5, 6), one step apart.
  return {std::string(bundled.begin(), bundled.end()) + "\x01\x80\xfe",
          greys + "\x10\x11",
          bytes + "\x03",
          std::string("\x05\x05\x05\x3f\x00\x20\x05\x05\x06", 9),
          std::string(3, '\x2a'),
          ""};
}

// Exult's saved games: a ZIP archive after its title, with files, another
// map's file and a packed member; one cut; the same files as a Flex.
std::vector<std::string> ZipMembersSeeds() {
  const WorldSeedFiles files = SmallWorldFiles();
  // Name filled up to 12 bytes, the length 5 in four bytes with the low one first, then exactly 5
  // bytes of data, then 12 zeros. The length and the substr must change together.
  const std::string packed = std::string("u7ireg1a\0\0\0\0", 12) + std::string(1, '\x05') +
                             std::string(3, '\0') + files.ireg.substr(0, 5) + std::string(12, '\0');
  const std::string zip = ExultZipBytes(
      "A saved game",
      {{"u7ireg1a", files.ireg}, {"map01/u7ireg00", "\x00\x00"}, {"GAMEDAT", packed}});
  // A ZIP keeps its directory of members at the end, so the first half has lost it. In the Flex
  // the other map is a Flex of its own, stored as the member map01.
  return {zip, zip.substr(0, zip.size() / 2), ExultZipBytes("", {}),
          InitGameBytes({{"U7IREG1A", files.ireg}, {"map01", InitGameBytes({{"U7IREG00", ""}})}})};
}

// Extended patterns and version-1 fixed objects, as the bytes after headers.
std::vector<std::string> ExultRecordsSeeds() {
  const WorldSeedFiles files = SmallWorldFiles();
  // Shape 1500 and frame 200 make use of the wider numbers of the 5-byte record.
  std::vector<FixedObjectRecord> records = {{0, 1, 2, 3, 1500, 200}, {255, 15, 15, 15, 150, 0}};
  const std::string ifix = FixedObjectFileBytes(records, GameLayout::kExult);
  // Three bytes a cell, 768 for the 256 cells of a pattern.
  std::string cells;
  for (int t = 0; t < 256; ++t)
    cells += std::string{static_cast<char>(t), static_cast<char>(t % 7), static_cast<char>(t % 40)};
  // FuzzExultRecords takes the first byte as the superchunk: 0x1a is 26, at column 2 and row 2 of
  // 12, so its tiles start at (512, 512). It then tries the rest both as patterns and as fixed
  // objects. The doubled cells are exactly two patterns; 700 bytes break off inside one.
  return {std::string(1, '\x1a') + ifix, std::string(1, '\x8f') + cells + cells,
          std::string(1, '\x00') + cells.substr(0, 700)};
}

// The demo world's USECODE and FONTS.VGA, and the USECODE cut inside its
// symbol table and inside a function.
std::vector<std::string> TextsSeeds() {
  std::vector<std::string> seeds;
  for (const auto& [name, bytes] : demo::BuildDemoWorld().static_files) {
    if (name == "USECODE") {
      seeds.push_back(bytes);
      seeds.push_back(bytes.substr(0, 40));
      seeds.push_back(bytes.substr(0, bytes.size() - 7));
    } else if (name == "FONTS.VGA") {
      seeds.push_back(bytes);
    }
  }
  return seeds;
}

// A notebook of two notes (one the game's, with entities) and its first
// half, a clock and one cut short.
std::vector<std::string> SaveWordsSeeds() {
  // The second note goes to the limits FuzzSaveWords checks: 23:59, and 3071 as the last of 3072
  // tiles. Its text has the five characters that XML writes as entities.
  const std::string notebook = world::NotebookFileBytes(
      {{0, 7, 5, 2495, 332, -1, "Met Marta."}, {2, 23, 59, 3071, 0, 57, "a <b> & \"c\" 'd'"}});
  // FuzzSaveWords gives every input to both readers, so the notebook seeds also try the clock
  // reader, and the clock seeds the notebook reader.
  return {notebook, notebook.substr(0, notebook.size() / 2),
          world::GameClockFileBytes({true, 2, 9, 20}, 2480, 310), std::string(9, '\x17')};
}

}  // namespace

// The names must match those in kFuzzTargets, as the regression test looks the seeds up by
// target.name.
std::vector<std::string> FuzzSeeds(const std::string& name) {
  if (name == "texts")
    return TextsSeeds();
  if (name == "vl_read")
    return VlReadSeeds();
  if (name == "vl_write")
    return VlWriteSeeds();
  if (name == "image_files")
    return ImageSeeds();
  if (name == "game_files")
    return GameSeeds();
  if (name == "palettes_flx")
    return PalettesFlxSeeds();
  if (name == "trans_table")
    return TransTableSeeds();
  if (name == "world_shapes")
    return WorldShapesSeeds();
  if (name == "world_objects")
    return WorldObjectsSeeds();
  if (name == "world_load")
    return WorldLoadSeeds();
  if (name == "zip_members")
    return ZipMembersSeeds();
  if (name == "exult_records")
    return ExultRecordsSeeds();
  if (name == "save_words")
    return SaveWordsSeeds();
  // An unknown name gives no seeds, which the regression test reports as a failure; a new target
  // therefore needs a branch here.
  return {};
}
