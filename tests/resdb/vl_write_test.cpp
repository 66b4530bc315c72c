/*
 * Checks that adding and deleting records rewrite the database exactly and never leave it half
 * written. Tests compare the whole file with one built by DatabaseBytes, so a wrong offset, a
 * stray byte or a changed version shows. A write builds the new database under a temporary name
 * and then renames it over the old one. Calls refused for their arguments or for a damaged
 * database answer false before any write step, whereas a step that fails ends the program. The
 * numbered write steps are counted to prove the first and made to fail to prove the second.
 */
#include "resdb/vl_write.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <filesystem>

#include "machine/dosfs.h"
#include "resdb/vl_database.h"
#include "tests/resdb/vl_fixture.h"

namespace {

const Record kTen = {"a.dat", 7, "0123456789", "n"};  // the 52-byte one-record database
// Its body is 5 + 1 bytes, so together with the first record the file is 13 + 54 + 12 + 6 = 85
// bytes.
const Record kFive = {"b.dat", 3, "abcde", ""};

using VLWrite = ResdbTest;

std::string Extracted(std::uint16_t index) {
  // An earlier extraction is removed first, so the bytes returned can only be those of this call.
  std::filesystem::remove("extracted.out");
  EXPECT_EQ(VLExtract(index, "extracted.out"), 2);
  return ReadFileBytes("extracted.out");
}

TEST_F(VLWrite, AddingAndDeletingGiveTheWorkedExamplesByteForByte) {
  WriteFileBytes("db.tdb", DatabaseBytes({kTen}));
  Open("db.tdb");

  ASSERT_TRUE(VLAdd(3, "B.DAT", "", "abcde", 5));
  const std::string two = ReadFileBytes("db.tdb");
  EXPECT_EQ(two.size(), 85u);
  EXPECT_EQ(two, DatabaseBytes({kTen, kFive}));
  EXPECT_EQ(VLRecordCount(), 2);
  // A rewrite moves entries and bodies, so an entry cached before it must not be served
  // afterwards.
  EXPECT_EQ(vl.entry_index, kVlNoEntry);
  // One more directory entry pushes the first body up by 27, from 41 to 68.
  EXPECT_EQ(VLDataOffset(0), 68u);
  EXPECT_EQ(VLNoteOffset(0), 78u);
  EXPECT_EQ(VLDataOffset(1), 80u);
  EXPECT_EQ(VLDataSize(1), 5u);
  EXPECT_EQ(VLNoteOffset(1), 85u);
  EXPECT_EQ(VLNoteLength(1), 1);
  char name[] = "b.DAT";
  EXPECT_EQ(VLFind(name), 1);
  EXPECT_EQ(Extracted(0), "0123456789");
  EXPECT_EQ(Extracted(1), "abcde");

  ASSERT_TRUE(VLDelete(0));
  const std::string one = ReadFileBytes("db.tdb");
  // The entry and the body of the deleted record both go: 85 - 27 - 12 = 46. The remaining body
  // moves from 80 to 41 by the same 39 bytes.
  EXPECT_EQ(one.size(), 46u);
  EXPECT_EQ(one, DatabaseBytes({kFive}));
  EXPECT_EQ(VLRecordCount(), 1);
  EXPECT_EQ(VLDataOffset(0), 41u);
  EXPECT_EQ(VLNoteOffset(0), 46u);
  EXPECT_EQ(Extracted(0), "abcde");
  EXPECT_FALSE(FileExists(kVlTempFileName));
}

TEST_F(VLWrite, AddingToAnEmptyDatabaseAndDeletingAgainKeepTheVersionBytes) {
  // A version other than the default shows that a rewrite carries over the two bytes it found.
  WriteFileBytes("db.tdb", HeaderBytes(0, 2, 7));
  Open("db.tdb");
  // The longest note there can be: with its zero it takes 255, the most that the one-byte length
  // holds.
  const std::string note(254, 'q');
  char name[] = "MP.PCX";
  ASSERT_TRUE(VLAdd(9, name, note.c_str(), "pcx!", 4));
  EXPECT_STREQ(name, "MP.PCX");  // the caller's string is not changed
  EXPECT_EQ(ReadFileBytes("db.tdb"), DatabaseBytes({{"mp.pcx", 9, "pcx!", note}}, 2, 7));
  EXPECT_EQ(ReadFileBytes("db.tdb").size(), 40u + 4 + 255);
  EXPECT_EQ(VLDataOffset(0), 41u);
  EXPECT_EQ(VLNoteLength(0), 255);
  char read_note[255];
  EXPECT_EQ(std::string(VLReadNote(0, read_note)), note);
  for (const char* asked : {"mp.pcx", "MP.PCX", "Mp.Pcx"}) {
    char buffer[16];
    std::strcpy(buffer, asked);
    EXPECT_EQ(VLFind(buffer), 0) << asked;
  }

  ASSERT_TRUE(VLDelete(0));
  EXPECT_EQ(ReadFileBytes("db.tdb"), HeaderBytes(0, 2, 7));
  EXPECT_EQ(VLRecordCount(), 0);
}

TEST_F(VLWrite, ANameAlreadyPresentAddsASecondRecordThatFindDoesNotAnswer) {
  ASSERT_EQ(Run([] { VLCreate("db.tdb"); }), 0);
  ASSERT_TRUE(VLAdd(0, "same", "first", "1", 1));
  // Names need not be unique. The new one is stored in lower case behind the first, and a search
  // stops at the lower index.
  ASSERT_TRUE(VLAdd(0, "SAME", "second", "22", 2));
  EXPECT_EQ(VLRecordCount(), 2);
  char name[] = "Same";
  EXPECT_EQ(VLFind(name), 0);
  EXPECT_EQ(Extracted(1), "22");
  // Deleting from the middle of three moves the last body down.
  ASSERT_TRUE(VLAdd(0, "last", "", "333", 3));
  ASSERT_TRUE(VLDelete(1));
  EXPECT_EQ(ReadFileBytes("db.tdb"),
            DatabaseBytes({{"same", 0, "1", "first"}, {"last", 0, "333", ""}}));
}

TEST_F(VLWrite, AddingAFileStoresItsWholeContents) {
  // Longer than 16 bits can count. The i / 256 term shifts the pattern by one every 256 bytes, so
  // a block copied twice or out of place is noticed unless it is off by a multiple of 65536.
  std::string big(200000, '\0');
  for (std::size_t i = 0; i < big.size(); ++i)
    big[i] = static_cast<char>(i * 7 + i / 256);
  WriteFileBytes("big.bin", big);
  WriteFileBytes("small.bin", "small");
  ASSERT_EQ(Run([] { VLCreate("db.tdb"); }), 0);
  // The second argument names the record and the last names the file to read; only the record name
  // is lower-cased in the database.
  ASSERT_TRUE(VLAddFile(1, "big.bin", "a big one", "BIG.BIN"));
  ASSERT_TRUE(VLAddFile(2, "small.bin", "", "small.bin"));  // copies a body past one block
  EXPECT_EQ(ReadFileBytes("db.tdb"),
            DatabaseBytes({{"big.bin", 1, big, "a big one"}, {"small.bin", 2, "small", ""}}));
  EXPECT_EQ(Extracted(0), big);
}

TEST_F(VLWrite, CallsAtTheLimitsAnswerFalseAndWriteNothing) {
  const std::string before = DatabaseBytes({kTen});
  // With its zero this would need a length of 256, one more than a byte holds.
  const std::string long_note(255, 'n');
  struct Case {
    const char* what;
    bool open;
    std::function<bool()> write;
  };
  const Case cases[] = {
      {"name of 13 characters", true, [] { return VLAdd(0, "thirteen.txt1", "", "x", 1); }},
      {"note of 255 characters", true, [&] { return VLAdd(0, "n", long_note.c_str(), "x", 1); }},
      {"file name of 13 characters", true,
       [] { return VLAddFile(0, "thirteen.txt1", "", "src.bin"); }},
      {"file that does not exist", true, [] { return VLAddFile(0, "n", "", "missing.bin"); }},
      {"delete at the count", true, [] { return VLDelete(1); }},
      {"delete of the not-found index", true, [] { return VLDelete(VL_NOT_FOUND); }},
      {"add while closed", false, [] { return VLAdd(0, "n", "", "x", 1); }},
      {"add a file while closed", false, [] { return VLAddFile(0, "n", "", "src.bin"); }},
      {"delete while closed", false, [] { return VLDelete(0); }},
  };
  // The source exists, so the rows that add it are refused for their own reason and not for a
  // missing file.
  WriteFileBytes("src.bin", "source");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetVLState();
    WriteFileBytes("db.tdb", before);
    if (c.open)
      Open("db.tdb");
    // Counting restarts after the setup, so the steps checked below are those of the call alone.
    ResetDosWriteSteps();
    EXPECT_FALSE(c.write());
    // No step at all means that the refusal comes before the temporary file is even opened.
    EXPECT_EQ(DosWriteStepCount(), 0);
    EXPECT_EQ(ReadFileBytes("db.tdb"), before);
    EXPECT_FALSE(FileExists(kVlTempFileName));
    EXPECT_EQ(VLRecordCount(), c.open ? 1 : 0);
  }

