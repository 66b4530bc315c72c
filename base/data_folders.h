// Where an installed Vantrel keeps its data and the user's own files, as the
// XDG base directories place them: data beside the program
// (bin/../share/vantrel, so that a moved or unpacked tree works), then in
// XDG_DATA_HOME and XDG_DATA_DIRS; the user's settings in XDG_CONFIG_HOME.
// Variables that are unset, empty or not absolute take their defaults, as XDG has it.
#pragma once

#include <string>
#include <vector>

namespace base {

// The folder that holds the running program, "" when it cannot be told.
std::string ProgramFolder();

// The user's own data folder, XDG_DATA_HOME/vantrel (~/.local/share/vantrel).
std::string UserDataFolder();

// The user's settings folder, XDG_CONFIG_HOME/vantrel (~/.config/vantrel).
std::string UserConfigFolder();

// The user's home folder (HOME), "" when it is unset or not absolute.
std::string HomeFolder();

// The folders to look for data in, in order: PROGRAM/../share/vantrel, the
// user's data folder, and vantrel in each of XDG_DATA_DIRS
// (/usr/local/share:/usr/share), each once.
std::vector<std::string> DataFolders();

// The first data folder that holds name (a file or folder), as a path in it;
// "" when none does.
std::string FindData(const std::string& name);

}  // namespace base
