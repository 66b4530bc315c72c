// The file system with MS-DOS names.
//
// A name's components are separated by a backslash (a slash works too), and
// every component is matched without regard to case against what exists, so
// "game\static\u7map" opens "game/STATIC/U7MAP", and "$u7TEMP$.TMP",
// "$u7TEMP$.tmp" and "$u7temp$.tmp" are one file. A name that starts with a
// separator starts at the root. A new file keeps the case it is created with,
// unless a file of that name in another case exists, which it then replaces.
// Streams are C stdio streams in binary mode; the caller closes them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

// Opens name with a C stdio mode ("rb", "wb", "r+b", "ab" ...). A mode that
// writes never follows a symbolic link in the last component: a link planted
// under the name makes the open fail. A folder is never opened. Answers null
// when it cannot open.
std::FILE* DosOpen(const char* name, const char* mode);

// Deletes the file; answers false if there was none or it could not be removed.
bool DosDelete(const char* name);

// Gives the file from the name to, replacing any file called to in one atomic
// step (the old one stays whole until the new one takes its place).
bool DosRename(const char* from, const char* to);

// Stores the size of the file in size_bytes; false if there is no such file
// or it is larger than 4 GB - 1.
bool DosFileSize(const char* name, std::uint32_t* size_bytes);

// Whether the name is an existing regular file.
bool DosFileExists(const char* name);

// Writes size_bytes bytes of data to the stream; false unless all were taken.
bool DosWrite(std::FILE* file, const void* data, std::size_t size_bytes);

// Flushes the stream and asks the operating system to put its data on disk
// before answering; false if either fails.
bool DosFlushToDisk(std::FILE* file);