  ResetVLState();
  WriteFileBytes("empty.tdb", HeaderBytes(0));
  Open("empty.tdb");
  ResetDosWriteSteps();
  // Index 0 equals the count of an empty database, so it is already out of range.
  EXPECT_FALSE(VLDelete(0));
  EXPECT_EQ(DosWriteStepCount(), 0);
}

TEST_F(VLWrite, A65535thRecordIsRefused) {
  // Equal names are allowed, so one small record can be repeated up to the limit.
  std::vector<Record> records(kVlMostRecords, Record{"r", 0, "", ""});
  const std::string full = DatabaseBytes(records);
  WriteFileBytes("full.tdb", full);
  Open("full.tdb");
  ResetDosWriteSteps();
  EXPECT_FALSE(VLAdd(0, "one.more", "", "x", 1));
  EXPECT_EQ(DosWriteStepCount(), 0);
  EXPECT_EQ(VLRecordCount(), kVlMostRecords);
  // One record fewer leaves room for it again.
  ASSERT_TRUE(VLDelete(0));
  ASSERT_TRUE(VLAdd(0, "one.more", "", "x", 1));
  // The expected list follows the same moves: the first record leaves and the new one goes to the
  // end.
  records.erase(records.begin());
  records.push_back({"one.more", 0, "x", ""});
  EXPECT_EQ(ReadFileBytes("full.tdb"), DatabaseBytes(records));
}

