/*
 * Resolves a game folder into listings of the folders its files may come from, then answers name
 * lookups from those listings. FindStaticFiles must run first, as FindStaticFile searches only
 * what it listed. Patch folders are searched before STATIC, so a patched file hides the one of the
 * same name there.
 */
#include "world/files/static_files.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

using base::AboutFile;

namespace world {

namespace {

// Why path is not a folder that can be listed, naming it.
std::string FolderProblem(const std::string& path) {
  struct stat status;
  if (::stat(path.c_str(), &status) != 0) {
    if (errno == ELOOP)
      return AboutFile(path, "is a loop of symbolic links, not a folder");
    return AboutFile(path, std::string("cannot be examined: ") + std::strerror(errno));
  }
  if (!S_ISDIR(status.st_mode))
    return AboutFile(path, "is not a folder");
  // stat has found a folder here, so it was the listing itself that failed, as for want of read
  // permission.
  return AboutFile(path, "is a folder that cannot be read");
}

bool ListOrExplain(const std::string& path, FolderNames* names, std::string* error) {
  if (ListFolder(path, names))
    return true;
  *error = FolderProblem(path);
  return false;
}

}  // namespace

std::string MapFolderName(int map) {
  char name[8];
  // Map 10 gives "map0a". The mask holds the number to two hex digits, so the name fits the
  // buffer.
  std::snprintf(name, sizeof name, "map%02x", map & 0xFF);
  return name;
}

bool FindStaticFiles(const std::string& game_dir, const std::string& patch_dir, int map,
                     StaticFiles* files, std::string* error) {
  FolderNames top;
  if (!ListOrExplain(game_dir, &top, error))
    return false;
  const std::string statics_path = FindInFolder(top, "STATIC");
  if (statics_path.empty()) {
    *error = AboutFile(game_dir, "has no STATIC folder");
    return false;
  }
  // Built aside and moved out only at the end, so a failure leaves *files as it was.
  StaticFiles found;
  found.map = map;
  if (!ListOrExplain(statics_path, &found.statics, error))
    return false;
  // Without patch_dir a missing patch folder is no error, but one that is named or found must be
  // listable.
  const std::string patch_path = patch_dir.empty() ? FindInFolder(top, "patch") : patch_dir;
  if (!patch_path.empty()) {
    FolderNames patch;
    if (!ListOrExplain(patch_path, &patch, error))
      return false;
    found.patches.push_back(std::move(patch));
  }
  if (map != 0) {
    const std::string name = MapFolderName(map);
    // The patch folder goes first because FindStaticFile takes the first match. Either may lack
    // the map's folder, but not both.
    for (const FolderNames* folder :
         {found.patches.empty() ? nullptr : &found.patches[0], &found.statics}) {
      if (folder == nullptr)
        continue;
      const std::string path = FindInFolder(*folder, name);
      if (path.empty())
        continue;
      FolderNames names;
      if (!ListOrExplain(path, &names, error))
        return false;
      found.map_folders.push_back(std::move(names));
    }
    if (found.map_folders.empty()) {
      *error =
          AboutFile(statics_path, "has no " + name + " folder for map " + std::to_string(map) +
                                      (found.patches.empty() ? "" : ", nor has the patch folder"));
      return false;
    }
  }
  *files = std::move(found);
  return true;
}

std::string FindStaticFile(const StaticFiles& files, const std::string& name, bool map_file) {
  // Another map's file comes from that map's folders or not at all; falling back to STATIC could
  // return map 0's file of the same name.
  if (map_file && files.map != 0) {
    for (const FolderNames& folder : files.map_folders) {
      const std::string path = FindInFolder(folder, name);
      if (!path.empty())
        return path;
    }
    return "";
  }
  for (const FolderNames& folder : files.patches) {
    const std::string path = FindInFolder(folder, name);
    if (!path.empty())
      return path;
  }
  return FindInFolder(files.statics, name);
}

std::string SuperchunkFileName(const char* prefix, int superchunk) {
  // Room for two hex digits and the ending zero: superchunk 143 gives "8f".
  char digits[3];
  std::snprintf(digits, sizeof digits, "%02x", static_cast<unsigned>(superchunk & 0xFF));
  return std::string(prefix) + digits;
}

}  // namespace world
