// vantrel-tool resources: the database it builds, the game palettes it
// refuses, and the run folder that the build makes with it.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "demo/palette.h"
#include "demo/pointer_image.h"
#include "gfx/bitmap.h"
#include "gfx/pcx.h"
#include "hosts/headless_host.h"
#include "machine/dosfs.h"
#include "machine/host.h"
#include "resdb/vl_database.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"
#include "viewer/trans_table.h"
#include "world/palettes_flx.h"
#include "world/writers/game_writers.h"

using demo::DemoPalette;
using demo::MakePointerImage;
using demo::PointerImage;
using world::ChunkPattern;
using world::FlexArchive;
using world::GameWorld;
using world::GroundShapeRecord;
using world::WriteGameDirectory;

namespace {

// Lists one level only, subfolders by name among the files. The set makes the comparison
// independent of the order in which the directory is read, and a missing directory throws, which
// fails the test.
std::set<std::string> FilesIn(const std::string& directory) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory))
    names.insert(entry.path().filename().string());
  return names;
}

// A palette whose three channels differ everywhere, so that a shift or a swap shows.
std::string KnownPalette(int seed) {
  std::string palette(768, '\0');
  // Every byte stays from 0 to 63, the range of a palette component. With seed 0 the first colour
  // is 0, 20, 40. One step of the seed moves every byte by 5 modulo 64, so palettes of
  // neighbouring seeds differ in all 768 bytes.
  for (int i = 0; i < 768; ++i)
    palette[i] = static_cast<char>((i * 7 + (i % 3) * 13 + seed * 5) % 64);
  return palette;
}

std::string Bytes(const std::uint8_t* data, std::size_t size) {
  return std::string(reinterpret_cast<const char*>(data), size);
}

std::string TableOf(const std::string& palette) {
  // 65536 bytes are 256 x 256, one for each pair of colours. The table comes from FillTransTable
  // itself, so comparing with it shows which palette a record was made from, not that the
  // function's arithmetic is right.
  std::string table(65536, '\0');
  FillTransTable(reinterpret_cast<const std::uint8_t*>(palette.data()),
                 reinterpret_cast<std::uint8_t*>(table.data()), nullptr);
  return table;
}

// Overwrites four bytes in place, lowest byte first: 0x20000000 is stored as 00 00 00 20. The
// string must already reach at + 3, since indexing does not make it longer.
void Put32(std::string* bytes, std::size_t at, std::uint32_t value) {
  for (int k = 0; k < 4; ++k)
    (*bytes)[at + k] = static_cast<char>(value >> (8 * k));
}

// The database in the current directory, read with the viewer's own library.
struct Database {
  // Runs parallel to data: the same index in both is one record, in the order of the database.
  std::vector<std::string> names;
  std::vector<std::string> data;  // by record
  std::string Record(const std::string& name) const {
    const auto it = std::find(names.begin(), names.end(), name);
    // A missing record reads as an empty string, so comparing it with the expected bytes fails
    // instead of reading past the end.
    return it == names.end() ? "" : data[it - names.begin()];
  }
};

Database ReadDatabase(const char* name) {
  Database database;
  HeadlessHost host;
  InstallHost(&host);
  // The library's state outlives a call, so it is reset before opening and again after reading;
  // neither an earlier database nor this one then reaches the next reader.
  ResetVLState();
  const int status = RunHeadless(host, [&] {
    VLOpen(name);
    for (std::uint16_t i = 0; i < VLRecordCount(); ++i) {
      database.names.push_back(VLRecordName(i));
      // The string gets its full size first because VLReadData writes straight into its buffer.
      std::string bytes(VLDataSize(i), '\0');
      VLReadData(i, bytes.data());
      database.data.push_back(bytes);
    }
    return 0;
  });
  // A failure is recorded without stopping, so the caller still gets the records read so far and
  // its own checks report what is absent.
  EXPECT_EQ(status, 0) << host.output();
  ResetVLState();
  return database;
}

