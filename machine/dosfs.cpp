#include "platform/dosfs.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "machine/ascii_case.h"
#include "machine/dosfs.h"
#include "machine/dosfs_step.h"
#include "machine/folder_watch.h"

namespace {

bool IsSeparator(char c) {
  return c == '\\' || c == '/';
}

bool SameIgnoringCase(const std::string& a, const char* b) {
  std::size_t i = 0;
  for (; i < a.size() && b[i] != '\0'; ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]);
    unsigned char y = static_cast<unsigned char>(b[i]);
    if (x >= 'A' && x <= 'Z')
      x = static_cast<unsigned char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z')
      y = static_cast<unsigned char>(y - 'A' + 'a');
    if (x != y)
      return false;
  }
  return i == a.size() && b[i] == '\0';
}

bool Exists(const std::string& path) {
  struct stat info;
  return ::lstat(path.c_str(), &info) == 0;
}

// The entry of directory that matches component without regard to case; the
// first in byte order when several do, so that the choice does not depend on
// the order in which the directory lists them.
bool FindIgnoringCase(const std::string& directory, const std::string& component,
                      std::string* found) {
  DIR* dir = ::opendir(directory.empty() ? "." : directory.c_str());
  if (dir == nullptr)
    return false;
  std::vector<std::string> matches;
  while (const dirent* entry = ::readdir(dir)) {
    if (SameIgnoringCase(component, entry->d_name))
      matches.emplace_back(entry->d_name);
  }
  ::closedir(dir);
  if (matches.empty())
    return false;
  *found = *std::min_element(matches.begin(), matches.end());
  return true;
}

// Names resolved before, so that a name opened again and again for reading
// (the viewer opens the game's map and chunk files for every chunk it draws)
// costs the open alone. A name's resolution depends only on the entries of the
// folders on its path whose names equal the path's components without regard
// to case, and, for a relative name, on the current directory. The folders
// are watched, and every resolution is forgotten as soon as one of them tells
// of such an entry coming, going or being renamed, or of a folder going, and
// when the current directory changes. Until then the name would resolve to
// the same path again.
struct ResolvedNames {
  std::unordered_map<std::string, std::string> paths;  // name -> host path
  std::string directory;  // current when relative names were remembered; "" for none
  std::string key;        // the name looked up, kept to spare an allocation per open
};
ResolvedNames resolved;
constexpr std::size_t kMostResolvedNames = 256;

void ForgetResolvedNames() {
  StopWatchingFolders();
  resolved.paths.clear();
  resolved.directory.clear();
}

bool CurrentDirectory(std::string* directory) {
  char buffer[4096];
  if (::getcwd(buffer, sizeof buffer) == nullptr)
    return false;
  *directory = buffer;
  return true;
}

// Whether a component of path is a symbolic link. What a link leads to is
// found through folders that are not on the path, which no watch covers.
bool LinkOnPath(const std::string& path) {
  for (std::size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
    struct stat info;
    if (::lstat(path.substr(0, end).c_str(), &info) != 0 || S_ISLNK(info.st_mode))
      return true;
    if (end == std::string::npos)
      return false;
  }
}

// Remembers that name resolved to path, once the folders on it are watched
// and the name, resolved again under watch, still gives path. A path through
// a symbolic link is resolved every time. Relative names are remembered for
// the current directory; should it have changed behind the file system's
// back, what was remembered for the old one is forgotten.
void RememberResolvedName(const char* name, const std::string& path) {
  if (resolved.paths.size() >= kMostResolvedNames)
    ForgetResolvedNames();
  if (!IsSeparator(name[0])) {
    std::string directory;
    if (!CurrentDirectory(&directory))
      return;
    if (directory != resolved.directory) {
      ForgetResolvedNames();
      resolved.directory = directory;
    }
  }
  // Looked at under watch, so that a link put on the path meanwhile is seen.
  if (!WatchFoldersOn(path) || DosHostPath(name) != path || LinkOnPath(path))
    return;
  resolved.paths[name] = path;
}

