// A file that replaces its target whole or not at all: written under a new
// temporary name in the target's directory, renamed over the target once it
// is complete and on the disk.
#pragma once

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
// device, a symbolic link), then creates the temporary file exclusively
// (never through an existing name or link), with the permissions of the
// file it is to replace, if any. Answers false with a message naming the file
// and the problem.
bool OpenOutputFile(const std::string& path, OutputFile* file, std::string* error);

// Appends bytes; a short write (a full disk, a file size limit) is an error.
bool WriteOutputFile(OutputFile* file, const std::uint8_t* bytes, std::size_t size,
                     std::string* error);

// Flushes the temporary file to the disk and renames it over the target.
// On failure the temporary file is removed and the target left as it was.
bool CommitOutputFile(OutputFile* file, std::string* error);

// Closes and removes the temporary file; the target is left as it was.
void AbandonOutputFile(OutputFile* file);
