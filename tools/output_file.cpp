#include "tools/output_file.h"

#include <unistd.h>

#include <filesystem>

#include "machine/dosfs.h"
#include "platform/dosfs.h"

namespace {

// Whether anything has the name as DosOpen resolves it (any letter case).
bool Taken(const std::string& name) {
  std::error_code ignored;
  return std::filesystem::exists(
      std::filesystem::symlink_status(DosHostPath(name.c_str()), ignored));
}

std::string InFolder(const std::string& folder, unsigned n, const char* extension) {
  char name[16];
  std::snprintf(name, sizeof name, "vt%06u.%s", n % 1000000, extension);
  if (folder.empty())
    return name;
  return folder.back() == '/' ? folder + name : folder + "/" + name;
}

}  // namespace

std::string UnusedName(const std::string& folder, const char* extension) {
  for (unsigned n = static_cast<unsigned>(::getpid()) % 1000000;; n = (n + 1) % 1000000) {
    const std::string name = InFolder(folder, n, extension);
    if (!Taken(name))
      return name;
  }
}

std::FILE* CreateUnusedFile(const std::string& folder, const char* extension, std::string* name) {
  // Another program may take the name between the look and the open; then the
  // next unused one is tried, a few times.
  for (int attempt = 0; attempt < 8; ++attempt) {
    *name = UnusedName(folder, extension);
    if (std::FILE* file = DosOpen(name->c_str(), "wbx"))
      return file;
    if (!Taken(*name))
      break;  // not taken: the folder refuses it
  }
  name->clear();
  return nullptr;
}