// Checks the three records of a database built from palette.
void ExpectResourcesOf(const std::string& palette) {
  // The name is relative, so the caller must still be in the directory where the tool wrote the
  // database.
  const Database database = ReadDatabase("vantrel.tdb");
  // Comparing whole vectors fixes the order of the records as well as their names, and rules out a
  // fourth one.
  EXPECT_EQ(database.names, (std::vector<std::string>{"u7pal.pal", "mp.pcx", "d7ozava.dat"}));
  // Compared inside EXPECT_TRUE so that a failure prints the short message and not hundreds of
  // binary bytes.
  EXPECT_TRUE(database.Record("u7pal.pal") == palette) << "the palette record differs";
  EXPECT_TRUE(database.Record("d7ozava.dat") == TableOf(palette)) << "the table differs";

  // The pointer record decodes to the drawn image and its own palette.
  WriteFileBytes("pointer.pcx", database.Record("mp.pcx"));
  Palette pointer_palette;
  Bitmap* bitmap = LoadPcx("pointer.pcx", pointer_palette);
  // ASSERT returns from this helper only; the calling test carries on after it.
  ASSERT_NE(bitmap, nullptr);
  const PointerImage image = MakePointerImage();
  EXPECT_EQ(BitmapWidth(bitmap), image.width_px);
  EXPECT_EQ(BitmapHeight(bitmap), image.height_px);
  EXPECT_TRUE(Bytes(BitmapPixels(bitmap), image.pixels.size()) ==
              Bytes(image.pixels.data(), image.pixels.size()));
  EXPECT_TRUE(Bytes(pointer_palette, 768) == Bytes(image.palette.data(), 768));
  FreeBitmap(bitmap);
  std::filesystem::remove("pointer.pcx");
}

std::string DemoPaletteString() {
  const base::Palette demo = DemoPalette();
  return Bytes(demo.data(), demo.size());
}

TEST(ResourcesCommand, BuildsTheDatabaseFromTheBundledPalette) {
  TempDir dir;
  const ProgramRun run = RunVantrelTool("resources");
  ASSERT_EQ(run.status, 0) << run.err;
  // rfind with position 0 can match only at the start, so this asks whether the output begins with
  // the text.
  EXPECT_EQ(run.out.rfind("Making transparency table...Color 000Color 001", 0), 0u) << run.out;
  EXPECT_NE(run.out.find("Color 255\nWrote vantrel.tdb:\n  u7pal.pal"), std::string::npos);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(FilesIn(dir.path()), std::set<std::string>{"vantrel.tdb"}) << "temporary files left";
  ExpectResourcesOf(DemoPaletteString());
}

TEST(ResourcesCommand, TakesEntryZeroOfTheGamesPalettesWhateverTheCase) {
  TempDir dir;
  // Entry 0 longer than a palette, the next one a different palette.
  const std::string daylight = KnownPalette(1);
  // The folder and file are spelled in mixed case on purpose, and the output checked below must
  // name them as they are on disk.
  std::filesystem::create_directories("game/Static");
  WriteFileBytes("game/Static/Palettes.flx",
                 FlexArchive("palettes", {daylight + std::string(32, '\x3F'), KnownPalette(2)}));
  WriteFileBytes("vantrel.tdb", "an older database");
  const ProgramRun run = RunVantrelTool("resources --game game --quiet");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out.find("Color"), std::string::npos) << "--quiet shows no progress";
  EXPECT_NE(run.out.find("entry 0 of game/Static/Palettes.flx"), std::string::npos) << run.out;
  ExpectResourcesOf(daylight);
}

