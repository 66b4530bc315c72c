#include "resdb/vl_write.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "machine/dosfs.h"
#include "resdb/vl_database.h"
#include "tests/resdb/vl_fixture.h"

namespace {

const Record kTen = {"a.dat", 7, "0123456789", "n"};  // the 52-byte one-record database
const Record kFive = {"b.dat", 3, "abcde", ""};

using VLWrite = ResdbTest;

std::string Extracted(std::uint16_t index) {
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
  EXPECT_EQ(vl.entry_index, VL_NO_ENTRY);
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
  EXPECT_EQ(one.size(), 46u);
  EXPECT_EQ(one, DatabaseBytes({kFive}));
  EXPECT_EQ(VLRecordCount(), 1);
  EXPECT_EQ(VLDataOffset(0), 41u);
  EXPECT_EQ(VLNoteOffset(0), 46u);
  EXPECT_EQ(Extracted(0), "abcde");
  EXPECT_FALSE(FileExists(VL_TEMP_FILE_NAME));
}

TEST_F(VLWrite, AddingToAnEmptyDatabaseAndDeletingAgainKeepTheVersionBytes) {
  WriteFileBytes("db.tdb", HeaderBytes(0, 2, 7));
  Open("db.tdb");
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
  std::string big(200000, '\0');
  for (std::size_t i = 0; i < big.size(); ++i)
    big[i] = static_cast<char>(i * 7 + i / 256);
  WriteFileBytes("big.bin", big);
  WriteFileBytes("small.bin", "small");
  ASSERT_EQ(Run([] { VLCreate("db.tdb"); }), 0);
  ASSERT_TRUE(VLAddFile(1, "big.bin", "a big one", "BIG.BIN"));
  ASSERT_TRUE(VLAddFile(2, "small.bin", "", "small.bin"));  // copies a body past one block
  EXPECT_EQ(ReadFileBytes("db.tdb"),
            DatabaseBytes({{"big.bin", 1, big, "a big one"}, {"small.bin", 2, "small", ""}}));
  EXPECT_EQ(Extracted(0), big);
}

TEST_F(VLWrite, CallsAtTheLimitsAnswerFalseAndWriteNothing) {
  const std::string before = DatabaseBytes({kTen});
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
  WriteFileBytes("src.bin", "source");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetVLState();
    WriteFileBytes("db.tdb", before);
    if (c.open)
      Open("db.tdb");
    ResetDosWriteSteps();
    EXPECT_FALSE(c.write());
    EXPECT_EQ(DosWriteStepCount(), 0);
    EXPECT_EQ(ReadFileBytes("db.tdb"), before);
    EXPECT_FALSE(FileExists(VL_TEMP_FILE_NAME));
    EXPECT_EQ(VLRecordCount(), c.open ? 1 : 0);
  }

  ResetVLState();
  WriteFileBytes("empty.tdb", HeaderBytes(0));
  Open("empty.tdb");
  ResetDosWriteSteps();
  EXPECT_FALSE(VLDelete(0));
  EXPECT_EQ(DosWriteStepCount(), 0);
}

TEST_F(VLWrite, A65535thRecordIsRefused) {
  std::vector<Record> records(VL_MAX_RECORDS, Record{"r", 0, "", ""});
  const std::string full = DatabaseBytes(records);
  WriteFileBytes("full.tdb", full);
  Open("full.tdb");
  ResetDosWriteSteps();
  EXPECT_FALSE(VLAdd(0, "one.more", "", "x", 1));
  EXPECT_EQ(DosWriteStepCount(), 0);
  EXPECT_EQ(VLRecordCount(), VL_MAX_RECORDS);
  // One record fewer leaves room for it again.
  ASSERT_TRUE(VLDelete(0));
  ASSERT_TRUE(VLAdd(0, "one.more", "", "x", 1));
  records.erase(records.begin());
  records.push_back({"one.more", 0, "x", ""});
  EXPECT_EQ(ReadFileBytes("full.tdb"), DatabaseBytes(records));
}

