#include "platform/dosfs.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "machine/dosfs.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace {

std::string ReadAll(const char* dos_name) {
  std::FILE* file = DosOpen(dos_name, "rb");
  if (file == nullptr)
    return "<none>";
  std::string bytes;
  for (int c; (c = std::fgetc(file)) != EOF;)
    bytes += static_cast<char>(c);
  std::fclose(file);
  return bytes;
}

TEST(DosFs, ComponentsMatchWithoutRegardToCaseAndBackslashSeparates) {
  TempDir dir;
  WriteFileBytes("game/STATIC/SHAPES.VGA", "shapes");
  struct Case {
    std::string name;
    const char* expected;
  };
  const Case cases[] = {
      {"game\\static\\shapes.vga", "shapes"},
      {"GAME\\Static\\Shapes.Vga", "shapes"},
      {"game/static/shapes.vga", "shapes"},
      {"game\\\\static\\shapes.vga", "shapes"},
      {dir.path() + "\\game\\static\\shapes.vga", "shapes"},
      {"game\\static\\u7map", "<none>"},
      {"nothing\\static\\shapes.vga", "<none>"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ReadAll(c.name.c_str()), c.expected) << c.name;
}

TEST(DosFs, TheThreeTemporaryNamesAreOneFile) {
  TempDir dir;
  std::FILE* file = DosOpen("$u7TEMP$.TMP", "wb");
  ASSERT_NE(file, nullptr);
  std::fputs("record", file);
  std::fclose(file);
  EXPECT_EQ(ReadAll("$u7TEMP$.tmp"), "record");
  // Writing under another case replaces the one file rather than adding one.
  file = DosOpen("$u7temp$.tmp", "wb");
  ASSERT_NE(file, nullptr);
  std::fputs("again", file);
  std::fclose(file);
  EXPECT_EQ(ReadAll("$U7TEMP$.TMP"), "again");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                          std::filesystem::directory_iterator()),
            1);
  EXPECT_TRUE(FileExists(dir.File("$u7TEMP$.TMP")));
  EXPECT_TRUE(DosDelete("$u7temp$.tmp"));
  EXPECT_FALSE(DosDelete("$u7temp$.tmp"));
  EXPECT_FALSE(FileExists(dir.File("$u7TEMP$.TMP")));
}

// An installed viewer's own files stand elsewhere: a mapped name wherever the
// current directory is, a mapped folder only where it holds none of the name.
TEST(DosFs, MappedNamesAndFoldersStandForTheirHostPaths) {
  TempDir dir;
  WriteFileBytes("elsewhere/db", "database");
  WriteFileBytes("installed/STATIC/U7MAP", "installed map");
  DosMapFile("Vantrel.TDB", dir.File("elsewhere/db"));
  DosMapFile("$u7vdat$.tmp", dir.File("private/$u7vdat$.tmp"));
  DosMapFolder("demo", dir.File("installed"));
  EXPECT_EQ(ReadAll("vantrel.tdb"), "database");
  EXPECT_EQ(ReadAll("DEMO\\static\\u7map"), "installed map");
  // Written, renamed and deleted where the map says.
  std::filesystem::create_directory("private");
  std::FILE* file = DosOpen("$U7VDAT$.TMP", "wb");
  ASSERT_NE(file, nullptr);
  std::fclose(file);
  EXPECT_TRUE(FileExists(dir.File("private/$u7vdat$.tmp")));
  EXPECT_TRUE(DosDelete("$u7vdat$.tmp"));
  EXPECT_FALSE(FileExists(dir.File("private/$u7vdat$.tmp")));
  // A name with a folder in front is no mapped file.
  EXPECT_EQ(ReadAll("elsewhere\\vantrel.tdb"), "<none>");
  // The current directory's own folder of that name comes first.
  WriteFileBytes("Demo/STATIC/U7MAP", "own map");
  EXPECT_EQ(ReadAll("demo\\static\\u7map"), "own map");
  DosClearMaps();
  EXPECT_EQ(ReadAll("vantrel.tdb"), "<none>");
}