TEST(ResourcesCommand, RefusesEachBrokenPalettesFileWithoutWriting) {
  // One entry makes the offsets below easy to follow: the count is at 0x54, entry 0's offset at
  // 0x80 and its size at 0x84, and its data starts at 0x88. That is 136 + 768 = 904 bytes in all.
  const std::string good = FlexArchive("palettes", {KnownPalette(0)});
  const std::size_t end = good.size();
  struct Case {
    const char* what;
    std::string file;  // "" for none at all
    const char* message;
  };
  // The lines after the table damage some of these files by index, so a case added or moved here
  // means renumbering them.
  std::vector<Case> cases = {
      {"missing", "", "there is no STATIC/PALETTES.FLX in 'game'"},
      {"shorter than the header", good.substr(0, 100), "is too short for a Flex archive"},
      {"bad magic", good, "is not a Flex archive (the magic at 0x50 is 0xFFFF1A01"},
      {"no entries", good, "holds no entries"},
      {"count absurd", good, "claims 4294967295 entries, more than its 904 bytes can list"},
      {"count wrapping in 32 bits", good, "claims 536870912 entries"},
      {"empty entry 0", good, "has an empty entry 0"},
      {"entry offset past the end", good,
       "has entry 0 of 768 bytes from byte 904, past the end of the file"},
      {"short entry", good, "has an entry 0 of 767 bytes, fewer than a palette's 768"},
      {"entry cut by the end", good.substr(0, end - 1), "past the end of the file (903 bytes)"},
      {"entry wrapping past 4 GB", good, "of 4294967295 bytes from byte 136, past the end"},
      {"component above 63", good, "colour 5 has a component of 64, above 63"},
  };
  cases[2].file[0x50] = 1;
  Put32(&cases[3].file, 0x54, 0);
  Put32(&cases[4].file, 0x54, 0xFFFFFFFFu);
  // A size worked out in 32 bits would come to 0 and seem to fit the file, so the check has to be
  // made in a wider type.
  Put32(&cases[5].file, 0x54, 0x20000000u);  // 8 x count is 2^32
  Put32(&cases[6].file, 0x84, 0);
  // The offset is the file's length, 904, the first position with no byte behind it; the size
  // stays 768.
  Put32(&cases[7].file, 0x80, static_cast<std::uint32_t>(end));
  Put32(&cases[8].file, 0x84, 767);
  // 136 + 4294967295 is 2^32 + 135. Cut to 32 bits the end would be 135, well inside the file, and
  // the entry would pass.
  Put32(&cases[10].file, 0x84, 0xFFFFFFFFu);
  // The third component of colour 5, at byte 153, gets 64, the smallest value that is out of
  // range.
  cases[11].file[0x88 + 3 * 5 + 2] = 64;

  for (const Case& c : cases) {
    // A new directory for each case, so nothing written by one can satisfy or spoil the checks of
    // the next.
    TempDir dir;
    std::filesystem::create_directories("game/STATIC");
    std::filesystem::create_directories("out");
    if (!c.file.empty())
      WriteFileBytes("game/STATIC/PALETTES.FLX", c.file);
    WriteFileBytes("out/vantrel.tdb", "the database of before");
    const ProgramRun run = RunVantrelTool("resources --game game -o out/vantrel.tdb");
    EXPECT_EQ(run.status, 1) << c.what;
    // With no file to name, the missing case's message names the game directory instead, so it is
    // left to the check of c.message.
    if (!c.file.empty()) {
      EXPECT_EQ(run.err.rfind("vantrel-tool resources: 'game/STATIC/PALETTES.FLX' ", 0), 0u)
          << c.what << ": " << run.err;
    }
    EXPECT_NE(run.err.find(c.message), std::string::npos) << c.what << ": " << run.err;
    EXPECT_EQ(run.out, "") << c.what;
    // The old database must be the only file beside its name: a temporary file left by the refused
    // run would show here.
    EXPECT_EQ(FilesIn("out"), std::set<std::string>{"vantrel.tdb"}) << c.what;
    EXPECT_EQ(ReadFileBytes("out/vantrel.tdb"), "the database of before") << c.what;
  }
}

TEST(ResourcesCommand, UsageAndOutputErrors) {
  struct Case {
    const char* args;
    int status;
    const char* message;
  };
  // Status 2 is for a command line that is wrong in itself and comes with the usage text; status 1
  // is for one that is well formed but whose output path cannot be used.
  const Case cases[] = {
      {"--bogus", 2, "unknown option --bogus"},
      {"-o", 2, "-o needs a value"},
      {"--game", 2, "--game needs a value"},
      {"extra", 2, "unexpected argument 'extra'"},
      {"-o no-such-dir/vantrel.tdb", 1, "cannot enter the directory 'no-such-dir'"},
      {"-o sub", 1, "'sub' is a directory"},
      {"--user -o x.tdb", 2, "-o and --user both name the database"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    // Serves the case that names a directory as the output, and is the one entry that may be there
    // after every run.
    std::filesystem::create_directory("sub");
    const ProgramRun run = RunVantrelTool("resources " + std::string(c.args));
    EXPECT_EQ(run.status, c.status) << c.args;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << c.args << ": " << run.err;
    if (c.status == 2) {
      EXPECT_NE(run.err.find("usage: vantrel-tool resources"), std::string::npos) << c.args;
    }
    EXPECT_EQ(FilesIn(dir.path()), std::set<std::string>{"sub"}) << c.args;
    EXPECT_TRUE(FilesIn("sub").empty()) << c.args;
  }
  TempDir dir;
  const ProgramRun help = RunVantrelTool("resources --help");
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("usage: vantrel-tool resources [--game DIR] [-o FILE | --user]", 0), 0u);
  EXPECT_TRUE(FilesIn(dir.path()).empty());
}

