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

// Every byte stays within 0 to 63, because the product is taken modulo 64: bytes 0 to 3 are 0, 7,
// 14 and 21, and byte 10 is 70 - 64 = 6. The contents depend on the size alone, so two palettes of
// 768 bytes are equal, which the cases with several good palettes must bear in mind.
std::string PaletteBytes(std::size_t size) {
  std::string bytes;
  for (std::size_t i = 0; i < size; ++i)
    bytes.push_back(static_cast<char>((i * 7) % 64));
  return bytes;
}

// A 4 x 4 PCX image, or a header whose window is width x height with data
// after it.
std::string PcxBytes(int width = 4, int height = 4, std::string data = "") {
  // The header is fixed at 128 bytes and zero-filled, so the window's left and top edges are 0.
  // The fields set below are the ones that differ from zero.
  std::string file(128, '\0');
  file[0] = 10, file[1] = 5, file[2] = 1, file[3] = 8, file[65] = 1;
  // PCX stores the window's last column and row, not its size, each as a 16-bit number with the
  // low byte first. A width of 4 is stored as 3, 0; the huge window's 32767 is stored as 32766,
  // which gives the bytes FE and 7F.
  file[8] = static_cast<char>((width - 1) & 0xFF), file[9] = static_cast<char>((width - 1) >> 8);
  file[10] = static_cast<char>((height - 1) & 0xFF);
  file[11] = static_cast<char>((height - 1) >> 8);
  // Default data fits the default 4 x 4 window only. A caller that asks for another window passes
  // its own data, as the huge window case does with 16 bytes.
  if (data.empty()) {
    // Four different pixels and twelve equal ones make the 16 pixels of the picture. Each is a
    // plain byte, since PCX treats only bytes from C0 upward as run lengths. The 0C byte then
    // announces the 768-byte palette, so the whole file has 128 + 16 + 1 + 768 = 913 bytes;
    // cutting it to 131 leaves the header and three pixels.
    data = std::string("\x01\x02\x03\x04", 4) + std::string(12, '\x05') + '\x0C';
    for (int i = 0; i < 768; ++i)
      data.push_back(static_cast<char>(i % 256));
  }
  return file + data;
}

// A 256 x 256 table in which each row of 256 bytes holds the row's own number: the byte at 0x0305
// is 3. The index shifted right by 8 never exceeds 255, so nothing is lost in the cast.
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
  // The length is given because the text contains a zero byte: 9 letters and two more bytes make
  // 11. Without it the string would stop before the zero.
  database.versions = std::string("TorvikLib\x01\x00", 11);
  // The order is part of what the tests rely on. BodyStart(1) must find the pointer image and
  // BodyStart(2) the table, and the deletion of record 3 is refused because the records are
  // numbered 0 to 2.
  database.records = {RecordAsStored("u7pal.pal", 1, PaletteBytes(768), "palette"),
                      RecordAsStored("mp.pcx", 2, PcxBytes(), "pointer"),
                      RecordAsStored("d7ozava.dat", 3, TableBytes(), "table")};
  return StoredBytes(database);
}

// Where a record's body begins in ResourceDatabase, 0-based.
std::size_t BodyStart(int record) {
  const std::string db = ResourceDatabase();
  // The directory begins at byte 13 and each entry takes 27 bytes, with the body's position 14
  // bytes into the entry. For record 1 that is read at 13 + 27 + 14 = 54. The stored position
  // counts from 1, hence the subtraction. The same sizes give 13 + 27 * 3 = 94, the cut that keeps
  // the header and the whole directory but no body.
  return StoredU32(db, 13 + 27 * static_cast<std::size_t>(record) + 14) - 1;
}

// The small game's INITGAME.DAT holding these files, with a TFA.DAT beside it.
void WriteStartFiles(const std::vector<std::pair<std::string, std::string>>& files) {
  // The paths are relative, so this works only while the case's temporary folder is the current
  // one and the small game is already in it. An empty list of files still makes an archive, which
  // cases use when the damage lies in another file and INITGAME.DAT must not be what is refused.
  WriteFileBytes("game/STATIC/TFA.DAT", ShapeInfoFileBytes({}));
  WriteFileBytes("game/STATIC/INITGAME.DAT", InitGameBytes(files));
}

// A U7IREG file whose chest opens a list of contents that never ends.
std::string UnclosedContainer() {
  // The first three numbers come back in the expected refusal as "shape 3 at 1, 2". Changing them
  // means changing the text of the case that draws this file.
  GameObjectRecord chest{1, 2, 3, 0, 0, 0, 12, {}, {}, {}, {}};
  chest.contents = {GameObjectRecord{1, 1, 3, 0, 0, 0, 6, {}, {}, {}, {}}};
  std::string bytes = GameObjectFileBytes({chest});
  bytes.pop_back();  // the end mark
  return bytes;
}

std::string OnePersonWithAnInventory() {
  // The single person carries an object so that the file ends in an inventory list. The cases
  // damage the result by position: byte 1 is the high byte of the count of people, and the last
  // byte is the list's end mark. They also expect the file to be 129 bytes long with the list
  // beginning at byte 121, so the record cannot change without them.
  std::vector<PersonRecord> people(1);
  people[0].inventory = {GameObjectRecord{1, 1, 3, 0, 0, 0, 6, {}, {}, {}, {}}};
  return PeopleFileBytes(people, false);
}

// The game that every case starts from, before its own setup changes it. It has no PALETTES.FLX:
// the two cases about that missing file have no setup and rely on this, while a case that must
// draw a picture writes a world of its own or adds the palettes.
void WriteSmallGame() {
  GameWorld world;
  SetShapeFrames(&world, 0, {DistinctFrame(1), DistinctFrame(2)});
  SetShapeFrames(&world, 3, {PlainFrame(9)});
  AddChunkPattern(&world, FilledPattern(TileWord(0, 1)));
  SetMapChunk(&world, 1, 0,
              static_cast<std::uint16_t>(AddChunkPattern(&world, FilledPattern(TileWord(3, 0)))));
  // An ASSERT ends only the function it stands in. When the game cannot be written the failure is
  // recorded here, but the caller goes on.
  ASSERT_TRUE(WriteGame("game", world));
}

// Every file under the current directory with its bytes; a node that is no
// regular file (a FIFO, a device, a link) by its kind, so that one replaced by
// a regular file shows.
std::map<std::string, std::string> Snapshot() {
  // A map sorted by name, which the test needs later to walk all names that share a beginning.
  // Folders have no entry of their own, so a case names the files in a folder, not the folder,
  // when it says what must be gone.
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(".")) {
    // The walk yields names such as "./game/STATIC/U7MAP"; normalising drops the leading "./" so
    // that they can be compared with the plain names the cases give.
    const std::string name = entry.path().lexically_normal().string();
    // The status is that of the entry itself, not of what a link leads to. A link is therefore
    // recorded as a link, and a FIFO is never opened, which would wait for a writer that does not
    // exist.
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
  // The name must be free: mkfifo fails where something already stands. The cases that put a FIFO
  // in place of a game file remove that file first.
  ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0) << path;
}

// A private character device node like /dev/null; where nodes cannot be made
// (no right to), a FIFO stands in, which is no regular file either.
void MakeDeviceNode(const std::string& path) {
  // Either kind of node must bring the same answer from the program, so a case built on this may
  // not expect anything that holds for devices alone.
  if (::mknod(path.c_str(), S_IFCHR | 0644, makedev(1, 3)) != 0)
    MakeFifo(path);
}

void Cut(const std::string& path, std::size_t size) {
  // Throws when the file is missing, and lengthens the file with zeros if the size is larger than
  // the present one. A cut must therefore name a size below the file's own.
  std::filesystem::resize_file(path, size);
}

// A world to draw for vantrel-tool: ground of shape 0 everywhere, an object
// shape 150 (a 4 x 6 picture) with its attributes, and a day palette.
GameWorld ObjectWorld() {
  GameWorld world;
  // 151 entries make 150 the last shape; the ones between 0 and 150 stay empty. The attributes are
  // resized to the same count, so that shape 150 has an entry there too.
  world.shapes.assign(151, "");
  world.shapes[0] = GroundShapeRecord({PlainFrame(20)});
  // The picture has 4 * 6 = 24 pixels, all of colour 40, and the ground uses 20, so object and
  // ground differ. The number of pixels must equal width times height, as in the huge frame of a
  // later case.
  ShapeFrame frame{4, 6, 3, 5, std::vector<std::uint8_t>(24, 40)};
  world.shapes[150] = ObjectShapeRecord({frame});
  world.chunks.push_back(FilledPattern(TileWord(0, 0)));
  world.shape_info.resize(151);
  world.shape_info[150].height_lifts = 1;
  world.palettes = {PaletteBytes(768)};
  // One list per superchunk, all empty. The cases write straight into element 0, which has to
  // exist by then.
  world.fixed_objects.resize(kSuperchunkCount);
  return world;
}

// Gives back a step to be run later, inside the case's own folder. The change receives the
// finished ObjectWorld and may replace any part of it. Since the world is built when the step
// runs, the large worlds of the memory cases do not all exist at once while the list of cases is
// made.
std::function<void()> WriteWorld(std::function<void(GameWorld*)> change) {
  return [change] {
    GameWorld world = ObjectWorld();
    change(&world);
    // The small game is taken away first, so nothing of it is left beside the files of the new
    // world.
    std::filesystem::remove_all("game");
    ASSERT_TRUE(WriteGameDirectory("game", world));
  };
}

// A small world whose INITGAME.DAT is neither a Flex nor a ZIP archive.
void WriteInitGameNoArchive() {
  ASSERT_TRUE(WriteGameDirectory("game", ObjectWorld()));
  // Written after the world so that it replaces whatever INITGAME.DAT is there. All else in the
  // world is sound, which lets the --fixed-only and --ground-only runs finish with a picture and
  // show that they do not read this file.
  WriteFileBytes("game/STATIC/INITGAME.DAT", "not an archive of the game's files");
}

// A PALETTES.FLX of these entries.
std::function<void()> WritePalettes(std::vector<std::string> entries) {
  return [entries] {
    WriteGameDirectory("game", ObjectWorld());
    // Must follow the writing of the world, which brings a palette file of its own. The entries
    // are stored as given, whatever their size: "junk" becomes an entry of 4 bytes, and an empty
    // string an empty entry.
    WriteFileBytes("game/STATIC/PALETTES.FLX", FlexArchive("palettes", entries));
  };
}

