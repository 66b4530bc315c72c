/*
 * Checks the reading side of the database library against files built byte by byte. Tests write a
 * file, open it through the fixture's Run or Open, then query records by index or by name. The
 * library holds one open database in shared state, so loops that try several files reset it before
 * each one. Fatal errors are seen as an exit status of -1 with a printed message, while a missing
 * record or a short body is reported through the return value.
 */
#include "resdb/vl_database.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "machine/dosfs.h"
#include "tests/resdb/vl_fixture.h"

namespace {

// The database of one record with 10 data bytes and a one-character note,
// written out field by field.
std::string WorkedExample() {
  // Added as single characters, because a zero inside a plain literal would end the string there.
  // The count of 1 is stored low byte first.
  std::string file = std::string("TorvikLib") + '\x01' + '\x00' + '\x01' + '\x00';
  file += std::string("a.dat") + std::string(8, '\0');  // name, zero-padded to 13
  file += '\x07';                                       // kind
  // The explicit length keeps the zero bytes. Offsets count from 1, so the body after 13 + 27
  // bytes starts at 41, and its note at 41 + 10 = 51.
  file += std::string("\x29\x00\x00\x00", 4);           // data offset 41
  file += std::string("\x0a\x00\x00\x00", 4);           // data size 10
  file += std::string("\x33\x00\x00\x00", 4);           // note offset 51
  file += '\x02';                                       // note length
  file += "0123456789";
  file += std::string("n\0", 2);
  return file;
}

using VLRead = ResdbTest;

TEST_F(VLRead, WorkedExampleReadsBackAsOneRecord) {
  ASSERT_EQ(WorkedExample().size(), 52u);
  // Ties DatabaseBytes to the layout spelled out by hand, which lets the other tests build their
  // files with it.
  EXPECT_EQ(WorkedExample(), DatabaseBytes({{"a.dat", 7, "0123456789", "n"}}));
  WriteFileBytes("vantrel.tdb", WorkedExample());
  Open("VANTREL.TDB");

  // The name is kept as it was passed to the open, not as the file is spelled on disk.
  EXPECT_STREQ(VLDatabaseName(), "VANTREL.TDB");
  EXPECT_EQ(VLRecordCount(), 1);
  EXPECT_EQ(VLMajorVersion(), 1);
  EXPECT_EQ(VLMinorVersion(), 0);
  EXPECT_STREQ(VLRecordName(0), "a.dat");
  EXPECT_EQ(VLRecordKind(0), 7);
  EXPECT_EQ(VLDataOffset(0), 41u);
  EXPECT_EQ(VLDataSize(0), 10u);
  EXPECT_EQ(VLNoteOffset(0), 51u);
  EXPECT_EQ(VLNoteLength(0), 2);

  // One byte more than the record, so the zero that ends the string is the test's own.
  char data[11] = {};
  EXPECT_EQ(VLReadData(0, data), data);
  EXPECT_STREQ(data, "0123456789");
  char note[255];
  // With no zero in the buffer beforehand, the one that ends the note must come from the read.
  std::memset(note, 'x', sizeof note);
  EXPECT_EQ(VLReadNote(0, note), note);
  EXPECT_STREQ(note, "n");

  // The answer is 2 for a whole copy, 1 when the file cannot be made or the body is short, and 0
  // when there is no such record or no open database.
  EXPECT_EQ(VLExtract(0, "out.bin"), 2);
  EXPECT_EQ(ReadFileBytes("out.bin"), "0123456789");
}

TEST_F(VLRead, CreatingMakesTheEmptyHeaderAndOpensIt) {
  ASSERT_EQ(Run([] { VLCreate("new.tdb"); }), 0) << host.output();
  EXPECT_EQ(ReadFileBytes("new.tdb"), std::string("TorvikLib\x01\x00\x00\x00", 13));
  EXPECT_TRUE(vl.is_open);
  EXPECT_EQ(VLRecordCount(), 0);
  EXPECT_EQ(VLMajorVersion(), 1);

  char name[] = "MP.PCX";
  EXPECT_EQ(VLFind(name), VL_NOT_FOUND);
  EXPECT_STREQ(name, "MP.PCX");  // nothing was compared, so nothing lower-cased
  EXPECT_EQ(VLExtract(0, "out.bin"), 0);
  EXPECT_FALSE(FileExists("out.bin"));
}

TEST_F(VLRead, CreatingOverAnExistingFileOpensItUnwritten) {
  // Version 3.9 differs from the 1.0 of a new header, so a rewritten header would show.
  const std::string existing = DatabaseBytes({{"one", 1, "abc", ""}}, 3, 9);
  WriteFileBytes("old.tdb", existing);
  ASSERT_EQ(Run([] { VLCreate("old.tdb"); }), 0);
  EXPECT_EQ(ReadFileBytes("old.tdb"), existing);
  EXPECT_EQ(VLRecordCount(), 1);
  EXPECT_EQ(VLMajorVersion(), 3);
  EXPECT_EQ(VLMinorVersion(), 9);
}

TEST_F(VLRead, OpeningAndCreatingEndTheProgramOnBadFiles) {
  struct Case {
    const char* what;
    bool create;
    const char* name;
    const char* contents;  // null: no file
    // Given apart from contents, since the headers contain zero bytes at which a string length
    // would stop.
    std::size_t size;
    // The number printed in the message; the exit status is -1 whatever the code.
    int code;
    const char* message;
  };
  const Case cases[] = {
      {"no file", false, "db.tdb", nullptr, 0, 1, "Database does not exist..."},
      {"name too long to hold", false, "thirteen.tdbx", nullptr, 0, 1,
       "Database does not exist..."},
      {"empty file", false, "db.tdb", "", 0, 2, "Not a Torvik VL Database file"},
      {"shorter than the magic", false, "db.tdb", "Torvik", 6, 2, "Not a Torvik VL Database file"},
      {"magic in another case", false, "db.tdb", "torvikLib\x01\x00\x00\x00", 13, 2,
       "Not a Torvik VL Database file"},
      {"last magic byte differs", true, "db.tdb", "TorvikLiB\x01\x00\x00\x00", 13, 2,
       "Not a Torvik VL Database file"},
      {"magic alone", false, "db.tdb", "TorvikLib", 9, 2, "Not a Torvik VL Database file"},
      {"ends inside the count", true, "db.tdb", "TorvikLib\x01\x00\x00", 12, 2,
       "Not a Torvik VL Database file"},
      {"major version 0", false, "db.tdb", "TorvikLib\x00\x05\x00\x00", 13, 2,
       "DB Version is too old"},
      {"major version 0, creating", true, "db.tdb", "TorvikLib\x00\x00\x00\x00", 13, 2,
       "DB Version is too old"},
      {"cannot be created", true, "nodir\\db.tdb", nullptr, 0, 1, "Error Creating Database"},
      {"name too long to create", true, "thirteen.tdbx", nullptr, 0, 1, "Error Creating Database"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetVLState();
    // Clears what an earlier row left under the same name, so the rows do not depend on their
    // order.
    std::filesystem::remove(c.name);
    if (c.contents != nullptr)
      WriteFileBytes(c.name, std::string(c.contents, c.size));
    const int status = Run([&] {
      if (c.create) {
        VLCreate(c.name);
      } else {
        VLOpen(c.name);
      }
    });
    EXPECT_EQ(status, -1);
    EXPECT_EQ(host.output(), FatalText(c.code, c.message));
    // A failed open must leave the library closed, with no file handle kept.
    EXPECT_FALSE(vl.is_open);
    EXPECT_EQ(vl.file, nullptr);
    if (c.contents != nullptr) {
      EXPECT_EQ(ReadFileBytes(c.name), std::string(c.contents, c.size));
    } else {
      EXPECT_FALSE(FileExists(c.name));
    }
  }
}

TEST_F(VLRead, AnyVersionButMajorZeroOpens) {
  // The first pair fixes the element type for the bare braces after it. The value 255 would come
  // back as -1 if a version byte were read as signed.
  for (const auto& [major, minor] : {std::pair{1, 0}, {1, 255}, {2, 3}, {255, 0}}) {
    ResetVLState();
    WriteFileBytes("db.tdb", HeaderBytes(0, static_cast<std::uint8_t>(major),
                                         static_cast<std::uint8_t>(minor)));
    Open("db.tdb");
    EXPECT_EQ(VLMajorVersion(), major);
    EXPECT_EQ(VLMinorVersion(), minor);
  }
}

TEST_F(VLRead, CreatingWhoseHeaderCannotBeWrittenLeavesNoFile) {
  DosFailWriteStep(2);  // the open for writing succeeds, the header write fails
  EXPECT_EQ(Run([] { VLCreate("db.tdb"); }), -1);
  EXPECT_EQ(host.output(), FatalText(1, "Error Creating Database"));
  // The file made by the successful open has to be removed again when its header fails.
  EXPECT_FALSE(FileExists("db.tdb"));
}

TEST_F(VLRead, FindIgnoresLetterCaseTakesTheLowerIndexAndLowerCasesTheCaller) {
  // The two equal names differ in kind and data, and the last name begins with a byte above 127.
  WriteFileBytes("db.tdb", DatabaseBytes({{"u7pal.pal", 0, "p", ""},
                                          {"mp.pcx", 1, "first", ""},
                                          {"mp.pcx", 2, "second", ""},
                                          {"\xc4x", 3, "", ""}}));
  Open("db.tdb");
  struct Case {
    const char* asked;
    std::uint16_t index;
    const char* afterwards;
  };
  // Only the letters A to Z change: the high byte stays as it is. A prefix such as "mp.pc" does
  // not match, and the caller's text is lower-cased even when nothing is found.
  const Case cases[] = {
      {"MP.PCX", 1, "mp.pcx"},
      {"Mp.pCx", 1, "mp.pcx"},
      {"u7pal.pal", 0, "u7pal.pal"},
      {"U7PAL.PAL", 0, "u7pal.pal"},
      {"NOTHING", VL_NOT_FOUND, "nothing"},
      {"\xc4X", 3, "\xc4x"},
      {"mp.pc", VL_NOT_FOUND, "mp.pc"},
      {"", VL_NOT_FOUND, ""},
  };
  for (const Case& c : cases) {
    char name[32];
    // VLFind writes into its argument, so a literal cannot be passed directly.
    std::strcpy(name, c.asked);
    EXPECT_EQ(VLFind(name), c.index) << c.asked;
    EXPECT_STREQ(name, c.afterwards) << c.asked;
  }
}

TEST_F(VLRead, ASecondOpenChangesNothing) {
  WriteFileBytes("first.tdb", DatabaseBytes({{"one", 0, "1", ""}}));
  WriteFileBytes("second.tdb", DatabaseBytes({{"a", 0, "", ""}, {"b", 0, "", ""}}));
  Open("first.tdb");
  // Open demands exit status 0, so the second open is ignored quietly and is not a fatal error.
  Open("second.tdb");
  ASSERT_EQ(Run([] { VLCreate("third.tdb"); }), 0);
  EXPECT_STREQ(VLDatabaseName(), "first.tdb");
  EXPECT_EQ(VLRecordCount(), 1);
  EXPECT_STREQ(VLRecordName(0), "one");
  EXPECT_FALSE(FileExists("third.tdb"));
}

TEST_F(VLRead, AnEmptyRecordExtractsToAnEmptyFile) {
  // The second record checks that an empty body still takes one byte for the zero of its note:
  // data starts at 68 for the first and 69 for the second.
  WriteFileBytes("db.tdb", DatabaseBytes({{"empty", 0, "", ""}, {"after", 0, "xyz", "note"}}));
  Open("db.tdb");
  EXPECT_EQ(VLDataSize(0), 0u);
  EXPECT_EQ(VLNoteLength(0), 1);
  EXPECT_EQ(VLExtract(0, "empty.out"), 2);
  EXPECT_TRUE(FileExists("empty.out"));
  EXPECT_EQ(ReadFileBytes("empty.out"), "");
  // The old text must be replaced by a zero even though the note has no characters.
  char note[255] = "garbage";
  EXPECT_STREQ(VLReadNote(0, note), "");
  EXPECT_STREQ(VLReadNote(1, note), "note");
}

TEST_F(VLRead, ExtractionThatCannotCreateItsFileLeavesTheDatabaseUsable) {
  WriteFileBytes("db.tdb", DatabaseBytes({{"rec", 0, "payload", ""}}));
  WriteFileBytes("target.txt", "keep");
  ASSERT_EQ(::symlink("target.txt", "link.out"), 0);
  Open("db.tdb");
  EXPECT_EQ(VLExtract(0, "nodir\\rec.out"), 1);
  EXPECT_EQ(VLExtract(0, "link.out"), 1);  // a planted link is not followed
  EXPECT_EQ(ReadFileBytes("target.txt"), "keep");
  EXPECT_TRUE(vl.is_open);
  // Reading again after both failures shows that they did not disturb the open database file.
  char data[8] = {};
  ASSERT_NE(VLReadData(0, data), nullptr);
  EXPECT_STREQ(data, "payload");
  EXPECT_EQ(VLExtract(0, "rec.out"), 2);
  EXPECT_EQ(ReadFileBytes("rec.out"), "payload");
}

TEST_F(VLRead, NoSuchRecordOrNoDatabaseAnswersNothing) {
  WriteFileBytes("db.tdb", DatabaseBytes({{"rec", 5, "payload", "n"}}));
  Open("db.tdb");
  char buffer[255] = "untouched";
  EXPECT_EQ(VLReadData(1, buffer), nullptr);
  EXPECT_EQ(VLReadNote(1, buffer), nullptr);
  EXPECT_EQ(VLExtract(1, "out"), 0);
  // A failed VLFind can be passed straight on: its answer is out of range and extracts nothing.
  EXPECT_EQ(VLExtract(VL_NOT_FOUND, "out"), 0);
  EXPECT_EQ(VLDataSize(1), 0u);
  EXPECT_STREQ(VLRecordName(1), "");
  EXPECT_STREQ(VLRecordName(0), "rec");  // the cache still serves the real record

  EXPECT_TRUE(VLClose());
  EXPECT_EQ(VLRecordCount(), 0);
  EXPECT_STREQ(VLDatabaseName(), "db.tdb");
  char name[] = "REC";
  // With no database open the answer is 0, not VL_NOT_FOUND, so 0 alone does not prove a match.
  EXPECT_EQ(VLFind(name), 0);
  EXPECT_STREQ(name, "REC");
  EXPECT_EQ(VLReadData(0, buffer), nullptr);
  EXPECT_EQ(VLReadNote(0, buffer), nullptr);
  EXPECT_EQ(VLExtract(0, "out"), 0);
  EXPECT_EQ(VLRecordKind(0), 0);
  EXPECT_STREQ(VLRecordName(0), "");
  EXPECT_STREQ(buffer, "untouched");
  EXPECT_FALSE(FileExists("out"));
}

// Damaged files read short; under the sanitizers any read or write outside a
// buffer fails the test.
TEST_F(VLRead, DamagedFilesReadShortAndNeverOutsideTheirBuffers) {
  // A count of 3 over a directory of one entry, cut inside the third.
  std::string short_directory = HeaderBytes(3) + EntryBytes("rec", 0, 95, 7, 102, 2) +
                                EntryBytes("two", 0, 200, 5, 205, 1) + "ABCDEFGHIJ";
  // The file is 13 + 54 + 10 = 77 bytes, so only ten bytes of the third entry exist. Opening does
  // not compare the count with the file size.
  WriteFileBytes("short.tdb", short_directory);
  Open("short.tdb");
  EXPECT_STREQ(VLRecordName(1), "two");
  EXPECT_STREQ(VLRecordName(2), "");
  EXPECT_EQ(VLDataSize(2), 0u);
  char empty[] = "";
  EXPECT_EQ(VLFind(empty), VL_NOT_FOUND);  // the cut entry is no record called ""
  EXPECT_EQ(VLExtract(1, "two.out"), 1);   // body past the end
  EXPECT_EQ(ReadFileBytes("two.out"), "");
  EXPECT_EQ(VLExtract(2, "cut.out"), 1);
  char note[255];
  std::memset(note, 'x', sizeof note);
  EXPECT_STREQ(VLReadNote(2, note), "");
  char data[8] = "keep";
  // The buffer pointer comes back even when no byte could be read, so a non-null answer does not
  // mean the data is complete.
  EXPECT_EQ(VLReadData(1, data), data);
  EXPECT_STREQ(data, "keep");
  ResetVLState();

  // A name field without its zero, a note without its zero, a size past the end.
  std::string damaged = HeaderBytes(2) + std::string(13, 'N') + '\0' +
                        std::string("\x44\x00\x00\x00\x03\x00\x00\x00\x47\x00\x00\x00\x04", 13) +
                        EntryBytes("big", 0, 75, 0xFFFFFFFF, 74, 255);
  // These bytes start at offset 68: the data is 68 to 70, the first note 71 to 74 and the tail 75
  // to 78. The second note is set to start at 74, on the last z.
  damaged += "abc" + std::string("zzzz") + "tail";
  ASSERT_EQ(damaged.size(), 13u + 54 + 11);
  WriteFileBytes("damaged.tdb", damaged);
  Open("damaged.tdb");
  // The thirteenth byte is given up for the zero, leaving 12 letters; the 13 asked for below
  // therefore match nothing.
  EXPECT_STREQ(VLRecordName(0), "NNNNNNNNNNNN");
  char asked[] = "nnnnnnnnnnnnn";
  EXPECT_EQ(VLFind(asked), VL_NOT_FOUND);
  std::memset(note, 'x', sizeof note);
  EXPECT_STREQ(VLReadNote(0, note), "zzz");  // 4 bytes, no zero: the last becomes it
  std::memset(note, 'x', sizeof note);
  EXPECT_STREQ(VLReadNote(1, note), "ztail");  // 255 asked, 5 in the file
  // A size of 0xFFFFFFFF must not be trusted for the copy, which stops at the end of the file
  // after four bytes.
  EXPECT_EQ(VLExtract(1, "big.out"), 1);
  EXPECT_EQ(ReadFileBytes("big.out"), "tail");
  ResetVLState();

  // Offsets of 0, which no body has.
  WriteFileBytes("zero.tdb", HeaderBytes(1) + EntryBytes("z", 0, 0, 4, 0, 1) + "abcd");
  Open("zero.tdb");
  // As offsets count from 1, 0 lies before the first byte; it has to be answered like a short
  // body.
  EXPECT_EQ(VLExtract(0, "z.out"), 1);
  std::memset(note, 'x', sizeof note);
  EXPECT_STREQ(VLReadNote(0, note), "");
}

}  // namespace
