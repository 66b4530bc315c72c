// Bad input to the built programs, and the answer each gives: the fatal error
// text and status, the refusal, or the run going on without a message. In
// every case nothing is written where nothing should be: the game directory
// and the database stay as they were, and no file appears but those named.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <signal.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tests/fuzz/vl_reference.h"
#include "tests/support/game_fixture.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"
#include "world/files/zip_archive.h"
#include "world/writers/people_writers.h"

using base::kSuperchunkCount;
using world::ChunkPattern;
using world::ExultZipBytes;
using world::FixedObjectFileBytes;
using world::FixedObjectRecord;
using world::FlexArchive;
using world::GameLayout;
using world::GameObjectFileBytes;
using world::GameObjectRecord;
using world::GameWorld;
using world::GroundShapeRecord;
using world::InitGameBytes;
using world::NamesFileBytes;
using world::ObjectShapeRecord;
using world::PeopleFileBytes;
using world::PersonRecord;
using world::ScheduleFileBytes;
using world::ShapeFrame;
using world::ShapeInfoFileBytes;
using world::TileWord;
using world::WriteGameDirectory;

namespace {

std::string PaletteBytes(std::size_t size) {
  std::string bytes;
  for (std::size_t i = 0; i < size; ++i)
    bytes.push_back(static_cast<char>((i * 7) % 64));
  return bytes;
}

// A 4 x 4 PCX image, or a header whose window is width x height with data
// after it.
std::string PcxBytes(int width = 4, int height = 4, std::string data = "") {
  std::string file(128, '\0');
  file[0] = 10, file[1] = 5, file[2] = 1, file[3] = 8, file[65] = 1;
  file[8] = static_cast<char>((width - 1) & 0xFF), file[9] = static_cast<char>((width - 1) >> 8);
  file[10] = static_cast<char>((height - 1) & 0xFF);
  file[11] = static_cast<char>((height - 1) >> 8);
  if (data.empty()) {
    data = std::string("\x01\x02\x03\x04", 4) + std::string(12, '\x05') + '\x0C';
    for (int i = 0; i < 768; ++i)
      data.push_back(static_cast<char>(i % 256));
  }
  return file + data;
}

std::string TableBytes() {
  std::string table(65536, '\0');
  for (std::size_t i = 0; i < table.size(); ++i)
    table[i] = static_cast<char>(i >> 8);
  return table;
}

// The viewer's database with its three resources, in the order palette,
// pointer image, transparency table.
std::string ResourceDatabase() {
  StoredDatabase database;
  database.versions = std::string("TorvikLib\x01\x00", 11);
  database.records = {RecordAsStored("u7pal.pal", 1, PaletteBytes(768), "palette"),
                      RecordAsStored("mp.pcx", 2, PcxBytes(), "pointer"),
                      RecordAsStored("d7ozava.dat", 3, TableBytes(), "table")};
  return StoredBytes(database);
}

// Where a record's body begins in ResourceDatabase, 0-based.
std::size_t BodyStart(int record) {
  const std::string db = ResourceDatabase();
  return StoredU32(db, 13 + 27 * static_cast<std::size_t>(record) + 14) - 1;
}

// The small game's INITGAME.DAT holding these files, with a TFA.DAT beside it.
void WriteStartFiles(const std::vector<std::pair<std::string, std::string>>& files) {
  WriteFileBytes("game/STATIC/TFA.DAT", ShapeInfoFileBytes({}));
  WriteFileBytes("game/STATIC/INITGAME.DAT", InitGameBytes(files));
}

// A U7IREG file whose chest opens a list of contents that never ends.
std::string UnclosedContainer() {
  GameObjectRecord chest{1, 2, 3, 0, 0, 0, 12, {}, {}, {}, {}};
  chest.contents = {GameObjectRecord{1, 1, 3, 0, 0, 0, 6, {}, {}, {}, {}}};
  std::string bytes = GameObjectFileBytes({chest});
  bytes.pop_back();  // the end mark
  return bytes;
}

std::string OnePersonWithAnInventory() {
  std::vector<PersonRecord> people(1);
  people[0].inventory = {GameObjectRecord{1, 1, 3, 0, 0, 0, 6, {}, {}, {}, {}}};
  return PeopleFileBytes(people, false);
}

void WriteSmallGame() {
  GameWorld world;
  SetShapeFrames(&world, 0, {DistinctFrame(1), DistinctFrame(2)});
  SetShapeFrames(&world, 3, {PlainFrame(9)});
  AddChunkPattern(&world, FilledPattern(TileWord(0, 1)));
  SetMapChunk(&world, 1, 0,
              static_cast<std::uint16_t>(AddChunkPattern(&world, FilledPattern(TileWord(3, 0)))));
  ASSERT_TRUE(WriteGame("game", world));
}

// Every file under the current directory with its bytes; a node that is no
// regular file (a FIFO, a device, a link) by its kind, so that one replaced by
// a regular file shows.
std::map<std::string, std::string> Snapshot() {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(".")) {
    const std::string name = entry.path().lexically_normal().string();
    const std::filesystem::file_type type = entry.symlink_status().type();
    if (type == std::filesystem::file_type::regular) {
      files[name] = ReadFileBytes(entry.path().string());
    } else if (type != std::filesystem::file_type::directory) {
      files[name] = "<node of type " + std::to_string(static_cast<int>(type)) + ">";
    }
  }
  return files;
}

void MakeFifo(const std::string& path) {
  ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0) << path;
}

// A private character device node like /dev/null; where nodes cannot be made
// (no right to), a FIFO stands in, which is no regular file either.
void MakeDeviceNode(const std::string& path) {
  if (::mknod(path.c_str(), S_IFCHR | 0644, makedev(1, 3)) != 0)
    MakeFifo(path);
}

void Cut(const std::string& path, std::size_t size) {
  std::filesystem::resize_file(path, size);
}

// A world to draw for vantrel-tool: ground of shape 0 everywhere, an object
// shape 150 (a 4 x 6 picture) with its attributes, and a day palette.
GameWorld ObjectWorld() {
  GameWorld world;
  world.shapes.assign(151, "");
  world.shapes[0] = GroundShapeRecord({PlainFrame(20)});
  ShapeFrame frame{4, 6, 3, 5, std::vector<std::uint8_t>(24, 40)};
  world.shapes[150] = ObjectShapeRecord({frame});
  world.chunks.push_back(FilledPattern(TileWord(0, 0)));
  world.shape_info.resize(151);
  world.shape_info[150].height_lifts = 1;
  world.palettes = {PaletteBytes(768)};
  world.fixed_objects.resize(kSuperchunkCount);
  return world;
}

std::function<void()> WriteWorld(std::function<void(GameWorld*)> change) {
  return [change] {
    GameWorld world = ObjectWorld();
    change(&world);
    std::filesystem::remove_all("game");
    ASSERT_TRUE(WriteGameDirectory("game", world));
  };
}

// A PALETTES.FLX of these entries.
std::function<void()> WritePalettes(std::vector<std::string> entries) {
  return [entries] {
    WriteGameDirectory("game", ObjectWorld());
    WriteFileBytes("game/STATIC/PALETTES.FLX", FlexArchive("palettes", entries));
  };
}

// A file or folder planted as a run of vantrel-tool would leave it beside
// a target; when live, the test holds its lock during the run, as a run that
// is still writing it would.
int held_lock = -1;
std::function<void()> PlantLeftover(const std::string& name, bool folder, bool live) {
  return [name, folder, live] {
    if (folder) {
      std::filesystem::create_directories(name + "/roofs");
      WriteFileBytes(name + "/roofs/tile.png", "part of a map");
    } else {
      WriteFileBytes(name, "part of a picture");
    }
    if (live) {
      held_lock = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
      ASSERT_EQ(::flock(held_lock, LOCK_EX), 0);
    }
  };
}

// An earlier web map as the command writes it.
void WriteEarlierMap(const std::string& dir) {
  std::filesystem::create_directories(dir + "/roofs/7/3");
  WriteFileBytes(dir + "/roofs/7/3/12.png", "a tile");
  WriteFileBytes(dir + "/index.html", "the page");
  WriteFileBytes(dir + "/.vantrel-webmap", "the marker");
}

const std::string kLongName = std::string(246, 'n') + ".png";  // 250 bytes, as a name may be

// Tool runs as another user (nobody), who cannot write what root owns.
const std::vector<std::string> kAsOtherUser = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534",
                                               "--clear-groups"};