int OpenFlagsForWriting(const char* mode) {
  const bool plus = std::strchr(mode, '+') != nullptr;
  switch (mode[0]) {
    case 'w':
      return (plus ? O_RDWR : O_WRONLY) | O_CREAT |
             (std::strchr(mode, 'x') != nullptr ? O_EXCL : O_TRUNC);
    case 'a':
      return (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND;
    case 'r':
      return O_RDWR;  // "r+": writes, creates nothing
    default:
      return -1;
  }
}

// Opens the host file at path with a C stdio mode; see DosOpen.
std::FILE* OpenHostFile(const std::string& path, const char* mode, bool writes) {
  int flags = O_RDONLY;
  if (writes) {
    flags = OpenFlagsForWriting(mode);
    if (flags < 0)
      return nullptr;
    // Something there that is no regular file is refused before it is opened
    // (and so never truncated).
    struct stat info;
    if (::lstat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode))
      return nullptr;
    if (!DosStepMayGoOn(DosWriteStep::kOpenForWriting)) {
      errno = EIO;
      return nullptr;
    }
  }
  // Without blocking, so that a FIFO (which would wait for its other end)
  // answers at once; only a regular file is a file here, as on MS-DOS. For a
  // regular file not blocking changes nothing, so it is left so.
  const int fd =
      ::open(path.c_str(), flags | O_NONBLOCK | (writes ? O_NOFOLLOW : 0) | O_CLOEXEC, 0666);
  if (fd < 0)
    return nullptr;
  struct stat info;
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return nullptr;
  }
  std::string stdio_mode;  // fdopen knows no "x"
  for (const char* c = mode; *c != '\0'; ++c) {
    if (*c != 'x')
      stdio_mode += *c;
  }
  std::FILE* file = ::fdopen(fd, stdio_mode.c_str());
  if (file == nullptr)
    ::close(fd);
  return file;
}

// A name remembered is opened at once: nothing on its path has changed since
// it was resolved, so the path is still the one a resolution would give, and
// the open itself tells whether a file can still be read there; when none
// can, the name is resolved afresh. What is opened is looked at as on any
// open: a FIFO or a folder renamed over the file shows in the folder only
// after the rename has been made, and may be met by the open.
std::FILE* OpenForReading(const char* name, const char* mode) {
  if (WatchedFoldersChanged())
    ForgetResolvedNames();
  resolved.key.assign(name);
  const auto remembered = resolved.paths.find(resolved.key);
  if (remembered != resolved.paths.end()) {
    if (std::FILE* file = OpenHostFile(remembered->second, mode, false))
      return file;
    resolved.paths.erase(remembered);
  }
  const std::string path = DosHostPath(name);
  if (path.empty())
    return nullptr;
  std::FILE* file = OpenHostFile(path, mode, false);
  if (file != nullptr)
    RememberResolvedName(name, path);
  return file;
}

// The files and folders mapped elsewhere (DosMapFile, DosMapFolder), by the
// lower-case spelling of their name.
struct NameMaps {
  std::unordered_map<std::string, std::string> files;
  std::unordered_map<std::string, std::string> folders;
};
NameMaps maps;

std::string LowerCase(const std::string& text) {
  std::string lower = text;
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

// The host path of a relative name that a map covers, "" when none does.
std::string MappedHostPath(const char* name) {
  const char* end = name;
  while (*end != '\0' && !IsSeparator(*end))
    ++end;
  const std::string first = LowerCase(std::string(name, end));
  if (*end == '\0') {
    const auto file = maps.files.find(first);
    if (file != maps.files.end())
      return file->second;
  }
  const auto folder = maps.folders.find(first);
  std::string here;
  if (folder == maps.folders.end() || FindIgnoringCase("", std::string(name, end), &here))
    return "";
  return DosHostPath((folder->second + "/" + end).c_str());
}

}  // namespace

void DosMapFile(const std::string& name, const std::string& host_path) {
  ForgetResolvedNames();
  maps.files[LowerCase(name)] = host_path;
}

void DosMapFolder(const std::string& folder_name, const std::string& host_folder) {
  ForgetResolvedNames();
  maps.folders[LowerCase(folder_name)] = host_folder;
}

void DosClearMaps() {
  ForgetResolvedNames();
  maps = NameMaps();
}

