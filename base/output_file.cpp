#include "base/output_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "base/error_text.h"

namespace base {

namespace {

// Room left in a 255-byte file name for ".vantrel-", a process number, '-'
// and the longest ending of ours ("XXXXXX.old", or a count and ".tmp").
constexpr std::size_t kLongestTargetPrefix = 200;
constexpr const char* kMarkOfOurs = ".vantrel-";

// Whether fd is still the file at path, so that a lock on it stands for the name.
bool StillNamed(int fd, const std::string& path) {
  struct stat held, named;
  return ::fstat(fd, &held) == 0 && ::lstat(path.c_str(), &named) == 0 &&
         held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

// The process number in a leftover's name after the prefix, or 0 when the
// name is none of ours.
pid_t WriterOf(const std::string& name, const std::string& prefix) {
  if (name.compare(0, prefix.size(), prefix) != 0)
    return 0;
  const char* digits = name.c_str() + prefix.size();
  char* end = nullptr;
  const long pid = std::strtol(digits, &end, 10);
  if (end == digits || *end != '-' || end[1] == '\0' || pid <= 0)
    return 0;
  return static_cast<pid_t>(pid);
}

// The same for a leftover beside any target: "." and a name before the mark.
pid_t AnyWriterOf(const std::string& name, const std::string&) {
  const std::size_t mark = name.rfind(kMarkOfOurs);
  if (name.empty() || name[0] != '.' || mark == std::string::npos || mark < 2)
    return 0;
  return WriterOf(name, name.substr(0, mark + std::strlen(kMarkOfOurs)));
}

using LeftoverWriter = pid_t (*)(const std::string& name, const std::string& key);
void RemoveLeftoversNamed(const std::string& folder, LeftoverWriter writer_of,
                          const std::string& key, pid_t* live_writer);

bool EndsWith(const std::string& text, const char* end) {
  const std::size_t n = std::strlen(end);
  return text.size() >= n && text.compare(text.size() - n, n, end) == 0;
}

}  // namespace

std::string TemporaryPrefix(const std::string& target_name) {
  std::size_t length = std::min(target_name.size(), kLongestTargetPrefix);
  // Not inside a UTF-8 sequence: continuation bytes are 10xxxxxx.
  while (length < target_name.size() && length > 0 &&
         (static_cast<unsigned char>(target_name[length]) & 0xC0) == 0x80)
    --length;
  return "." + target_name.substr(0, length) + kMarkOfOurs;
}

bool LockForLife(int fd) {
  return ::flock(fd, LOCK_EX | LOCK_NB) == 0;
}

void RemoveLeftovers(const std::string& folder, const std::string& target_name,
                     pid_t* live_writer) {
  RemoveLeftoversNamed(folder, WriterOf, TemporaryPrefix(target_name), live_writer);
}

void RemoveEveryLeftover(const std::string& folder) {
  RemoveLeftoversNamed(folder, AnyWriterOf, "", nullptr);
}

namespace {

void RemoveLeftoversNamed(const std::string& folder, LeftoverWriter writer_of,
                          const std::string& key, pid_t* live_writer) {
  if (live_writer != nullptr)
    *live_writer = 0;
  const std::string dir = folder.empty() ? "." : folder;
  DIR* listing = ::opendir(dir.c_str());
  if (listing == nullptr)
    return;
  std::vector<std::string> names;
  while (const dirent* entry = ::readdir(listing)) {
    if (writer_of(entry->d_name, key) != 0)
      names.emplace_back(entry->d_name);
  }
  ::closedir(listing);
  for (const std::string& name : names) {
    const std::string path = dir + "/" + name;
    struct stat status;
    if (::lstat(path.c_str(), &status) != 0 ||
        !(S_ISREG(status.st_mode) || S_ISDIR(status.st_mode)))
      continue;
    const pid_t writer = writer_of(name, key);
    // A folder's old copy is set aside for a moment by a live run that holds
    // no lock on it: it is left while that run may live.
    if (EndsWith(name, ".old") && !(::kill(writer, 0) != 0 && errno == ESRCH))
      continue;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
      continue;
    if (!LockForLife(fd)) {
      if (live_writer != nullptr && S_ISDIR(status.st_mode))
        *live_writer = writer;
    } else if (StillNamed(fd, path)) {
      std::error_code ignored;
      if (S_ISDIR(status.st_mode))
        std::filesystem::remove_all(path, ignored);
      else
        ::unlink(path.c_str());
    }
    ::close(fd);
  }
}

}  // namespace

bool OpenOutputFile(const std::string& path, OutputFile* file, std::string* error,
                    ReplaceRule rule) {
  *file = OutputFile();
  file->path = path;
  struct stat status;
  bool replaces = false;
  const bool own_folder = rule == ReplaceRule::kOwnFolder;
  if (::lstat(path.c_str(), &status) == 0) {
    if (S_ISLNK(status.st_mode) && own_folder) {
      // The link itself is replaced, and a new file has the usual permissions.
    } else if (S_ISLNK(status.st_mode)) {
      *error = "'" + path + "' is a symbolic link; name the file itself";
      return false;
    } else if (!S_ISREG(status.st_mode)) {
      *error = "'" + path + "' exists and is not a regular file";
      return false;
    } else if (!own_folder && ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) {
      // The rename would replace it even so, where its folder may be written.
      *error = "'" + path + "' is not writable for you; it is left as it is";
      return false;
    } else {
      replaces = true;
    }
  } else if (errno != ENOENT) {
    *error = FileProblem(path, "look at", errno);
    return false;
  }
  const std::filesystem::path target(path);
  const std::string folder = target.has_parent_path() ? target.parent_path().string() : "";
  const std::string base = target.filename().string();
  RemoveLeftovers(folder, base);
  const std::string prefix = (folder.empty() ? "" : folder + "/") + TemporaryPrefix(base);
  for (unsigned attempt = 0;; ++attempt) {
    char suffix[48];
    std::snprintf(suffix, sizeof suffix, "%ld-%u.tmp", static_cast<long>(::getpid()), attempt);
    const std::string temp = prefix + suffix;
    // Made with no more permissions than the file it replaces, and then
    // given exactly those, so that a picture kept private is never readable
    // by others.
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          replaces ? status.st_mode & 0777 : 0666);
    if (fd >= 0) {
      // Another run clearing leftovers may have taken it in the moment
      // before the lock: then it is gone, and the next name is tried.
      if (!LockForLife(fd) || !StillNamed(fd, temp)) {
        ::close(fd);
        if (attempt >= 1000) {
          *error = FileProblem(path, "create a file beside", EBUSY);
          return false;
        }
        continue;
      }
      file->temp_path = temp;
      file->fd = fd;
      // A file system that keeps no permissions (FAT) refuses, and that is
      // no reason to give up the picture.
      if (replaces)
        (void)::fchmod(fd, status.st_mode & 0777);
      return true;
    }
    if (errno != EEXIST || attempt >= 1000) {
      *error = FileProblem(path, "create a file beside", errno);
      return false;
    }
  }
}
const char* NotReplaceable(const std::string& path) {
  struct stat info;
  if (::lstat(path.c_str(), &info) != 0)
    return errno == ENOENT ? nullptr : "cannot be examined";
  if (S_ISREG(info.st_mode))
    return nullptr;
  if (S_ISDIR(info.st_mode))
    return "is a directory";
  if (S_ISLNK(info.st_mode))
    return "is a symbolic link; it is left as it is";
  return "is not a regular file; it is left as it is";
}

bool WriteOutputFile(OutputFile* file, const std::uint8_t* bytes, std::size_t size,
                     std::string* error) {
  while (size > 0) {
    const ssize_t done = ::write(file->fd, bytes, size);
    if (done < 0 && errno == EINTR)
      continue;
    if (done <= 0) {
      *error = FileProblem(file->path, "write", done < 0 ? errno : ENOSPC);
      return false;
    }
    bytes += done;
    size -= static_cast<std::size_t>(done);
    file->bytes_written += static_cast<std::uint64_t>(done);
  }
  return true;
}

namespace {
CommitPause commit_pause = nullptr;
}  // namespace

void SetCommitPauseForTesting(CommitPause pause) {
  commit_pause = pause;
}

bool CommitOutputFile(OutputFile* file, std::string* error) {
  if (::fsync(file->fd) != 0) {
    *error = FileProblem(file->path, "write", errno);
    AbandonOutputFile(file);
    return false;
  }
  if (commit_pause != nullptr)
    commit_pause(*file);
  // Renamed while it is still open and locked: closed first, it could be
  // taken for a dead run's leftover and removed by another run in between.
  if (std::rename(file->temp_path.c_str(), file->path.c_str()) != 0) {
    *error = FileProblem(file->path, "replace", errno);
    AbandonOutputFile(file);
    return false;
  }
  file->temp_path.clear();
  // fsync has told of any fault in writing; the picture is in its place.
  ::close(file->fd);
  file->fd = -1;
  return true;
}

void AbandonOutputFile(OutputFile* file) {
  if (file->fd >= 0)
    ::close(file->fd);
  file->fd = -1;
  if (!file->temp_path.empty())
    ::unlink(file->temp_path.c_str());
  file->temp_path.clear();
}

bool WriteWholeFile(const std::string& path, const void* bytes, std::size_t size,
                    std::string* error, ReplaceRule rule) {
  OutputFile file;
  if (!OpenOutputFile(path, &file, error, rule))
    return false;
  if (!WriteOutputFile(&file, static_cast<const std::uint8_t*>(bytes), size, error)) {
    AbandonOutputFile(&file);
    return false;
  }
  return CommitOutputFile(&file, error);
}

}  // namespace base
