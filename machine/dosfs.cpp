#include "platform/dosfs.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "machine/dosfs.h"
#include "machine/dosfs_step.h"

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

std::string Lowered(const std::string& text) {
  std::string lowered = text;
  for (char& c : lowered) {
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
  }
  return lowered;
}

// Names found by directory scans, so that a file opened again and again under
// a name in another case (the viewer opens the game's map and chunk files for
// every chunk it draws) costs one look at the file rather than a scan of its
// directory. An entry is used only while the name it found still exists.
std::unordered_map<std::string, std::string> scanned_names;
constexpr std::size_t kMostScannedNames = 1024;

bool ResolveIgnoringCase(const std::string& directory, const std::string& component,
                         std::string* found) {
  const std::string key = directory + '\0' + Lowered(component);
  const std::string prefix =
      directory.empty() || directory.back() == '/' ? directory : directory + '/';
  const auto cached = scanned_names.find(key);
  if (cached != scanned_names.end() && Exists(prefix + cached->second)) {
    *found = cached->second;
    return true;
  }
  if (!FindIgnoringCase(directory, component, found))
    return false;
  if (scanned_names.size() >= kMostScannedNames)
    scanned_names.clear();
  scanned_names[key] = *found;
  return true;
}

int OpenFlagsForWriting(const char* mode) {
  const bool plus = std::strchr(mode, '+') != nullptr;
  switch (mode[0]) {
    case 'w':
      return (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC;
    case 'a':
      return (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND;
    case 'r':
      return O_RDWR;  // "r+": writes, creates nothing
    default:
      return -1;
  }
}

}  // namespace

std::string DosHostPath(const char* name) {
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
      if (ResolveIgnoringCase(directory, component, &found)) {
        component = found;
      } else {
        resolving = false;
      }
    }
    path += component;
  }
  return path;
}

std::FILE* DosOpen(const char* name, const char* mode) {
  const std::string path = DosHostPath(name);
  if (path.empty())
    return nullptr;
  const bool writes = mode[0] == 'w' || mode[0] == 'a' || std::strchr(mode, '+') != nullptr;
  if (!writes) {
    // A folder is no file to read, as on MS-DOS (Linux would open it).
    struct stat info;
    if (::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
      return nullptr;
    return std::fopen(path.c_str(), mode);
  }
  const int flags = OpenFlagsForWriting(mode);
  if (flags < 0)
    return nullptr;
  if (!DosStepMayGoOn(DosWriteStep::kOpenForWriting)) {
    errno = EIO;
    return nullptr;
  }
  const int fd = ::open(path.c_str(), flags | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0)
    return nullptr;
  std::FILE* file = ::fdopen(fd, mode);
  if (file == nullptr)
    ::close(fd);
  return file;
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
