/*
 * Checks the order in which a resource name is resolved: a loose file in the current directory
 * first, then a record of the open database, then nothing. Each test starts from the three-record
 * database that SetUp writes and opens, asks for names through the path, stream, buffer and
 * extraction calls, and compares the bytes. Listing the directory afterwards shows which temporary
 * files were left or cleared. Names are passed as writable arrays, because a lookup lower-cases
 * them in place.
 */
#include "resdb/resource_file.h"

#include "platform/dosfs.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <set>

#include "machine/dosfs.h"
#include "resdb/vl_database.h"
#include "tests/resdb/vl_fixture.h"

namespace {

// The set is sorted, so the order of directory iteration does not matter, and an exact comparison
// catches a leftover file as well as a lost one.
std::set<std::string> FilesHere() {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(".")) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

// Closes file, so the caller must not use it again; it must not be null. The int keeps a 0xFF byte
// apart from EOF.
std::string ReadStream(std::FILE* file) {
  std::string bytes;
  for (int c; (c = std::fgetc(file)) != EOF;)
    bytes += static_cast<char>(c);
  std::fclose(file);
  return bytes;
}

class Resources : public ResdbTest {
 protected:
  // The base goes first, since it resets the library and installs the host that Open runs under.
  void SetUp() override {
    ResdbTest::SetUp();
    WriteFileBytes("vantrel.tdb", DatabaseBytes({{"u7pal.pal", 0, "PALETTE", ""},
                                                 {"mp.pcx", 0, "RECORD", ""},
                                                 {"empty", 0, "", "nothing in it"}}));
    Open("vantrel.tdb");
  }
};

TEST_F(Resources, ALooseFileIsPreferredToTheRecord) {
  WriteFileBytes("MP.PCX", "LOOSE");
  WriteFileBytes(kResourcePathFileName, "stale");
  char name[] = "mp.pcx";
  // Compares addresses, not text: for a loose file the caller's own pointer comes back.
  EXPECT_EQ(ResourcePath(name), name);
  EXPECT_FALSE(FileExists(kResourcePathFileName));  // deleted first all the same

  std::FILE* file = OpenResource(name, "rb");
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(ReadStream(file), "LOOSE");
  char buffer[8] = {};
  EXPECT_TRUE(LoadResource(name, buffer, 5));
  EXPECT_STREQ(buffer, "LOOSE");
  EXPECT_EQ(FilesHere(), (std::set<std::string>{"MP.PCX", "vantrel.tdb"}));
}

TEST_F(Resources, ARecordIsCopiedOutUnderTheTemporaryNames) {
  char path_name[] = "U7PAL.PAL";
  EXPECT_STREQ(ResourcePath(path_name), kResourcePathFileName);
  EXPECT_STREQ(path_name, "u7pal.pal");
  EXPECT_EQ(ReadFileBytes(kResourcePathFileName), "PALETTE");

  char open_name[] = "Mp.Pcx";
  std::FILE* file = OpenResource(open_name, "rb");
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(ReadStream(file), "RECORD");
  EXPECT_STREQ(open_name, "mp.pcx");
  // One file for the three spellings of the run's temporary name.
  EXPECT_EQ(ReadFileBytes(DosHostPath("$u7temp$.tmp")), "RECORD");

  // A record shorter than asked fills only the start of the buffer.
  char buffer[12];
  // The filler makes unwritten bytes visible: 12 are asked, the record gives 6, and 6 marks
  // remain.
  std::memset(buffer, '#', sizeof buffer);
  char load_name[] = "mp.pcx";
  EXPECT_TRUE(LoadResource(load_name, buffer, sizeof buffer));
  EXPECT_EQ(std::string(buffer, sizeof buffer), "RECORD######");
}

TEST_F(Resources, TwoPathsInARowLeaveOnlyTheSecondRecord) {
  char first[] = "u7pal.pal";
  char second[] = "mp.pcx";
  // The first record is the longer one, so a file not emptied before the second copy would read
  // "RECORDE".
  ResourcePath(first);
  EXPECT_STREQ(ResourcePath(second), kResourcePathFileName);
  EXPECT_EQ(ReadFileBytes(kResourcePathFileName), "RECORD");
  char empty[] = "empty";
  EXPECT_STREQ(ResourcePath(empty), kResourcePathFileName);
  EXPECT_TRUE(FileExists(kResourcePathFileName));
  EXPECT_EQ(ReadFileBytes(kResourcePathFileName), "");
}

TEST_F(Resources, ANameThatIsNowhereGivesNothingAndMakesNoFile) {
  WriteFileBytes(kResourcePathFileName, "stale");
  char name[] = "NONE.DAT";
  // A missing path is an empty string, while a missing stream is null.
  EXPECT_STREQ(ResourcePath(name), "");
  EXPECT_EQ(OpenResource(name, "rb"), nullptr);
  char buffer[4] = "abc";
  EXPECT_FALSE(LoadResource(name, buffer, 3));
  EXPECT_STREQ(buffer, "abc");
  EXPECT_FALSE(ExtractResource(name, "none.out"));
  EXPECT_STREQ(name, "none.dat");
  EXPECT_EQ(FilesHere(), (std::set<std::string>{"vantrel.tdb"}));
}

TEST_F(Resources, ExtractingKeepsAnExistingFileAndCopiesARecordOtherwise) {
  WriteFileBytes("pal.out", "already here");
  char name[] = "u7pal.pal";
  EXPECT_TRUE(ExtractResource(name, "pal.out"));
  EXPECT_EQ(ReadFileBytes("pal.out"), "already here");
  EXPECT_TRUE(ExtractResource(name, "fresh.out"));
  EXPECT_EQ(ReadFileBytes("fresh.out"), "PALETTE");
}

TEST_F(Resources, WithNoDatabaseOpenEveryRecordIsAbsent) {
  VLClose();
  char name[] = "u7pal.pal";
  EXPECT_STREQ(ResourcePath(name), "");
  EXPECT_EQ(OpenResource(name, "rb"), nullptr);
  char buffer[8];
  EXPECT_FALSE(LoadResource(name, buffer, sizeof buffer));
  EXPECT_FALSE(ExtractResource(name, "pal.out"));
  EXPECT_EQ(FilesHere(), (std::set<std::string>{"vantrel.tdb"}));
}

TEST_F(Resources, ARecordThatCannotBeCopiedWholeIsAbsent) {
  // Needed before the next Open, because opening while a database is open changes nothing.
  ResetVLState();
  // The body lies past the end of the file.
  WriteFileBytes("cut.tdb", HeaderBytes(1) + EntryBytes("cut", 0, 41, 100, 141, 1) + "short");
  Open("cut.tdb");
  char name[] = "cut";
  EXPECT_STREQ(ResourcePath(name), "");
  EXPECT_EQ(OpenResource(name, "rb"), nullptr);
  char buffer[8];
  EXPECT_FALSE(LoadResource(name, buffer, sizeof buffer));
  EXPECT_FALSE(ExtractResource(name, "cut.out"));
  // VLExtract alone leaves the partial file of a short body; here it must be gone.
  EXPECT_FALSE(FileExists("cut.out"));
}

}  // namespace
