// vantrel-tool db, run as a user runs it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "machine/dosfs.h"
#include "tests/resdb/vl_bytes.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace {

// Byte i is the low byte of (i * 31 + seed) ^ (i >> 8). Without the shift the pattern would repeat
// after 256 bytes; with it, for seed 1, byte 0 is 1 but byte 256 is 0, so a block that is moved or
// written twice shows up. Different seeds keep the records apart.
std::string Patterned(std::size_t size, int seed) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i)
    bytes[i] = static_cast<char>((i * 31 + seed) ^ (i >> 8));
  return bytes;
}

// One database is taken through its whole life, so the steps depend on each other: the record
// numbers used further down follow from the order of the adds and deletes.
TEST(DbTool, BuildsListsExtractsAndDeletesTheViewersDatabase) {
  TempDir dir;
  const std::string palette = Patterned(768, 1);
  const std::string pointer = Patterned(1234, 2);
  const std::string table = Patterned(65536, 3);
  WriteFileBytes("loose/u7pal.pal", palette);
  WriteFileBytes("loose/MP.PCX", pointer);
  WriteFileBytes("loose/d7ozava.dat", table);
  std::filesystem::create_directory("db");

  ProgramRun r = RunVantrelTool("db create db/vantrel.tdb");
  ASSERT_EQ(r.status, 0) << r.err;
  // Given as a list because the note holds a space, which Words would split into two arguments.
  ASSERT_EQ(RunVantrelTool(
                {"db", "add", "db/vantrel.tdb", "loose/u7pal.pal", "--note", "daylight palette"})
                .status,
            0);
  ASSERT_EQ(RunVantrelTool("db add db/vantrel.tdb loose/MP.PCX --kind 2").status, 0);
  r = RunVantrelTool(
      "db add db/vantrel.tdb loose/d7ozava.dat --name D7OZAVA.DAT --kind 255 --note table");
  ASSERT_EQ(r.status, 0) << r.err;
  // The file is compared byte for byte. A record added without --name takes its source's file name
  // without the folder, names are stored in lower case (MP.PCX becomes mp.pcx), and kind and note
  // default to 0 and empty.
  EXPECT_EQ(ReadFileBytes("db/vantrel.tdb"),
            DatabaseBytes({{"u7pal.pal", 0, palette, "daylight palette"},
                           {"mp.pcx", 2, pointer, ""},
                           {"d7ozava.dat", 255, table, "table"}}));
  // No file of this name may remain, either beside the database or in the current directory.
  EXPECT_FALSE(FileExists("db/QZRXTEMP.$$$"));
  EXPECT_FALSE(FileExists("QZRXTEMP.$$$"));

  r = RunVantrelTool("db list db/vantrel.tdb");
  EXPECT_EQ(r.status, 0) << r.err;
  // Kind and size are aligned to the right. The two spaces before the note are printed even when
  // it is empty, so the mp.pcx row ends in blanks.
  EXPECT_EQ(r.out,
            "index  name          kind        size  note\n"
            "    0  u7pal.pal        0         768  daylight palette\n"
            "    1  mp.pcx           2        1234  \n"
            "    2  d7ozava.dat    255       65536  table\n");

  ASSERT_EQ(RunVantrelTool("db extract db/vantrel.tdb 0 -o back/palette").status,
            1);  // no such folder
  // The same command succeeds once the folder is there, which shows that the missing folder alone
  // made it fail: extract does not create folders.
  std::filesystem::create_directory("back");
  ASSERT_EQ(RunVantrelTool("db extract db/vantrel.tdb 0 -o back/palette").status, 0);
  // A record can be named by number or by name, and Mp.Pcx finds mp.pcx because letter case does
  // not count.
  ASSERT_EQ(RunVantrelTool("db extract db/vantrel.tdb Mp.Pcx -o back/pointer").status, 0);
  ASSERT_EQ(RunVantrelTool("db extract db/vantrel.tdb d7ozava.dat").status,
            0);  // its own name, here
  EXPECT_EQ(ReadFileBytes("back/palette"), palette);
  EXPECT_EQ(ReadFileBytes("back/pointer"), pointer);
  EXPECT_EQ(ReadFileBytes("d7ozava.dat"), table);

  r = RunVantrelTool("db note db/vantrel.tdb 2");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "table\n");

  // Later records move down when one is deleted: without mp.pcx the table goes from 2 to 1, and
  // after record 0 is deleted as well it becomes 0.
  ASSERT_EQ(RunVantrelTool("db delete db/vantrel.tdb MP.PCX").status, 0);
  ASSERT_EQ(RunVantrelTool("db delete db/vantrel.tdb 0").status, 0);
  // Deleting leaves no gap or trace: the file equals one that only ever held the table.
  EXPECT_EQ(ReadFileBytes("db/vantrel.tdb"), DatabaseBytes({{"d7ozava.dat", 255, table, "table"}}));
  EXPECT_EQ(RunVantrelTool("db list db/vantrel.tdb").out,
            "index  name          kind        size  note\n"
            "    0  d7ozava.dat    255       65536  table\n");
}