// The two-record database of the worked examples (85 bytes: record 0 at 68
// with 10 data bytes and a note of 2, record 1 at 80 with 5 and 1), with the
// 32-bit field at field_offset of entry changed to value.
std::string TwoRecordsWith(std::initializer_list<std::array<std::uint32_t, 3>> changes) {
  std::string db = DatabaseBytes({kTen, kFive});
  for (const auto& [entry, field_offset, value] : changes) {
    // The value is written low byte first. For entry 1 and its data offset, the first byte changed
    // is 13 + 27 + 14 = 54.
    for (std::uint32_t i = 0; i < 4; ++i)
      db[13 + 27 * entry + field_offset + i] = static_cast<char>(value >> (8 * i));
  }
  return db;
}

// Positions within an entry: 13 bytes of name and one of kind come first, then three fields of
// four bytes each.
constexpr std::uint32_t kDataOffset = 14, kDataSize = 18, kNoteOffset = 22;

TEST_F(VLWrite, ADamagedDatabaseIsNotRewritten) {
  struct Case {
    const char* what;
    std::string file;
  };
  // Where a data offset or size is changed, the note offset is changed to match, so the note still
  // follows its data and only the intended check can refuse the file. A size of 100 at 80 gives a
  // note at 180; 80 + 0xFFFFFFF0 wraps to 64, which looks like an ordinary offset. The last row
  // moves only the note, from 78 to 85.
  const Case cases[] = {
      // A count of 2 over one entry; a second body that ends early.
      {"a cut directory", HeaderBytes(2) + EntryBytes("a", 0, 68, 1, 69, 1) + "x"},
      {"a cut body", HeaderBytes(2) + EntryBytes("a", 0, 68, 1, 69, 1) +
                         EntryBytes("b", 0, 70, 9, 79, 1) + std::string("a\0bbb", 5)},
      {"a data size past the end", TwoRecordsWith({{1, kDataSize, 100}, {1, kNoteOffset, 180}})},
      {"a data size that wraps 32 bits",
       TwoRecordsWith({{1, kDataSize, 0xFFFFFFF0u}, {1, kNoteOffset, 80 + 0xFFFFFFF0u}})},
      {"a body inside the directory", TwoRecordsWith({{0, kDataOffset, 30}, {0, kNoteOffset, 40}})},
      {"a body inside the header", TwoRecordsWith({{0, kDataOffset, 1}, {0, kNoteOffset, 11}})},
      {"an offset of 0", TwoRecordsWith({{1, kDataOffset, 0}, {1, kNoteOffset, 5}})},
      {"two bodies sharing bytes", TwoRecordsWith({{1, kDataOffset, 75}, {1, kNoteOffset, 80}})},
      {"a note away from its data", TwoRecordsWith({{0, kNoteOffset, 85}})},
  };
  struct Write {
    const char* what;
    std::function<bool()> write;
  };
  // The damaged record is the deleted one, or another one.
  const Write writes[] = {
      {"add", [] { return VLAdd(0, "n", "", "x", 1); }},
      {"add a file", [] { return VLAddFile(0, "n", "", "src.bin"); }},
      {"delete 0", [] { return VLDelete(0); }},
      {"delete 1", [] { return VLDelete(1); }},
  };
  WriteFileBytes("src.bin", "source");
  for (const Case& c : cases) {
    // Every write is tried on every file, since a rewrite copies the other records too and must
    // check them as well as the one it is asked about.
    for (const Write& w : writes) {
      SCOPED_TRACE(std::string(c.what) + ", " + w.what);
      ResetVLState();
      WriteFileBytes("db.tdb", c.file);
      // Opening accepts these files; the damage is found only when a write is asked for.
      Open("db.tdb");
      ResetDosWriteSteps();
      // Starts as true, so a call that never assigned its answer would fail the test.
      bool answer = true;
      // Status 0 shows that damage is refused by an answer and does not end the program.
      EXPECT_EQ(Run([&] { answer = w.write(); }), 0) << host.output();
      EXPECT_FALSE(answer);
      EXPECT_EQ(DosWriteStepCount(), 0);
      EXPECT_EQ(ReadFileBytes("db.tdb"), c.file);
      EXPECT_FALSE(FileExists(kVlTempFileName));
      EXPECT_TRUE(vl.is_open);
      EXPECT_EQ(VLRecordCount(), 2);
    }
  }
}

