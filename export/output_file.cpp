/*
 * Carries one output file through its life, with an OutputFile as the only state passed between
 * the steps. Opening fills in the target, temporary name and descriptor, writes append through
 * that descriptor, and then either commit or abandon ends it. A failed commit abandons the file
 * itself, whereas a failed write leaves it open for the caller to abandon.
 */
#include "export/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace {

std::string Problem(const std::string& path, const char* what, int error_number) {
  return "cannot " + std::string(what) + " '" + path + "': " + std::strerror(error_number);
}

}  // namespace

bool OpenOutputFile(const std::string& path, OutputFile* file, std::string* error) {
  *file = OutputFile();
  file->path = path;
  struct stat status;
  bool replaces = false;
  // lstat looks at a link itself, where stat would follow it and the link check below could not
  // succeed. status is filled in only when this succeeds, so later uses of it depend on replaces.
  if (::lstat(path.c_str(), &status) == 0) {
    if (S_ISLNK(status.st_mode)) {
      *error = "'" + path + "' is a symbolic link; name the file itself";
      return false;
    }
    if (!S_ISREG(status.st_mode)) {
      *error = "'" + path + "' exists and is not a regular file";
      return false;
    }
    replaces = true;
  } else if (errno != ENOENT) {
    *error = Problem(path, "look at", errno);
    return false;
  }
  const std::filesystem::path target(path);
  const std::string directory =
      target.has_parent_path() ? target.parent_path().string() + "/" : std::string();
  const std::string base = target.filename().string();
  // For "maps/a.png" and process 812 the first name is "maps/.a.png.812.0.tmp"; if that is taken,
  // the next ends in ".812.1.tmp". Any error other than a taken name ends the search at once.
  for (unsigned attempt = 0;; ++attempt) {
    char suffix[48];
    std::snprintf(suffix, sizeof suffix, ".%ld.%u.tmp", static_cast<long>(::getpid()), attempt);
    const std::string temp = directory + "." + base + suffix;
    // Made with no more permissions than the file it replaces, and then
    // given exactly those, so that a picture kept private is never readable
    // by others.
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          replaces ? status.st_mode & 0777 : 0666);
    if (fd >= 0) {
      file->temp_path = temp;
      file->fd = fd;
      // A file system that keeps no permissions (FAT) refuses, and that is
      // no reason to give up the picture.
      if (replaces)
        (void)::fchmod(fd, status.st_mode & 0777);
      return true;
    }
    if (errno != EEXIST || attempt >= 1000) {
      *error = Problem(path, "create a file beside", errno);
      return false;
    }
  }
}

bool WriteOutputFile(OutputFile* file, const std::uint8_t* bytes, std::size_t size,
                     std::string* error) {
  while (size > 0) {
    const ssize_t done = ::write(file->fd, bytes, size);
    if (done < 0 && errno == EINTR)
      continue;
    // A write of 0 bytes sets no errno, so it is reported as a full disk; retrying it could loop
    // forever.
    if (done <= 0) {
      *error = Problem(file->path, "write", done < 0 ? errno : ENOSPC);
      return false;
    }
    bytes += done;
    size -= static_cast<std::size_t>(done);
    file->bytes_written += static_cast<std::uint64_t>(done);
  }
  return true;
}

bool CommitOutputFile(OutputFile* file, std::string* error) {
  // Must come before the rename, or a crash could leave the target's name on data that never
  // reached the disk.
  if (::fsync(file->fd) != 0) {
    *error = Problem(file->path, "write", errno);
    AbandonOutputFile(file);
    return false;
  }
  const int fd = file->fd;
  // Cleared before close is checked, so that abandoning after a failure cannot close a descriptor
  // number already reused elsewhere.
  file->fd = -1;
  if (::close(fd) != 0) {
    *error = Problem(file->path, "write", errno);
    AbandonOutputFile(file);
    return false;
  }
  if (std::rename(file->temp_path.c_str(), file->path.c_str()) != 0) {
    *error = Problem(file->path, "replace", errno);
    AbandonOutputFile(file);
    return false;
  }
  // With no temporary name and no descriptor left, a later AbandonOutputFile does nothing.
  file->temp_path.clear();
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