// Status 2 means the command line was wrong, and usually comes with the usage text; status 1 means
// a well-formed command could not be carried out.
TEST(DbTool, UsageErrorsAndFailuresHaveTheirStatusAndAMessage) {
  TempDir dir;
  WriteFileBytes("file.bin", "data");
  WriteFileBytes("foreign.tdb", "not a database at all");
  std::filesystem::create_directory("folder");
  // The link's target does not exist, so a tool that wrote through the link would create
  // "nowhere", which is looked for at the end.
  ASSERT_EQ(::symlink("nowhere", "dangling"), 0);
  // Opening a fifo for writing waits until something reads it, so the tool has to look at the kind
  // of file first; otherwise the extract case would hang until its time ran out.
  ASSERT_EQ(::mkfifo("fifo", 0600), 0);
  ASSERT_EQ(RunVantrelTool("db create v.tdb").status, 0);
  ASSERT_EQ(RunVantrelTool("db add v.tdb file.bin").status, 0);
  // Taken after the one successful add; none of the cases below may change a byte of it.
  const std::string before = ReadFileBytes("v.tdb");
  struct Case {
    const char* arguments;
    int status;
    const char* in_stderr;
  };
  // Several cases sit just past a limit: kind 256 follows 255, the largest that is accepted above,
  // "thirteen.tdb1" has 13 characters where 12 are allowed, and record 1 follows the only record,
  // 0. 99999999999 does not fit in 32 bits and must come back in the message as typed, not wrapped
  // round to a record that exists.
  const Case cases[] = {
      {"db", 2, "usage: vantrel-tool db"},
      {"db frob v.tdb", 2, "'frob' is not a command"},
      {"db list", 2, "which database?"},
      {"db list v.tdb extra", 2, "usage: vantrel-tool db list"},
      {"db add v.tdb", 2, "usage: vantrel-tool db add"},
      {"db add v.tdb file.bin --kind 256", 2, "KIND must be a number"},
      {"db add v.tdb file.bin --note", 2, "--note needs a value"},
      {"db list --bogus v.tdb", 2, "unknown option --bogus"},
      {"db list missing.tdb", 1, "there is no database 'missing.tdb'"},
      {"db list foreign.tdb", 1, "File Error: 2, Not a Torvik VL Database file"},
      {"db list thirteen.tdb1", 1, "longer than 12 characters"},
      {"db create v.tdb", 1, "exists already"},
      {"db create V.TDB", 1, "'V.TDB' exists already"},
      {"db create folder", 1, "'folder' is a directory"},
      {"db create dangling", 1, "'dangling' is a symbolic link"},
      {"db add v.tdb missing.bin", 1, "cannot read 'missing.bin'"},
      {"db add v.tdb file.bin --name thirteen.bin1", 1, "longer than 12 characters"},
      {"db delete v.tdb 1", 1, "there is no record 1"},
      {"db delete v.tdb 99999999999", 1, "there is no record 99999999999"},
      {"db note v.tdb nosuch", 1, "there is no record called 'nosuch'"},
      {"db extract v.tdb 0 -o nodir/out", 1, "cannot write 'nodir/out'"},
      {"db extract v.tdb 0 -o folder", 1, "'folder' is a directory"},
      {"db extract v.tdb 0 -o dangling", 1, "'dangling' is a symbolic link"},
      {"db extract v.tdb 0 -o fifo", 1, "'fifo' is not a regular file"},
  };
  for (const Case& c : cases) {
    const ProgramRun r = RunVantrelTool(c.arguments);
    EXPECT_EQ(r.status, c.status) << c.arguments;
    // Only part of the message is compared, so the words around it may change; standard output
    // must stay empty, so a failure cannot be taken for a result.
    EXPECT_NE(r.err.find(c.in_stderr), std::string::npos) << c.arguments << ": " << r.err;
    EXPECT_EQ(r.out, "") << c.arguments;
  }
  EXPECT_EQ(ReadFileBytes("v.tdb"), before);
  // What was refused is left as it was.
  EXPECT_TRUE(std::filesystem::is_empty("folder"));
  // read_symlink looks at the link itself, while FileExists follows it; together they show that
  // the link was neither replaced nor written through.
  EXPECT_EQ(std::filesystem::read_symlink("dangling"), "nowhere");
  EXPECT_FALSE(FileExists("nowhere"));
  EXPECT_TRUE(std::filesystem::is_fifo("fifo"));

  for (const char* help : {"db --help", "db create --help", "db list -h", "db add --help",
                           "db delete --help", "db extract --help", "db note --help"}) {
    const ProgramRun r = RunVantrelTool(help);
    EXPECT_EQ(r.status, 0) << help;
    // rfind with position 0 matches only at the very start, so nothing may be printed before the
    // usage text.
    EXPECT_EQ(r.out.rfind("usage: vantrel-tool db", 0), 0u) << help << ": " << r.out;
  }
}

