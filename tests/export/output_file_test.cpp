// The output file against another run that clears dead runs' leftovers beside
// the same target at the worst moment: just before the finished file is
// renamed over the target.
#include "export/output_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/temp_dir.h"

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

}  // namespace
