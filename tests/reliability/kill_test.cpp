// A database write killed part-way, at every one of its write steps: the
// database under its name must open and hold exactly the old records or
// exactly the new ones, and a write started again afterwards must succeed.
#include <gtest/gtest.h>

#include <signal.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/fuzz/vl_reference.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace {

// 80 records of sizes from 0 to about 5 KB, so that the stream buffers fill
// and reach the disk at many points of a rewrite.
StoredDatabase OldDatabase() {
  StoredDatabase database;
  database.versions = std::string("TorvikLib\x01\x03", 11);
  for (int i = 0; i < 80; ++i) {
    std::string data;
    for (int b = 0; b < (i * 67) % 5000; ++b)
      data.push_back(static_cast<char>(i * 31 + b));
    database.records.push_back(RecordAsStored("rec" + std::to_string(i),
                                              static_cast<std::uint8_t>(i), data,
                                              std::string(static_cast<std::size_t>(i % 9), 'n')));
  }
  return database;
}

struct KillCase {
  const char* what;
  std::vector<std::string> arguments;  // after "db"
  StoredDatabase expected;             // once the write is done
};

// Runs the write killed before step 1, 2, ... until it gets through; answers
// the number of kill points. After each kill the database must be old or new
// (a rewrite is all or nothing, so here: old), every tenth time the write is
// run again to its end.
int KillAtEveryStep(const KillCase& c, const std::string& tool) {
  const StoredDatabase old = OldDatabase();
  const std::string old_bytes = StoredBytes(old);
  std::vector<std::string> argv = {tool, "db"};
  argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
  int kills = 0;
  for (int step = 1;; ++step) {
    WriteFileBytes("kill.tdb", old_bytes);
    const ProgramRun run = RunProgram(argv, "", {"VANTREL_FAULT_KILL_AT=" + std::to_string(step)});
    StoredDatabase now;
    const bool well_formed = ParseWellFormed(ReadFileBytes("kill.tdb"), &now);
    if (run.exited) {
      EXPECT_EQ(run.status, 0) << c.what << ": " << run.err;
      EXPECT_TRUE(well_formed && now == c.expected) << c.what << ": the finished write";
      return kills;
    }
    ++kills;
    if (run.signal_number != SIGKILL) {
      ADD_FAILURE() << c.what << ": step " << step << " ended otherwise: " << run.err;
      return kills;
    }
    EXPECT_TRUE(well_formed && (now == old || now == c.expected))
        << c.what << ": killed before step " << step;
    if (step % 10 == 0) {
      const ProgramRun again = RunProgram(argv);
      StoredDatabase after;
      EXPECT_TRUE(again.exited && again.status == 0) << c.what << ": again " << again.err;
      EXPECT_TRUE(ParseWellFormed(ReadFileBytes("kill.tdb"), &after) && after == c.expected)
          << c.what << ": written again after a kill before step " << step;
    }
    if (step > 10000) {
      ADD_FAILURE() << c.what << ": the write never ends";
      return kills;
    }
  }
}

TEST(KilledDatabaseWrites, LeaveTheOldOrTheNewDatabaseWholeAtEveryStep) {
  const std::string tool = ToolProgram(Build::kWithFaultSeam);
  ASSERT_FALSE(tool.empty()) << "VANTREL_BUILD_DIR is not set";
  TempDir dir;
  std::string added_data;
  for (int i = 0; i < 200000; ++i)
    added_data.push_back(static_cast<char>(i % 251));
  WriteFileBytes("source.bin", added_data);

  std::vector<KillCase> cases;
  StoredDatabase added = OldDatabase();
  added.records.push_back(RecordAsStored("new.bin", 7, added_data, "added"));
  cases.push_back(
      {"add",
       {"add", "kill.tdb", "source.bin", "--name", "NEW.BIN", "--kind", "7", "--note", "added"},
       added});
  StoredDatabase deleted_inner = OldDatabase();
  deleted_inner.records.erase(deleted_inner.records.begin() + 37);
  cases.push_back({"delete record 37", {"delete", "kill.tdb", "37"}, deleted_inner});
  StoredDatabase deleted_first = OldDatabase();
  deleted_first.records.erase(deleted_first.records.begin());
  cases.push_back(
      {"delete the first by name", {"delete", "kill.tdb", "REC0", "--by-name"}, deleted_first});

  int kills = 0;
  for (const KillCase& c : cases) {
    const int these = KillAtEveryStep(c, tool);
    EXPECT_GT(these, 50) << c.what << ": a rewrite of 80 records takes a step for each";
    kills += these;
    std::printf("%s: %d kill points\n", c.what, these);
  }
  EXPECT_GE(kills, 200);
  std::printf("kill points in all: %d\n", kills);
}

}  // namespace