TEST(DbTool, ARecordsNameNeverChoosesWhereItsFileGoes) {
  TempDir dir;
  std::filesystem::create_directories("deep/here");
  WriteFileBytes("file.bin", "data");
  ASSERT_EQ(RunVantrelTool("db create v.tdb").status, 0);
  // db add accepts these names, as a database may hold any; it is extract that must refuse to use
  // them as paths. The six names become records 0 to 5.
  for (const char* name : {"../x", "..\\\\x", "a/b", "c:x", "..", "."}) {
    ASSERT_EQ(RunVantrelTool({"db", "add", "v.tdb", "file.bin", "--name", name}).status, 0) << name;
  }
  // Two folders down, a record written to "../x" would land in deep, still inside the temporary
  // directory, where the search below finds it.
  ASSERT_TRUE(DosChangeDirectory("deep/here"));
  for (int index = 0; index < 6; ++index) {
    const ProgramRun r = RunVantrelTool("db extract ../../v.tdb " + std::to_string(index));
    EXPECT_EQ(r.status, 1) << index;
    EXPECT_NE(r.err.find("give the file with -o"), std::string::npos) << r.err;
  }
  // Nothing but the database and its source is anywhere.
  ASSERT_TRUE(DosChangeDirectory(dir.path()));
  std::set<std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(".")) {
    if (!entry.is_directory())
      files.insert(entry.path().string());
  }
  EXPECT_EQ(files, (std::set<std::string>{"./file.bin", "./v.tdb"}));
  ASSERT_TRUE(DosChangeDirectory("deep/here"));
  // The same record 0 can be extracted when the user names the file, so only the name was refused,
  // not the data.
  EXPECT_EQ(RunVantrelTool("db extract ../../v.tdb 0 -o out.bin").status, 0);
  EXPECT_EQ(ReadFileBytes("out.bin"), "data");
}