// Tool runs with a 20 kB file size limit.
const std::vector<std::string> kSmallFileLimit = {"/usr/bin/prlimit", "--fsize=20000"};
// Tool runs with an empty file system mounted on "mnt", seen by the run alone.
const std::vector<std::string> kEmptyMount = {"/usr/bin/unshare", "--mount", "sh", "-c",
                                              "mount -t tmpfs none mnt && exec \"$0\" \"$@\""};
// Exult's saved game of these files: a ZIP archive after its title.
std::string SavedGame(const std::vector<std::pair<std::string, std::string>>& files) {
  return ExultZipBytes("A saved game", files);
}

// Bytes that deflate cannot make smaller.
std::string Noise(std::size_t size, std::uint32_t seed) {
  std::string bytes(size, '\0');
  for (char& c : bytes) {
    seed = seed * 1664525u + 1013904223u;
    c = static_cast<char>(seed >> 24);
  }
  return bytes;
}

// The ZIP archive with every occurrence of from (a member's name, in both of
// its headers) replaced by to, of the same length.
std::string Renamed(std::string zip, const std::string& from, const std::string& to) {
  for (std::size_t at = zip.find(from); at != std::string::npos; at = zip.find(from, at))
    zip.replace(at, from.size(), to);
  return zip;
}

std::uint32_t Le32At(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i)
    value = value << 8 | static_cast<std::uint8_t>(bytes[at + i]);
  return value;
}

void PutLe32(std::string* bytes, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i)
    (*bytes)[at + i] = static_cast<char>(value >> (8 * i));
}

// The ZIP archive with member name claiming size bytes, in its central
// directory entry and its local header alike.
std::string ClaimingSize(std::string zip, const std::string& name, std::uint32_t size) {
  const std::string central("PK\1\2", 4);
  for (std::size_t at = zip.find(central); at != std::string::npos;
       at = zip.find(central, at + 4)) {
    const std::size_t name_bytes =
        static_cast<std::uint8_t>(zip[at + 28]) | static_cast<std::uint8_t>(zip[at + 29]) << 8;
    if (zip.compare(at + 46, name_bytes, name) != 0)
      continue;
    PutLe32(&zip, at + 24, size);
    PutLe32(&zip, Le32At(zip, at + 42) + 22, size);
  }
  return zip;
}

// U7CHUNKS in the extended layout: n patterns, every cell the given shape.
std::string ExtendedChunks(int patterns, int shape, std::size_t cut = 0) {
  std::string bytes = std::string("\xFF\xFF\xFF\xFF", 4) + "exlt" + std::string(2, '\0');
  for (int cell = 0; cell < 256 * patterns; ++cell)
    bytes += std::string{static_cast<char>(shape & 0xFF), static_cast<char>(shape >> 8), '\0'};
  return bytes.substr(0, bytes.size() - cut);
}

// The setup of a case that draws the small game's objects: its TFA.DAT, and
// a saved game's bytes.
std::function<void()> WithSave(const std::string& bytes) {
  return [bytes] {
    WriteFileBytes("game/STATIC/TFA.DAT", std::string(3 * 1024, '\0'));
    WriteFileBytes("save.sav", bytes);
  };
}

// Exult's packed GAMEDAT member of these files: a 12-byte name and a
// 32-bit size before each, a zero name at the end.
std::string Packed(const std::vector<std::pair<std::string, std::string>>& files) {
  std::string bytes;
  for (const auto& [name, contents] : files) {
    std::string head = name;
    head.resize(12, '\0');
    head += std::string(4, '\0');
    PutLe32(&head, 12, static_cast<std::uint32_t>(contents.size()));
    bytes += head + contents;
  }
  return bytes + std::string(16, '\0');
}

// A saved game of 5 x 56 MB of U7IREG files packed in its GAMEDAT member,
// a few hundred kB compressed: the member and its files together pass the
// reading's budget.
const std::string& PastTheBudgetSave() {
  static const std::string save = [] {
    std::vector<std::pair<std::string, std::string>> files;
    for (int s = 0; s < 5; ++s)
      files.emplace_back("U7IREG0" + std::to_string(s), std::string(56u << 20, '\0'));
    return SavedGame({{"GAMEDAT", Packed(files)}});
  }();
  return save;
}

const std::vector<std::string> kMapSave = {"map",     "game",           "-o",
                                           "out.png", "--game-objects", "save.sav"};
const std::vector<std::string> kMap = {"map", "game", "-o", "out.png"};

enum Program { kViewer, kTool };

struct Case {
  const char* what;
  std::function<void()> setup;  // after the database and the game are made
  Program program;
  std::vector<std::string> arguments;
  std::string input;
  int status;
  std::string answer;  // found in what the program printed; "" for none expected
  std::vector<std::string> may_appear = {};  // files the run may leave behind
  std::vector<std::string> environment = {};
  bool memory_as_ordinary = false;           // the run holds about what an ordinary one does
  long most_memory_mb = 0;                   // when not 0, the most the run may hold
  std::vector<std::string> wrapper = {};     // run through this program and its arguments
  std::vector<std::string> may_vanish = {};  // what the run may remove (a dead run's leftovers)
  std::function<bool()> possible = {};       // when set and false, the case is passed over
};

const std::string kFatal = "FATAL ERROR (Corrupted Database)\nFile Error: ";
const std::string kPlay = "game\n0";  // the game, then the first mode; ESC at the end

const std::vector<std::string> kResourceCopy = {"$u7vdat$.tmp"};

// Input without end makes a run of the viewer hold no more than this above
// what a run with ordinary input holds. Under AddressSanitizer a run holds
// what it freed for a while, more the more it draws, so memory is not judged.
constexpr long kMoreMemoryKb = 4096;
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kMemoryJudged = false;
#else
constexpr bool kMemoryJudged = true;
#endif
const std::string kEndlessBytes(16 << 20, 'x');