TEST_F(VLWrite, ADamagedDatabaseIsNotRewritten) {
  struct Case {
    const char* what;
    std::string file;
    std::function<bool()> write;
  };
  // A count of 2 over one entry; a second body that ends early.
  const std::string cut_directory = HeaderBytes(2) + EntryBytes("a", 0, 68, 1, 69, 1) + "x";
  const std::string cut_body = HeaderBytes(2) + EntryBytes("a", 0, 68, 1, 69, 1) +
                               EntryBytes("b", 0, 70, 9, 79, 1) + std::string("a\0bbb", 5);
  const Case cases[] = {
      {"add over a cut directory", cut_directory, [] { return VLAdd(0, "n", "", "x", 1); }},
      {"delete over a cut directory", cut_directory, [] { return VLDelete(0); }},
      {"delete before a cut body", cut_body, [] { return VLDelete(0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetVLState();
    WriteFileBytes("db.tdb", c.file);
    Open("db.tdb");
    EXPECT_FALSE(c.write());
    EXPECT_EQ(ReadFileBytes("db.tdb"), c.file);
    EXPECT_FALSE(FileExists(VL_TEMP_FILE_NAME));
    EXPECT_TRUE(vl.is_open);
    EXPECT_STREQ(VLRecordName(0), "a");
  }
}

TEST_F(VLWrite, APlantedLinkUnderTheTemporaryNameIsNotFollowed) {
  WriteFileBytes("db.tdb", DatabaseBytes({kTen}));
  WriteFileBytes("victim.txt", "victim");
  ASSERT_EQ(::symlink("victim.txt", VL_TEMP_FILE_NAME), 0);
  Open("db.tdb");
  EXPECT_EQ(Run([] { VLAdd(0, "n", "", "x", 1); }), -1);
  EXPECT_EQ(host.output(), FatalText(4, "Error Updating Database"));
  EXPECT_EQ(ReadFileBytes("victim.txt"), "victim");
  EXPECT_EQ(ReadFileBytes("db.tdb"), DatabaseBytes({kTen}));
}

struct FailingStep {
  long number;
  bool hit = false;
  DosWriteStep kind = DosWriteStep::kWrite;
};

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
    for (long n = 1; n < 100 && !finished; ++n) {
      SCOPED_TRACE(std::string(c.what) + ", step " + std::to_string(n));
      ResetVLState();
      std::filesystem::remove(VL_TEMP_FILE_NAME);
      WriteFileBytes("db.tdb", c.before);
      Open("db.tdb");
      FailingStep failing{n};
      ResetDosWriteSteps();
      DosSetWriteStepHook(FailTheNumberedStep, &failing);
      bool answer = false;
      const int status = Run([&] { answer = c.write(); });
      ResetDosWriteSteps();

      if (!failing.hit) {
        finished = true;
        EXPECT_EQ(status, 0);
        EXPECT_TRUE(answer);
        EXPECT_EQ(ReadFileBytes("db.tdb"), c.after);
        continue;
      }
      EXPECT_EQ(status, -1);
      const bool renaming = failing.kind == DosWriteStep::kRename;
      EXPECT_EQ(host.output(), renaming ? FatalText(8, "Database has been corrupted")
                                        : FatalText(4, "Error Updating Database"));
      EXPECT_EQ(ReadFileBytes("db.tdb"), c.before);
      // The new database is left whole under the temporary name only when the
      // rename failed.
      if (renaming) {
        EXPECT_EQ(ReadFileBytes(VL_TEMP_FILE_NAME), c.after);
      } else {
        EXPECT_FALSE(FileExists(VL_TEMP_FILE_NAME));
      }
      ResetVLState();
      Open("db.tdb");
      EXPECT_EQ(VLRecordCount(), c.before == DatabaseBytes({kTen}) ? 1 : 2);
    }
    EXPECT_TRUE(finished) << c.what;
  }
}

}  // namespace
