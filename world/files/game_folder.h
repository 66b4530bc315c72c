// Finding and reading the game's files: names matched without regard to
// case, each file read whole once it is known to be a regular file no larger
// than its reader allows.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/error_text.h"
#include "world/files/reading_budget.h"

namespace world {

// The names in one folder, by their lower-case form.
struct FolderNames {
  std::string path;
  std::unordered_map<std::string, std::vector<std::string>> by_lower;
};

// Lists the folder at path. False when it is not a folder that can be listed.
bool ListFolder(const std::string& path, FolderNames* names);

// The path of the entry of folder called name whatever its case: the exact
// name when it is there, else the first such name in byte order; "" if none.
std::string FindInFolder(const FolderNames& folder, const std::string& name);

// The one bounded read of the game's files: the file at path into bytes.
// The file is opened without blocking and refused unless it is a regular
// file of at most largest_bytes and, with a budget, of no more than it has
// left (nothing is taken from it: the caller charges what it keeps). False
// with a message in error that begins with the path in quotes and names the
// bound passed.
bool ReadWholeFile(const std::string& path, std::uint64_t largest_bytes,
                   std::vector<std::uint8_t>* bytes, std::string* error,
                   const ReadingBudget* budget = nullptr);

}  // namespace world