std::vector<Case> Cases() {
  auto database = [](const std::string& bytes) {
    return [bytes] { WriteFileBytes("vantrel.tdb", bytes); };
  };
  auto remove = [](const std::string& path) { return [path] { std::filesystem::remove(path); }; };
  return {
      // The viewer's database.
      {"no database",
       remove("vantrel.tdb"),
       kViewer,
       {},
       kPlay,
       255,
       kFatal + "1, Database does not exist...\n"},
      {"an empty file as database",
       database(""),
       kViewer,
       {},
       kPlay,
       255,
       kFatal + "2, Not a Torvik VL Database file\n"},
      {"a database cut inside its header",
       database(ResourceDatabase().substr(0, 11)),
       kViewer,
       {},
       kPlay,
       255,
       kFatal + "2, Not a Torvik VL Database file\n"},
      {"a foreign file as database",
       database("\x89PNG\r\n\x1a\n and more"),
       kViewer,
       {},
       kPlay,
       255,
       kFatal + "2, Not a Torvik VL Database file\n"},
      {"a database of version 0",
       database(std::string("TorvikLib\0\0\0\0", 13)),
       kViewer,
       {},
       kPlay,
       255,
       kFatal + "2, DB Version is too old\n"},
      {"a database without records",
       database(std::string("TorvikLib\x01\0\0\0", 13)),
       kViewer,
       {},
       kPlay,
       1,
       "\nCould never find color info.\n"},
      {"a database whose directory names bodies past its end",
       database(ResourceDatabase().substr(0, 13 + 27 * 3)),
       kViewer,
       {},
       kPlay,
       1,
       "\nCould never find color info.\n",
       kResourceCopy},
      {"a database cut inside the pointer image",
       database(ResourceDatabase().substr(0, BodyStart(1) + 100)),
       kViewer,
       {},
       kPlay,
       1,
       "memory allocation error\nInvolving: Data\n",
       kResourceCopy},
      {"a database cut inside the transparency table",
       database(ResourceDatabase().substr(0, BodyStart(2) + 1000)),
       kViewer,
       {},
       kPlay,
       255,
       kFatal + "124, No palettes\n",
       kResourceCopy},
      {"a FIFO as database",
       [] {
         std::filesystem::remove("vantrel.tdb");
         MakeFifo("vantrel.tdb");
       },
       kViewer,
       {},
       kPlay,
       255,
       kFatal + "1, Database does not exist...\n"},
      // Files that are not files: each one "cannot be opened", at once.
      {"a FIFO as the shape file",
       [] {
         std::filesystem::remove("game/STATIC/SHAPES.VGA");
         MakeFifo("game/STATIC/SHAPES.VGA");
       },
       kViewer,
       {},
       kPlay,
       255,
       kFatal + "142, No shapes.vga file!\n",
       kResourceCopy},
      {"a FIFO as the map file",
       [] {
         std::filesystem::remove("game/STATIC/U7MAP");
         MakeFifo("game/STATIC/U7MAP");
       },
       kViewer,
       {},
       kPlay,
       255,
       kFatal + "111, Map read error\n",
       kResourceCopy},
      {"a device node as the chunk file",
       [] {
         std::filesystem::remove("game/STATIC/U7CHUNKS");
         MakeDeviceNode("game/STATIC/U7CHUNKS");
       },
       kViewer,
       {},
       kPlay,
       255,
       kFatal + "112, Chunk read error\n",
       kResourceCopy},
      {"a FIFO as a loose pointer image: the record is taken",
       [] { MakeFifo("mp.pcx"); },
       kViewer,
       {},
       kPlay,
       0,
       "",
       kResourceCopy},
      {"a device node as a loose palette: the record is taken",
       [] { MakeDeviceNode("u7pal.pal"); },
       kViewer,
       {},
       kPlay,
       0,
       "",
       kResourceCopy},
      // Input without end.
      {"a line of 16 MB at the prompt",
       [] {},
       kViewer,
       {},
       kEndlessBytes + "\n" + kPlay,
       0,
       "That path is too long: at most 237 characters. Enter a shorter one:\n",
       kResourceCopy,
       {},
       true},
      {"16 MB of keys in the view",
       [] {},
       kViewer,
       {},
       kPlay + kEndlessBytes,
       0,
       "",
       kResourceCopy,
       {},
       true},
      // The game directory.
      {"a game directory that does not exist",
       [] {},
       kViewer,
       {},
       "nowhere\n0",
       255,
       kFatal + "142, No shapes.vga file!\n",
       kResourceCopy},
      {"an empty game path",
       [] {},
       kViewer,
       {},
       "\n0",
       255,
       kFatal + "142, No shapes.vga file!\n",
       kResourceCopy},
      {"no shape file",
       remove("game/STATIC/SHAPES.VGA"),
       kViewer,
       {},
       kPlay,
       255,
       kFatal + "142, No shapes.vga file!\n",
       kResourceCopy},
      {"no map file",
       remove("game/STATIC/U7MAP"),
       kViewer,
       {},
       kPlay,
       255,
       kFatal + "111, Map read error\n",
       kResourceCopy},
      {"no chunk file",
       remove("game/STATIC/U7CHUNKS"),
       kViewer,
       {},
       kPlay,
       255,
       kFatal + "112, Chunk read error\n",
       kResourceCopy},
      {"a shape file cut inside its table",
       [] { Cut("game/STATIC/SHAPES.VGA", 200); },
       kViewer,
       {},
       kPlay,
       0,
       "",
       kResourceCopy},
      {"a shape file cut inside a frame",
       [] { Cut("game/STATIC/SHAPES.VGA", 128 + 8 * 160 + 70); },
       kViewer,
       {},
       kPlay,
       0,
       "",
       kResourceCopy},
      {"map and chunk files cut short",
       [] {
         Cut("game/STATIC/U7MAP", 3);
         Cut("game/STATIC/U7CHUNKS", 700);
       },
       kViewer,
       {},
       kPlay,
       0,
       "",
       kResourceCopy},
      // Loose resource files, which are taken before the database's records.
      {"a pointer image cut after its header",
       [] { WriteFileBytes("mp.pcx", PcxBytes().substr(0, 131)); },
       kViewer,
       {},
       kPlay,
       0,
       ""},
      {"a pointer image with a header cut short",
       [] { WriteFileBytes("mp.pcx", PcxBytes().substr(0, 60)); },
       kViewer,
       {},
       kPlay,
       1,
       "memory allocation error\nInvolving: Data\n"},
      {"a pointer image with a huge window",
       [] { WriteFileBytes("mp.pcx", PcxBytes(32767, 32767, std::string(16, '\x05'))); },
       kViewer,
       {},
       kPlay,
       1,
       "memory allocation error\nInvolving: Data\n"},
      {"a pointer image that is no PCX",
       [] { WriteFileBytes("mp.pcx", std::string(300, 'x')); },
       kViewer,
       {},
       kPlay,
       1,
       "memory allocation error\nInvolving: Data\n"},
      {"a palette file of 3 bytes",
       [] { WriteFileBytes("u7pal.pal", "\x46\x3f\x00"); },
       kViewer,
       {},
       kPlay,
       0,
       "",
       kResourceCopy},
      {"an empty palette file",
       [] { WriteFileBytes("u7pal.pal", ""); },
       kViewer,
       {},
       kPlay,
       0,
       "",
       kResourceCopy},
      {"a transparency table of 1 byte",
       [] { WriteFileBytes("d7ozava.dat", "\x07"); },
       kViewer,
       {},
       kPlay,
       0,
       "",
       kResourceCopy},
      // vantrel-tool with wrong arguments or files.
      {"no command", [] {}, kTool, {}, "", 2, "usage: vantrel-tool <command>"},
      {"an unknown command",
       [] {},
       kTool,
       {"frobnicate"},
       "",
       2,
       "vantrel-tool: 'frobnicate' is not a command"},
      {"db without a command", [] {}, kTool, {"db"}, "", 2, "usage: vantrel-tool db <command>"},
      {"db add without a database", [] {}, kTool, {"db", "add"}, "", 2, "which database?"},
      {"db add without a file",
       [] {},
       kTool,
       {"db", "add", "vantrel.tdb"},
       "",
       2,
       "expected DATABASE FILE"},
      {"db add with a kind of 300",
       [] { WriteFileBytes("x.bin", "x"); },
       kTool,
       {"db", "add", "vantrel.tdb", "x.bin", "--kind", "300"},
       "",
       2,
       "KIND must be a number from 0 to 255"},
      {"db add with an unknown option",
       [] {},
       kTool,
       {"db", "add", "vantrel.tdb", "x", "--frob"},
       "",
       2,
       "unknown option --frob"},
      {"db list of a missing database",
       [] {},
       kTool,
       {"db", "list", "none.tdb"},
       "",
       1,
       "there is no database 'none.tdb'"},
      {"db list of a foreign file",
       database("not a database"),
       kTool,
       {"db", "list", "vantrel.tdb"},
       "",
       1,
       kFatal + "2, Not a Torvik VL Database file\n"},
      {"db list of a cut database",
       database(ResourceDatabase().substr(0, 13 + 27 * 3)),
       kTool,
       {"db", "list", "vantrel.tdb"},
       "",
       0,
       "d7ozava.dat"},
      {"db add of a missing file",
       [] {},
       kTool,
       {"db", "add", "vantrel.tdb", "missing.bin"},
       "",
       1,
       "cannot read 'missing.bin'"},
      {"db add with a name of 13 characters",
       [] { WriteFileBytes("x.bin", "x"); },
       kTool,
       {"db", "add", "vantrel.tdb", "x.bin", "--name", "thirteen.char"},
       "",
       1,
       "is longer than 12 characters"},
      {"db add to a database of a long file name",
       [] { WriteFileBytes("x.bin", "x"); },
       kTool,
       {"db", "add", "a-long-name.tdb", "x.bin"},
       "",
       1,
       "is longer than 12 characters"},
      {"db add when the temporary file cannot be made",
       [] { WriteFileBytes("x.bin", "x"); },
       kTool,
       {"db", "add", "vantrel.tdb", "x.bin"},
       "",
       1,
       kFatal + "4, Error Updating Database\n",
       {},
       {"VANTREL_FAULT_FAIL_AT=1"}},
      {"db delete of a record that is not there",
       [] {},
       kTool,
       {"db", "delete", "vantrel.tdb", "3"},
       "",
       1,
       "there is no record 3 (the database holds 3)"},
      {"db delete of a name that is not there",
       [] {},
       kTool,
       {"db", "delete", "vantrel.tdb", "nothing"},
       "",
       1,
       "there is no record called 'nothing'"},
      {"db extract of a record named as a path",
       [] {
         StoredDatabase db;
         db.versions = std::string("TorvikLib\x01\x00", 11);
         db.records = {RecordAsStored("../escape", 0, "data", "")};
         WriteFileBytes("vantrel.tdb", StoredBytes(db));
       },
       kTool,
       {"db", "extract", "vantrel.tdb", "0"},
       "",
       1,
       "the record's name '../escape' is no plain file name here; give the file with -o"},
      {"db create of a database that exists",
       [] {},
       kTool,
       {"db", "create", "vantrel.tdb"},
       "",
       1,
       "'vantrel.tdb' exists already"},
      {"transtable of a missing palette",
       [] {},
       kTool,
       {"transtable", "none.pal"},
       "",
       1,
       "cannot read the palette 'none.pal'"},
      {"transtable without a palette",
       [] {},
       kTool,
       {"transtable"},
       "",
       2,
       "usage: vantrel-tool transtable"},
      {"transtable of a 3-byte palette",
       [] { WriteFileBytes("p.pal", "\x01\x02\x03"); },
       kTool,
       {"transtable", "p.pal"},
       "",
       0,
       "Making transparency table...",
       {"d7ozava.dat"}},
      {"resources into a FIFO",
       [] { MakeFifo("out.tdb"); },
       kTool,
       {"resources", "--quiet", "-o", "out.tdb"},
       "",
       1,
       "vantrel-tool resources: 'out.tdb' is not a regular file; it is left as it is"},
      {"resources into a device node",
       [] { MakeDeviceNode("null"); },
       kTool,
       {"resources", "--quiet", "-o", "null"},
       "",
       1,
       "vantrel-tool resources: 'null' is not a regular file; it is left as it is"},
      {"resources into a symbolic link",
       [] { std::filesystem::create_symlink("vantrel.tdb", "link.tdb"); },
       kTool,
       {"resources", "--quiet", "-o", "link.tdb"},
       "",
       1,
       "vantrel-tool resources: 'link.tdb' is a symbolic link; it is left as it is"},
      {"db extract into the database itself",
       [] {},
       kTool,
       {"db", "extract", "vantrel.tdb", "0", "-o", "./vantrel.tdb"},
       "",
       1,
       "'./vantrel.tdb' is the database itself; it is not overwritten"},
      // The game's objects and people.
      {"a U7IREG container never closed, drawn",
       [] {
         WriteStartFiles({{"U7IREG00", UnclosedContainer()}});
       },
       kTool,
       {"map", "game", "-o", "out.png", "--game-objects", "--quiet"},
       "",
       1,
       "'game/STATIC/INITGAME.DAT' holds a U7IREG00 that ends inside a container (shape 3 at 1, "
       "2), whose contents have no end mark"},
      {"a U7IREG container never closed, listed",
       [] {
         WriteStartFiles({{"U7IREG00", UnclosedContainer()}});
       },
       kTool,
       {"objects", "game"},
       "",
       1,
       "holds a U7IREG00 that ends inside a container"},
      {"U7IREG files together larger than a world's objects can be",
       [] {
         const std::string nothing(17u << 20, '\0');  // end marks alone
         WriteStartFiles({{"U7IREG00", nothing}, {"U7IREG01", nothing}});
       },
       kTool,
       {"objects", "game"},
       "",
       1,
       "'game/STATIC/INITGAME.DAT' holds U7IREG files of more than the 32 MB that a world's game "
       "objects can justify"},
      {"NPC.DAT counting more people than it holds",
       [] {
         std::string npcs = OnePersonWithAnInventory();
         npcs[1] = '\x01';  // 257 people
         WriteStartFiles({{"NPC.DAT", npcs}});
       },
       kTool,
       {"npcs", "game"},
       "",
       1,
       "'game/STATIC/INITGAME.DAT' holds a NPC.DAT that claims 257 people, more than its 129 "
       "bytes can hold"},
      {"an inventory never ended",
       [] {
         std::string npcs = OnePersonWithAnInventory();
         npcs.pop_back();
         WriteStartFiles({{"NPC.DAT", npcs}});
       },
       kTool,
       {"npcs", "game"},
       "",
       1,
       "holds a NPC.DAT that has in the inventory of person 0: ends inside the list that begins "
       "at byte 121, which has no end mark"},
      {"SCHEDULE.DAT giving a person entries past its end",
       [] {
         std::string days = ScheduleFileBytes({{}, {{1, 2, 3, 4, 0, 0x7F}}}, false);
         days[6] = '\x09';
         WriteStartFiles({{"NPC.DAT", OnePersonWithAnInventory()}, {"SCHEDULE.DAT", days}});
       },
       kTool,
       {"npcs", "game"},
       "",
       1,
       "holds a SCHEDULE.DAT that gives person 1 entries 0 to 9, but holds 1 entries"},
      // A name from the files that a spreadsheet would run as a formula is
      // written as text.
      {"a person named as a spreadsheet formula, listed as CSV",
       [] {
         std::vector<PersonRecord> people(1);
         people[0].name = "=HYPERLINK(\"x\")";  // 16 bytes at most
         WriteStartFiles({{"NPC.DAT", PeopleFileBytes(people, false)}});
       },
       kTool,
       {"npcs", "game", "--format", "csv"},
       "",
       0,
       "\"'=HYPERLINK(\"\"x\"\")\""},
      {"TEXT.FLX with a name past its end",
       [] {
         std::string names = NamesFileBytes({"a/key//s"});
         names[0x80 + 7] = '\x7F';
         WriteFileBytes("game/STATIC/TEXT.FLX", names);
         WriteStartFiles({});
       },
       kTool,
       {"objects", "game"},
       "",
       1,
       "'game/STATIC/TEXT.FLX' has entry 0 of "},
      // npcs reads neither the shapes' pictures nor the objects of the map.
      {"npcs over a damaged SHAPES.VGA",
       [] {
         std::vector<PersonRecord> people(1);
         people[0].name = "Iolo";
         WriteStartFiles({{"NPC.DAT", PeopleFileBytes(people, false)}});
         WriteFileBytes("game/STATIC/SHAPES.VGA", "no Flex archive");
       },
       kTool,
       {"npcs", "game"},
       "",
       0,
       "Iolo"},
      {"npcs over a U7IFIX00 cut short",
       [] {
         std::vector<PersonRecord> people(1);
         people[0].name = "Iolo";
         WriteStartFiles({{"NPC.DAT", PeopleFileBytes(people, false)}});
         WriteFileBytes("game/STATIC/U7IFIX00", "short");
       },
       kTool,
       {"npcs", "game"},
       "",
       0,
       "Iolo"},
      // The drawn web map answers from what objects reads: a damaged file of
      // it is refused, not written into a page whose answers are dead.
      {"webmap over a TEXT.FLX with a name past its end",
       [] {
         std::string names = NamesFileBytes({"a/key//s"});
         names[0x80 + 7] = '\x7F';
         WriteFileBytes("game/STATIC/TEXT.FLX", names);
         WriteStartFiles({});
       },
       kTool,
       {"webmap", "game", "-o", "out", "--quiet"},
       "",
       1,
       "'game/STATIC/TEXT.FLX' has entry 0 of "},
      {"webmap over an INITGAME.DAT that is no archive",
       [] {
         WriteStartFiles({});
         WriteFileBytes("game/STATIC/INITGAME.DAT", "not an archive of the game's files");
       },
       kTool,
       {"webmap", "game", "-o", "out", "--quiet"},
       "",
       1,
       "game/STATIC/INITGAME.DAT"},
      {"webmap over an NPC.DAT counting more people than it holds",
       [] {
         std::string npcs = OnePersonWithAnInventory();
         npcs[1] = '\x01';
         WriteStartFiles({{"NPC.DAT", npcs}});
       },
       kTool,
       {"webmap", "game", "-o", "out", "--quiet"},
       "",
       1,
       "holds a NPC.DAT that claims 257 people"},
      {"demo-world without a directory",
       [] {},
       kTool,
       {"demo-world"},
       "",
       2,
       "vantrel-tool demo-world: which directory?"},
      // demo-world writes only into a game folder that is new, empty or its own.
      {"demo-world into a game installation",
       [] { WriteFileBytes("game/STATIC/TEXT.FLX", "the game's own texts"); },
       kTool,
       {"demo-world", "game"},
       "",
       1,
       "game/STATIC holds files that demo-world did not write (SHAPES.VGA among them)"},
      {"demo-world over a link planted under a game file's name",
       [] {
         WriteFileBytes("elsewhere.dat", "someone else's file");
         std::filesystem::create_directories("w/STATIC");
         std::filesystem::create_symlink("../../elsewhere.dat", "w/STATIC/U7MAP");
       },
       kTool,
       {"demo-world", "w"},
       "",
       1,
       "w/STATIC/U7MAP is a symbolic link; demo-world never writes through one"},
      {"demo-world into a game folder that is a link",
       [] { std::filesystem::create_directory_symlink("game/STATIC", "STATIC"); },
       kTool,
       {"demo-world", "."},
       "",
       1,
       "./STATIC is a symbolic link; demo-world never writes through one"},
      {"demo-world onto a FIFO under a game file's name",
       [] {
         std::filesystem::create_directories("w/STATIC");
         MakeFifo("w/STATIC/U7CHUNKS");
       },
       kTool,
       {"demo-world", "w"},
       "",
       1,
       "w/STATIC/U7CHUNKS is not a regular file"},
      // What the world costs stays bounded by what its files justify.
      {"20,000 objects on one tile",
       WriteWorld([](GameWorld* w) {
         w->fixed_objects[0].assign(20000, FixedObjectRecord{0, 5, 5, 0, 150, 0});
       }),
       kTool,
       {"map", "game", "-o", "out.png", "--chunk", "0,0", "--quiet"},
       "",
       0,
       "",
       {"out.png"},
       {},
       false,
       200},
      {"a frame claiming 2047 x 2047 pixels for 4 of them",
       WriteWorld([](GameWorld* w) {
         ShapeFrame huge{2047, 2047, 1023, 1023, std::vector<std::uint8_t>(2047 * 2047, 0)};
         for (int corner : {0, 2046, 2047 * 2046, 2047 * 2047 - 1})
           huge.pixels[static_cast<std::size_t>(corner)] = 40;
         w->shapes[150] = ObjectShapeRecord({huge});
         w->fixed_objects[0] = {FixedObjectRecord{0, 5, 5, 0, 150, 0}};
       }),
       kTool,
       {"map", "game", "-o", "out.png", "--superchunk", "0", "--quiet"},
       "",
       0,
       "",
       {"out.png"},
       {},
       false,
       150},
      {"a shape of 2,000,000 frames that are one",
       WriteWorld([](GameWorld* w) { w->shapes[150] = SharedFrameRecord(2000000); }),
       kTool,
       {"map", "game", "-o", "out.png", "--quiet"},
       "",
       1,
       "has a damaged shape 150: has 2000000 frames, more than the file's size can account for",
       {},
       {},
       false,
       100},
      {"a shape of 40,000 frames that are one of 40,000 spans",
       WriteWorld([](GameWorld* w) {
         w->shapes[150] = SharedFrameRecord(40000, 40000);
         w->fixed_objects[0] = {FixedObjectRecord{0, 5, 5, 0, 150, 39999}};
       }),
       kTool,
       {"map", "game", "-o", "out.png", "--chunk", "0,0", "--quiet"},
       "",
       0,
       "",
       {"out.png"},
       {},
       false,
       100},
      {"a SHAPES.VGA of 60 MB whose 6,900,000 frames are one",
       [] {
         GameWorld world = ObjectWorld();
         world.shapes[150] = SharedFrameRecord(6900000);
         WriteGameDirectory("game", world);
         // Bytes past the entries raise what the file's size accounts for.
         std::filesystem::resize_file("game/STATIC/SHAPES.VGA", 60000000);
       },
       kTool,
       {"map", "game", "-o", "out.png", "--quiet"},
       "",
       1,
       "SHAPES.VGA' has a damaged shape 150: has 6900000 frames, more than what is left of the "
       "512 MiB that reading the world may take",
       {},
       {},
       false,
       150},
      {"65,536 chunk patterns of 129 terrain objects each",
       [] {
         GameWorld world = ObjectWorld();
         ChunkPattern pattern = FilledPattern(TileWord(0, 0));
         for (std::size_t t = 0; t < 129; ++t)
           pattern[t] = TileWord(150, 0);
         world.chunks.assign(65536, pattern);
         WriteGameDirectory("game", world);
       },
       kTool,
       {"map", "game", "-o", "out.png", "--chunk", "0,0", "--quiet"},
       "",
       0,
       "",
       {"out.png"},
       {},
       false,
       250},
      {"three U7IFIX files of 32 MB",
       [] {
         WriteGameDirectory("game", ObjectWorld());
         const std::string file = FlexArchive("fixed", {std::string(32 << 20, '\0')});
         for (const char* name : {"U7IFIX00", "U7IFIX01", "U7IFIX02"})
           WriteFileBytes(std::string("game/STATIC/") + name, file);
       },
       kTool,
       {"map", "game", "-o", "out.png", "--quiet"},
       "",
       1,
       "U7IFIX01' would take the reading past the 512 MiB that reading a world may take",
       {},
       {},
       false,
       300},
      {"webmap on 64 threads",
       WriteWorld([](GameWorld*) {}),
       kTool,
       {"webmap", "game", "-o", "map", "--threads", "64", "--quiet"},
       "",
       0,
       "",
       {"map"},
       {},
       false,
       400},
      // What the world holds is told, not drawn wrong.
      {"a shape file without entries",
       [] { WriteFileBytes("game/STATIC/SHAPES.VGA", FlexArchive("shapes", {})); },
       kTool,
       {"map", "game", "-o", "out.png"},
       "",
       1,
       "game/STATIC/SHAPES.VGA' holds no shapes, so nothing of the world can be drawn"},
      {"no PALETTES.FLX for map",
       [] {},
       kTool,
       {"map", "game", "-o", "out.png"},
       "",
       1,
       "vantrel-tool map: there is no STATIC/PALETTES.FLX in 'game'"},
      {"no PALETTES.FLX for webmap",
       [] {},
       kTool,
       {"webmap", "game", "-o", "map"},
       "",
       1,
       "vantrel-tool webmap: there is no STATIC/PALETTES.FLX in 'game'"},
      {"--palette 1 of day, junk and night",
       WritePalettes({PaletteBytes(768), "junk", PaletteBytes(768)}),
       kTool,
       {"map", "game", "-o", "out.png", "--palette", "1"},
       "",
       1,
       "PALETTES.FLX' has an entry 1 of 4 bytes, fewer than a palette's 768"},
      {"--palette 2 of day, junk and night",
       WritePalettes({PaletteBytes(768), "junk", PaletteBytes(768)}),
       kTool,
       {"map", "game", "-o", "out.png", "--palette", "2", "--chunk", "0,0", "--quiet"},
       "",
       0,
       "",
       {"out.png"}},
      {"a PALETTES.FLX of 131,072 entries, all but the day palette empty",
       WritePalettes([] {
         std::vector<std::string> entries(131072);
         entries[0] = PaletteBytes(768);
         return entries;
       }()),
       kTool,
       {"map", "game", "-o", "out.png", "--chunk", "0,0", "--quiet"},
       "",
       0,
       "",
       {"out.png"},
       {},
       false,
       60},
      {"--palette 255 of a PALETTES.FLX whose entries but the first are empty",
       WritePalettes([] {
         std::vector<std::string> entries(131072);
         entries[0] = PaletteBytes(768);
         return entries;
       }()),
       kTool,
       {"map", "game", "-o", "out.png", "--palette", "255"},
       "",
       1,
       "PALETTES.FLX' has an empty entry 255 where a palette belongs"},
      {"a damaged entry 0 before a night palette, for map",
       WritePalettes({"junk", PaletteBytes(768)}),
       kTool,
       {"map", "game", "-o", "out.png"},
       "",
       1,
       "PALETTES.FLX' has an entry 0 of 4 bytes, fewer than a palette's 768"},
      {"a damaged entry 0 before a night palette, for resources",
       WritePalettes({"junk", PaletteBytes(768)}),
       kTool,
       {"resources", "--game", "game", "-o", "new.tdb"},
       "",
       1,
       "PALETTES.FLX' has an entry 0 of 4 bytes, fewer than a palette's 768"},
      // What the user owns is never lost.
      {"map over a file the user could not write",
       [] {
         WriteGameDirectory("game", ObjectWorld());
         WriteFileBytes("theirs.png", "root's picture");
         std::filesystem::permissions("theirs.png", std::filesystem::perms(0444));
         std::filesystem::permissions(".", std::filesystem::perms::all);
       },
       kTool,
       {"map", "game", "-o", "theirs.png", "--chunk", "0,0"},
       "",
       1,
       "'theirs.png' is not writable for you; it is left as it is",
       {},
       {},
       false,
       0,
       kAsOtherUser},
      {"map over the game's own shapes",
       WriteWorld([](GameWorld*) {}),
       kTool,
       {"map", "game", "-o", "game/STATIC/SHAPES.VGA", "--chunk", "0,0"},
       "",
       1,
       "'game/STATIC/SHAPES.VGA' would be written into game/STATIC, whose files the run reads"},
      {"map into the saved game it reads",
       WriteWorld([](GameWorld*) { std::filesystem::create_directory("saved"); }),
       kTool,
       {"map", "game", "--game-objects=saved", "-o", "saved/out.png", "--chunk", "0,0"},
       "",
       1,
       "'saved/out.png' would be written into saved, whose files the run reads"},
      // Nothing is written inside a folder the run reads, at any depth, nor
      // over a file it reads.
      {"resources over the game's own palettes it reads",
       [] { WriteGameDirectory("game", ObjectWorld()); },
       kTool,
       {"resources", "--game", "game", "-o", "game/STATIC/PALETTES.FLX"},
       "",
       1,
       "'game/STATIC/PALETTES.FLX' would be written into game/STATIC, whose files the run reads"},
      {"map of map 1 over its own U7MAP",
       [] {
         WriteGameDirectory("game", ObjectWorld());
         std::filesystem::create_directories("game/STATIC/map01");
         std::filesystem::copy("game/STATIC/U7MAP", "game/STATIC/map01/U7MAP");
       },
       kTool,
       {"map", "game", "--map", "1", "-o", "game/STATIC/map01/U7MAP", "--chunk", "0,0"},
       "",
       1,
       "'game/STATIC/map01/U7MAP' would be written into game/STATIC, whose files the run reads"},
      {"map into a map folder of the saved game it reads",
       [] {
         WriteGameDirectory("game", ObjectWorld());
         WriteFileBytes("saved/U7IREG00", std::string(1, '\0'));
         WriteFileBytes("saved/map01/U7IREG00", std::string(1, '\0'));
       },
       kTool,
       {"map", "game", "--game-objects=saved", "-o", "saved/map01/out.png", "--chunk", "0,0"},
       "",
       1,
       "'saved/map01/out.png' would be written into saved, whose files the run reads"},
      {"webmap into a map folder of STATIC without --map",
       [] {
         WriteGameDirectory("game", ObjectWorld());
         std::filesystem::create_directories("game/STATIC/map01/web");
       },
       kTool,
       {"webmap", "game", "-o", "game/STATIC/map01/web"},
       "",
       1,
       "'game/STATIC/map01/web' would be written into game/STATIC, whose files the run reads"},
      {"map into a mod's patch folder",
       [] {
         WriteGameDirectory("game", ObjectWorld());
         std::filesystem::create_directories("game/mods/m/patch/deep");
       },
       kTool,
       {"map", "game", "--mod", "m", "-o", "game/mods/m/patch/deep/out.png", "--chunk", "0,0"},
       "",
       1,
       "'game/mods/m/patch/deep/out.png' would be written into game/mods/m/patch, whose files the "
       "run reads"},
      {"map over a hard link to a file of a map folder",
       [] {
         WriteGameDirectory("game", ObjectWorld());
         std::filesystem::create_directories("game/STATIC/map01");
         WriteFileBytes("game/STATIC/map01/U7IFIX00", "fixed");
         std::filesystem::create_hard_link("game/STATIC/map01/U7IFIX00", "out.png");
       },
       kTool,
       {"map", "game", "-o", "out.png", "--chunk", "0,0"},
       "",
       1,
       "'out.png' is game/STATIC/map01/U7IFIX00, which the run reads"},
      {"webmap over a map folder holding the user's photos",
       [] {
         WriteGameDirectory("game", ObjectWorld());
         WriteEarlierMap("map");
         WriteFileBytes("map/roofs/7/3/holiday.jpg", "a photo");
       },
       kTool,
       {"webmap", "game", "-o", "map"},
       "",
       1,
       "'map' holds roofs/7/3/holiday.jpg, which is not part of a web map; it is left as it is"},
      {"webmap onto a link to an earlier map",
       [] {
         WriteGameDirectory("game", ObjectWorld());
         WriteEarlierMap("map");
         std::filesystem::create_directory_symlink("map", "link");
       },
       kTool,
       {"webmap", "game", "-o", "link"},
       "",
       1,
       "'link' is a symbolic link; name the folder itself"},
      {"webmap onto an empty mount point",
       [] {
         WriteGameDirectory("game", ObjectWorld());
         std::filesystem::create_directory("mnt");
       },
       kTool,
       {"webmap", "game", "-o", "mnt"},
       "",
       1,
       "'mnt' is a mount point, which a finished map cannot be put in place of",
       {},
       {},
       false,
       0,
       kEmptyMount,
       {},
       [] { return std::system("unshare --mount true 2>/dev/null") == 0; }},
      {"a dead map run's temporary file",
       [] {
         WriteGameDirectory("game", ObjectWorld());
         PlantLeftover(".out.png.vantrel-999999-0.tmp", false, false)();
       },
       kTool,
       {"map", "game", "-o", "out.png", "--chunk", "0,0", "--quiet"},
       "",
       0,
       "",
       {"out.png"},
       {},
       false,
       0,
       {},
       {".out.png.vantrel-999999-0.tmp"}},
      {"a live map run's temporary file",
       [] {
         WriteGameDirectory("game", ObjectWorld());
         PlantLeftover(".out.png.vantrel-1-0.tmp", false, true)();
       },
       kTool,
       {"map", "game", "-o", "out.png", "--chunk", "0,0", "--quiet"},
       "",
       0,
       "",
       {"out.png"}},
      {"a dead webmap run's folder",
       [] {
         WriteGameDirectory("game", ObjectWorld());
         PlantLeftover(".map.vantrel-999999-AbCdEf", true, false)();
       },
       kTool,
       {"webmap", "game", "-o", "map", "--quiet"},
       "",
       0,
       "",
       {"map"},
       {},
       false,
       0,
       {},
       {".map.vantrel-999999-AbCdEf/roofs/tile.png"}},
      {"a live webmap run's folder",
       [] {
         WriteGameDirectory("game", ObjectWorld());
         PlantLeftover(".map.vantrel-1-AbCdEf", true, true)();
       },
       kTool,
       {"webmap", "game", "-o", "map"},
       "",
       1,
       "another vantrel-tool webmap (process 1) is writing 'map'; this one leaves it to that run"},
      {"a dead demo-world run's file",
       [] {
         ASSERT_EQ(RunProgram({ToolProgram(), "demo-world", "w"}).status, 0);
         WriteFileBytes("w/STATIC/.U7IREG00.vantrel-999999-0.tmp", "half a map");
       },
       kTool,
       {"demo-world", "w"},
       "",
       0,
       "Wrote the demo world into w/STATIC",
       {},
       {},
       false,
       0,
       {},
       {"w/STATIC/.U7IREG00.vantrel-999999-0.tmp"}},
      {"webmap at a file size limit",
       WriteWorld([](GameWorld*) {}),
       kTool,
       {"webmap", "game", "-o", "map", "--quiet"},
       "",
       1,
       "File too large",
       {},
       {},
       false,
       0,
       kSmallFileLimit},
      {"demo-world at a file size limit",
       [] {},
       kTool,
       {"demo-world", "w"},
       "",
       1,
       "vantrel-tool demo-world: cannot write the game files into w/STATIC: File too large",
       {"w/STATIC/DEMOWRLD.TXT"},
       {},
       false,
       0,
       kSmallFileLimit},
      {"map into a name of 250 bytes",
       WriteWorld([](GameWorld*) {}),
       kTool,
       {"map", "game", "-o", kLongName, "--chunk", "0,0", "--quiet"},
       "",
       0,
       "",
       {kLongName}},
      {"map to standard output",
       WriteWorld([](GameWorld*) {}),
       kTool,
       {"map", "game", "-o", "-", "--chunk", "0,0"},
       "",
       0,
       "\x89PNG\r\n\x1a\n"},
      {"webmap to standard output",
       WriteWorld([](GameWorld*) {}),
       kTool,
       {"webmap", "game", "-o", "-"},
       "",
       2,
       "vantrel-tool webmap: a web map is a folder of files; it cannot go to standard output"},
      {"demo-world in Exult's layout beside a patch folder that is a link",
       [] {
         std::filesystem::create_directories("w");
         std::filesystem::create_directory_symlink("..", "w/patch");
       },
       kTool,
       {"demo-world", "w", "--layout", "exult"},
       "",
       1,
       "w/patch is a symbolic link; demo-world never writes through one; nothing was written"},
      // Exult's files: saved games, ZIP archives, extended records, patch folders.
      {"a saved game whose member claims more than its bytes can give (a ZIP bomb)",
       WithSave(ClaimingSize(SavedGame({{"u7ireg00", std::string(2000, '\0')}}), "u7ireg00",
                             0xFFFFFF00u)),
       kTool, kMapSave, "", 1,
       "'save.sav' has a member 'u7ireg00' that claims 4294967040 bytes from"},
      {"a saved game whose members claim more in all than a game can justify", WithSave([] {
         std::vector<std::pair<std::string, std::string>> files;
         for (int m = 0; m < 6; ++m)
           files.emplace_back("u7ireg0" + std::to_string(m), Noise(100000, m));
         std::string zip = SavedGame(files);
         for (int m = 0; m < 6; ++m)
           zip = ClaimingSize(zip, "u7ireg0" + std::to_string(m), 100000000);
         return zip;
       }()),
       kTool, kMapSave, "", 1,
       "bytes in all left of the 512 MiB that reading a world may take (at 'u7ireg05')"},
      {"a saved game's member whose name leads out of its folder",
       WithSave(Renamed(SavedGame({{"ABCu7ireg00", "x"}}), "ABCu7ireg00", "../u7ireg00")), kTool,
       kMapSave, "", 1,
       "'save.sav' has a member '../u7ireg00' whose name leads out of its folder or nowhere"},
      {"a saved game's member of an absolute name",
       WithSave(Renamed(SavedGame({{"Xu7ireg00", "x"}}), "Xu7ireg00", "/u7ireg00")), kTool,
       kMapSave, "", 1, "'save.sav' has a member '/u7ireg00' with an absolute name"},
      {"a saved game with two members of one name",
       WithSave(SavedGame({{"u7ireg00", "x"}, {"U7IREG00", "y"}})), kTool, kMapSave, "", 1,
       "'save.sav' has two members called 'U7IREG00' (case aside)"},
      {"a saved game's member cut short",
       WithSave(ClaimingSize(SavedGame({{"u7ireg00", Noise(2000, 7)}}), "u7ireg00", 2100)), kTool,
       kMapSave, "", 1, "'save.sav' has a member 'u7ireg00' cut short: 2000 of its 2100 bytes"},
      {"a saved game's packed member whose file is cut short",
       WithSave(SavedGame({{"GAMEDAT", std::string("u7ireg00\0\0\0\0\x88\x13\0\0", 16) +
                                           std::string(10, '\x02')}})),
       kTool, kMapSave, "", 1,
       "'save.sav' has a member 'GAMEDAT' whose file u7ireg00 of 5000 bytes is cut short"},
      {"a game's own saved game cut short",
       WithSave(InitGameBytes({{"U7IREG00", std::string(40, '\x02')}}).substr(0, 150)), kTool,
       kMapSave, "", 1,
       "'save.sav' has entry 0 of 53 bytes from byte 136, past the end of the file"},
      {"a saved game that is neither a Flex nor a ZIP archive", WithSave("hello, world"), kTool,
       kMapSave, "", 1, "'save.sav' is neither a Flex of files nor a ZIP archive"},
      {"a GAMEDAT folder without U7IREGnn files",
       [] {
         WriteFileBytes("game/STATIC/TFA.DAT", std::string(3 * 1024, '\0'));
         WriteFileBytes("gamedat/NPC.DAT", "people");
       },
       kTool,
       {"map", "game", "-o", "out.png", "--game-objects", "gamedat"},
       "",
       1,
       "'gamedat' holds no U7IREGnn file: it is not a saved game of this world"},
      // A saved game is read one way by every command and the page: two
      // files of one name, wherever each lies, and names no file has are
      // refused.
      {"a saved game with an npc.dat member and another NPC.DAT packed in its GAMEDAT",
       WithSave(SavedGame({{"npc.dat", "people"},
                           {"GAMEDAT", Packed({{"U7IREG00", std::string(1, '\0')},
                                               {"NPC.DAT", "other people"}})}})),
       kTool,
       {"npcs", "game", "--game-objects", "save.sav"},
       "",
       1,
       "'save.sav' holds NPC.DAT twice: its member 'npc.dat' and NPC.DAT in its member 'GAMEDAT' "
       "(case aside)"},
      {"a game's own saved game with an entry named '..'",
       WithSave(InitGameBytes({{"U7IREG00", std::string(1, '\0')}, {"..", "x"}})), kTool, kMapSave,
       "", 1, "'save.sav' has an entry '.' whose name no file of a game has"},
      {"a game's own saved game with an entry without a name",
       WithSave(InitGameBytes({{"U7IREG00", std::string(1, '\0')}, {"", "x"}})), kTool, kMapSave,
       "", 1, "'save.sav' has an entry '' whose name no file of a game has"},
      {"a GAMEDAT folder with npc.dat and NPC.DAT",
       [] {
         WriteFileBytes("game/STATIC/TFA.DAT", std::string(3 * 1024, '\0'));
         WriteFileBytes("gamedat/U7IREG00", std::string(1, '\0'));
         WriteFileBytes("gamedat/NPC.DAT", "people");
         WriteFileBytes("gamedat/npc.dat", "other people");
       },
       kTool,
       {"npcs", "game", "--game-objects", "gamedat"},
       "",
       1,
       "'gamedat' holds npc.dat twice: its file NPC.DAT and its file npc.dat (case aside)"},
      // A saved game that holds no game objects is refused by every command.
      {"objects of an empty folder as the saved game",
       [] {
         WriteStartFiles({});
         std::filesystem::create_directory("gamedat");
       },
       kTool,
       {"objects", "game", "--game-objects", "gamedat"},
       "",
       1,
       "'gamedat' holds no U7IREGnn file: it is not a saved game of this world"},
      {"npcs of STATIC named as the saved game",
       [] { WriteStartFiles({}); },
       kTool,
       {"npcs", "game", "--game-objects", "game/STATIC"},
       "",
       1,
       "'game/STATIC' holds no U7IREGnn file: it is not a saved game of this world"},
      {"objects of an empty ZIP as the saved game",
       [] {
         WriteStartFiles({});
         WriteFileBytes("save.sav", SavedGame({}));
       },
       kTool,
       {"objects", "game", "--game-objects", "save.sav"},
       "",
       1,
       "'save.sav' holds no U7IREGnn file: it is not a saved game of this world"},
      // One reading budget for every command, charged before anything is
      // unpacked, naming the file that would pass it.
      {"files packed in a GAMEDAT member past the reading's budget, drawn",
       WithSave(PastTheBudgetSave()),
       kTool,
       kMapSave,
       "",
       1,
       "in its member 'GAMEDAT' of 58720256 bytes that would take the reading past the 512 MiB "
       "that reading a world may take",
       {},
       {},
       false,
       700},
      {"files packed in a GAMEDAT member past the reading's budget, listed",
       WithSave(PastTheBudgetSave()),
       kTool,
       {"objects", "game", "--game-objects", "save.sav"},
       "",
       1,
       "in its member 'GAMEDAT' of 58720256 bytes that would take the reading past the 512 MiB "
       "that reading a world may take",
       {},
       {},
       false,
       700},
      {"a 70 MB NPC.DAT packed in a GAMEDAT member",
       WithSave(SavedGame({{"GAMEDAT", Packed({{"U7IREG00", std::string(1, '\0')},
                                               {"NPC.DAT", std::string(70u << 20, '\0')}})}})),
       kTool,
       {"npcs", "game", "--game-objects", "save.sav"},
       "",
       1,
       "'save.sav' holds NPC.DAT in its member 'GAMEDAT' of 73400320 bytes, more than the 64 MB a "
       "game's file takes"},
      {"U7IFIX files of 66 MB in all, listed",
       [] {
         WriteStartFiles({});
         const std::string file = FlexArchive("fixed", {std::string(22 << 20, '\0')});
         for (const char* name : {"U7IFIX00", "U7IFIX01", "U7IFIX02"})
           WriteFileBytes(std::string("game/STATIC/") + name, file);
       },
       kTool,
       {"objects", "game"},
       "",
       1,
       "'game/STATIC' holds U7IFIX files of more than the 64 MB that a world's fixed objects can "
       "justify",
       {},
       {},
       false,
       120},
      {"11 million fixed objects, listed",
       [] {
         WriteStartFiles({});
         WriteFileBytes("game/STATIC/U7IFIX00",
                        FlexArchive("fixed", {std::string(44 << 20, '\0')}));
       },
       kTool,
       {"objects", "game"},
       "",
       1,
       "'game/STATIC' holds U7IFIX files of 46137480 bytes whose objects, with the game's 0 bytes, "
       "would take the reading past the 512 MiB that reading a world may take",
       {},
       {},
       false,
       200},
      {"11 million fixed objects, for the page",
       [] {
         WriteStartFiles({});
         WriteFileBytes("game/STATIC/U7IFIX00",
                        FlexArchive("fixed", {std::string(44 << 20, '\0')}));
       },
       kTool,
       {"webmap", "game", "-o", "map", "--quiet"},
       "",
       1,
       "vantrel-tool webmap: 'game/STATIC' holds U7IFIX files of 46137480 "
       "bytes whose objects, with the game's 0 bytes, "
       "would take the reading past the 512 MiB that reading a world may take",
       {},
       {},
       false,
       600},
      {"an extended U7CHUNKS of a length that is not whole",
       [] { WriteFileBytes("game/STATIC/U7CHUNKS", ExtendedChunks(2, 0, 68)); }, kTool, kMap, "", 1,
       "'game/STATIC/U7CHUNKS' has 1468 bytes of patterns, not a whole number of 768-byte chunk "
       "patterns (extended layout)"},
      {"an extended U7CHUNKS naming a shape past the end of SHAPES.VGA",
       [] { WriteFileBytes("game/STATIC/U7CHUNKS", ExtendedChunks(2, 2000)); }, kTool, kMap, "", 1,
       "'game/STATIC/U7CHUNKS' has pattern 0 naming shape 2000 at tile 0, past the 1024 shapes"},
      {"a version-1 U7IFIXnn naming a shape past the end of SHAPES.VGA",
       [] {
         WriteFileBytes("game/STATIC/TFA.DAT", std::string(3 * 1024, '\0'));
         WriteFileBytes("game/STATIC/U7IFIX00",
                        FixedObjectFileBytes({{0, 1, 1, 0, 3000, 0}}, GameLayout::kExult));
       },
       kTool, kMap, "", 1,
       "'game/STATIC/U7IFIX00' has record 0 of chunk 0 naming shape 3000, past the 1024 shapes "
       "of SHAPES.VGA"},
      {"a default patch folder that is a link loop",
       [] {
         std::filesystem::create_symlink("patch2", "game/patch");
         std::filesystem::create_symlink("patch", "game/patch2");
       },
       kTool, kMap, "", 1, "'game/patch' is a loop of symbolic links, not a folder"},
      {"a patch folder named that is a link loop",
       [] {
         std::filesystem::create_symlink("loop2", "loop1");
         std::filesystem::create_symlink("loop1", "loop2");
       },
       kTool,
       {"map", "game", "-o", "out.png", "--patch", "loop1"},
       "",
       1,
       "'loop1' is a loop of symbolic links, not a folder"},
      {"a map that the game does not have",
       [] {},
       kTool,
       {"map", "game", "-o", "out.png", "--map", "1"},
       "",
       1,
       "'game/STATIC' has no map01 folder for map 1"},
  };
}