TEST(DosFs, SizeRenameAndExistence) {
  TempDir dir;
  WriteFileBytes("OLD.DAT", "12345");
  WriteFileBytes("Target.Db", "x");
  std::uint32_t size = 0;
  ASSERT_TRUE(DosFileSize("old.dat", &size));
  EXPECT_EQ(size, 5u);
  EXPECT_FALSE(DosFileSize("missing", &size));
  EXPECT_FALSE(DosFileSize(".", &size)) << "a directory has no file size";
  std::filesystem::create_directory("VANTREL.TDB");
  EXPECT_EQ(DosOpen("vantrel.tdb", "rb"), nullptr) << "a folder is no file to read";
  ASSERT_TRUE(DosRename("old.dat", "target.db"));
  EXPECT_FALSE(DosFileExists("OLD.DAT"));
  EXPECT_EQ(ReadFileBytes(dir.File("Target.Db")), "12345");
}

TEST(DosFs, WritingNeverFollowsALinkPlantedUnderTheName) {
  TempDir dir;
  WriteFileBytes("victim", "precious");
  ASSERT_EQ(::symlink((dir.path() + "/victim").c_str(), "QZRXTEMP.$$$"), 0);
  EXPECT_EQ(DosOpen("QZRXTEMP.$$$", "wb"), nullptr);
  EXPECT_EQ(DosOpen("qzrxtemp.$$$", "ab"), nullptr);
  EXPECT_EQ(ReadFileBytes(dir.File("victim")), "precious");
  // Reading through a link is an ordinary open.
  EXPECT_EQ(ReadAll("QZRXTEMP.$$$"), "precious");
}

// Nothing but a regular file is opened, in any mode, and a FIFO with no other
// end answers at once instead of waiting for one; what is there is untouched.
TEST(DosFs, OnlyARegularFileIsOpenedAndTheAnswerComesAtOnce) {
  TempDir dir;
  ASSERT_EQ(::mkfifo("FIFO", 0644), 0);
  std::filesystem::create_directory("FOLDER");
  ASSERT_EQ(::symlink("FIFO", "TOFIFO"), 0);
  const bool device = ::mknod("NULL", S_IFCHR | 0644, makedev(1, 3)) == 0;
  for (const char* name : {"fifo", "folder", "tofifo", "null"}) {
    if (std::string(name) == "null" && !device)
      continue;  // no right to make device nodes here
    for (const char* mode : {"rb", "wb", "ab", "r+b", "wbx"}) {
      std::FILE* file = DosOpen(name, mode);
      EXPECT_EQ(file, nullptr) << name << " " << mode;
      if (file != nullptr)
        std::fclose(file);
    }
  }
  namespace fs = std::filesystem;
  EXPECT_EQ(fs::symlink_status("FIFO").type(), fs::file_type::fifo);
  EXPECT_EQ(fs::symlink_status("TOFIFO").type(), fs::file_type::symlink);
  if (device) {
    EXPECT_EQ(fs::symlink_status("NULL").type(), fs::file_type::character);
  }

  // "x": only where nothing is.
  WriteFileBytes("THERE", "kept");
  EXPECT_EQ(DosOpen("there", "wbx"), nullptr);
  EXPECT_EQ(ReadFileBytes("THERE"), "kept");
  std::FILE* made = DosOpen("new.bin", "wbx");
  ASSERT_NE(made, nullptr);
  EXPECT_TRUE(DosWrite(made, "abc", 3));
  std::fclose(made);
  EXPECT_EQ(ReadAll("NEW.BIN"), "abc");
}