std::string DosHostPath(const char* name) {
  if (!IsSeparator(*name) && *name != '\0' && (!maps.files.empty() || !maps.folders.empty())) {
    const std::string mapped = MappedHostPath(name);
    if (!mapped.empty())
      return mapped;
  }
  std::string path;
  const char* p = name;
  if (IsSeparator(*p))
    path = "/";
  bool resolving = true;  // false once a component does not exist
  while (*p != '\0') {
    while (IsSeparator(*p))
      ++p;
    const char* end = p;
    while (*end != '\0' && !IsSeparator(*end))
      ++end;
    if (end == p)
      break;
    std::string component(p, end);
    p = end;
    const std::string directory = path;
    if (!path.empty() && path.back() != '/')
      path += '/';
    if (resolving && !Exists(path + component)) {
      std::string found;
      if (FindIgnoringCase(directory, component, &found)) {
        component = found;
      } else {
        resolving = false;
      }
    }
    path += component;
  }
  return path;
}

bool DosChangeDirectory(const std::string& folder) {
  ForgetResolvedNames();
  return ::chdir(folder.c_str()) == 0;
}

std::FILE* DosOpen(const char* name, const char* mode) {
  const bool writes = mode[0] == 'w' || mode[0] == 'a' || std::strchr(mode, '+') != nullptr;
  if (!writes)
    return OpenForReading(name, mode);
  const std::string path = DosHostPath(name);
  if (path.empty())
    return nullptr;
  return OpenHostFile(path, mode, true);
}

bool DosIsFileOf(std::FILE* file, const char* name) {
  const std::string path = DosHostPath(name);
  struct stat open_file, named;
  return file != nullptr && !path.empty() && ::fstat(::fileno(file), &open_file) == 0 &&
         ::stat(path.c_str(), &named) == 0 && open_file.st_dev == named.st_dev &&
         open_file.st_ino == named.st_ino;
}

namespace {

// The update lock held by this process: the folder it is of, open, and how
// many takes it has.
struct UpdateLock {
  int folder_fd = -1;
  int takes = 0;
};
UpdateLock update_lock;

constexpr int kLockPollMs = 2;

}  // namespace

bool DosLockForUpdate(const char* name, long timeout_ms) {
  if (update_lock.takes > 0) {
    ++update_lock.takes;
    return true;
  }
  const std::string path = DosHostPath(name);
  const std::size_t slash = path.rfind('/');
  const std::string folder =
      slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0)
    return false;
  for (long waited_ms = 0;; waited_ms += kLockPollMs) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      update_lock = {fd, 1};
      return true;
    }
    if ((errno != EWOULDBLOCK && errno != EINTR) || waited_ms >= timeout_ms)
      break;
    ::usleep(kLockPollMs * 1000);
  }
  ::close(fd);
  return false;
}

void DosUnlockForUpdate() {
  if (update_lock.takes == 0 || --update_lock.takes > 0)
    return;
  ::close(update_lock.folder_fd);  // which releases the lock
  update_lock.folder_fd = -1;
}

bool DosDelete(const char* name) {
  const std::string path = DosHostPath(name);
  struct stat info;
  if (path.empty() || ::lstat(path.c_str(), &info) != 0 || S_ISDIR(info.st_mode))
    return false;
  if (!DosStepMayGoOn(DosWriteStep::kDelete))
    return false;
  return ::unlink(path.c_str()) == 0;
}

bool DosRename(const char* from, const char* to) {
  const std::string source = DosHostPath(from);
  const std::string target = DosHostPath(to);
  if (source.empty() || target.empty())
    return false;
  if (!DosStepMayGoOn(DosWriteStep::kRename))
    return false;
  return std::rename(source.c_str(), target.c_str()) == 0;
}

bool DosFileSize(const char* name, std::uint32_t* size_bytes) {
  const std::string path = DosHostPath(name);
  struct stat info;
  if (path.empty() || ::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
    return false;
  if (info.st_size < 0 || static_cast<unsigned long long>(info.st_size) > 0xFFFFFFFFull) {
    return false;
  }
  *size_bytes = static_cast<std::uint32_t>(info.st_size);
  return true;
}

bool DosFileExists(const char* name) {
  const std::string path = DosHostPath(name);
  struct stat info;
  return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool DosWrite(std::FILE* file, const void* data, std::size_t size_bytes) {
  if (!DosStepMayGoOn(DosWriteStep::kWrite))
    return false;
  return std::fwrite(data, 1, size_bytes, file) == size_bytes;
}

bool DosFlushToDisk(std::FILE* file) {
  if (!DosStepMayGoOn(DosWriteStep::kFlushToDisk))
    return false;
  if (std::fflush(file) != 0)
    return false;
  return ::fsync(::fileno(file)) == 0;
}