// A file or folder planted as a run of vantrel-tool would leave it beside
// a target; when live, the test holds its lock during the run, as a run that
// is still writing it would.
int held_lock = -1;
std::function<void()> PlantLeftover(const std::string& name, bool folder, bool live) {
  // This returns the step without running it. The cases that need a world first call it at once
  // from their own setup, which is why a second pair of parentheses follows the arguments there.
  return [name, folder, live] {
    if (folder) {
      std::filesystem::create_directories(name + "/roofs");
      WriteFileBytes(name + "/roofs/tile.png", "part of a map");
    } else {
      WriteFileBytes(name, "part of a picture");
    }
    if (live) {
      // The lock belongs to this open descriptor and lasts until the test closes it after the run.
      // O_CLOEXEC keeps the started program from inheriting the descriptor, so the lock is the
      // test's alone. Opening for reading is enough for flock, and works for a folder as well as
      // for a file.
      held_lock = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
      ASSERT_EQ(::flock(held_lock, LOCK_EX), 0);
    }
  };
}

// An earlier web map as the command writes it.
void WriteEarlierMap(const std::string& dir) {
  // The tile, the page and the marker make the folder pass as a finished map. In the case that
  // adds a photo, the photo is then the only thing that can stand in the way.
  std::filesystem::create_directories(dir + "/roofs/7/3");
  WriteFileBytes(dir + "/roofs/7/3/12.png", "a tile");
  WriteFileBytes(dir + "/index.html", "the page");
  WriteFileBytes(dir + "/.vantrel-webmap", "the marker");
}

// The leftover cases show how a temporary file is named after its target: a dot before it, then
// ".vantrel-", a number and an ending. Added to 250 bytes that would pass the 255 that Linux file
// systems commonly allow in a name, so this length tests more than the target's own name.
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
  // Because of the title, the archive does not begin at byte 0 of the file. Whoever follows a
  // position stored in it must know that it counts from the start of the whole file, as
  // ClaimingSize does.
  return ExultZipBytes("A saved game", files);
}

// Bytes that deflate cannot make smaller.
std::string Noise(std::size_t size, std::uint32_t seed) {
  std::string bytes(size, '\0');
  for (char& c : bytes) {
    // The product and sum wrap around at 32 bits, which is defined for unsigned numbers. The same
    // seed gives the same bytes on every run, so a failing case can be repeated, and different
    // seeds give the members different contents.
    seed = seed * 1664525u + 1013904223u;
    // The top byte is used because the low bits of such a sequence repeat after a short while, and
    // deflate would find the repetition.
    c = static_cast<char>(seed >> 24);
  }
  return bytes;
}

// The ZIP archive with every occurrence of from (a member's name, in both of
// its headers) replaced by to, of the same length.
std::string Renamed(std::string zip, const std::string& from, const std::string& to) {
  // The length has to stay the same because the headers record the length of the name and the
  // positions of what follows. The two names must also differ: the search goes on from the place
  // just replaced, and would find an unchanged name there again without end.
  for (std::size_t at = zip.find(from); at != std::string::npos; at = zip.find(from, at))
    zip.replace(at, from.size(), to);
  return zip;
}

// Reads a 32-bit number stored with its low byte first, starting from the highest byte. The cast
// to an unsigned byte matters where char is signed: FF would otherwise become -1 and set all the
// higher bits. The bytes 88 13 00 00 give 0x1388, which is 5000.
std::uint32_t Le32At(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i)
    value = value << 8 | static_cast<std::uint8_t>(bytes[at + i]);
  return value;
}

// The counterpart of Le32At: 5000 is written as 88 13 00 00. It overwrites four bytes that must
// already be there and never lengthens the string, which is why Packed adds four zeros before it
// calls this.
void PutLe32(std::string* bytes, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i)
    (*bytes)[at + i] = static_cast<char>(value >> (8 * i));
}

// The ZIP archive with member name claiming size bytes, in its central
// directory entry and its local header alike.
std::string ClaimingSize(std::string zip, const std::string& name, std::uint32_t size) {
  // The mark that begins each entry of a ZIP archive's central directory. The walk goes over these
  // entries and reaches the local headers through them.
  const std::string central("PK\1\2", 4);
  for (std::size_t at = zip.find(central); at != std::string::npos;
       at = zip.find(central, at + 4)) {
    // The length of the member's name, 16 bits with the low byte first, at byte 28 of the entry.
    // The shift binds more tightly than the "or", so only the second byte is moved up.
    const std::size_t name_bytes =
        static_cast<std::uint8_t>(zip[at + 28]) | static_cast<std::uint8_t>(zip[at + 29]) << 8;
    // The comparison takes in the whole stored name, so a member whose name merely begins with the
    // wanted one is passed over. Case counts: "u7ireg00" does not find "U7IREG00".
    if (zip.compare(at + 46, name_bytes, name) != 0)
      continue;
    PutLe32(&zip, at + 24, size);
    // Byte 42 of the entry holds the position of the member's local header, and the size before
    // compression stands 22 bytes into that. Both places must agree, or the archive could be
    // refused for the contradiction and not for the claim. The compressed bytes and their own
    // length stay as they were.
    PutLe32(&zip, Le32At(zip, at + 42) + 22, size);
  }
  return zip;
}

// U7CHUNKS in the extended layout: n patterns, every cell the given shape.
std::string ExtendedChunks(int patterns, int shape, std::size_t cut = 0) {
  // Ten bytes of head: four FF, the four letters and two zeros. The zeros need an explicit count,
  // since a literal would end at the first one.
  std::string bytes = std::string("\xFF\xFF\xFF\xFF", 4) + "exlt" + std::string(2, '\0');
  for (int cell = 0; cell < 256 * patterns; ++cell)
    bytes += std::string{static_cast<char>(shape & 0xFF), static_cast<char>(shape >> 8), '\0'};
  // A pattern takes 256 * 3 = 768 bytes, and the cut comes off the end. Two patterns less 68 bytes
  // leave 1536 - 68 = 1468, the number in the expected refusal; the head is not counted there.
  return bytes.substr(0, bytes.size() - cut);
}

// The setup of a case that draws the small game's objects: its TFA.DAT, and
// a saved game's bytes.
std::function<void()> WithSave(const std::string& bytes) {
  // The bytes are copied into the step, so a saved game put together while the list is built is
  // still there when the case runs.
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
    // Fills a shorter name with zeros up to 12 bytes and would cut a longer one. A name of exactly
    // 12 bytes has no zero after it.
    head.resize(12, '\0');
    head += std::string(4, '\0');
    // The size goes into bytes 12 to 15, the four zeros just added. The contents follow the head
    // at once, with no padding between files.
    PutLe32(&head, 12, static_cast<std::uint32_t>(contents.size()));
    bytes += head + contents;
  }
  // The 16 zeros are one more head, with an empty name and a size of 0, and that is what ends the
  // list.
  return bytes + std::string(16, '\0');
}

// A saved game of 5 x 56 MB of U7IREG files packed in its GAMEDAT member,
// a few hundred kB compressed: the member and its files together pass the
// reading's budget.
const std::string& PastTheBudgetSave() {
  // Built once and shared by the case that draws and the case that lists, because compressing 280
  // MB takes time.
  static const std::string save = [] {
    std::vector<std::pair<std::string, std::string>> files;
    for (int s = 0; s < 5; ++s)
      files.emplace_back("U7IREG0" + std::to_string(s), std::string(56u << 20, '\0'));
    return SavedGame({{"GAMEDAT", Packed(files)}});
  }();
  return save;
}

// Needs WithSave as the setup, which writes save.sav. The cases that use this line all expect a
// refusal and none allows out.png, so a picture left behind by a refused run fails the test.
const std::vector<std::string> kMapSave = {"map",     "game",           "-o",
                                           "out.png", "--game-objects", "save.sav"};
const std::vector<std::string> kMap = {"map", "game", "-o", "out.png"};

enum Program { kViewer, kTool };

// A bad input and the answer it must get, each part set by name:
//   Case("a FIFO as database").Setup(...).RunsViewer().Input(kPlay).Exits(255).Prints(...)
struct Case {
  // A case with nothing else set runs the tool without arguments or input and expects status 0 and
  // no fatal message. Only the pointer to the name is kept, so it must be a literal or live as
  // long as the case.
  explicit Case(const char* name) : what(name) {}

  // Replaces the step set before; two calls do not add up. Like the other setters it returns the
  // case itself, so that the parts can be chained in any order.
  Case& Setup(std::function<void()> step) {
    setup = std::move(step);
    return *this;
  }
  // The viewer gets no arguments: the game's path and the keys reach it as typed input, through
  // Input.
  Case& RunsViewer() {
    program = kViewer;
    return *this;
  }
  Case& RunsTool(std::vector<std::string> tool_arguments) {
    program = kTool;
    arguments = std::move(tool_arguments);
    return *this;
  }
  Case& Input(std::string typed) {
    input = std::move(typed);
    return *this;
  }
  Case& Exits(int exit_status) {
    status = exit_status;
    return *this;
  }
  // The text is looked for anywhere in standard output followed by standard error, so a part of a
  // message will do. Leaving it out is a check too: the run must then print neither "FATAL" nor
  // the memory error.
  Case& Prints(std::string expected) {
    answer = std::move(expected);
    return *this;
  }
  // The names work as beginnings: "map" allows map/index.html and all else below the folder. They
  // allow new files without requiring them, and they excuse no change to a file that was there
  // before the run.
  Case& MayAppear(std::vector<std::string> names) {
    may_appear = std::move(names);
    return *this;
  }
  Case& Environment(std::vector<std::string> variables) {
    environment = std::move(variables);
    return *this;
  }
  // Measured against an ordinary run of the viewer, so it has a meaning for viewer cases only.
  Case& MemoryAsOrdinary() {
    memory_as_ordinary = true;
    return *this;
  }
  Case& MostMemoryMb(long mb) {
    most_memory_mb = mb;
    return *this;
  }
  // The wrapper comes first on the command line, and the program under test with its arguments
  // follows it. It has to pass on the exit status of that program, which is what Exits is compared
  // with.
  Case& Wrapper(std::vector<std::string> program_and_arguments) {
    wrapper = std::move(program_and_arguments);
    return *this;
  }
  // What is named here has to be gone after the run: the test fails if one of the files is still
  // there.
  Case& MayVanish(std::vector<std::string> names) {
    may_vanish = std::move(names);
    return *this;
  }
  // The check is made just before the case would run and before its folder is made. It is for what
  // the machine may not permit, such as mounting a file system.
  Case& OnlyWhen(std::function<bool()> check) {
    possible = std::move(check);
    return *this;
  }

  const char* what;
  std::function<void()> setup = [] {};  // after the database and the game are made
  Program program = kTool;
  std::vector<std::string> arguments;
  std::string input;
  int status = 0;
  std::string answer;                   // found in what the program printed; "" for none expected
  std::vector<std::string> may_appear;  // files the run may leave behind
  std::vector<std::string> environment;
  bool memory_as_ordinary = false;      // the run holds about what an ordinary one does
  long most_memory_mb = 0;              // when not 0, the most the run may hold
  std::vector<std::string> wrapper;     // run through this program and its arguments
  std::vector<std::string> may_vanish;  // what the run may remove (a dead run's leftovers)
  std::function<bool()> possible;       // when set and false, the case is passed over
};