TEST(DosFs, AnOpenFileIsKnownFromTheFileThatReplacedItsName) {
  TempDir dir;
  WriteFileBytes("DB.TDB", "old");
  WriteFileBytes("other", "new");
  std::FILE* file = DosOpen("db.tdb", "rb");
  ASSERT_NE(file, nullptr);
  EXPECT_TRUE(DosIsFileOf(file, "Db.Tdb"));
  EXPECT_FALSE(DosIsFileOf(file, "other"));
  ASSERT_TRUE(DosRename("other", "db.tdb"));
  EXPECT_FALSE(DosIsFileOf(file, "db.tdb"));
  EXPECT_FALSE(DosIsFileOf(file, "missing"));
  std::fclose(file);
}

// Another program (flock(1) here) asks for the folder's lock without waiting.
bool AnotherProgramCanLock(const std::string& folder) {
  return RunProgram({"/usr/bin/flock", "-n", "-E", "3", folder, "true"}).status == 0;
}

TEST(DosFs, TheUpdateLockKeepsOtherProgramsOutUntilItsLastTakeEnds) {
  TempDir dir;
  std::filesystem::create_directory("sub");
  EXPECT_TRUE(AnotherProgramCanLock(dir.path()));
  ASSERT_TRUE(DosLockForUpdate("db.tdb", 0));
  EXPECT_FALSE(AnotherProgramCanLock(dir.path()));
  EXPECT_TRUE(AnotherProgramCanLock(dir.File("sub"))) << "the lock is of one folder";
  ASSERT_TRUE(DosLockForUpdate("DB.TDB", 0));  // taken again: counted
  DosUnlockForUpdate();
  EXPECT_FALSE(AnotherProgramCanLock(dir.path()));
  DosUnlockForUpdate();
  EXPECT_TRUE(AnotherProgramCanLock(dir.path()));

  // Held by another program: a take waits as long as it may, and no longer.
  RunningProgram holder({"/usr/bin/flock", dir.path(), "sleep", "1"});
  for (int i = 0; i < 200 && AnotherProgramCanLock(dir.path()); ++i)
    ::usleep(5000);
  EXPECT_FALSE(DosLockForUpdate("db.tdb", 50));
  EXPECT_TRUE(DosLockForUpdate("db.tdb", 5000));  // once the holder has ended
  DosUnlockForUpdate();
}

}  // namespace

namespace {

// A name found once under another case is found again after the folder or
// file it found has been renamed to yet another case.
TEST(DosFs, NamesFoundBeforeFollowRenames) {
  TempDir dir;
  WriteFileBytes("game/STATIC/U7MAP", "first");
  EXPECT_EQ(ReadAll("game\\static\\u7map"), "first");
  std::filesystem::rename("game/STATIC", "game/Static");
  std::filesystem::rename("game/Static/U7MAP", "game/Static/u7Map");
  EXPECT_EQ(ReadAll("game\\static\\u7map"), "first");
  std::filesystem::remove("game/Static/u7Map");
  EXPECT_EQ(ReadAll("game\\static\\u7map"), "<none>");
}

}  // namespace