// Bytes that belong to no record (after the last note, between bodies) are
// dropped by a rewrite; every record keeps exactly its own bytes.
TEST_F(VLWrite, ARewriteCopiesEachBodyByItsRecordedSize) {
  // The two bodies in the other order, with bytes before, between and after.
  std::string swapped =
      HeaderBytes(2) + EntryBytes("a.dat", 7, 77, 10, 87, 2) + EntryBytes("b.dat", 3, 70, 5, 75, 1);
  // The length is given because the text contains zeros: 2 + 6 + 1 + 10 + 2 + 4 = 25. After the 67
  // bytes of header and directory, the record at index 1 starts at 70 and the one at index 0 at
  // 77.
  swapped += std::string(
      "gg"
      "abcde\0"
      "h"
      "0123456789"
      "n\0"
      "tail",
      25);
  ASSERT_EQ(swapped.size(), 92u);
  struct Case {
    const char* what;
    std::string before;
    std::function<bool()> write;
    std::string after;
    std::vector<std::string> data;  // of each record, read back
  };
  // In the rewritten file the bodies follow the order of the directory without gaps, whatever
  // their order was before.
  const Case cases[] = {
      {"add after stray bytes",
       DatabaseBytes({kTen}) + "STRAY",
       [] { return VLAdd(3, "b.dat", "", "abcde", 5); },
       DatabaseBytes({kTen, kFive}),
       {"0123456789", "abcde"}},
      {"add a file after stray bytes",
       DatabaseBytes({kTen}) + "STRAY",
       [] { return VLAddFile(3, "b.dat", "", "five.bin"); },
       DatabaseBytes({kTen, kFive}),
       {"0123456789", "abcde"}},
      {"delete before stray bytes",
       DatabaseBytes({kTen, kFive}) + "junk",
       [] { return VLDelete(0); },
       DatabaseBytes({kFive}),
       {"abcde"}},
      {"add to bodies out of order",
       swapped,
       [] { return VLAdd(0, "c", "", "", 0); },
       DatabaseBytes({kTen, kFive, {"c", 0, "", ""}}),
       {"0123456789", "abcde", ""}},
      {"delete from bodies out of order",
       swapped,
       [] { return VLDelete(1); },
       DatabaseBytes({kTen}),
       {"0123456789"}},
  };
  WriteFileBytes("five.bin", "abcde");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetVLState();
    WriteFileBytes("db.tdb", c.before);
    Open("db.tdb");
    ASSERT_TRUE(c.write());
    EXPECT_EQ(ReadFileBytes("db.tdb"), c.after);
    ASSERT_EQ(VLRecordCount(), c.data.size());
    for (std::uint16_t i = 0; i < VLRecordCount(); ++i) {
      // Reading each record through the library checks that its offsets in memory agree with the
      // new file, which comparing the bytes alone would not show.
      std::string data(VLDataSize(i), '\0');
      VLReadData(i, data.data());
      EXPECT_EQ(data, c.data[i]) << "record " << i;
    }
  }
}