// Names and notes are bytes from a file: shown on a terminal, none of them may
// act on it (retitle it, clear it) or split a row.
TEST(DbTool, NamesAndNotesAreShownWithTheirControlBytesEscaped) {
  TempDir dir;
  const std::string retitle = "\x1b]0;owned\x07";
  // The database is written directly, not through db add, so that the names hold exactly these
  // bytes.
  WriteFileBytes("v.tdb", DatabaseBytes({{retitle, 0, "data", "\x1b[2J"},
                                         {"two\n../rows", 1, "", "caf\xc3\xa9 \\ \x7f"},
                                         {"plain.dat", 2, "xyz", "plain note"}}));
  ProgramRun r = RunVantrelTool("db list v.tdb");
  EXPECT_EQ(r.status, 0) << r.err;
  // Bytes outside printable ASCII are shown one by one, so the two UTF-8 bytes of the accented
  // letter become \xc3\xa9. A backslash is doubled, which keeps a real one apart from the start of
  // an escape. A name longer than its column pushes the rest of its row to the right and is not
  // cut.
  EXPECT_EQ(r.out,
            "index  name          kind        size  note\n"
            "    0  \\x1b]0;owned\\x07     0           4  \\x1b[2J\n"
            "    1  two\\x0a../rows     1           0  caf\\xc3\\xa9 \\\\ \\x7f\n"
            "    2  plain.dat        2           3  plain note\n");
  r = RunVantrelTool("db note v.tdb 1");
  EXPECT_EQ(r.out, "caf\\xc3\\xa9 \\\\ \\x7f\n");
  // What the user typed is escaped in the message too, not just what comes from the database.
  r = RunVantrelTool({"db", "note", "v.tdb", "no\x1b[2Jsuch"});
  EXPECT_NE(r.err.find("there is no record called 'no\\x1b[2Jsuch'"), std::string::npos) << r.err;
  r = RunVantrelTool("db extract v.tdb 1");
  EXPECT_NE(r.err.find("the record's name 'two\\x0a../rows' is no plain file name"),
            std::string::npos)
      << r.err;
  // The data themselves are written as they are.
  ASSERT_EQ(RunVantrelTool("db extract v.tdb 0 -o out.bin").status, 0);
  EXPECT_EQ(ReadFileBytes("out.bin"), "data");
  r = RunVantrelTool("db delete v.tdb 0");
  EXPECT_NE(r.err.find("deleted record 0 ('\\x1b]0;owned\\x07')"), std::string::npos) << r.err;
  WriteFileBytes("f.bin", "f");
  // One of the three records has been deleted, so the new one gets number 2. Its name is lowered
  // before it is shown: H and J come back as h and j, with the escape bytes still made visible.
  r = RunVantrelTool({"db", "add", "v.tdb", "f.bin", "--name", "\x1b[H\x1b[2J"});
  EXPECT_NE(r.err.find("added '\\x1b[h\\x1b[2j' as record 2"), std::string::npos) << r.err;
  // The list now includes the name just added. Both streams are searched, because a raw escape
  // byte acts on the terminal from either.
  for (const ProgramRun& any :
       {RunVantrelTool("db list v.tdb"), RunVantrelTool("db note v.tdb 0")}) {
    EXPECT_EQ((any.out + any.err).find('\x1b'), std::string::npos) << any.out << any.err;
  }
}

// Standard output that cannot take what a command prints (a full disk) is a
// failure with a message, whichever command it is.
TEST(DbTool, OutputThatCannotBeWrittenIsAFailure) {
  TempDir dir;
  WriteFileBytes("v.tdb", DatabaseBytes({{"a.dat", 0, "data", "a note"}}));
  // 768 bytes are 256 colours of three bytes each, so transtable has a palette of full size and
  // the failure expected from it is that of its output.
  WriteFileBytes("p.pal", std::string(768, '\x01'));
  const std::string tool = BuiltProgram("tools/vantrel-tool");
  for (const char* arguments :
       {"db list v.tdb", "db note v.tdb 0", "--help", "--version", "db --help", "db add --help",
        "resources --help", "transtable --help", "transtable p.pal t.dat", "demo-world --help"}) {
    // The shell opens /dev/full, which answers writes with "no space left", as the tool's standard
    // output. exec then puts the tool in the shell's place, so the status is the tool's own. The
    // word sh fills $0, and "$@" is the tool with its arguments.
    std::vector<std::string> argv = {"/bin/sh", "-c", "exec \"$@\" >/dev/full", "sh", tool};
    for (const std::string& word : Words(arguments))
      argv.push_back(word);
    const ProgramRun run = RunProgram(argv);
    EXPECT_EQ(run.status, 1) << arguments << ": " << run.err;
    EXPECT_NE(run.err.find("vantrel-tool: cannot write the standard output"), std::string::npos)
        << arguments << ": " << run.err;
  }
  EXPECT_EQ(ReadFileBytes("v.tdb"), DatabaseBytes({{"a.dat", 0, "data", "a note"}}));
}