namespace {

// A name read again is opened through what it resolved to before; whatever
// happens to the files meanwhile, it answers as a first resolution would.
TEST(DosFs, ANameReadAgainAnswersAsAFirstResolutionWould) {
  namespace fs = std::filesystem;
  struct Case {
    const char* what;
    void (*change)();
    const char* expected;
  };
  const Case cases[] = {
      {"nothing changed", [] {}, "first"},
      {"rewritten in place", [] { WriteFileBytes("game/STATIC/U7MAP", "second"); }, "second"},
      {"replaced by a rename",
       [] {
         WriteFileBytes("game/STATIC/NEW", "second");
         fs::rename("game/STATIC/NEW", "game/STATIC/U7MAP");
       },
       "second"},
      {"removed", [] { fs::remove("game/STATIC/U7MAP"); }, "<none>"},
      {"removed, another case of it left",
       [] {
         WriteFileBytes("game/STATIC/U7Map", "other");
         ReadAll("game\\static\\u7map");
         fs::remove("game/STATIC/U7MAP");
       },
       "other"},
      {"the name as asked appears", [] { WriteFileBytes("game/STATIC/u7map", "asked"); }, "asked"},
      {"a folder of the name as asked appears",
       [] { WriteFileBytes("game/static/u7map", "in static"); }, "in static"},
      {"replaced by a folder",
       [] {
         fs::remove("game/STATIC/U7MAP");
         fs::create_directory("game/STATIC/U7MAP");
       },
       "<none>"},
      {"the game folder moved away and another put in its place",
       [] {
         fs::rename("game", "old");
         WriteFileBytes("game/static/u7map", "new game");
         WriteFileBytes("game/STATIC/U7MAP", "new game, other case");
       },
       "new game"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    WriteFileBytes("game/STATIC/U7MAP", "first");
    ASSERT_EQ(ReadAll("game\\static\\u7map"), "first") << c.what;
    ASSERT_EQ(ReadAll("game\\static\\u7map"), "first") << c.what;
    c.change();
    EXPECT_EQ(ReadAll("game\\static\\u7map"), c.expected) << c.what;
    EXPECT_EQ(ReadAll("game\\static\\u7map"), c.expected) << c.what << ", read again";
  }
}

// The same, when the change is made elsewhere than in the thread that reads,
// or the name is read in another thread or in a forked child.
TEST(DosFs, ANameReadAgainAnswersAsAFirstResolutionWouldFromAnyThreadOrProcess) {
  const auto the_name_as_asked_appears = [] { WriteFileBytes("game/STATIC/u7map", "asked"); };
  const auto read_it = [] { return ReadAll("game\\static\\u7map"); };
  struct Case {
    const char* what;
    std::string (*change_then_read)(void (*change)(), std::string (*read)());
  };
  const Case cases[] = {
      {"changed by another thread",
       [](void (*change)(), std::string (*read)()) {
         std::thread(change).join();
         return read();
       }},
      {"changed by another process",
       [](void (*change)(), std::string (*read)()) {
         const pid_t child = ::fork();
         if (child == 0) {
           change();
           ::_exit(0);
         }
         ::waitpid(child, nullptr, 0);
         return read();
       }},
      {"read by another thread",
       [](void (*change)(), std::string (*read)()) {
         change();
         std::string bytes;
         std::thread([&] { bytes = read(); }).join();
         return bytes;
       }},
      {"read by a forked child",
       [](void (*change)(), std::string (*read)()) {
         int answer[2];
         if (::pipe(answer) != 0)
           return std::string("<no pipe>");
         const pid_t child = ::fork();
         if (child == 0) {
           change();
           const std::string bytes = read();
           const bool sent =
               ::write(answer[1], bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
           ::_exit(sent ? 0 : 1);
         }
         ::close(answer[1]);
         char bytes[64];
         const ssize_t length = ::read(answer[0], bytes, sizeof bytes);
         ::close(answer[0]);
         ::waitpid(child, nullptr, 0);
         return std::string(bytes, static_cast<std::size_t>(std::max<ssize_t>(length, 0)));
       }},
  };
  for (const Case& c : cases) {
    TempDir dir;
    WriteFileBytes("game/STATIC/U7MAP", "first");
    ASSERT_EQ(read_it(), "first") << c.what;
    ASSERT_EQ(read_it(), "first") << c.what;
    EXPECT_EQ(c.change_then_read(the_name_as_asked_appears, read_it), "asked") << c.what;
    // The reader here still learns of what changes next.
    std::filesystem::remove("game/STATIC/u7map");
    EXPECT_EQ(read_it(), "first") << c.what << ", then removed again";
  }
}

// The signals of a watch go to the thread that began it; a thread made after
// that one ended (which may be given the same pthread_t) still learns of
// what changes.
TEST(DosFs, ANameReadAgainInALaterThreadAnswersAsAFirstResolutionWould) {
  TempDir dir;
  WriteFileBytes("game/STATIC/U7MAP", "first");
  std::thread([] {
    ReadAll("game\\static\\u7map");
    ReadAll("game\\static\\u7map");
  }).join();
  std::string bytes;
  std::thread([&bytes] {
    WriteFileBytes("game/STATIC/u7map", "asked");
    bytes = ReadAll("game\\static\\u7map");
  }).join();
  EXPECT_EQ(bytes, "asked");
}

// When several entries match a component, the first in byte order is taken,
// whatever was found before: a spelling that sorts first and appears later
// takes the name from the one found then.
TEST(DosFs, ASpellingThatAppearsLaterAndSortsFirstIsTaken) {
  TempDir dir;
  WriteFileBytes("game/STATIC/u7Map", "lower");
  EXPECT_EQ(ReadAll("game\\static\\U7MAP"), "lower");
  EXPECT_EQ(ReadAll("game\\static\\U7MAP"), "lower");
  WriteFileBytes("game/STATIC/U7mAP", "upper");
  EXPECT_EQ(DosHostPath("game\\static\\U7MAP"), "game/STATIC/U7mAP");
  EXPECT_EQ(ReadAll("game\\static\\U7MAP"), "upper");
}

// What a symbolic link on the path leads to is found through folders off the
// path: a name through one answers as a first resolution would after those
// folders change.
TEST(DosFs, ANameThroughALinkedFolderFollowsWhatTheLinkLeadsTo) {
  namespace fs = std::filesystem;
  TempDir dir;
  WriteFileBytes("real/game/STATIC/u7map", "first");
  fs::create_directory_symlink("real/game", "game");
  EXPECT_EQ(ReadAll("game\\static\\U7MAP"), "first");
  EXPECT_EQ(ReadAll("game\\static\\U7MAP"), "first");
  fs::rename("real", "old");
  WriteFileBytes("real/game/STATIC/U7MAP", "asked");
  WriteFileBytes("real/game/STATIC/u7map", "other case");
  EXPECT_EQ(ReadAll("game\\static\\U7MAP"), "asked");
}

// A FIFO or a folder renamed over a name read again and again, while it is
// read, is never opened: the reads answer the file's bytes or nothing.
TEST(DosFs, WhatIsRenamedOverANameReadAgainIsOpenedOnlyWhenItIsAFile) {
  TempDir dir;
  WriteFileBytes("game/U7MAP", "file");
  ASSERT_EQ(ReadAll("game\\u7map"), "file");
  const pid_t child = ::fork();
  if (child == 0) {
    for (int round = 0; round < 4000; ++round) {
      WriteFileBytes("game/NEW", "file");
      ::mkfifo("game/FIFO", 0644);
      ::mkdir("game/FOLDER", 0755);
      ::rename(round % 2 == 0 ? "game/FIFO" : "game/FOLDER", "game/U7MAP");
      ::rename("game/NEW", "game/U7MAP");
      ::unlink("game/FIFO");
      ::rmdir("game/FOLDER");
    }
    ::_exit(0);
  }
  int others = 0;
  int status = 0;
  while (::waitpid(child, &status, WNOHANG) == 0) {
    std::FILE* file = DosOpen("game\\u7map", "rb");
    if (file == nullptr)
      continue;
    struct stat info;
    if (::fstat(::fileno(file), &info) != 0 || !S_ISREG(info.st_mode))
      ++others;
    std::fclose(file);
  }
  EXPECT_EQ(others, 0);
  EXPECT_EQ(ReadAll("game\\u7map"), "file");
}

TEST(DosFs, ARelativeNameReadAgainFollowsTheCurrentDirectory) {
  TempDir first;
  WriteFileBytes("game/STATIC/U7MAP", "first");
  EXPECT_EQ(ReadAll("game\\static\\u7map"), "first");
  EXPECT_EQ(ReadAll("game\\static\\u7map"), "first");
  {
    TempDir second;
    WriteFileBytes("game/STATIC/U7MAP", "second, other case");
    WriteFileBytes("game/static/u7map", "second");
    EXPECT_EQ(ReadAll("game\\static\\u7map"), "second");
  }
  EXPECT_EQ(ReadAll("game\\static\\u7map"), "first");
}

}  // namespace
