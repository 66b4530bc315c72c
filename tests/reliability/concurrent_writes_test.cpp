// Database writers started all at once, as users in two terminals (or a
// script run twice) would start them: every write that reported success is in
// the database with its exact bytes, every refused write changed nothing, and
// a reader that looks at any moment finds each database whole.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/fuzz/vl_reference.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace {

// Both tests compare a refused program's whole error output with this text, so one more or one
// missing character fails them.
const std::string kUpdateError =
    "FATAL ERROR (Corrupted Database)\nFile Error: 4, "
    "Error Updating Database\n";

// The shifted term keeps the pattern from repeating every 256 bytes, so a block written at the
// wrong place shows up. With seed 1, byte 0 is 101 and byte 256 is 103; without the shift both
// would be 101. Different seeds keep the records' data apart.
std::string Patterned(std::size_t size, int seed) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i)
    bytes[i] = static_cast<char>((i * 13 + seed * 101) ^ (i >> 7));
  return bytes;
}

// The 0 and the note must match what the add command below leads to: it passes no --kind, and its
// --note is "of " and the name.
StoredRecord Stored(const std::string& name, const std::string& data) {
  return RecordAsStored(name, 0, data, "of " + name);
}

// Writers finish in no fixed order, so record lists are compared sorted. Names are unique within a
// database here, which leaves one possible order.
std::vector<StoredRecord> ByName(std::vector<StoredRecord> records) {
  std::sort(records.begin(), records.end(), [](const StoredRecord& a, const StoredRecord& b) {
    return a.name_field < b.name_field;
  });
  return records;
}

struct Write {
  std::string database;
  bool adds;         // else it deletes
  std::string name;  // of the record added or deleted
  std::string data;  // of the record
};

TEST(ConcurrentWrites, EachReportedWriteIsThereAndEachRefusedOneChangedNothing) {
  const std::string tool = ToolProgram();
  ASSERT_FALSE(tool.empty()) << "VANTREL_BUILD_DIR is not set";
  struct Case {
    const char* what;
    std::vector<std::string> databases;
  };
  const Case cases[] = {
      {"one database", {"one.tdb"}},
      {"two databases in one folder", {"one.tdb", "two.tdb"}},
  };
  for (const Case& c : cases) {
    TempDir dir;
    // 8 deletes of records there from the start, 24 adds, interleaved.
    std::vector<Write> writes;
    std::map<std::string, StoredDatabase> expected;
    for (const std::string& database : c.databases) {
      // The length is given because the text holds a zero byte: 9 letters and 2 version bytes make
      // 11, and without it the string would end before the last one.
      expected[database].versions = std::string("TorvikLib\x01\x00", 11);
      // No writer names this record, so it must come through every rewrite.
      expected[database].records.push_back(Stored("stays", Patterned(3000, 99)));
    }
    // Every fourth write deletes. With two databases the odd turns go to the second, so it gets
    // all 8 deletes and 8 adds, and the first gets 16 adds.
    for (int i = 0, added = 0, deleted = 0; i < 32; ++i) {
      const std::string& database = c.databases[static_cast<std::size_t>(i) % c.databases.size()];
      if (i % 4 == 3) {
        const std::string name = "old" + std::to_string(deleted++);
        // The counter has already moved on, so old0 has 1500 bytes and old7 has 12000.
        const std::string data = Patterned(static_cast<std::size_t>(deleted) * 1500, deleted);
        expected[database].records.push_back(Stored(name, data));
        writes.push_back({database, false, name, data});
      } else {
        const std::string name = "new" + std::to_string(added++);
        // Sizes grow by 997 up to 19940 bytes for new19, then wrap to 937 for new20, so small and
        // large records mix and none is empty.
        const std::string data = Patterned(static_cast<std::size_t>(added * 997 % 20000), added);
        WriteFileBytes(name + ".src", data);
        writes.push_back({database, true, name, data});
      }
    }
    for (const auto& [database, stored] : expected)
      WriteFileBytes(database, StoredBytes(stored));

    // Readers take no lock: whenever one looks, each database parses.
    std::atomic<bool> writing{true};
    std::atomic<int> looks{0}, damaged{0};
    // The thread only counts, and the test judges the counts after the join. Use no ASSERT before
    // that join: its early return would destroy a running thread and end the whole test program.
    std::thread reader([&] {
      while (writing) {
        for (const std::string& database : c.databases) {
          StoredDatabase now;
          if (!ParseWellFormed(ReadFileBytes(database), &now))
            ++damaged;
          ++looks;
        }
      }
    });
    std::vector<std::unique_ptr<RunningProgram>> running;
    // All programs are started before the first is waited for; waiting inside this loop would run
    // the writes one after another.
    for (const Write& w : writes) {
      std::vector<std::string> argv = {tool, "db"};
      if (w.adds) {
        argv.insert(argv.end(), {"add", w.database, w.name + ".src", "--name", w.name, "--note",
                                 "of " + w.name});
      } else {
        argv.insert(argv.end(), {"delete", w.database, w.name, "--by-name"});
      }
      running.push_back(std::make_unique<RunningProgram>(argv, std::vector<std::string>{}, ""));
    }
    std::vector<ProgramRun> runs;
    for (auto& program : running)
      runs.push_back(program->Wait());
    // Cleared only after the last writer has ended, so the reader looks during the whole of the
    // writing.
    writing = false;
    reader.join();
    EXPECT_EQ(damaged, 0) << c.what << ": of " << looks << " looks";

    std::size_t done = 0;
    for (std::size_t i = 0; i < writes.size(); ++i) {
      const Write& w = writes[i];
      const ProgramRun& run = runs[i];
      ASSERT_TRUE(run.exited) << c.what << ", " << w.name << ": " << run.err;
      // Each write has a name of its own, so applying the successful ones in starting order gives
      // the same records as any order in which they really ran.
      std::vector<StoredRecord>& records = expected[w.database].records;
      if (run.status != 0) {
        // Only the update lock, not had in time, may refuse a write here.
        EXPECT_EQ(run.err, kUpdateError) << c.what << ", " << w.name;
        continue;
      }
      ++done;
      if (w.adds) {
        records.push_back(Stored(w.name, w.data));
      } else {
        // The search compares the whole record. It finds one because each old record was put in at
        // the start and is deleted by one write only.
        records.erase(std::find(records.begin(), records.end(), Stored(w.name, w.data)));
      }
    }
    // At least 16 of the 32 must succeed; otherwise a tool that refused everything would pass.
    EXPECT_GE(done, writes.size() / 2) << c.what << ": most writes get their turn";
    for (const auto& [database, stored] : expected) {
      StoredDatabase now;
      ASSERT_TRUE(ParseWellFormed(ReadFileBytes(database), &now)) << c.what << ", " << database;
      EXPECT_EQ(now.versions, stored.versions) << c.what << ", " << database;
      EXPECT_TRUE(ByName(now.records) == ByName(stored.records))
          << c.what << ", " << database << ": " << now.records.size() << " records, "
          << stored.records.size() << " expected";
    }
    EXPECT_FALSE(FileExists("QZRXTEMP.$$$")) << c.what;
    std::printf("%s: %zu of %zu writes done, %d looks\n", c.what, done, writes.size(),
                looks.load());
  }
}

