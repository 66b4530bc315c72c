// A write of vantrel-tool db killed part-way, at every one of its write
// steps: the file it writes (a database, or a record's output) must hold
// exactly its old bytes or exactly the new ones, and the write started again
// afterwards must succeed.
#include <gtest/gtest.h>

#include <signal.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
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

// A file's bytes, or none when there is no file of that name.
using Contents = std::optional<std::string>;

void Put(const std::string& name, const Contents& contents) {
  std::filesystem::remove(name);
  if (contents)
    WriteFileBytes(name, *contents);
}

Contents Look(const std::string& name) {
  return FileExists(name) ? Contents(ReadFileBytes(name)) : std::nullopt;
}

struct KillCase {
  const char* what;
  std::vector<std::string> arguments;  // after "db"
  // The files as each run finds them; the target among them.
  std::vector<std::pair<std::string, Contents>> start;
  std::string target;      // the file the command writes
  std::string after;       // its bytes once the command is done
  int fewest_kill_points;  // there are more than these
};

// Runs the write killed before step 1, 2, ... until it gets through; answers
// the number of kill points. After each kill the target must be old or new
// (a write is all or nothing, so here: old); every tenth time the write is
// run again to its end.
int KillAtEveryStep(const KillCase& c, const std::string& tool) {
  Contents before;
  for (const auto& [name, contents] : c.start) {
    if (name == c.target)
      before = contents;
  }
  std::vector<std::string> argv = {tool, "db"};
  argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
  int kills = 0;
  for (int step = 1;; ++step) {
    for (const auto& [name, contents] : c.start)
      Put(name, contents);
    const ProgramRun run = RunProgram(argv, "", {"VANTREL_FAULT_KILL_AT=" + std::to_string(step)});
    const Contents now = Look(c.target);
    if (run.exited) {
      EXPECT_EQ(run.status, 0) << c.what << ": " << run.err;
      EXPECT_TRUE(now == c.after) << c.what << ": the finished write";
      return kills;
    }
    ++kills;
    if (run.signal_number != SIGKILL) {
      ADD_FAILURE() << c.what << ": step " << step << " ended otherwise: " << run.err;
      return kills;
    }
    EXPECT_TRUE(now == before || now == c.after) << c.what << ": killed before step " << step;
    if (step % 10 == 0) {
      const ProgramRun again = RunProgram(argv);
      EXPECT_TRUE(again.exited && again.status == 0) << c.what << ": again " << again.err;
      EXPECT_TRUE(Look(c.target) == c.after)
          << c.what << ": written again after a kill before step " << step;
    }
    if (step > 10000) {
      ADD_FAILURE() << c.what << ": the write never ends";
      return kills;
    }
  }
}

TEST(KilledDatabaseWrites, LeaveTheOldOrTheNewFileWholeAtEveryStep) {
  const std::string tool = ToolProgram(Build::kWithFaultSeam);
  ASSERT_FALSE(tool.empty()) << "VANTREL_BUILD_DIR is not set";
  TempDir dir;
  std::string added_data;
  for (int i = 0; i < 200000; ++i)
    added_data.push_back(static_cast<char>(i % 251));
  WriteFileBytes("source.bin", added_data);
  const std::string old_bytes = StoredBytes(OldDatabase());
  const std::pair<std::string, Contents> old_database = {"kill.tdb", old_bytes};

  std::vector<KillCase> cases;
  StoredDatabase added = OldDatabase();
  added.records.push_back(RecordAsStored("new.bin", 7, added_data, "added"));
  // A rewrite of 80 records takes a step for each.
  cases.push_back(
      {"add",
       {"add", "kill.tdb", "source.bin", "--name", "NEW.BIN", "--kind", "7", "--note", "added"},
       {old_database},
       "kill.tdb",
       StoredBytes(added),
       50});
  StoredDatabase deleted_inner = OldDatabase();
  deleted_inner.records.erase(deleted_inner.records.begin() + 37);
  cases.push_back({"delete record 37",
                   {"delete", "kill.tdb", "37"},
                   {old_database},
                   "kill.tdb",
                   StoredBytes(deleted_inner),
                   50});
  StoredDatabase deleted_first = OldDatabase();
  deleted_first.records.erase(deleted_first.records.begin());
  cases.push_back({"delete the first by name",
                   {"delete", "kill.tdb", "REC0", "--by-name"},
                   {old_database},
                   "kill.tdb",
                   StoredBytes(deleted_first),
                   50});
  // A temporary file left by an earlier writer is no obstacle.
  StoredDatabase empty;
  empty.versions = std::string("TorvikLib\x01\x00", 11);
  cases.push_back({"create",
                   {"create", "kill.tdb"},
                   {{"kill.tdb", std::nullopt}, {"QZRXTEMP.$$$", "left over"}},
                   "kill.tdb",
                   StoredBytes(empty),
                   4});
  // The record added above, copied out over an older file, in blocks.
  cases.push_back({"extract",
                   {"extract", "kill.tdb", "new.bin", "-o", "out.bin"},
                   {{"kill.tdb", StoredBytes(added)}, {"out.bin", "older output"}},
                   "out.bin",
                   added_data,
                   12});

  int kills = 0;
  for (const KillCase& c : cases) {
    const int these = KillAtEveryStep(c, tool);
    EXPECT_GT(these, c.fewest_kill_points) << c.what << ": the steps of the write";
    kills += these;
    std::printf("%s: %d kill points\n", c.what, these);
  }
  EXPECT_GE(kills, 200);
  std::printf("kill points in all: %d\n", kills);
}

}  // namespace
