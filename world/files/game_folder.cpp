/*
 * Lists a folder once into a map keyed by lower-case name, answers lookups from that map without
 * listing the folder again, and reads files whole under a size bound. FindInFolder relies on
 * ListFolder having filled the map, and both fold names through Lower so that their keys agree.
 * ReadWholeFile stands apart: it takes a finished path and checks the opened file before it sets
 * memory aside for it.
 */
#include "world/files/game_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

using base::AboutFile;

namespace world {

namespace {

std::string Lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

}  // namespace

bool ListFolder(const std::string& path, FolderNames* names) {
  names->path = path;
  names->by_lower.clear();
  std::error_code error;
  if (!std::filesystem::is_directory(path, error))
    return false;
  std::filesystem::directory_iterator it(path, error), end;
  if (error)
    return false;
  for (; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    // Names that differ only in case share one key, so none hides another and FindInFolder can
    // choose among them.
    names->by_lower[Lower(name)].push_back(name);
  }
  return !error;
}

std::string FindInFolder(const FolderNames& folder, const std::string& name) {
  const auto found = folder.by_lower.find(Lower(name));
  if (found == folder.by_lower.end())
    return "";
  const std::vector<std::string>& names = found->second;
  const auto exact = std::find(names.begin(), names.end(), name);
  // Directory order is not fixed, so taking the smallest name makes the choice repeatable: asked
  // for "npc.dat" with "Npc.dat" and "NPC.DAT" present, it takes "NPC.DAT", as 'P' sorts before
  // 'p'.
  const std::string& chosen =
      exact != names.end() ? *exact : *std::min_element(names.begin(), names.end());
  return (std::filesystem::path(folder.path) / chosen).string();
}

bool ReadWholeFile(const std::string& path, std::uint64_t largest_bytes,
                   std::vector<std::uint8_t>* bytes, std::string* error,
                   const ReadingBudget* budget) {
  // Without O_NONBLOCK, opening a FIFO would wait for a writer for ever.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    *error = AboutFile(path, std::string("cannot be opened: ") + std::strerror(errno));
    return false;
  }
  struct stat status;
  // Examining the descriptor rather than the path makes the checks apply to the very file read
  // below.
  bool ok = ::fstat(fd, &status) == 0;
  if (!ok) {
    *error = AboutFile(path, "cannot be examined");
  } else if (S_ISDIR(status.st_mode)) {
    ok = false;
    *error = AboutFile(path, "is a folder, not a file");
  } else if (!S_ISREG(status.st_mode)) {
    ok = false;
    *error = AboutFile(path, "is not a regular file");
  } else if (static_cast<std::uint64_t>(status.st_size) > largest_bytes) {
    ok = false;
    char text[160];
    std::snprintf(text, sizeof text, "is far too large for its kind (%llu bytes; at most %llu)",
                  static_cast<unsigned long long>(status.st_size),
                  static_cast<unsigned long long>(largest_bytes));
    *error = AboutFile(path, text);
  } else if (budget != nullptr && static_cast<std::uint64_t>(status.st_size) > budget->left) {
    ok = false;
    *error = AboutFile(
        path, "is " + std::to_string(status.st_size) + " bytes, which " + PastTheReadingBudget());
  }
  if (ok) {
    bytes->resize(static_cast<std::size_t>(status.st_size));
    std::size_t done = 0;
    while (done < bytes->size()) {
      const ssize_t got = ::read(fd, bytes->data() + done, bytes->size() - done);
      if (got < 0 && errno == EINTR)
        continue;
      // Zero means the file ended before the size fstat gave; the count below then turns that into
      // a failure.
      if (got <= 0)
        break;
      done += static_cast<std::size_t>(got);
    }
    if (done != bytes->size()) {
      ok = false;
      *error = AboutFile(path, "cannot be read whole");
    }
  }
  ::close(fd);
  if (!ok)
    bytes->clear();
  return ok;
}

}  // namespace world
