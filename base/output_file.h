// A file that replaces its target whole or not at all: written under a new
// temporary name in the target's directory, renamed over the target once it
// is complete and on the disk.
//
// What a run writes beside its target carries the run's process number in its
// name, ".NAME.vantrel-PID-...", and is locked (flock) for as long as the run
// lives; what a run killed outright left behind is recognised by its name and
// by a lock that can be taken, and removed by the next run for that target,
// never what a live run is writing.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace base {

struct OutputFile {
  std::string path;       // the target
  std::string temp_path;  // the file being written; empty when none is open
  int fd = -1;
  std::uint64_t bytes_written = 0;
};

// What may stand at the target's name for a new file to take its place.
enum class ReplaceRule {
  // A regular file the user may write, or nothing: a link, a folder or a
  // device at the name is refused.
  kRegularFile,
  // In a folder the program makes for itself (a game installation it
  // writes): a regular file of any permissions, or a link, which is replaced
  // and never followed; a folder or a device is still refused.
  kOwnFolder,
};

// Refuses a target that the rule does not allow, then removes what dead runs
// left beside it and creates the temporary file exclusively (never through an
// existing name or link), locked, with the permissions of the regular file it
// is to replace, if any. Answers false with a message naming the file and the
// problem.
bool OpenOutputFile(const std::string& path, OutputFile* file, std::string* error,
                    ReplaceRule rule = ReplaceRule::kRegularFile);

// Why a rename cannot put a new regular file in the place of what path
// names, or null when it can: only a regular file or nothing is replaced.
// The answer follows "'PATH' " in a message. For writers that make their
// temporary file otherwise, as the system's database writer does.
const char* NotReplaceable(const std::string& path);

// Appends bytes; a short write (a full disk, a file size limit) is an error.
bool WriteOutputFile(OutputFile* file, const std::uint8_t* bytes, std::size_t size,
                     std::string* error);

// Flushes the temporary file to the disk and renames it over the target
// while it is still locked, then closes it. On failure the temporary file is
// removed and the target left as it was.
bool CommitOutputFile(OutputFile* file, std::string* error);

// For tests: pause, when set, is called by CommitOutputFile just before the
// rename, so that a test may act as another run would at that moment.
using CommitPause = void (*)(const OutputFile& file);
void SetCommitPauseForTesting(CommitPause pause);

// Closes and removes the temporary file; the target is left as it was.
void AbandonOutputFile(OutputFile* file);

// The whole of the above for bytes already in memory: path holds its old
// contents or all of these, never a part. Answers false with a message.
bool WriteWholeFile(const std::string& path, const void* bytes, std::size_t size,
                    std::string* error, ReplaceRule rule = ReplaceRule::kRegularFile);

// The start of the names of what runs write beside target (a file or folder
// name without its folder): "." and the name, cut short at a character's
// boundary so that the whole temporary name stays within a file name's 255
// bytes, then ".vantrel-".
std::string TemporaryPrefix(const std::string& target_name);

// Takes an exclusive lock on fd for as long as it is open, without waiting:
// false when another process holds one.
bool LockForLife(int fd);

// Removes from folder ("" for the current one) what dead runs left beside
// target_name: regular files and folders named TemporaryPrefix, a process
// number, '-' and more, whose lock can be taken (a folder's ".old" copy once
// its process is gone too). Links and everything else are left alone. When
// live_writer is given, it is set to the process number of a live run that
// holds such a folder, 0 when none does.
void RemoveLeftovers(const std::string& folder, const std::string& target_name,
                     pid_t* live_writer = nullptr);

// The same for what dead runs left beside any target in folder.
void RemoveEveryLeftover(const std::string& folder);

}  // namespace base
