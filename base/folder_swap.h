// A folder replaced whole: built under a new name beside its target, named
// for the run and locked while it lives (as base/output_file.h names its
// files), then put in the target's place in one step where the system can.
#pragma once

#include <sys/types.h>

#include <string>

namespace base {

struct FolderBuild {
  std::string target;  // the folder to replace
  std::string path;    // the folder being built
  int lock_fd = -1;    // held open, and locked, while the run lives
  FolderBuild() = default;
  FolderBuild(const FolderBuild&) = delete;
  FolderBuild& operator=(const FolderBuild&) = delete;
  ~FolderBuild();
};

// Makes the folder to build target in, after removing what dead runs left
// beside target (its parent folder made first, as the target's would be),
// with the permissions a new folder has. Answers false with a message, or
// with *live_writer set to the process number of a live run that is building
// one for the same target.
bool StartFolderBuild(const std::string& target, FolderBuild* build, pid_t* live_writer,
                      std::string* error);

// Puts the finished folder in target's place: swapped in one step where the
// system can, so that a target that exists is never missing; the old folder
// is then removed. replaces: whether target exists and is to be replaced.
// On failure the target is left as it was; the build is removed either way.
bool FinishFolderBuild(FolderBuild* build, bool replaces, std::string* error);

// Removes the folder being built and what it holds.
void AbandonFolderBuild(FolderBuild* build);

}  // namespace base