const std::string kFatal = "FATAL ERROR (Corrupted Database)\nFile Error: ";
const std::string kPlay = "game\n0";  // the game, then the first mode; ESC at the end

// The file the viewer puts resources from the database into. The cases with a regular mp.pcx in
// the folder do not allow it, so it may not appear in those runs.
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
// 16 MiB, or 16,384 kB, is four times the 4096 kB that such a run may hold above an ordinary one.
// A viewer that stored its input instead of dropping it would pass the limit clearly.
const std::string kEndlessBytes(16 << 20, 'x');

// The list is made once, before any case has its folder. Byte strings given as arguments are put
// together at that time and must not depend on files; whatever reads or writes files belongs
// inside a setup step, which runs in the case's own folder. As each case starts from a new folder,
// their order has no effect.
std::vector<Case> Cases() {
  // Returns a step that holds its own copy of the bytes, since the argument is usually a temporary
  // that is gone long before the case runs.
  auto database = [](const std::string& bytes) {
    return [bytes] { WriteFileBytes("vantrel.tdb", bytes); };
  };
  auto remove = [](const std::string& path) { return [path] { std::filesystem::remove(path); }; };
  return {
      // The viewer's database.
      Case("no database")
          .Setup(remove("vantrel.tdb"))
          .RunsViewer()
          .Input(kPlay)
          .Exits(255)
          .Prints(kFatal + "1, Database does not exist...\n"),
      Case("an empty file as database")
          .Setup(database(""))
          .RunsViewer()
          .Input(kPlay)
          .Exits(255)
          .Prints(kFatal + "2, Not a Torvik VL Database file\n"),
      Case("a database cut inside its header")
          .Setup(database(ResourceDatabase().substr(0, 11)))
          .RunsViewer()
          .Input(kPlay)
          .Exits(255)
          .Prints(kFatal + "2, Not a Torvik VL Database file\n"),
      Case("a foreign file as database")
          .Setup(database("\x89PNG\r\n\x1a\n and more"))
          .RunsViewer()
          .Input(kPlay)
          .Exits(255)
          .Prints(kFatal + "2, Not a Torvik VL Database file\n"),
      Case("a database of version 0")
          .Setup(database(std::string("TorvikLib\0\0\0\0", 13)))
          .RunsViewer()
          .Input(kPlay)
          .Exits(255)
          .Prints(kFatal + "2, DB Version is too old\n"),
      Case("a database without records")
          .Setup(database(std::string("TorvikLib\x01\0\0\0", 13)))
          .RunsViewer()
          .Input(kPlay)
          .Exits(1)
          .Prints("\nCould never find color info.\n"),
      Case("a database whose directory names bodies past its end")
          .Setup(database(ResourceDatabase().substr(0, 13 + 27 * 3)))
          .RunsViewer()
          .Input(kPlay)
          .Exits(1)
          .Prints("\nCould never find color info.\n")
          .MayAppear(kResourceCopy),
      Case("a database cut inside the pointer image")
          .Setup(database(ResourceDatabase().substr(0, BodyStart(1) + 100)))
          .RunsViewer()
          .Input(kPlay)
          .Exits(1)
          .Prints("memory allocation error\nInvolving: Data\n")
          .MayAppear(kResourceCopy),
      Case("a database cut inside the transparency table")
          .Setup(database(ResourceDatabase().substr(0, BodyStart(2) + 1000)))
          .RunsViewer()
          .Input(kPlay)
          .Exits(255)
          .Prints(kFatal + "124, No palettes\n")
          .MayAppear(kResourceCopy),
      Case("a FIFO as database")
          .Setup([] {
            std::filesystem::remove("vantrel.tdb");
            // The answer is the one for a missing database, and it has to come at once: opening a
            // FIFO for reading in the ordinary way would wait for a writer and hang the test.
            MakeFifo("vantrel.tdb");
          })
          .RunsViewer()
          .Input(kPlay)
          .Exits(255)
          .Prints(kFatal + "1, Database does not exist...\n"),
      // Files that are not files: each one "cannot be opened", at once.
      Case("a FIFO as the shape file")
          .Setup([] {
            std::filesystem::remove("game/STATIC/SHAPES.VGA");
            MakeFifo("game/STATIC/SHAPES.VGA");
          })
          .RunsViewer()
          .Input(kPlay)
          .Exits(255)
          .Prints(kFatal + "142, No shapes.vga file!\n")
          .MayAppear(kResourceCopy),
      Case("a FIFO as the map file")
          .Setup([] {
            std::filesystem::remove("game/STATIC/U7MAP");
            MakeFifo("game/STATIC/U7MAP");
          })
          .RunsViewer()
          .Input(kPlay)
          .Exits(255)
          .Prints(kFatal + "111, Map read error\n")
          .MayAppear(kResourceCopy),
      Case("a device node as the chunk file")
          .Setup([] {
            std::filesystem::remove("game/STATIC/U7CHUNKS");
            MakeDeviceNode("game/STATIC/U7CHUNKS");
          })
          .RunsViewer()
          .Input(kPlay)
          .Exits(255)
          .Prints(kFatal + "112, Chunk read error\n")
          .MayAppear(kResourceCopy),
      Case("a FIFO as a loose pointer image: the record is taken")
          .Setup([] { MakeFifo("mp.pcx"); })
          .RunsViewer()
          .Input(kPlay)
          .Exits(0)
          .MayAppear(kResourceCopy),
      Case("a device node as a loose palette: the record is taken")
          .Setup([] { MakeDeviceNode("u7pal.pal"); })
          .RunsViewer()
          .Input(kPlay)
          .Exits(0)
          .MayAppear(kResourceCopy),
      // Input without end.
      Case("a line of 16 MB at the prompt")
          .RunsViewer()
          .Input(kEndlessBytes + "\n" + kPlay)
          .Exits(0)
          .Prints("That path is too long: at most 237 characters. Enter a shorter one:\n")
          .MayAppear(kResourceCopy)
          .MemoryAsOrdinary(),
      Case("16 MB of keys in the view")
          .RunsViewer()
          .Input(kPlay + kEndlessBytes)
          .Exits(0)
          .MayAppear(kResourceCopy)
          .MemoryAsOrdinary(),
      // The game directory.
      Case("a game directory that does not exist")
          .RunsViewer()
          .Input("nowhere\n0")
          .Exits(255)
          .Prints(kFatal + "142, No shapes.vga file!\n")
          .MayAppear(kResourceCopy),
      Case("an empty game path")
          .RunsViewer()
          .Input("\n0")
          .Exits(255)
          .Prints(kFatal + "142, No shapes.vga file!\n")
          .MayAppear(kResourceCopy),
      Case("no shape file")
          .Setup(remove("game/STATIC/SHAPES.VGA"))
          .RunsViewer()
          .Input(kPlay)
          .Exits(255)
          .Prints(kFatal + "142, No shapes.vga file!\n")
          .MayAppear(kResourceCopy),
      Case("no map file")
          .Setup(remove("game/STATIC/U7MAP"))
          .RunsViewer()
          .Input(kPlay)
          .Exits(255)
          .Prints(kFatal + "111, Map read error\n")
          .MayAppear(kResourceCopy),
      Case("no chunk file")
          .Setup(remove("game/STATIC/U7CHUNKS"))
          .RunsViewer()
          .Input(kPlay)
          .Exits(255)
          .Prints(kFatal + "112, Chunk read error\n")
          .MayAppear(kResourceCopy),
      Case("a shape file cut inside its table")
          .Setup([] { Cut("game/STATIC/SHAPES.VGA", 200); })
          .RunsViewer()
          .Input(kPlay)
          .Exits(0)
          .MayAppear(kResourceCopy),
      Case("a shape file cut inside a frame")
          .Setup([] { Cut("game/STATIC/SHAPES.VGA", 128 + 8 * 160 + 70); })
          .RunsViewer()
          .Input(kPlay)
          .Exits(0)
          .MayAppear(kResourceCopy),
      Case("map and chunk files cut short")
          .Setup([] {
            // Map entries are 16-bit numbers, so 3 bytes hold one entry and half of the next. The
            // viewer is expected to go on with what it could read and end with status 0, unlike
            // the cases where the file is missing altogether.
            Cut("game/STATIC/U7MAP", 3);
            Cut("game/STATIC/U7CHUNKS", 700);
          })
          .RunsViewer()
          .Input(kPlay)
          .Exits(0)
          .MayAppear(kResourceCopy),
      // Loose resource files, which are taken before the database's records.
      Case("a pointer image cut after its header")
          .Setup([] { WriteFileBytes("mp.pcx", PcxBytes().substr(0, 131)); })
          .RunsViewer()
          .Input(kPlay)
          .Exits(0),
      Case("a pointer image with a header cut short")
          .Setup([] { WriteFileBytes("mp.pcx", PcxBytes().substr(0, 60)); })
          .RunsViewer()
          .Input(kPlay)
          .Exits(1)
          .Prints("memory allocation error\nInvolving: Data\n"),
      Case("a pointer image with a huge window")
          .Setup([] { WriteFileBytes("mp.pcx", PcxBytes(32767, 32767, std::string(16, '\x05'))); })
          .RunsViewer()
          .Input(kPlay)
          .Exits(1)
          .Prints("memory allocation error\nInvolving: Data\n"),
      Case("a pointer image that is no PCX")
          .Setup([] { WriteFileBytes("mp.pcx", std::string(300, 'x')); })
          .RunsViewer()
          .Input(kPlay)
          .Exits(1)
          .Prints("memory allocation error\nInvolving: Data\n"),
      Case("a palette file of 3 bytes")
          .Setup([] { WriteFileBytes("u7pal.pal", "\x46\x3f\x00"); })
          .RunsViewer()
          .Input(kPlay)
          .Exits(0)
          .MayAppear(kResourceCopy),
      Case("an empty palette file")
          .Setup([] { WriteFileBytes("u7pal.pal", ""); })
          .RunsViewer()
          .Input(kPlay)
          .Exits(0)
          .MayAppear(kResourceCopy),
      Case("a transparency table of 1 byte")
          .Setup([] { WriteFileBytes("d7ozava.dat", "\x07"); })
          .RunsViewer()
          .Input(kPlay)
          .Exits(0)
          .MayAppear(kResourceCopy),
      // vantrel-tool with wrong arguments or files.
      Case("no command").RunsTool({}).Exits(2).Prints("usage: vantrel-tool <command>"),
      Case("an unknown command")
          .RunsTool({"frobnicate"})
          .Exits(2)
          .Prints("vantrel-tool: 'frobnicate' is not a command"),
      Case("db without a command")
          .RunsTool({"db"})
          .Exits(2)
          .Prints("usage: vantrel-tool db <command>"),
      Case("db add without a database").RunsTool({"db", "add"}).Exits(2).Prints("which database?"),
      Case("db add without a file")
          .RunsTool({"db", "add", "vantrel.tdb"})
          .Exits(2)
          .Prints("expected DATABASE FILE"),
      Case("db add with a kind of 300")
          .Setup([] { WriteFileBytes("x.bin", "x"); })
          .RunsTool({"db", "add", "vantrel.tdb", "x.bin", "--kind", "300"})
          .Exits(2)
          .Prints("KIND must be a number from 0 to 255"),
      Case("db add with an unknown option")
          .RunsTool({"db", "add", "vantrel.tdb", "x", "--frob"})
          .Exits(2)
          .Prints("unknown option --frob"),
      Case("db list of a missing database")
          .RunsTool({"db", "list", "none.tdb"})
          .Exits(1)
          .Prints("there is no database 'none.tdb'"),
      Case("db list of a foreign file")
          .Setup(database("not a database"))
          .RunsTool({"db", "list", "vantrel.tdb"})
          .Exits(1)
          .Prints(kFatal + "2, Not a Torvik VL Database file\n"),
      Case("db list of a cut database")
          .Setup(database(ResourceDatabase().substr(0, 13 + 27 * 3)))
          .RunsTool({"db", "list", "vantrel.tdb"})
          .Exits(0)
          .Prints("d7ozava.dat"),
      Case("db add of a missing file")
          .RunsTool({"db", "add", "vantrel.tdb", "missing.bin"})
          .Exits(1)
          .Prints("cannot read 'missing.bin'"),
      Case("db add with a name of 13 characters")
          .Setup([] { WriteFileBytes("x.bin", "x"); })
          .RunsTool({"db", "add", "vantrel.tdb", "x.bin", "--name", "thirteen.char"})
          .Exits(1)
          .Prints("is longer than 12 characters"),
      Case("db add to a database of a long file name")
          .Setup([] { WriteFileBytes("x.bin", "x"); })
          .RunsTool({"db", "add", "a-long-name.tdb", "x.bin"})
          .Exits(1)
          .Prints("is longer than 12 characters"),
      Case("db add when the temporary file cannot be made")
          .Setup([] { WriteFileBytes("x.bin", "x"); })
          .RunsTool({"db", "add", "vantrel.tdb", "x.bin"})
          .Exits(1)
          .Prints(kFatal + "4, Error Updating Database\n")
          .Environment({"VANTREL_FAULT_FAIL_AT=1"}),
      Case("db delete of a record that is not there")
          .RunsTool({"db", "delete", "vantrel.tdb", "3"})
          .Exits(1)
          .Prints("there is no record 3 (the database holds 3)"),
      Case("db delete of a name that is not there")
          .RunsTool({"db", "delete", "vantrel.tdb", "nothing"})
          .Exits(1)
          .Prints("there is no record called 'nothing'"),
      Case("db extract of a record named as a path")
          .Setup([] {
            StoredDatabase db;
            db.versions = std::string("TorvikLib\x01\x00", 11);
            // The name points to the folder above the case's own. Snapshot does not look there, so
            // the status and the text have to show that the record was refused.
            db.records = {RecordAsStored("../escape", 0, "data", "")};
            WriteFileBytes("vantrel.tdb", StoredBytes(db));
          })
          .RunsTool({"db", "extract", "vantrel.tdb", "0"})
          .Exits(1)
          .Prints(
              "the record's name '../escape' is no plain file name here; give the file with -o"),
      Case("db create of a database that exists")
          .RunsTool({"db", "create", "vantrel.tdb"})
          .Exits(1)
          .Prints("'vantrel.tdb' exists already"),
      Case("transtable of a missing palette")
          .RunsTool({"transtable", "none.pal"})
          .Exits(1)
          .Prints("cannot read the palette 'none.pal'"),
      Case("transtable without a palette")
          .RunsTool({"transtable"})
          .Exits(2)
          .Prints("usage: vantrel-tool transtable"),
      Case("transtable of a 3-byte palette")
          .Setup([] { WriteFileBytes("p.pal", "\x01\x02\x03"); })
          .RunsTool({"transtable", "p.pal"})
          .Exits(0)
          .Prints("Making transparency table...")
          .MayAppear({"d7ozava.dat"}),
      Case("resources into a FIFO")
          .Setup([] { MakeFifo("out.tdb"); })
          .RunsTool({"resources", "--quiet", "-o", "out.tdb"})
          .Exits(1)
          .Prints("vantrel-tool resources: 'out.tdb' is not a regular file; it is left as it is"),
      Case("resources into a device node")
          .Setup([] { MakeDeviceNode("null"); })
          .RunsTool({"resources", "--quiet", "-o", "null"})
          .Exits(1)
          .Prints("vantrel-tool resources: 'null' is not a regular file; it is left as it is"),
      Case("resources into a symbolic link")
          .Setup([] { std::filesystem::create_symlink("vantrel.tdb", "link.tdb"); })
          .RunsTool({"resources", "--quiet", "-o", "link.tdb"})
          .Exits(1)
          .Prints("vantrel-tool resources: 'link.tdb' is a symbolic link; it is left as it is"),
      Case("db extract into the database itself")
          .RunsTool({"db", "extract", "vantrel.tdb", "0", "-o", "./vantrel.tdb"})
          .Exits(1)
          .Prints("'./vantrel.tdb' is the database itself; it is not overwritten"),
      // The game's objects and people.
      Case("a U7IREG container never closed, drawn")
          .Setup([] {
            WriteStartFiles({{"U7IREG00", UnclosedContainer()}});
          })
          .RunsTool({"map", "game", "-o", "out.png", "--quiet"})
          .Exits(1)
          .Prints("'game/STATIC/INITGAME.DAT' holds a U7IREG00 that ends inside a container (shape "
                  "3 at 1, "
                  "2), whose contents have no end mark"),
      Case("a U7IREG container never closed, listed")
          .Setup([] {
            WriteStartFiles({{"U7IREG00", UnclosedContainer()}});
          })
          .RunsTool({"objects", "game"})
          .Exits(1)
          .Prints("holds a U7IREG00 that ends inside a container"),
      Case("U7IREG files together larger than a world's objects can be")
          .Setup([] {
            // Each file alone, at 17 MiB, would fit into the 32 MB; only the two together, at 34,
            // pass it. The case therefore shows that the sizes are added up and not judged one by
            // one.
            const std::string nothing(17u << 20, '\0');  // end marks alone
            WriteStartFiles({{"U7IREG00", nothing}, {"U7IREG01", nothing}});
          })
          .RunsTool({"objects", "game"})
          .Exits(1)
          .Prints("'game/STATIC/INITGAME.DAT' holds U7IREG files of more than the 32 MB that a "
                  "world's game "
                  "objects can justify"),
      Case("NPC.DAT counting more people than it holds")
          .Setup([] {
            std::string npcs = OnePersonWithAnInventory();
            // The count is stored low byte first. It was 1, and setting the second byte to 1 adds
            // 256, which makes 257. The file keeps its 129 bytes, so the count alone is wrong.
            npcs[1] = '\x01';  // 257 people
            WriteStartFiles({{"NPC.DAT", npcs}});
          })
          .RunsTool({"npcs", "game"})
          .Exits(1)
          .Prints("'game/STATIC/INITGAME.DAT' holds a NPC.DAT that claims 257 people, more than "
                  "its 129 "
                  "bytes can hold"),
      Case("NPC.DAT counting more people than it holds, drawn by map --people")
          .Setup([] {
            std::string npcs = OnePersonWithAnInventory();
            npcs[1] = '\x01';
            WriteStartFiles({{"NPC.DAT", npcs}});
            // A map needs palettes and the small game has none. With them in place the count in
            // NPC.DAT is the only thing left to refuse.
            WriteFileBytes("game/STATIC/PALETTES.FLX",
                           FlexArchive("palettes", {PaletteBytes(768)}));
          })
          .RunsTool({"map", "game", "-o", "people.png", "--quiet", "--people", "12"})
          .Exits(1)
          .Prints("'game/STATIC/INITGAME.DAT' holds a NPC.DAT that claims 257 people"),
      Case("an inventory never ended")
          .Setup([] {
            std::string npcs = OnePersonWithAnInventory();
            // Takes off the last byte, the end mark of the one inventory. The list then runs into
            // the end of the file, and the refusal names the byte where the list begins, 121, not
            // where the file stops.
            npcs.pop_back();
            WriteStartFiles({{"NPC.DAT", npcs}});
          })
          .RunsTool({"npcs", "game"})
          .Exits(1)
          .Prints("holds a NPC.DAT that has in the inventory of person 0: ends inside the list "
                  "that begins "
                  "at byte 121, which has no end mark"),
      Case("SCHEDULE.DAT giving a person entries past its end")
          .Setup([] {
            std::string days = ScheduleFileBytes({{}, {{1, 2, 3, 4, 0, 0x7F}}}, false);
            // Person 0 has no entries and person 1 has one. Byte 6 belongs to the number that says
            // where person 1's entries end; with 9 in it they would run from 0 to 9, while the
            // file holds a single entry.
            days[6] = '\x09';
            WriteStartFiles({{"NPC.DAT", OnePersonWithAnInventory()}, {"SCHEDULE.DAT", days}});
          })
          .RunsTool({"npcs", "game"})
          .Exits(1)
          .Prints("holds a SCHEDULE.DAT that gives person 1 entries 0 to 9, but holds 1 entries"),
      // A name from the files that a spreadsheet would run as a formula is
      // written as text.
      Case("a person named as a spreadsheet formula, listed as CSV")
          .Setup([] {
            std::vector<PersonRecord> people(1);
            // In the list the name gets an apostrophe in front, so that a spreadsheet takes it as
            // text. CSV also wants the field in quotes and each quote inside it doubled, hence the
            // doubled quotes around x in the expected output.
            people[0].name = "=HYPERLINK(\"x\")";  // 16 bytes at most
            WriteStartFiles({{"NPC.DAT", PeopleFileBytes(people, false)}});
          })
          .RunsTool({"npcs", "game", "--format", "csv"})
          .Exits(0)
          .Prints("\"'=HYPERLINK(\"\"x\"\")\""),
      Case("TEXT.FLX with a name past its end")
          .Setup([] {
            std::string names = NamesFileBytes({"a/key//s"});
            // The archive's table begins at byte 0x80 with the position and the length of entry 0,
            // four bytes each, low byte first. Offset 7 is the top byte of the length, so 7F there
            // makes the entry claim more than two thousand million bytes.
            names[0x80 + 7] = '\x7F';
            WriteFileBytes("game/STATIC/TEXT.FLX", names);
            // An archive without files is enough here: it keeps a missing INITGAME.DAT or TFA.DAT
            // from being what the command complains about.
            WriteStartFiles({});
          })
          .RunsTool({"objects", "game"})
          .Exits(1)
          .Prints("'game/STATIC/TEXT.FLX' has entry 0 of "),
      // npcs reads neither the shapes' pictures nor the objects of the map.
      Case("npcs over a damaged SHAPES.VGA")
          .Setup([] {
            std::vector<PersonRecord> people(1);
            people[0].name = "Iolo";
            WriteStartFiles({{"NPC.DAT", PeopleFileBytes(people, false)}});
            WriteFileBytes("game/STATIC/SHAPES.VGA", "no Flex archive");
          })
          .RunsTool({"npcs", "game"})
          .Exits(0)
          .Prints("Iolo"),
      Case("npcs over a U7IFIX00 cut short")
          .Setup([] {
            std::vector<PersonRecord> people(1);
            people[0].name = "Iolo";
            WriteStartFiles({{"NPC.DAT", PeopleFileBytes(people, false)}});
            WriteFileBytes("game/STATIC/U7IFIX00", "short");
          })
          .RunsTool({"npcs", "game"})
          .Exits(0)
          .Prints("Iolo"),
      // The drawn web map answers from what objects reads: a damaged file of
      // it is refused, not written into a page whose answers are dead.
      Case("webmap over a TEXT.FLX with a name past its end")
          .Setup([] {
            std::string names = NamesFileBytes({"a/key//s"});
            // The same damage as in the objects case. The small game lacks PALETTES.FLX as well,
            // so the expected text also fixes an order: the names are refused before the missing
            // palettes are.
            names[0x80 + 7] = '\x7F';
            WriteFileBytes("game/STATIC/TEXT.FLX", names);
            WriteStartFiles({});
          })
          .RunsTool({"webmap", "game", "-o", "out", "--quiet"})
          .Exits(1)
          .Prints("'game/STATIC/TEXT.FLX' has entry 0 of "),
      // The map draws the game's objects by default: refused as objects refuses them.
      Case("map over an INITGAME.DAT that is no archive")
          .Setup(WriteInitGameNoArchive)
          .RunsTool({"map", "game", "-o", "out.png", "--chunk", "0,0", "--quiet"})
          .Exits(1)
          .Prints("vantrel-tool map: 'game/STATIC/INITGAME.DAT' is neither a Flex of files nor a "
                  "ZIP archive\n"),
      Case("objects over an INITGAME.DAT that is no archive")
          .Setup(WriteInitGameNoArchive)
          .RunsTool({"objects", "game"})
          .Exits(1)
          .Prints("vantrel-tool objects: 'game/STATIC/INITGAME.DAT' is neither a Flex of files "
                  "nor a ZIP archive\n"),
      Case("map --fixed-only over an INITGAME.DAT that is no archive, which it does not read")
          .Setup(WriteInitGameNoArchive)
          .RunsTool({"map", "game", "-o", "out.png", "--chunk", "0,0", "--quiet", "--fixed-only"})
          .Exits(0)
          .MayAppear({"out.png"}),
      Case("map --ground-only over an INITGAME.DAT that is no archive, which it does not read")
          .Setup(WriteInitGameNoArchive)
          .RunsTool({"map", "game", "-o", "out.png", "--chunk", "0,0", "--quiet", "--ground-only"})
          .Exits(0)
          .MayAppear({"out.png"}),
      Case("webmap over an INITGAME.DAT that is no archive")
          .Setup(WriteInitGameNoArchive)
          .RunsTool({"webmap", "game", "-o", "out", "--quiet"})
          .Exits(1)
          .Prints("game/STATIC/INITGAME.DAT"),
      Case("webmap over an NPC.DAT counting more people than it holds")
          .Setup([] {
            std::string npcs = OnePersonWithAnInventory();
            npcs[1] = '\x01';
            WriteStartFiles({{"NPC.DAT", npcs}});
          })
          .RunsTool({"webmap", "game", "-o", "out", "--quiet"})
          .Exits(1)
          .Prints("holds a NPC.DAT that claims 257 people"),
      Case("demo-world without a directory")
          .RunsTool({"demo-world"})
          .Exits(2)
          .Prints("vantrel-tool demo-world: which directory?"),
      // demo-world writes only into a game folder that is new, empty or its own.
      Case("demo-world into a game installation")
          .Setup([] { WriteFileBytes("game/STATIC/TEXT.FLX", "the game's own texts"); })
          .RunsTool({"demo-world", "game"})
          .Exits(1)
          .Prints("game/STATIC holds files that demo-world did not write (SHAPES.VGA among them)"),
      Case("demo-world over a link planted under a game file's name")
          .Setup([] {
            WriteFileBytes("elsewhere.dat", "someone else's file");
            std::filesystem::create_directories("w/STATIC");
            // The link's target is relative to w/STATIC, so two steps up lead to elsewhere.dat in
            // the case's own folder. That file is in the snapshot, and a write through the link
            // would show as a change to it.
            std::filesystem::create_symlink("../../elsewhere.dat", "w/STATIC/U7MAP");
          })
          .RunsTool({"demo-world", "w"})
          .Exits(1)
          .Prints("w/STATIC/U7MAP is a symbolic link; demo-world never writes through one"),
      Case("demo-world into a game folder that is a link")
          .Setup([] { std::filesystem::create_directory_symlink("game/STATIC", "STATIC"); })
          .RunsTool({"demo-world", "."})
          .Exits(1)
          .Prints("./STATIC is a symbolic link; demo-world never writes through one"),
      Case("demo-world onto a FIFO under a game file's name")
          .Setup([] {
            std::filesystem::create_directories("w/STATIC");
            MakeFifo("w/STATIC/U7CHUNKS");
          })
          .RunsTool({"demo-world", "w"})
          .Exits(1)
          .Prints("w/STATIC/U7CHUNKS is not a regular file"),
      // What the world costs stays bounded by what its files justify.
      Case("20,000 objects on one tile")
          .Setup(WriteWorld([](GameWorld* w) {
            // All the records are the same object on the same tile of superchunk 0, where chunk
            // 0,0 lies. The one chunk drawn thus has to deal with every one of them, and the
            // memory limit shows what that costs.
            w->fixed_objects[0].assign(20000, FixedObjectRecord{0, 5, 5, 0, 150, 0});
          }))
          .RunsTool({"map", "game", "-o", "out.png", "--chunk", "0,0", "--quiet"})
          .Exits(0)
          .MayAppear({"out.png"})
          .MostMemoryMb(200),
      Case("a frame claiming 2047 x 2047 pixels for 4 of them")
          .Setup(WriteWorld([](GameWorld* w) {
            ShapeFrame huge{2047, 2047, 1023, 1023, std::vector<std::uint8_t>(2047 * 2047, 0)};
            // The four indices are the corners of the picture: the first and last pixel of the top
            // row, then the first and last of the bottom row. They make the frame really span its
            // claimed 2047 x 2047, about 4.2 million pixels, while nearly all of them stay 0.
            for (int corner : {0, 2046, 2047 * 2046, 2047 * 2047 - 1})
              huge.pixels[static_cast<std::size_t>(corner)] = 40;
            w->shapes[150] = ObjectShapeRecord({huge});
            w->fixed_objects[0] = {FixedObjectRecord{0, 5, 5, 0, 150, 0}};
          }))
          .RunsTool({"map", "game", "-o", "out.png", "--superchunk", "0", "--quiet"})
          .Exits(0)
          .MayAppear({"out.png"})
          .MostMemoryMb(150),
      Case("a shape of 2,000,000 frames that are one")
          .Setup(WriteWorld([](GameWorld* w) { w->shapes[150] = SharedFrameRecord(2000000); }))
          .RunsTool({"map", "game", "-o", "out.png", "--quiet"})
          .Exits(1)
          .Prints("has a damaged shape 150: has 2000000 frames, more than the file's size can "
                  "account for")
          .MostMemoryMb(100),
      Case("a shape of 40,000 frames that are one of 40,000 spans")
          .Setup(WriteWorld([](GameWorld* w) {
            w->shapes[150] = SharedFrameRecord(40000, 40000);
            // Draws the last of the 40,000 frames, 39999. If every frame were unpacked for itself,
            // there would be 40,000 * 40,000 = 1,600 million spans, far more than 100 MB can hold,
            // so the limit is kept only if the shared frame is not multiplied.
            w->fixed_objects[0] = {FixedObjectRecord{0, 5, 5, 0, 150, 39999}};
          }))
          .RunsTool({"map", "game", "-o", "out.png", "--chunk", "0,0", "--quiet"})
          .Exits(0)
          .MayAppear({"out.png"})
          .MostMemoryMb(100),
      Case("a SHAPES.VGA of 60 MB whose 6,900,000 frames are one")
          .Setup([] {
            GameWorld world = ObjectWorld();
            // In the case of 2,000,000 frames the count is refused for the size of the file. Here
            // the file is stretched to 60,000,000 bytes, so that this first check passes and the
            // reading budget has to stop the world instead.
            world.shapes[150] = SharedFrameRecord(6900000);
            WriteGameDirectory("game", world);
            // Bytes past the entries raise what the file's size accounts for.
            std::filesystem::resize_file("game/STATIC/SHAPES.VGA", 60000000);
          })
          .RunsTool({"map", "game", "-o", "out.png", "--quiet"})
          .Exits(1)
          .Prints("SHAPES.VGA' has a damaged shape 150: has 6900000 frames, more than what is left "
                  "of the "
                  "512 MiB that reading the world may take")
          .MostMemoryMb(150),
      Case("65,536 chunk patterns of 129 terrain objects each")
          .Setup([] {
            GameWorld world = ObjectWorld();
            ChunkPattern pattern = FilledPattern(TileWord(0, 0));
            // The first 129 cells of the pattern name shape 150, an object, in place of ground.
            // With 65,536 copies of the pattern that makes about 8.5 million terrain objects, but
            // drawing chunk 0,0 needs those of one pattern only.
            for (std::size_t t = 0; t < 129; ++t)
              pattern[t] = TileWord(150, 0);
            world.chunks.assign(65536, pattern);
            WriteGameDirectory("game", world);
          })
          .RunsTool({"map", "game", "-o", "out.png", "--chunk", "0,0", "--quiet"})
          .Exits(0)
          .MayAppear({"out.png"})
          .MostMemoryMb(250),
      Case("three U7IFIX files of 32 MB")
          .Setup([] {
            WriteGameDirectory("game", ObjectWorld());
            // Each file holds a single entry of 32 MiB of zeros. The first one fits into the
            // budget and the second is the one refused, so the expected text names U7IFIX01. The
            // size of the files alone, 96 MiB, would not pass 512; what is made of them counts
            // too.
            const std::string file = FlexArchive("fixed", {std::string(32 << 20, '\0')});
            for (const char* name : {"U7IFIX00", "U7IFIX01", "U7IFIX02"})
              WriteFileBytes(std::string("game/STATIC/") + name, file);
          })
          .RunsTool({"map", "game", "-o", "out.png", "--quiet"})
          .Exits(1)
          .Prints("U7IFIX01' would take the reading past the 512 MiB that reading a world may take")
          .MostMemoryMb(300),
      Case("webmap on 64 threads")
          .Setup(WriteWorld([](GameWorld*) {}))
          .RunsTool({"webmap", "game", "-o", "map", "--threads", "64", "--quiet"})
          .Exits(0)
          .MayAppear({"map"})
          .MostMemoryMb(400),
      // What the world holds is told, not drawn wrong.
      Case("a shape file without entries")
          .Setup([] { WriteFileBytes("game/STATIC/SHAPES.VGA", FlexArchive("shapes", {})); })
          .RunsTool({"map", "game", "-o", "out.png"})
          .Exits(1)
          .Prints("game/STATIC/SHAPES.VGA' holds no shapes, so nothing of the world can be drawn"),
      Case("no PALETTES.FLX for map")
          .RunsTool({"map", "game", "-o", "out.png"})
          .Exits(1)
          .Prints("vantrel-tool map: there is no STATIC/PALETTES.FLX in 'game'"),
      Case("no PALETTES.FLX for webmap")
          .RunsTool({"webmap", "game", "-o", "map"})
          .Exits(1)
          .Prints("vantrel-tool webmap: there is no STATIC/PALETTES.FLX in 'game'"),
      Case("--palette 1 of day, junk and night")
          .Setup(WritePalettes({PaletteBytes(768), "junk", PaletteBytes(768)}))
          .RunsTool({"map", "game", "-o", "out.png", "--palette", "1"})
          .Exits(1)
          .Prints("PALETTES.FLX' has an entry 1 of 4 bytes, fewer than a palette's 768"),
      Case("--palette 2 of day, junk and night")
          .Setup(WritePalettes({PaletteBytes(768), "junk", PaletteBytes(768)}))
          .RunsTool({"map", "game", "-o", "out.png", "--palette", "2", "--chunk", "0,0", "--quiet"})
          .Exits(0)
          .MayAppear({"out.png"}),
      Case("a PALETTES.FLX of 131,072 entries, all but the day palette empty")
          .Setup(WritePalettes([] {
            // The table alone, at 8 bytes an entry, takes 1 MiB. The limit of 60 MB shows that the
            // empty entries cost little, and the run must still find the one palette, at entry 0.
            std::vector<std::string> entries(131072);
            entries[0] = PaletteBytes(768);
            return entries;
          }()))
          .RunsTool({"map", "game", "-o", "out.png", "--chunk", "0,0", "--quiet"})
          .Exits(0)
          .MayAppear({"out.png"})
          .MostMemoryMb(60),
      Case("--palette 255 of a PALETTES.FLX whose entries but the first are empty")
          .Setup(WritePalettes([] {
            std::vector<std::string> entries(131072);
            entries[0] = PaletteBytes(768);
            return entries;
          }()))
          .RunsTool({"map", "game", "-o", "out.png", "--palette", "255"})
          .Exits(1)
          .Prints("PALETTES.FLX' has an empty entry 255 where a palette belongs"),
      Case("a damaged entry 0 before a night palette, for map")
          .Setup(WritePalettes({"junk", PaletteBytes(768)}))
          .RunsTool({"map", "game", "-o", "out.png"})
          .Exits(1)
          .Prints("PALETTES.FLX' has an entry 0 of 4 bytes, fewer than a palette's 768"),
      Case("a damaged entry 0 before a night palette, for resources")
          .Setup(WritePalettes({"junk", PaletteBytes(768)}))
          .RunsTool({"resources", "--game", "game", "-o", "new.tdb"})
          .Exits(1)
          .Prints("PALETTES.FLX' has an entry 0 of 4 bytes, fewer than a palette's 768"),
      // What the user owns is never lost.
      Case("map over a file the user could not write")
          .Setup([] {
            WriteGameDirectory("game", ObjectWorld());
            WriteFileBytes("theirs.png", "root's picture");
            // The file may not be written, but the next line opens the folder to everyone, so
            // another user could still put a new file in its place by a rename. That is the point
            // of the case: the file's own permission has to be respected. Root could write it in
            // spite of 0444, which is why the run is made as another user.
            std::filesystem::permissions("theirs.png", std::filesystem::perms(0444));
            std::filesystem::permissions(".", std::filesystem::perms::all);
          })
          .RunsTool({"map", "game", "-o", "theirs.png", "--chunk", "0,0"})
          .Exits(1)
          .Prints("'theirs.png' is not writable for you; it is left as it is")
          .Wrapper(kAsOtherUser),
      Case("map over the game's own shapes")
          .Setup(WriteWorld([](GameWorld*) {}))
          .RunsTool({"map", "game", "-o", "game/STATIC/SHAPES.VGA", "--chunk", "0,0"})
          .Exits(1)
          .Prints("'game/STATIC/SHAPES.VGA' would be written into game/STATIC, whose files the run "
                  "reads"),
      Case("map into the saved game it reads")
          .Setup(WriteWorld([](GameWorld*) { std::filesystem::create_directory("saved"); }))
          .RunsTool(
              {"map", "game", "--game-objects=saved", "-o", "saved/out.png", "--chunk", "0,0"})
          .Exits(1)
          .Prints("'saved/out.png' would be written into saved, whose files the run reads"),
      // Nothing is written inside a folder the run reads, at any depth, nor
      // over a file it reads.
      Case("resources over the game's own palettes it reads")
          .Setup([] { WriteGameDirectory("game", ObjectWorld()); })
          .RunsTool({"resources", "--game", "game", "-o", "game/STATIC/PALETTES.FLX"})
          .Exits(1)
          .Prints("'game/STATIC/PALETTES.FLX' would be written into game/STATIC, whose files the "
                  "run reads"),
      Case("map of map 1 over its own U7MAP")
          .Setup([] {
            WriteGameDirectory("game", ObjectWorld());
            std::filesystem::create_directories("game/STATIC/map01");
            // Map 1 needs a folder with a U7MAP of its own, otherwise the run would be refused
            // because the game has no such map.
            std::filesystem::copy("game/STATIC/U7MAP", "game/STATIC/map01/U7MAP");
          })
          .RunsTool(
              {"map", "game", "--map", "1", "-o", "game/STATIC/map01/U7MAP", "--chunk", "0,0"})
          .Exits(1)
          .Prints("'game/STATIC/map01/U7MAP' would be written into game/STATIC, whose files the "
                  "run reads"),
      Case("map into a map folder of the saved game it reads")
          .Setup([] {
            WriteGameDirectory("game", ObjectWorld());
            // One zero byte is an end mark alone, a valid list without objects. The file has to
            // exist, because a folder without any U7IREGnn file is refused as not being a saved
            // game.
            WriteFileBytes("saved/U7IREG00", std::string(1, '\0'));
            WriteFileBytes("saved/map01/U7IREG00", std::string(1, '\0'));
          })
          .RunsTool({"map", "game", "--game-objects=saved", "-o", "saved/map01/out.png", "--chunk",
                     "0,0"})
          .Exits(1)
          .Prints("'saved/map01/out.png' would be written into saved, whose files the run reads"),
      Case("webmap into a map folder of STATIC without --map")
          .Setup([] {
            WriteGameDirectory("game", ObjectWorld());
            // The command is not told to draw map 1, so it has no need of this folder. The refusal
            // rests on the place alone: anything below STATIC counts as inside a folder the run
            // reads.
            std::filesystem::create_directories("game/STATIC/map01/web");
          })
          .RunsTool({"webmap", "game", "-o", "game/STATIC/map01/web"})
          .Exits(1)
          .Prints("'game/STATIC/map01/web' would be written into game/STATIC, whose files the run "
                  "reads"),
      Case("map into a mod's patch folder")
          .Setup([] {
            WriteGameDirectory("game", ObjectWorld());
            std::filesystem::create_directories("game/mods/m/patch/deep");
          })
          .RunsTool({"map", "game", "--mod", "m", "-o", "game/mods/m/patch/deep/out.png", "--chunk",
                     "0,0"})
          .Exits(1)
          .Prints("'game/mods/m/patch/deep/out.png' would be written into game/mods/m/patch, whose "
                  "files the "
                  "run reads"),
      Case("map over a hard link to a file of a map folder")
          .Setup([] {
            WriteGameDirectory("game", ObjectWorld());
            std::filesystem::create_directories("game/STATIC/map01");
            WriteFileBytes("game/STATIC/map01/U7IFIX00", "fixed");
            // A second name for the same file, outside the game's folder. Comparing paths would
            // find nothing wrong with out.png; only the identity of the file shows that it is one
            // the run reads.
            std::filesystem::create_hard_link("game/STATIC/map01/U7IFIX00", "out.png");
          })
          .RunsTool({"map", "game", "-o", "out.png", "--chunk", "0,0"})
          .Exits(1)
          .Prints("'out.png' is game/STATIC/map01/U7IFIX00, which the run reads"),
      Case("webmap over a map folder holding the user's photos")
          .Setup([] {
            WriteGameDirectory("game", ObjectWorld());
            WriteEarlierMap("map");
            WriteFileBytes("map/roofs/7/3/holiday.jpg", "a photo");
          })
          .RunsTool({"webmap", "game", "-o", "map"})
          .Exits(1)
          .Prints("'map' holds roofs/7/3/holiday.jpg, which is not part of a web map; it is left "
                  "as it is"),
      Case("webmap onto a link to an earlier map")
          .Setup([] {
            WriteGameDirectory("game", ObjectWorld());
            WriteEarlierMap("map");
            std::filesystem::create_directory_symlink("map", "link");
          })
          .RunsTool({"webmap", "game", "-o", "link"})
          .Exits(1)
          .Prints("'link' is a symbolic link; name the folder itself"),
      Case("webmap onto an empty mount point")
          .Setup([] {
            WriteGameDirectory("game", ObjectWorld());
            // The wrapper mounts an empty file system here, in a mount namespace of its own, so
            // the test's process never sees it. In its script the word after the script text
            // becomes $0, which is the tool, and the rest become the tool's arguments; exec then
            // lets the tool's status through unchanged.
            std::filesystem::create_directory("mnt");
          })
          .RunsTool({"webmap", "game", "-o", "mnt"})
          .Exits(1)
          .Prints("'mnt' is a mount point, which a finished map cannot be put in place of")
          .Wrapper(kEmptyMount)
          .OnlyWhen([] { return std::system("unshare --mount true 2>/dev/null") == 0; }),
      Case("a dead map run's temporary file")
          .Setup([] {
            WriteGameDirectory("game", ObjectWorld());
            // Planted after the world and before the snapshot, so it counts as a file that was
            // there. No one holds a lock on it, and the run has to remove it.
            PlantLeftover(".out.png.vantrel-999999-0.tmp", false, false)();
          })
          .RunsTool({"map", "game", "-o", "out.png", "--chunk", "0,0", "--quiet"})
          .Exits(0)
          .MayAppear({"out.png"})
          .MayVanish({".out.png.vantrel-999999-0.tmp"}),
      Case("a live map run's temporary file")
          .Setup([] {
            WriteGameDirectory("game", ObjectWorld());
            // The lock is held through the run, and the file is not listed as one that may vanish.
            // The comparison after the run therefore requires it to be there still, with the same
            // bytes, although the picture is written.
            PlantLeftover(".out.png.vantrel-1-0.tmp", false, true)();
          })
          .RunsTool({"map", "game", "-o", "out.png", "--chunk", "0,0", "--quiet"})
          .Exits(0)
          .MayAppear({"out.png"}),
      Case("a dead webmap run's folder")
          .Setup([] {
            WriteGameDirectory("game", ObjectWorld());
            PlantLeftover(".map.vantrel-999999-AbCdEf", true, false)();
          })
          .RunsTool({"webmap", "game", "-o", "map", "--quiet"})
          .Exits(0)
          .MayAppear({"map"})
          .MayVanish({".map.vantrel-999999-AbCdEf/roofs/tile.png"}),
      Case("a live webmap run's folder")
          .Setup([] {
            WriteGameDirectory("game", ObjectWorld());
            // For a map picture a live neighbour does no harm, but a web map is refused while
            // another run is writing it. The process number 1 in the message is the one in the
            // folder's name.
            PlantLeftover(".map.vantrel-1-AbCdEf", true, true)();
          })
          .RunsTool({"webmap", "game", "-o", "map"})
          .Exits(1)
          .Prints("another vantrel-tool webmap (process 1) is writing 'map'; this one leaves it to "
                  "that run"),
      Case("a dead demo-world run's file")
          .Setup([] {
            // A full run first, so that the folder counts as the command's own and may be written
            // again. The snapshot is taken after it, and no changed file is allowed, so the second
            // run must write exactly the same bytes.
            ASSERT_EQ(RunProgram({ToolProgram(), "demo-world", "w"}).status, 0);
            WriteFileBytes("w/STATIC/.U7IREG00.vantrel-999999-0.tmp", "half a map");
          })
          .RunsTool({"demo-world", "w"})
          .Exits(0)
          .Prints("Wrote the demo world into w/STATIC")
          .MayVanish({"w/STATIC/.U7IREG00.vantrel-999999-0.tmp"}),
      Case("webmap at a file size limit")
          .Setup(WriteWorld([](GameWorld*) {}))
          .RunsTool({"webmap", "game", "-o", "map", "--quiet"})
          .Exits(1)
          .Prints("File too large")
          .Wrapper(kSmallFileLimit),
      Case("demo-world at a file size limit")
          .RunsTool({"demo-world", "w"})
          .Exits(1)
          .Prints(
              "vantrel-tool demo-world: cannot write the game files into w/STATIC: File too large")
          .MayAppear({"w/STATIC/DEMOWRLD.TXT"})
          .Wrapper(kSmallFileLimit),
      Case("map into a name of 250 bytes")
          .Setup(WriteWorld([](GameWorld*) {}))
          .RunsTool({"map", "game", "-o", kLongName, "--chunk", "0,0", "--quiet"})
          .Exits(0)
          .MayAppear({kLongName}),
      Case("map to standard output")
          .Setup(WriteWorld([](GameWorld*) {}))
          .RunsTool({"map", "game", "-o", "-", "--chunk", "0,0"})
          .Exits(0)
          .Prints("\x89PNG\r\n\x1a\n"),
      Case("webmap to standard output")
          .Setup(WriteWorld([](GameWorld*) {}))
          .RunsTool({"webmap", "game", "-o", "-"})
          .Exits(2)
          .Prints("vantrel-tool webmap: a web map is a folder of files; it cannot go to standard "
                  "output"),
      Case("demo-world in Exult's layout beside a patch folder that is a link")
          .Setup([] {
            std::filesystem::create_directories("w");
            // The target ".." is relative to w and leads to the case's own folder, so a file
            // written through the link would show up in the snapshot.
            std::filesystem::create_directory_symlink("..", "w/patch");
          })
          .RunsTool({"demo-world", "w", "--layout", "exult"})
          .Exits(1)
          .Prints("w/patch is a symbolic link; demo-world never writes through one; nothing was "
                  "written"),
      // Exult's files: saved games, ZIP archives, extended records, patch folders.
      Case("a saved game whose member claims more than its bytes can give (a ZIP bomb)")
          .Setup(WithSave(ClaimingSize(SavedGame({{"u7ireg00", std::string(2000, '\0')}}),
                                       "u7ireg00", 0xFFFFFF00u)))
          .RunsTool(kMapSave)
          .Exits(1)
          .Prints("'save.sav' has a member 'u7ireg00' that claims 4294967040 bytes from"),
      Case("a saved game whose members claim more in all than a game can justify")
          .Setup(WithSave([] {
            std::vector<std::pair<std::string, std::string>> files;
            // The members are made of noise so that each still has about 100,000 bytes when
            // compressed. Deflate can expand to roughly 1,000 times, so a claim of 100,000,000
            // bytes is one that such a member could just meet, and it is not refused on its own.
            for (int m = 0; m < 6; ++m)
              files.emplace_back("u7ireg0" + std::to_string(m), Noise(100000, m));
            std::string zip = SavedGame(files);
            // The claims are made one member at a time. Five of them come to 500,000,000 bytes,
            // which fits into 512 MiB, or 536,870,912; the sixth does not, and so the expected
            // text ends with u7ireg05.
            for (int m = 0; m < 6; ++m)
              zip = ClaimingSize(zip, "u7ireg0" + std::to_string(m), 100000000);
            return zip;
          }()))
          .RunsTool(kMapSave)
          .Exits(1)
          .Prints("bytes in all left of the 512 MiB that reading a world may take (at 'u7ireg05')"),
      Case("a saved game's member whose name leads out of its folder")
          .Setup(WithSave(Renamed(SavedGame({{"ABCu7ireg00", "x"}}), "ABCu7ireg00", "../u7ireg00")))
          .RunsTool(kMapSave)
          .Exits(1)
          .Prints("'save.sav' has a member '../u7ireg00' whose name leads out of its folder or "
                  "nowhere"),
      Case("a saved game's member of an absolute name")
          .Setup(WithSave(Renamed(SavedGame({{"Xu7ireg00", "x"}}), "Xu7ireg00", "/u7ireg00")))
          .RunsTool(kMapSave)
          .Exits(1)
          .Prints("'save.sav' has a member '/u7ireg00' with an absolute name"),
      Case("a saved game with two members of one name")
          .Setup(WithSave(SavedGame({{"u7ireg00", "x"}, {"U7IREG00", "y"}})))
          .RunsTool(kMapSave)
          .Exits(1)
          .Prints("'save.sav' has two members called 'U7IREG00' (case aside)"),
      Case("a saved game's member cut short")
          .Setup(
              WithSave(ClaimingSize(SavedGame({{"u7ireg00", Noise(2000, 7)}}), "u7ireg00", 2100)))
          .RunsTool(kMapSave)
          .Exits(1)
          .Prints("'save.sav' has a member 'u7ireg00' cut short: 2000 of its 2100 bytes"),
      Case("a saved game's packed member whose file is cut short")
          .Setup(WithSave(SavedGame({{"GAMEDAT", std::string("u7ireg00\0\0\0\0\x88\x13\0\0", 16) +
                                                     std::string(10, '\x02')}})))
          .RunsTool(kMapSave)
          .Exits(1)
          .Prints(
              "'save.sav' has a member 'GAMEDAT' whose file u7ireg00 of 5000 bytes is cut short"),
      Case("a game's own saved game cut short")
          .Setup(WithSave(InitGameBytes({{"U7IREG00", std::string(40, '\x02')}}).substr(0, 150)))
          .RunsTool(kMapSave)
          .Exits(1)
          .Prints("'save.sav' has entry 0 of 53 bytes from byte 136, past the end of the file"),
      Case("a saved game that is neither a Flex nor a ZIP archive")
          .Setup(WithSave("hello, world"))
          .RunsTool(kMapSave)
          .Exits(1)
          .Prints("'save.sav' is neither a Flex of files nor a ZIP archive"),
      Case("a GAMEDAT folder without U7IREGnn files")
          .Setup([] {
            WriteFileBytes("game/STATIC/TFA.DAT", std::string(3 * 1024, '\0'));
            // The folder has a file of a saved game, but none with objects, which is what the
            // refusal asks for.
            WriteFileBytes("gamedat/NPC.DAT", "people");
          })
          .RunsTool({"map", "game", "-o", "out.png", "--game-objects", "gamedat"})
          .Exits(1)
          .Prints("'gamedat' holds no U7IREGnn file: it is not a saved game of this world"),
      // A saved game is read one way by every command and the page: two
      // files of one name, wherever each lies, and names no file has are
      // refused.
      Case("a saved game with an npc.dat member and another NPC.DAT packed in its GAMEDAT")
          .Setup(WithSave(SavedGame({{"npc.dat", "people"},
                                     {"GAMEDAT", Packed({{"U7IREG00", std::string(1, '\0')},
                                                         {"NPC.DAT", "other people"}})}})))
          .RunsTool({"npcs", "game", "--game-objects", "save.sav"})
          .Exits(1)
          .Prints("'save.sav' holds NPC.DAT twice: its member 'npc.dat' and NPC.DAT in its member "
                  "'GAMEDAT' "
                  "(case aside)"),
      Case("a game's own saved game with an entry named '..'")
          .Setup(WithSave(InitGameBytes({{"U7IREG00", std::string(1, '\0')}, {"..", "x"}})))
          .RunsTool(kMapSave)
          .Exits(1)
          .Prints("'save.sav' has an entry '.' whose name no file of a game has"),
      Case("a game's own saved game with an entry without a name")
          .Setup(WithSave(InitGameBytes({{"U7IREG00", std::string(1, '\0')}, {"", "x"}})))
          .RunsTool(kMapSave)
          .Exits(1)
          .Prints("'save.sav' has an entry '' whose name no file of a game has"),
      Case("a GAMEDAT folder with npc.dat and NPC.DAT")
          .Setup([] {
            WriteFileBytes("game/STATIC/TFA.DAT", std::string(3 * 1024, '\0'));
            WriteFileBytes("gamedat/U7IREG00", std::string(1, '\0'));
            WriteFileBytes("gamedat/NPC.DAT", "people");
            // The two names differ in case only, so the case needs a file system that keeps them
            // apart. The U7IREG00 beside them makes the folder pass as a saved game, which leaves
            // the doubled name as the reason to refuse it.
            WriteFileBytes("gamedat/npc.dat", "other people");
          })
          .RunsTool({"npcs", "game", "--game-objects", "gamedat"})
          .Exits(1)
          .Prints(
              "'gamedat' holds npc.dat twice: its file NPC.DAT and its file npc.dat (case aside)"),
      // A saved game that holds no game objects is refused by every command.
      Case("objects of an empty folder as the saved game")
          .Setup([] {
            WriteStartFiles({});
            std::filesystem::create_directory("gamedat");
          })
          .RunsTool({"objects", "game", "--game-objects", "gamedat"})
          .Exits(1)
          .Prints("'gamedat' holds no U7IREGnn file: it is not a saved game of this world"),
      Case("npcs of STATIC named as the saved game")
          .Setup([] { WriteStartFiles({}); })
          .RunsTool({"npcs", "game", "--game-objects", "game/STATIC"})
          .Exits(1)
          .Prints("'game/STATIC' holds no U7IREGnn file: it is not a saved game of this world"),
      Case("objects of an empty ZIP as the saved game")
          .Setup([] {
            WriteStartFiles({});
            WriteFileBytes("save.sav", SavedGame({}));
          })
          .RunsTool({"objects", "game", "--game-objects", "save.sav"})
          .Exits(1)
          .Prints("'save.sav' holds no U7IREGnn file: it is not a saved game of this world"),
      // One reading budget for every command, charged before anything is
      // unpacked, naming the file that would pass it.
      Case("files packed in a GAMEDAT member past the reading's budget, drawn")
          .Setup(WithSave(PastTheBudgetSave()))
          .RunsTool(kMapSave)
          .Exits(1)
          .Prints("in its member 'GAMEDAT' of 58720256 bytes that would take the reading past the "
                  "512 MiB "
                  "that reading a world may take")
          .MostMemoryMb(700),
      Case("files packed in a GAMEDAT member past the reading's budget, listed")
          .Setup(WithSave(PastTheBudgetSave()))
          .RunsTool({"objects", "game", "--game-objects", "save.sav"})
          .Exits(1)
          .Prints("in its member 'GAMEDAT' of 58720256 bytes that would take the reading past the "
                  "512 MiB "
                  "that reading a world may take")
          .MostMemoryMb(700),
      Case("a 70 MB NPC.DAT packed in a GAMEDAT member")
          .Setup(WithSave(
              SavedGame({{"GAMEDAT", Packed({{"U7IREG00", std::string(1, '\0')},
                                             {"NPC.DAT", std::string(70u << 20, '\0')}})}})))
          .RunsTool({"npcs", "game", "--game-objects", "save.sav"})
          .Exits(1)
          .Prints("'save.sav' holds NPC.DAT in its member 'GAMEDAT' of 73400320 bytes, more than "
                  "the 64 MB a "
                  "game's file takes"),
      Case("U7IFIX files of 66 MB in all, listed")
          .Setup([] {
            WriteStartFiles({});
            // Three entries of 22 MiB make 66 MiB in all, while any two would stay below the limit
            // of 64. The limit is on the sum of the files, as with the U7IREG files above.
            const std::string file = FlexArchive("fixed", {std::string(22 << 20, '\0')});
            for (const char* name : {"U7IFIX00", "U7IFIX01", "U7IFIX02"})
              WriteFileBytes(std::string("game/STATIC/") + name, file);
          })
          .RunsTool({"objects", "game"})
          .Exits(1)
          .Prints("'game/STATIC' holds U7IFIX files of more than the 64 MB that a world's fixed "
                  "objects can "
                  "justify")
          .MostMemoryMb(120),
      Case("11 million fixed objects, listed")
          .Setup([] {
            WriteStartFiles({});
            // One entry of 44 MiB, or 46,137,344 bytes, with 136 bytes of head and table before it
            // gives the 46,137,480 of the expected text. The file is within the 64 MB for fixed
            // objects; it is the objects made from it, one for every 4 bytes, that would pass the
            // budget.
            WriteFileBytes("game/STATIC/U7IFIX00",
                           FlexArchive("fixed", {std::string(44 << 20, '\0')}));
          })
          .RunsTool({"objects", "game"})
          .Exits(1)
          .Prints("'game/STATIC' holds U7IFIX files of 46137480 bytes whose objects, with the "
                  "game's 0 bytes, "
                  "would take the reading past the 512 MiB that reading a world may take")
          .MostMemoryMb(200),
      Case("11 million fixed objects, for the page")
          .Setup([] {
            WriteStartFiles({});
            WriteFileBytes("game/STATIC/U7IFIX00",
                           FlexArchive("fixed", {std::string(44 << 20, '\0')}));
          })
          .RunsTool({"webmap", "game", "-o", "map", "--quiet"})
          .Exits(1)
          .Prints("vantrel-tool webmap: 'game/STATIC' holds U7IFIX files of 46137480 "
                  "bytes whose objects, with the game's 0 bytes, "
                  "would take the reading past the 512 MiB that reading a world may take")
          .MostMemoryMb(600),
      Case("an extended U7CHUNKS of a length that is not whole")
          .Setup([] { WriteFileBytes("game/STATIC/U7CHUNKS", ExtendedChunks(2, 0, 68)); })
          .RunsTool(kMap)
          .Exits(1)
          .Prints("'game/STATIC/U7CHUNKS' has 1468 bytes of patterns, not a whole number of "
                  "768-byte chunk "
                  "patterns (extended layout)"),
      Case("an extended U7CHUNKS naming a shape past the end of SHAPES.VGA")
          .Setup([] { WriteFileBytes("game/STATIC/U7CHUNKS", ExtendedChunks(2, 2000)); })
          .RunsTool(kMap)
          .Exits(1)
          .Prints("'game/STATIC/U7CHUNKS' has pattern 0 naming shape 2000 at tile 0, past the 1024 "
                  "shapes"),
      Case("a version-1 U7IFIXnn naming a shape past the end of SHAPES.VGA")
          .Setup([] {
            WriteFileBytes("game/STATIC/TFA.DAT", std::string(3 * 1024, '\0'));
            // Shape 3000 lies past the 1024 of the small game. It is written in Exult's layout,
            // which can name a shape that high.
            WriteFileBytes("game/STATIC/U7IFIX00",
                           FixedObjectFileBytes({{0, 1, 1, 0, 3000, 0}}, GameLayout::kExult));
          })
          .RunsTool(kMap)
          .Exits(1)
          .Prints("'game/STATIC/U7IFIX00' has record 0 of chunk 0 naming shape 3000, past the 1024 "
                  "shapes "
                  "of SHAPES.VGA"),
      Case("a default patch folder that is a link loop")
          .Setup([] {
            // The two links lead to each other, so following them never ends in a folder. No
            // option names the patch folder in this case: the command looks for game/patch by
            // itself and must not take the loop for a missing folder.
            std::filesystem::create_symlink("patch2", "game/patch");
            std::filesystem::create_symlink("patch", "game/patch2");
          })
          .RunsTool(kMap)
          .Exits(1)
          .Prints("'game/patch' is a loop of symbolic links, not a folder"),
      Case("a patch folder named that is a link loop")
          .Setup([] {
            std::filesystem::create_symlink("loop2", "loop1");
            std::filesystem::create_symlink("loop1", "loop2");
          })
          .RunsTool({"map", "game", "-o", "out.png", "--patch", "loop1"})
          .Exits(1)
          .Prints("'loop1' is a loop of symbolic links, not a folder"),
      Case("a map that the game does not have")
          .RunsTool({"map", "game", "-o", "out.png", "--map", "1"})
          .Exits(1)
          .Prints("'game/STATIC' has no map01 folder for map 1"),
  };
}

