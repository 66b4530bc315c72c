// Resources by file name: a loose file of that name in the current directory
// if there is one, else the record of that name in the open database, copied
// out into a temporary file in the current directory.
//
// A name looked up in the database goes through VLFind and is lower-cased in
// place. With no database open, or when the record cannot be copied out
// whole, a resource counts as absent.
#pragma once

#include <cstdint>
#include <cstdio>

// The file OpenResource copies records into (the run's "$u7temp$.tmp": names
// are matched without regard to case).
constexpr const char* kResourceTempFileName = "$u7TEMP$.TMP";
// The file ResourcePath copies records into; each call deletes it first.
constexpr const char* kResourcePathFileName = "$u7vdat$.tmp";

// An open stream over the resource (mode as for DosOpen), or null when it
// exists nowhere. The caller closes it.
std::FILE* OpenResource(char* name, const char* mode);

// Reads size bytes of the resource into buffer; true when it was found. A
// shorter resource fills the start of buffer and leaves the rest.
bool LoadResource(char* name, void* buffer, std::uint32_t size);

// True when file_name exists already or the record name was copied into it
// whole (a copy that failed is removed).
bool ExtractResource(char* name, const char* file_name);

// A file to open for the resource: name itself when such a file exists,
// kResourcePathFileName when the record was copied there, "" when the resource
// exists nowhere. The answer stays valid until the next call.
const char* ResourcePath(char* name);