TEST(BadInput, EachGetsTheSystemsAnswerAndNothingIsWrittenWhereNothingShouldBe) {
  const std::string viewer = ViewerProgram(Build::kWithFaultSeam);
  const std::string tool = ToolProgram(Build::kWithFaultSeam);
  ASSERT_FALSE(tool.empty()) << "VANTREL_BUILD_DIR is not set";
  const bool have_viewer = IsBuilt(viewer);
  long ordinary_memory_kb = 0;
  if (have_viewer) {
    TempDir dir;
    WriteFileBytes("vantrel.tdb", ResourceDatabase());
    WriteSmallGame();
    // Long enough in the view for its memory to be seen whole.
    const ProgramRun ordinary = RunProgram({viewer}, std::vector<InputStep>{{kPlay + "6", 300}});
    ASSERT_EQ(ordinary.status, 0) << ordinary.out << ordinary.err;
    ordinary_memory_kb = ordinary.max_memory_kb;
  }
  for (const Case& c : Cases()) {
    if (c.program == kViewer && !have_viewer)
      continue;  // the desktop program is not built
    if (c.possible && !c.possible())
      continue;
    TempDir dir;
    WriteFileBytes("vantrel.tdb", ResourceDatabase());
    WriteSmallGame();
    c.setup();
    std::map<std::string, std::string> before = Snapshot();

    // Another user is only another when the tests run as root.
    std::vector<std::string> argv =
        c.wrapper == kAsOtherUser && ::geteuid() != 0 ? std::vector<std::string>{} : c.wrapper;
    argv.push_back(c.program == kViewer ? viewer : tool);
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    const ProgramRun result = RunProgram(argv, c.input, c.environment);
    if (held_lock >= 0)
      ::close(held_lock);
    held_lock = -1;
    const std::string printed = result.out + result.err;
    EXPECT_TRUE(result.exited) << c.what << ": ended by signal " << result.signal_number;
    EXPECT_EQ(result.status, c.status) << c.what << ":\n" << printed.substr(0, 2000);
    if (c.most_memory_mb > 0 && kMemoryJudged) {
      EXPECT_LT(result.max_memory_kb, c.most_memory_mb * 1024) << c.what;
    }
    std::printf("%s: %ld kB at most\n", c.what, result.max_memory_kb);
    if (c.memory_as_ordinary && kMemoryJudged) {
      EXPECT_LT(result.max_memory_kb, ordinary_memory_kb + kMoreMemoryKb)
          << c.what << ": an ordinary run holds " << ordinary_memory_kb << " kB";
    }
    if (!c.answer.empty()) {
      EXPECT_NE(printed.find(c.answer), std::string::npos) << c.what << ":\n"
                                                           << printed.substr(0, 2000);
    } else {
      EXPECT_EQ(printed.find("FATAL"), std::string::npos) << c.what << ":\n" << printed;
      EXPECT_EQ(printed.find("memory allocation error"), std::string::npos) << c.what;
    }

    std::map<std::string, std::string> after = Snapshot();
    for (const std::string& name : c.may_appear) {
      // A folder that may appear, with all that it holds.
      for (auto it = after.lower_bound(name); it != after.end() && it->first.rfind(name, 0) == 0;)
        it = before.count(it->first) == 0 ? after.erase(it) : std::next(it);
    }
    for (const std::string& name : c.may_vanish) {
      EXPECT_EQ(after.count(name), 0u) << c.what << ": " << name << " was left";
      before.erase(name);
    }
    for (const auto& [name, bytes] : before) {
      const auto found = after.find(name);
      EXPECT_TRUE(found != after.end() && found->second == bytes)
          << c.what << ": " << name << " was changed or removed";
    }
    for (const auto& [name, bytes] : after) {
      EXPECT_EQ(before.count(name), 1u) << c.what << ": " << name << " was written";
    }
  }
}

