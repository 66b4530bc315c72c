#include "base/folder_swap.h"

#include <fcntl.h>
#include <stdio.h>   // renameat2
#include <stdlib.h>  // mkdtemp
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "base/output_file.h"

namespace base {

namespace fs = std::filesystem;

namespace {

void Unlock(FolderBuild* build) {
  if (build->lock_fd >= 0)
    ::close(build->lock_fd);
  build->lock_fd = -1;
}

}  // namespace

FolderBuild::~FolderBuild() {
  Unlock(this);
}

bool StartFolderBuild(const std::string& target, FolderBuild* build, pid_t* live_writer,
                      std::string* error) {
  *live_writer = 0;
  const fs::path out(target);
  fs::path parent = out.parent_path();
  if (parent.empty())
    parent = ".";
  std::error_code made;
  fs::create_directories(parent, made);  // as the folder itself would be
  RemoveLeftovers(parent.string(), out.filename().string(), live_writer);
  if (*live_writer != 0)
    return false;
  // Named for this process and locked while it lives, so that a later run
  // knows it from live work once it is left behind.
  const std::string prefix =
      (parent / TemporaryPrefix(out.filename().string())).string() + std::to_string(::getpid());
  std::string pattern;
  for (int attempt = 0; build->lock_fd < 0; ++attempt) {
    pattern = prefix + "-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
      *error = "cannot create a folder in " + parent.string() + ": " + std::strerror(errno);
      return false;
    }
    build->lock_fd = ::open(pattern.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (build->lock_fd >= 0 && LockForLife(build->lock_fd))
      break;
    // Taken for a leftover by another run in the moment before the lock.
    Unlock(build);
    if (attempt >= 100) {
      *error = "cannot keep a folder in " + parent.string() + " for " + out.filename().string();
      return false;
    }
  }
  // mkdtemp makes the folder private; what is built is for others too, as
  // any new folder would be.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::chmod(pattern.c_str(), 0777 & ~mask);
  build->target = target;
  build->path = pattern;
  return true;
}

void AbandonFolderBuild(FolderBuild* build) {
  std::error_code ignored;
  if (!build->path.empty())
    fs::remove_all(build->path, ignored);
  build->path.clear();
  Unlock(build);
}

bool FinishFolderBuild(FolderBuild* build, bool replaces, std::string* error) {
  const fs::path temp(build->path), out(build->target);
  std::error_code ec;
  if (!replaces) {
    if (std::rename(temp.c_str(), out.c_str()) == 0) {
      build->path.clear();
      Unlock(build);
      return true;
    }
    if (errno == ENOTEMPTY || errno == EEXIST)
      *error = "another run wrote '" + out.string() + "' meanwhile; it is left as it wrote it";
    else
      *error =
          "cannot rename " + temp.string() + " to " + out.string() + ": " + std::strerror(errno);
    AbandonFolderBuild(build);
    return false;
  }
  // Swapped in one step where the system can, so that out is never missing;
  // the old folder is then in temp's place and is removed.
  if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, out.c_str(), RENAME_EXCHANGE) != 0) {
    fs::path old = temp;
    old += ".old";
    if (std::rename(out.c_str(), old.c_str()) != 0 || std::rename(temp.c_str(), out.c_str()) != 0) {
      *error = "cannot replace " + out.string() + ": " + std::strerror(errno);
      std::rename(old.c_str(), out.c_str());
      AbandonFolderBuild(build);
      return false;
    }
    fs::remove_all(old, ec);
    build->path.clear();
    Unlock(build);
    return true;
  }
  AbandonFolderBuild(build);
  return true;
}

}  // namespace base
