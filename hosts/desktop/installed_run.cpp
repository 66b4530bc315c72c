#include "hosts/desktop/installed_run.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "base/data_folders.h"
#include "common/fatal.h"
#include "machine/dosfs.h"
#include "platform/dosfs.h"
#include "resdb/resource_file.h"
#include "resdb/vl_write.h"

namespace {

constexpr const char* kDatabaseName = "vantrel.tdb";

// The private folder of this run, removed at its end.
std::string private_folder;

void RemovePrivateFolder() {
  std::error_code ignored;
  if (!private_folder.empty())
    std::filesystem::remove_all(private_folder, ignored);
}

// XDG_RUNTIME_DIR when it is the user's own private folder, as the
// specification promises it; else TMPDIR or /tmp.
std::string TemporaryParent() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  struct stat info;
  if (runtime != nullptr && runtime[0] == '/' && ::stat(runtime, &info) == 0 &&
      S_ISDIR(info.st_mode) && info.st_uid == ::getuid() && (info.st_mode & 077) == 0)
    return runtime;
  const char* temporary = std::getenv("TMPDIR");
  return temporary != nullptr && temporary[0] == '/' ? temporary : "/tmp";
}

bool IsRegularFile(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

bool SetUpInstalledRun(std::string* problem) {
  if (DosFileExists(kDatabaseName))
    return true;
  std::string database = base::UserDataFolder() + "/" + kDatabaseName;
  if (!IsRegularFile(database))
    database = base::FindData(kDatabaseName);
  // With none anywhere, the viewer reports the missing database as ever.
  if (!database.empty())
    DosMapFile(kDatabaseName, database);
  const std::string demo = base::FindData("demo");
  if (!demo.empty())
    DosMapFolder("demo", demo);

  // mkdtemp makes the folder with mode 0700 under a name no one else holds.
  std::string pattern = TemporaryParent() + "/vantrel-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (::mkdtemp(name.data()) == nullptr) {
    *problem = "cannot make a private folder for temporary files in " +
               pattern.substr(0, pattern.rfind('/')) + ": " + std::strerror(errno);
    return false;
  }
  private_folder = name.data();
  std::atexit(RemovePrivateFolder);
  for (const char* temporary : {kTempFileName, kDataTempFileName, kResourceTempFileName,
                                kResourcePathFileName, kVlTempFileName})
    DosMapFile(temporary, private_folder + "/" + temporary);
  return true;
}
