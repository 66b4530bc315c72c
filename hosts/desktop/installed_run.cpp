#include "hosts/desktop/installed_run.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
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

// The same for a signal that ends the run (Ctrl+C, a hang-up, kill): its
// files and the folder by paths made beforehand, since a handler may call
// unlink and rmdir but nothing that allocates.
constexpr std::size_t kMostPathBytes = 4096;
constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
char removal_paths[8][kMostPathBytes];
int removal_files = 0;  // the folder itself is the next path

void RemoveOnSignal(int signal_number) {
  for (int i = 0; i < removal_files; ++i)
    ::unlink(removal_paths[i]);
  ::rmdir(removal_paths[removal_files]);
  std::signal(signal_number, SIG_DFL);
  std::raise(signal_number);
}

void RemoveOnEndingSignals(const std::vector<std::string>& files) {
  std::vector<std::string> paths = files;
  paths.push_back(private_folder);
  if (paths.size() > std::size(removal_paths))
    return;
  for (const std::string& path : paths) {
    if (path.size() >= kMostPathBytes)
      return;
  }
  for (std::size_t i = 0; i < paths.size(); ++i)
    std::memcpy(removal_paths[i], paths[i].c_str(), paths[i].size() + 1);
  removal_files = static_cast<int>(files.size());
  for (const int signal_number : kEndingSignals) {
    struct sigaction action {};
    action.sa_handler = RemoveOnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;
    sigaction(signal_number, &action, nullptr);
  }
}

// XDG_RUNTIME_DIR when it is the user's own private folder, as XDG
// promises it; else TMPDIR or /tmp.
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
  std::vector<std::string> files;
  for (const char* temporary : {kTempFileName, kDataTempFileName, kResourceTempFileName,
                                kResourcePathFileName, kVlTempFileName}) {
    files.push_back(private_folder + "/" + temporary);
    DosMapFile(temporary, files.back());
  }
  RemoveOnEndingSignals(files);
  return true;
}
