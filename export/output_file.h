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

struct OutputFile {
  std::string path;       // the target
  std::string temp_path;  // the file being written; empty when none is open
  int fd = -1;
  std::uint64_t bytes_written = 0;
};

// Refuses a target that exists and is not a regular file (a directory, a
// device, a symbolic link), or that the user could not write, then removes
// what dead runs left beside it and creates the temporary file exclusively
// (never through an existing name or link), locked, with the permissions of
// the file it is to replace, if any. Answers false with a message naming the
// file and the problem.
bool OpenOutputFile(const std::string& path, OutputFile* file, std::string* error);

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

// The same for names that writer_of tells as a run's leftovers, answering the
// process number in them (0 for a name that is none).
using LeftoverWriter = pid_t (*)(const std::string& name, const std::string& key);
void RemoveLeftoversNamed(const std::string& folder, LeftoverWriter writer_of,
                          const std::string& key, pid_t* live_writer = nullptr);