// The fault variables are the test builds' alone: the programs a user runs
// carry out their writes whatever the variables say. The test builds, run the
// same way, show that each variable reaches the first write step.
TEST(FaultVariables, AreActedOnByTheTestBuildsOnlyNeverByTheProgramsAUserRuns) {
  ASSERT_FALSE(ToolProgram().empty()) << "VANTREL_BUILD_DIR is not set";
  enum Outcome { kDone, kKilled, kRefused };
  struct FaultCase {
    Program program;
    Build build;
    const char* variable;
    Outcome outcome;
  };
  const FaultCase cases[] = {
      {kTool, Build::kShipped, "VANTREL_FAULT_KILL_AT=1", kDone},
      {kTool, Build::kShipped, "VANTREL_FAULT_FAIL_AT=1", kDone},
      {kViewer, Build::kShipped, "VANTREL_FAULT_KILL_AT=1", kDone},
      {kViewer, Build::kShipped, "VANTREL_FAULT_FAIL_AT=1", kDone},
      {kTool, Build::kWithFaultSeam, "VANTREL_FAULT_KILL_AT=1", kKilled},
      {kTool, Build::kWithFaultSeam, "VANTREL_FAULT_FAIL_AT=1", kRefused},
      {kViewer, Build::kWithFaultSeam, "VANTREL_FAULT_KILL_AT=1", kKilled},
  };
  for (const FaultCase& c : cases) {
    const std::string program =
        c.program == kViewer ? ViewerProgram(c.build) : ToolProgram(c.build);
    const std::string what = std::string(c.program == kViewer ? "vantrel" : "vantrel-tool") +
                             (c.build == Build::kShipped ? "" : " (test build)") + " with " +
                             c.variable;
    if (!IsBuilt(program))
      continue;  // a build without the desktop host has no viewer
    TempDir dir;
    WriteFileBytes("vantrel.tdb", ResourceDatabase());
    WriteSmallGame();
    // The tool makes a database; the viewer copies its resources into a file.
    const std::string written = c.program == kViewer ? kResourceCopy[0] : "new.tdb";
    const ProgramRun run = c.program == kViewer
                               ? RunProgram({program}, kPlay, {c.variable})
                               : RunProgram({program, "db", "create", "new.tdb"}, "", {c.variable});
    EXPECT_EQ(run.signal_number, c.outcome == kKilled ? SIGKILL : 0) << what;
    if (c.outcome != kKilled) {
      EXPECT_EQ(run.status, c.outcome == kDone ? 0 : 1) << what << ":\n" << run.out << run.err;
    }
    EXPECT_EQ(std::filesystem::exists(written), c.outcome == kDone) << what;
  }
}

}  // namespace
