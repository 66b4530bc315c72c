// Bad input to the built programs, and the answer each gives: the fatal error
// text and status, the refusal, or the run going on without a message. In
// every case nothing is written where nothing should be: the game directory
// and the database stay as they were, and no file appears but those named.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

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
#include "world/people_writers.h"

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
  bool memory_as_ordinary = false;  // the run holds about what an ordinary one does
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
    TempDir dir;
    WriteFileBytes("vantrel.tdb", ResourceDatabase());
    WriteSmallGame();
    c.setup();
    const std::map<std::string, std::string> before = Snapshot();

    std::vector<std::string> argv = {c.program == kViewer ? viewer : tool};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    const ProgramRun result = RunProgram(argv, c.input, c.environment);
    const std::string printed = result.out + result.err;
    EXPECT_TRUE(result.exited) << c.what << ": ended by signal " << result.signal_number;
    EXPECT_EQ(result.status, c.status) << c.what << ":\n" << printed.substr(0, 2000);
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
      if (before.count(name) == 0)
        after.erase(name);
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
