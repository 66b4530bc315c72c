// Files that vantrel-tool puts in the place of others. Each is made whole
// under a temporary name in the folder of its target, put on disk and then
// renamed over the target, so that the target holds its old contents or the
// new ones, never a part of either.
#pragma once

#include <cstdio>
#include <string>

// Why the file name cannot be replaced by the new file, or null when it can:
// the rename puts a regular file in the place of whatever holds the name, so
// only a regular file or no file at all is taken. The answer follows "'NAME' "
// in a message.
const char* NotReplaceable(const std::string& name);

// A name, of 12 characters at most (an MS-DOS name), that nothing in folder
// has ("" for the current folder): folder, a slash if it needs one, then the
// name.
std::string UnusedName(const std::string& folder, const char* extension);

// A new, empty file of an unused name in folder, created where nothing was (so
// that nothing planted under the name, a link or another file, is written
// through), open for writing; its name in *name. Null when the folder takes no
// new file.
std::FILE* CreateUnusedFile(const std::string& folder, const char* extension, std::string* name);
