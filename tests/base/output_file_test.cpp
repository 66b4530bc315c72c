// The output file against another run that clears dead runs' leftovers beside
// the same target at the worst moment: just before the finished file is
// renamed over the target.
#include "base/output_file.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/support/temp_dir.h"

using base::AbandonOutputFile;
using base::CommitOutputFile;
using base::OpenOutputFile;
using base::OutputFile;
using base::RemoveEveryLeftover;
using base::RemoveLeftovers;
using base::ReplaceRule;
using base::SetCommitPauseForTesting;
using base::WriteOutputFile;
using base::WriteWholeFile;

namespace {

int cleanups = 0;

// What another run starting for the same target does first.
void AnotherRunClearsLeftovers(const OutputFile& file) {
  ++cleanups;
  ASSERT_TRUE(std::filesystem::exists(file.temp_path));
  RemoveLeftovers("", "picture.png");
}

TEST(OutputFile, AnotherRunClearingLeftoversAsItIsRenamedLeavesItWhole) {
  TempDir dir;
  WriteFileBytes("picture.png", "the earlier picture");
  OutputFile file;
  std::string error;
  ASSERT_TRUE(OpenOutputFile("picture.png", &file, &error)) << error;
  const std::string bytes = "the new picture";
  ASSERT_TRUE(WriteOutputFile(&file, reinterpret_cast<const std::uint8_t*>(bytes.data()),
                              bytes.size(), &error))
      << error;
  SetCommitPauseForTesting(AnotherRunClearsLeftovers);
  const bool committed = CommitOutputFile(&file, &error);
  SetCommitPauseForTesting(nullptr);
  EXPECT_EQ(cleanups, 1);
  ASSERT_TRUE(committed) << error;
  EXPECT_EQ(ReadFileBytes("picture.png"), bytes);
  std::size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator("."))
    files += entry.is_regular_file();
  EXPECT_EQ(files, 1u) << "a temporary file was left";
}

mode_t ModeOf(const char* path) {
  struct stat status;
  return ::lstat(path, &status) == 0 ? status.st_mode : 0;
}

// What may stand at the name, by rule: a game folder the program makes for
// itself replaces a link (never writing through it) and a read-only file,
// keeping a replaced file's permissions; any other target refuses both.
TEST(OutputFile, EachRuleReplacesWhatItMayAndKeepsAReplacedFilesPermissions) {
  struct Case {
    const char* what;
    ReplaceRule rule;
    bool link;        // the name is a link to another file
    mode_t old_mode;  // else a regular file of these permissions
    bool replaced;
  } const cases[] = {
      {"a private file", ReplaceRule::kRegularFile, false, 0600, true},
      {"a private file in an own folder", ReplaceRule::kOwnFolder, false, 0600, true},
      {"a read-only file", ReplaceRule::kRegularFile, false, 0444, false},
      {"a read-only file in an own folder", ReplaceRule::kOwnFolder, false, 0444, true},
      {"a link", ReplaceRule::kRegularFile, true, 0, false},
      {"a link in an own folder", ReplaceRule::kOwnFolder, true, 0, true},
  };
  for (const Case& c : cases) {
    TempDir dir;
    WriteFileBytes("elsewhere", "not to be touched");
    if (c.link) {
      ASSERT_EQ(::symlink("elsewhere", "U7MAP"), 0);
    } else {
      WriteFileBytes("U7MAP", "old");
      ASSERT_EQ(::chmod("U7MAP", c.old_mode), 0);
    }
    std::string error;
    const bool written = WriteWholeFile("U7MAP", "new", 3, &error, c.rule);
    if (geteuid() == 0 && c.old_mode == 0444 && c.rule == ReplaceRule::kRegularFile)
      continue;  // root may write any file
    ASSERT_EQ(written, c.replaced) << c.what << ": " << error;
    EXPECT_EQ(ReadFileBytes("elsewhere"), "not to be touched") << c.what;
    if (!c.replaced) {
      EXPECT_FALSE(error.empty()) << c.what;
      continue;
    }
    EXPECT_EQ(ReadFileBytes("U7MAP"), "new") << c.what;
    EXPECT_TRUE(S_ISREG(ModeOf("U7MAP"))) << c.what;
    if (!c.link) {
      EXPECT_EQ(ModeOf("U7MAP") & 0777, c.old_mode) << c.what;
    }
  }
}

// Leftovers beside any target: a dead run's file and folder go, a live run's
// (locked) file, other files and a name that only looks like one stay.
TEST(OutputFile, EveryDeadRunsLeftoverInAFolderIsRemovedAndNothingElse) {
  TempDir dir;
  WriteFileBytes(".U7MAP.vantrel-999999-0.tmp", "dead");
  std::filesystem::create_directory(".map.vantrel-999999-AbCdEf");
  WriteFileBytes("U7MAP", "kept");
  WriteFileBytes(".vantrel-999999-0.tmp", "no target name: not ours");
  WriteFileBytes(".U7MAP.vantrel-x-0.tmp", "no process number: not ours");
  OutputFile live;
  std::string error;
  ASSERT_TRUE(OpenOutputFile("TFA.DAT", &live, &error)) << error;
  RemoveEveryLeftover("");
  EXPECT_FALSE(std::filesystem::exists(".U7MAP.vantrel-999999-0.tmp"));
  EXPECT_FALSE(std::filesystem::exists(".map.vantrel-999999-AbCdEf"));
  EXPECT_TRUE(std::filesystem::exists(live.temp_path)) << "a live run's file was removed";
  for (const char* kept : {"U7MAP", ".vantrel-999999-0.tmp", ".U7MAP.vantrel-x-0.tmp"})
    EXPECT_TRUE(std::filesystem::exists(kept)) << kept;
  AbandonOutputFile(&live);
}

}  // namespace