// --user writes the database that an installed viewer reads first, in the
// user's data folder (made when missing), and nothing where it is run.
TEST(ResourcesCommand, UserWritesTheUsersOwnDatabase) {
  TempDir dir;
  std::filesystem::create_directory("here");
  // The tool runs in an empty folder of its own, so a database written to the current directory by
  // mistake would be seen there.
  std::filesystem::current_path("here");
  // XDG_DATA_HOME points at a folder that does not exist yet, so the tool has to create both data
  // and data/vantrel, and the real user's folder stays out of the test.
  const ProgramRun run = RunProgram({ToolProgram(), "resources", "--user", "--quiet"}, "",
                                    {"XDG_DATA_HOME=" + dir.File("data")});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("Wrote " + dir.File("data/vantrel/vantrel.tdb")), std::string::npos)
      << run.out;
  EXPECT_TRUE(FileExists(dir.File("data/vantrel/vantrel.tdb")));
  EXPECT_TRUE(FilesIn(dir.File("here")).empty());
}

// Palette 0 of resources is palette 0 of the map: a patch folder's
// PALETTES.FLX takes the place of STATIC's for both (the world's side:
// LoadWorldTest.PaletteZeroIsTheOneThatResourcesTakes).
TEST(ResourcesCommand, TakesThePaletteThatTheMapIsDrawnWith) {
  TempDir dir;
  GameWorld game;
  // One blank ground shape and one chunk pattern make up the game; only its palette matters here.
  game.shapes = {GroundShapeRecord({std::array<std::uint8_t, 64>{}})};
  game.chunks.assign(1, ChunkPattern{});
  // STATIC gets seed 4 and the patch folder seed 5, which differ in every byte, so taking the
  // wrong file cannot go unnoticed.
  game.palettes = {KnownPalette(4)};
  ASSERT_TRUE(WriteGameDirectory("game", game));
  const std::string patched = KnownPalette(5);
  std::filesystem::create_directories("game/Patch");
  WriteFileBytes("game/Patch/palettes.flx", FlexArchive("patch", {patched}));

  const ProgramRun run = RunVantrelTool("resources --game game --quiet");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("entry 0 of game/Patch/palettes.flx"), std::string::npos) << run.out;
  ExpectResourcesOf(patched);
}

#ifdef VANTREL_DESKTOP_PROGRAMS
// The run folder as a person uses it: start vantrel there, type demo, choose
// standard VGA, move about, ESC.
TEST(RunFolder, TheViewerShowsTheDemoWorldAndEndsWithZero) {
  const std::string run_dir = BuiltProgram("run");
  for (const char* name : {"vantrel", "vantrel.tdb", "demo/STATIC/U7MAP", "demo/STATIC/U7CHUNKS",
                           "demo/STATIC/SHAPES.VGA", "demo/STATIC/PALETTES.FLX"}) {
    ASSERT_TRUE(FileExists(run_dir + "/" + name)) << name;
  }
  // Kept to check at the end that running the viewer leaves the database as the build made it.
  const std::string database = ReadFileBytes(run_dir + "/vantrel.tdb");
  TempDir pictures;
  const std::string here = std::filesystem::current_path().string();
  // The program is started as ./vantrel and given the relative path demo, so both depend on being
  // in the run folder.
  ASSERT_TRUE(DosChangeDirectory(run_dir));
  const ProgramRun run = RunProgram(
      {"./vantrel"}, {{"demo\nv", 1500}, {"6", 300}, {"2", 300}, {"x", 300}, {"\x1b", 0}},
      {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER",
       "VANTREL_LAST_PICTURE=" + pictures.File("last.png")});
  // Going back comes before the checks of the run, because a failed ASSERT returns at once and
  // would skip it.
  ASSERT_TRUE(DosChangeDirectory(here));
  ASSERT_FALSE(run.timed_out);
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_NE(run.out.find("Enter the path where U7"), std::string::npos);
  EXPECT_NE(run.out.find("[V] - Standard VGA"), std::string::npos);
  // The viewer's error texts are searched for separately from the status, so a run that printed
  // one and still ended with 0 fails.
  EXPECT_EQ(run.out.find("FATAL ERROR"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("Could never find color info"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("memory allocation error"), std::string::npos) << run.out;
  EXPECT_TRUE(FileExists(pictures.File("last.png"))) << "the map view showed no frame";
  EXPECT_TRUE(ReadFileBytes(run_dir + "/vantrel.tdb") == database);
}
#endif

}  // namespace
