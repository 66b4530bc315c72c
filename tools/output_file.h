// The temporary files of the system's own writers (the record database's),
// which open their files by MS-DOS name through the platform: made whole
// under an unused short name in the folder of their target, put on disk and
// then renamed over it (base/output_file.h tells whether it may be), so that
// the target holds its old contents or the new ones, never a part of either.
#pragma once

#include <cstdio>
#include <string>

#include "base/output_file.h"

// A name, of 12 characters at most (an MS-DOS name), that nothing in folder
// has ("" for the current folder): folder, a slash if it needs one, then the
// name.
std::string UnusedName(const std::string& folder, const char* extension);

// A new, empty file of an unused name in folder, created where nothing was (so
// that nothing planted under the name, a link or another file, is written
// through), open for writing; its name in *name. Null when the folder takes no
// new file.
std::FILE* CreateUnusedFile(const std::string& folder, const char* extension, std::string* name);
