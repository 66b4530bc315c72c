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

// Opens name with a C stdio mode ("rb", "wb", "r+b", "ab" ...; "wbx" creates
// a new file and fails if anything has the name already). A mode that writes
// never follows a symbolic link in the last component: a link planted under
// the name makes the open fail. Only a regular file is opened: a folder, a
// FIFO or a device is a file that cannot be opened, and the answer comes at
// once. Answers null when it cannot open.
std::FILE* DosOpen(const char* name, const char* mode);

// Whether the open stream is the very file that name holds now (not a copy of
// it); false once another file has been given the name.
bool DosIsFileOf(std::FILE* file, const char* name);

// The update lock of the folder that holds name: while one program holds it,
// no other changes the files there that it takes the lock for. It is the
// operating system's advisory lock, released when the program ends however it
// ends, so a writer that was killed never leaves it behind. Readers take none.
// Waits up to timeout_ms while another program holds it; false when it could
// not be had. Taken again while held, it only counts the take: each take is
// ended by one DosUnlockForUpdate, and the lock goes with the last.
bool DosLockForUpdate(const char* name, long timeout_ms);
void DosUnlockForUpdate();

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