// Whatever lies under the temporary name (a file a killed writer left, a link
// planted to make the next write go through it) is removed, never written.
TEST_F(VLWrite, WhatLiesUnderTheTemporaryNameIsRemovedNotWrittenThrough) {
  struct Case {
    const char* what;
    // An ASSERT inside one of these functions leaves only that function, so the test goes on after
    // recording the failure.
    std::function<void()> plant;
  };
  // The links lead to another file, which a write through them would change. Opening a FIFO to
  // write can wait for a reader, so one left in place could hang the test.
  const Case cases[] = {
      {"a stale temporary file", [] { WriteFileBytes(kVlTempFileName, "half a database"); }},
      {"a symbolic link", [] { ASSERT_EQ(::symlink("victim.txt", kVlTempFileName), 0); }},
      {"a hard link", [] { ASSERT_EQ(::link("victim.txt", kVlTempFileName), 0); }},
      {"a FIFO", [] { ASSERT_EQ(::mkfifo(kVlTempFileName, 0644), 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetVLState();
    WriteFileBytes("db.tdb", DatabaseBytes({kTen}));
    WriteFileBytes("victim.txt", "victim");
    c.plant();
    Open("db.tdb");
    bool added = false;
    EXPECT_EQ(Run([&] { added = VLAdd(3, "b.dat", "", "abcde", 5); }), 0) << host.output();
    EXPECT_TRUE(added);
    EXPECT_EQ(ReadFileBytes("victim.txt"), "victim");
    EXPECT_EQ(ReadFileBytes("db.tdb"), DatabaseBytes({kTen, kFive}));
    // Looks at the name itself without following it, so a link left behind counts as present even
    // if its target is gone.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(kVlTempFileName)));
  }
  // A folder cannot be removed as a file: the write cannot be made.
  ResetVLState();
  WriteFileBytes("db.tdb", DatabaseBytes({kTen}));
  // Comes last because the folder stays under the temporary name and would block any further
  // write.
  std::filesystem::create_directory(kVlTempFileName);
  Open("db.tdb");
  // The arguments are valid here, so the failure is not answered with false but ends the program.
  EXPECT_EQ(Run([] { VLAdd(0, "n", "", "x", 1); }), -1);
  EXPECT_EQ(host.output(), FatalText(4, "Error Updating Database"));
  EXPECT_EQ(ReadFileBytes("db.tdb"), DatabaseBytes({kTen}));
}

// Shared between the test and the hook: the test sets number, and the hook reports back whether
// that step was reached.
struct FailingStep {
  long number;
  bool hit = false;
  // Has a meaning only once hit is true.
  DosWriteStep kind = DosWriteStep::kWrite;
};

// Called for the write steps; returning true makes the step fail. Only the chosen number fails, so
// the clean-up steps after it still work.
bool FailTheNumberedStep(DosWriteStep step, long number, void* context) {
  FailingStep* failing = static_cast<FailingStep*>(context);
  if (number != failing->number)
    return false;
  failing->hit = true;
  failing->kind = step;
  return true;
}

// Every step of each write is made to fail in turn: the database's name then
// holds the old database, whole and openable, and the program ends with the
// code of the step; once no step fails, it holds the new one.
TEST_F(VLWrite, AWriteFailingAtAnyStepLeavesAWholeDatabase) {
  WriteFileBytes("source.bin", "abcde");
  struct Case {
    const char* what;
    std::string before;
    std::function<bool()> write;
    std::string after;
  };
  const Case cases[] = {
      {"add", DatabaseBytes({kTen}), [] { return VLAdd(3, "b.dat", "", "abcde", 5); },
       DatabaseBytes({kTen, kFive})},
      {"add a file", DatabaseBytes({kTen}), [] { return VLAddFile(3, "b.dat", "", "source.bin"); },
       DatabaseBytes({kTen, kFive})},
      {"delete", DatabaseBytes({kTen, kFive}), [] { return VLDelete(0); }, DatabaseBytes({kFive})},
  };
  for (const Case& c : cases) {
    bool finished = false;
    // Steps are numbered from 1. The loop ends at the first number the write never reaches, and
    // the limit of 100 only stops a write that would go on without end.
    for (long n = 1; n < 100 && !finished; ++n) {
      SCOPED_TRACE(std::string(c.what) + ", step " + std::to_string(n));
      ResetVLState();
      // A failed rename in the round before leaves a whole database here, which must not be
      // mistaken for a result of this round.
      std::filesystem::remove(kVlTempFileName);
      WriteFileBytes("db.tdb", c.before);
      Open("db.tdb");
      FailingStep failing{n};
      // Numbering restarts after the setup and before the hook is set, so step 1 is the first step
      // of the write itself.
      ResetDosWriteSteps();
      DosSetWriteStepHook(FailTheNumberedStep, &failing);
      bool answer = false;
      const int status = Run([&] { answer = c.write(); });
      // Ends the injected failures before the checks, and before failing, which the hook points
      // to, goes out of scope.
      ResetDosWriteSteps();

      // The write had fewer than n steps, so nothing was made to fail and this round must be a
      // complete success.
      if (!failing.hit) {
        finished = true;
        EXPECT_EQ(status, 0);
        EXPECT_TRUE(answer);
        EXPECT_EQ(ReadFileBytes("db.tdb"), c.after);
        continue;
      }
      EXPECT_EQ(status, -1);
      // Up to the rename only the temporary file has been touched, so the failure is reported as
      // code 4; a failed rename has its own code and message.
      const bool renaming = failing.kind == DosWriteStep::kRename;
      EXPECT_EQ(host.output(), renaming ? FatalText(8, "Database has been corrupted")
                                        : FatalText(4, "Error Updating Database"));
      EXPECT_EQ(ReadFileBytes("db.tdb"), c.before);
      // The new database is left whole under the temporary name only when the
      // rename failed.
      if (renaming) {
        EXPECT_EQ(ReadFileBytes(kVlTempFileName), c.after);
      } else {
        EXPECT_FALSE(FileExists(kVlTempFileName));
      }
      // The program ended in the middle of a write, so the state is cleared and the old database
      // opened afresh to show that it is still readable.
      ResetVLState();
      Open("db.tdb");
      EXPECT_EQ(VLRecordCount(), c.before == DatabaseBytes({kTen}) ? 1 : 2);
    }
    // Without this, a write that failed in every round would pass unnoticed.
    EXPECT_TRUE(finished) << c.what;
  }
}

}  // namespace