// A writer kept waiting beyond a few seconds by another holding the folder's
// lock ends with the database's update error and changes nothing.
TEST(ConcurrentWrites, AWriterThatCannotHaveTheLockEndsWithTheUpdateErrorAndChangesNothing) {
  const std::string tool = ToolProgram();
  ASSERT_FALSE(tool.empty()) << "VANTREL_BUILD_DIR is not set";
  TempDir dir;
  StoredDatabase stored;
  stored.versions = std::string("TorvikLib\x01\x00", 11);
  stored.records.push_back(Stored("kept", "kept data"));
  const std::string before = StoredBytes(stored);
  WriteFileBytes("v.tdb", before);
  WriteFileBytes("x.src", "x");
  // An flock lock belongs to this opening of the folder, so a program that opens the folder itself
  // has to wait for it, though this process started it. O_CLOEXEC keeps the descriptor out of the
  // programs.
  const int held = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  const auto start = std::chrono::steady_clock::now();
  RunningProgram add({tool, "db", "add", "v.tdb", "x.src"}, {}, "");
  RunningProgram erase({tool, "db", "delete", "v.tdb", "kept"}, {}, "");
  RunningProgram create({tool, "db", "create", "new.tdb"}, {}, "");
  // The three programs wait side by side, so the time measured is about that of the slowest, not
  // the sum. The lock is released only after all have ended.
  const ProgramRun runs[] = {add.Wait(), erase.Wait(), create.Wait()};
  const double waited_s =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  ::close(held);
  for (const ProgramRun& run : runs) {
    EXPECT_TRUE(run.exited);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, kUpdateError);
  }
  EXPECT_GT(waited_s, 2.0) << "a writer waits a few seconds for its turn";
  // Compared byte for byte, so even a rewrite holding the same records would fail if it changed
  // the layout.
  EXPECT_EQ(ReadFileBytes("v.tdb"), before);
  EXPECT_FALSE(FileExists("new.tdb"));
  EXPECT_FALSE(FileExists("QZRXTEMP.$$$"));
}

}  // namespace
