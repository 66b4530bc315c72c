// Where the viewer keeps its files when it is run from a folder of its
// choosing rather than its own. In a current directory that holds a
// vantrel.tdb it works as it always has: the database and its temporary
// files there. Elsewhere it reads the user's database
// (XDG_DATA_HOME/vantrel/vantrel.tdb, as `vantrel-tool resources --user`
// writes it) or the installed one, finds the installed demo world under the
// name "demo" when the current directory holds none, and writes its
// temporary files in a private folder of its own (in XDG_RUNTIME_DIR, else
// the temporary directory), removed when the program ends. The system asks
// for every file by its DOS name as ever; the file system maps those names.
#pragma once

#include <string>

// Sets the file system's maps for a run outside the viewer's own folder.
// Answers false, with *problem, when no private folder could be made.
bool SetUpInstalledRun(std::string* problem);