// Whatever name it is reached by, the database is never the file a record is
// extracted into.
TEST(DbTool, ExtractingIntoTheDatabaseItselfIsRefused) {
  TempDir dir;
  std::filesystem::create_directory("sub");
  // The record bears the database's own name, so the last case, which has no -o, also aims at the
  // database.
  const std::string db = DatabaseBytes({{"v.tdb", 0, "record data", ""}});
  WriteFileBytes("v.tdb", db);
  // A hard link has nothing in its name or type to show that it is the same file, so comparing
  // paths is not enough to notice it.
  ASSERT_EQ(::link("v.tdb", "sub/hard"), 0);
  // A link's target is read from the folder the link is in, hence the "../".
  ASSERT_EQ(::symlink("../v.tdb", "sub/soft"), 0);
  struct Case {
    const char* arguments;
    const char* refused;  // the name in the message
  };
  const Case cases[] = {
      {"db extract v.tdb 0 -o v.tdb", "'v.tdb'"},
      {"db extract v.tdb 0 -o sub/../v.tdb", "'sub/../v.tdb'"},
      {"db extract v.tdb 0 -o V.TDB", "'V.TDB'"},  // names match in any letter case
      {"db extract v.tdb 0 -o sub/hard", "'sub/hard'"},
      {"db extract v.tdb 0 -o sub/soft", "'sub/soft'"},
      {"db extract sub/hard 0 -o v.tdb", "'v.tdb'"},
      {"db extract v.tdb 0", "/v.tdb'"},  // the record's own name, in here
  };
  for (const Case& c : cases) {
    const ProgramRun r = RunVantrelTool(c.arguments);
    EXPECT_EQ(r.status, 1) << c.arguments;
    EXPECT_NE(r.err.find(std::string(c.refused) + " is the database itself"), std::string::npos)
        << c.arguments << ": " << r.err;
    // Checked after each case, so that damage is put down to the command that did it and later
    // cases start from a whole database.
    EXPECT_EQ(ReadFileBytes("v.tdb"), db) << c.arguments;
  }
  // Another file in the same folder is accepted, so the refusal concerns the database and not the
  // place.
  ASSERT_EQ(RunVantrelTool("db extract v.tdb 0 -o sub/out").status, 0);
  EXPECT_EQ(ReadFileBytes("sub/out"), "record data");
}

// An existing output is replaced by a new file, whole, or left as it was: a
// second link to the old file keeps the old bytes, and a record that cannot be
// read to its end changes nothing. No temporary file stays either way.
TEST(DbTool, ExtractReplacesTheOutputWholeOrLeavesItAsItWas) {
  TempDir dir;
  const std::string data = Patterned(40000, 5);
  const std::string whole = DatabaseBytes({{"a.dat", 0, data, "note"}});
  struct Case {
    const char* what;
    std::string database;
    int status;
    const char* in_stderr;
    std::string output;  // afterwards
  };
  // The second database lacks its last 1000 bytes, so the 40000 bytes of the record cannot all be
  // read. The failure comes after part of the data could already have been written, which is when
  // an output overwritten in place would be spoilt.
  const Case cases[] = {
      {"a whole record", whole, 0, "", data},
      {"a record cut short by the end of the database", whole.substr(0, whole.size() - 1000), 1,
       "cannot write 'out.bin'", "old output"},
  };
  for (const Case& c : cases) {
    WriteFileBytes("v.tdb", c.database);
    WriteFileBytes("out.bin", "old output");
    // link fails if the new name exists, so the one from the round before has to go first.
    std::filesystem::remove("keep");
    ASSERT_EQ(::link("out.bin", "keep"), 0);
    const ProgramRun r = RunVantrelTool("db extract v.tdb 0 -o out.bin");
    EXPECT_EQ(r.status, c.status) << c.what << ": " << r.err;
    // The successful case expects an empty text, which find reports at position 0, so this check
    // passes for it whatever is printed.
    EXPECT_NE(r.err.find(c.in_stderr), std::string::npos) << c.what << ": " << r.err;
    EXPECT_EQ(ReadFileBytes("out.bin"), c.output) << c.what;
    EXPECT_EQ(ReadFileBytes("keep"), "old output") << c.what;
    // The whole folder is compared, which catches a leftover temporary file without knowing its
    // name.
    std::set<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator("."))
      files.insert(entry.path().filename().string());
    EXPECT_EQ(files, (std::set<std::string>{"keep", "out.bin", "v.tdb"})) << c.what;
  }
}

}  // namespace
