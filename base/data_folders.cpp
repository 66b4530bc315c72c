/*
 * Builds paths from the environment and the running program's location, with "" standing for a
 * folder that cannot be told. FindData walks the list DataFolders makes and takes the first match,
 * so the order of the adds there is the order of precedence. Nothing is cached: each call reads
 * the environment again.
 */
#include "base/data_folders.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace base {

namespace {

// An XDG variable's value when it is an absolute path, else "".
std::string AbsoluteVariable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && value[0] == '/' ? value : "";
}

std::string FolderOrDefault(const char* variable, const char* under_home) {
  const std::string value = AbsoluteVariable(variable);
  if (!value.empty())
    return value;
  const std::string home = HomeFolder();
  // Without a home the answer stays empty, since joining would give a path at the root, such as
  // /.config.
  return home.empty() ? "" : home + "/" + under_home;
}

}  // namespace

std::string ProgramFolder() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? "" : program.parent_path().string();
}

std::string HomeFolder() {
  return AbsoluteVariable("HOME");
}

std::string UserDataFolder() {
  const std::string data = FolderOrDefault("XDG_DATA_HOME", ".local/share");
  return data.empty() ? "" : data + "/vantrel";
}

std::string UserConfigFolder() {
  const std::string config = FolderOrDefault("XDG_CONFIG_HOME", ".config");
  return config.empty() ? "" : config + "/vantrel";
}

std::vector<std::string> DataFolders() {
  std::vector<std::string> folders;
  const auto add = [&folders](const std::string& folder) {
    if (!folder.empty() && std::find(folders.begin(), folders.end(), folder) == folders.end())
      folders.push_back(folder);
  };
  const std::string program = ProgramFolder();
  // Normalised as text so that duplicates compare equal: /usr/bin gives /usr/share/vantrel, which
  // the default list then does not add again.
  if (!program.empty())
    add(std::filesystem::path(program + "/../share/vantrel").lexically_normal().string());
  add(UserDataFolder());
  const char* dirs = std::getenv("XDG_DATA_DIRS");
  const std::string list =
      dirs != nullptr && dirs[0] != '\0' ? dirs : "/usr/local/share:/usr/share";
  // For "/a:/b" start goes 0, 3, 6, and 6 is past the size of 5, which ends the loop.
  for (std::size_t start = 0; start <= list.size();) {
    std::size_t end = list.find(':', start);
    if (end == std::string::npos)
      end = list.size();
    const std::string dir = list.substr(start, end - start);
    if (!dir.empty() && dir[0] == '/')
      add(dir + "/vantrel");
    start = end + 1;
  }
  return folders;
}

std::string FindData(const std::string& name) {
  for (const std::string& folder : DataFolders()) {
    std::error_code error;
    const std::string path = folder + "/" + name;
    // With an error code given, a folder that cannot be examined counts as lacking the name
    // instead of throwing.
    if (std::filesystem::exists(path, error))
      return path;
  }
  return "";
}

}  // namespace base