// For each case: a new folder with the database and the small game, the case's setup, a snapshot,
// the run, and a second snapshot to compare. The setup has to come before the first snapshot, so
// that what it damages or plants counts as the state to be kept.
TEST(BadInput, EachGetsTheSystemsAnswerAndNothingIsWrittenWhereNothingShouldBe) {
  // All cases run the builds with the fault seam, because one of them makes a write step fail
  // through the environment. Without those variables the seam installs nothing and the programs
  // run as usual.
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
    // The measure for the cases marked MemoryAsOrdinary. It is taken once, and only when the
    // viewer is built; those cases are viewer cases, so they are passed over whenever this stays
    // 0.
    ordinary_memory_kb = ordinary.max_memory_kb;
  }
  for (const Case& c : Cases()) {
    if (c.program == kViewer && !have_viewer)
      continue;  // the desktop program is not built
    if (c.possible && !c.possible())
      continue;
    // Made anew in each round and gone at its end, so no case sees what another left behind.
    TempDir dir;
    WriteFileBytes("vantrel.tdb", ResourceDatabase());
    WriteSmallGame();
    c.setup();
    std::map<std::string, std::string> before = Snapshot();

    // Another user is only another when the tests run as root.
    std::vector<std::string> argv =
        c.wrapper == kAsOtherUser && ::geteuid() != 0 ? std::vector<std::string>{} : c.wrapper;
    // What stands before the program is the wrapper, if there is one. When the tests do not run as
    // root, the change of user is dropped: the tests' own user is already one whom a file's
    // permissions bind.
    argv.push_back(c.program == kViewer ? viewer : tool);
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    const ProgramRun result = RunProgram(argv, c.input, c.environment);
    if (held_lock >= 0)
      ::close(held_lock);
    // Reset even when nothing was held. Otherwise the next round would close the same number
    // again, which could by then belong to another open file.
    held_lock = -1;
    const std::string printed = result.out + result.err;
    // A program ended by a signal has no exit status to judge, so this is reported apart from the
    // comparison of the status below.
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
      // With no text expected, the run must have gone on without complaint, so both kinds of fatal
      // message are ruled out by name.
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
      // Taken out of the earlier state as well, or the next loop would report the file as removed.
      before.erase(name);
    }
    // This loop finds what was changed or removed, the next one what was added. Together they
    // require both snapshots to be equal, apart from the names the case has excused.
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
  // An empty path means that the build folder is not known. It is checked first because the loop
  // passes over programs that are not built, and the test would otherwise end well without having
  // run anything.
  ASSERT_FALSE(ToolProgram().empty()) << "VANTREL_BUILD_DIR is not set";
  enum Outcome { kDone, kKilled, kRefused };
  struct FaultCase {
    Program program;
    Build build;
    const char* variable;
    Outcome outcome;
  };
  // The shipped rows expect the run to finish with the variable set. The rows of the test build
  // are needed beside them: without them, a misspelt variable or a run that never reaches a write
  // step would also look like a variable that is rightly ignored.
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
    // Names the program, the build and the variable in every message, since the rows differ in
    // nothing else.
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
    // The signal number is 0 for a run that ended by itself. Only the killed runs may show
    // SIGKILL, which the seam sends just before the step.
    EXPECT_EQ(run.signal_number, c.outcome == kKilled ? SIGKILL : 0) << what;
    // A killed run has no exit status, so the status is compared for the other two outcomes only:
    // 0 when done, 1 when the step was refused.
    if (c.outcome != kKilled) {
      EXPECT_EQ(run.status, c.outcome == kDone ? 0 : 1) << what << ":\n" << run.out << run.err;
    }
    // A kill before step 1 and a failure of step 1 must both leave no file behind, not even an
    // empty one. The file exists only when the run was done.
    EXPECT_EQ(std::filesystem::exists(written), c.outcome == kDone) << what;
  }
}

}  // namespace
