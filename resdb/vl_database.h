// The VL database: one file of named binary records, each with a kind byte
// and a short note, and the library that reads it. One database is open at a
// time; all of the library's state is in `vl`.
//
// File layout (integers little-endian, unsigned):
//   header, 13 bytes: "TorvikLib" (no zero), major version, minor version,
//     16-bit record count;
//   directory: one 27-byte entry per record at 13 + 27 * index: 13-byte
//     zero-padded lower-case name, kind, data offset, data size, note offset
//     (32 bits each), note length (one byte, the zero included);
//   bodies, in directory order with no gaps: the data, then the note and its
//     zero. Offsets are 1-based file positions; note offset = data offset +
//     data size; the file ends with the last note.
//
// Unrecoverable errors of opening end the program through FatalError with
// codes 1 and 2. Reading never ends the program: a record whose directory
// entry or body lies past the end of a damaged file reads short.
#pragma once

#include <cstdint>
#include <cstdio>

// The answer of VLFind for an absent name. It, and 0xFFFF, also mark an empty
// entry cache, so neither is ever a record's index.
constexpr std::uint16_t VL_NOT_FOUND = 0xFFFE;
constexpr std::uint16_t kVlNoEntry = 0xFFFF;
constexpr std::uint16_t kVlMostRecords = 65534;

constexpr const char* kVlMagic = "TorvikLib";
constexpr std::uint32_t kVlMagicBytes = 9;
constexpr std::uint32_t kVlHeaderBytes = 13;
constexpr std::uint32_t kVlEntryBytes = 27;
constexpr std::uint32_t kVlNameBytes = 13;  // 12 characters and a zero
constexpr std::uint32_t kVlLongestName = 12;
constexpr std::uint32_t kVlLongestNote = 254;  // characters, without the zero

// One directory entry, fields as in the file.
struct VLEntry {
  char name[kVlNameBytes];  // always zero-terminated in memory
  std::uint8_t kind;
  std::uint32_t data_offset;  // 1-based
  std::uint32_t data_size;
  std::uint32_t note_offset;  // 1-based
  std::uint8_t note_length;   // zero included
};

struct VLState {
  bool is_open;
  std::FILE* file;  // the database, open for binary reading while is_open
  char db_name[kVlNameBytes];
  std::uint8_t major_version;
  std::uint8_t minor_version;
  std::uint16_t record_count;
  VLEntry entry;              // the entry last loaded
  std::uint16_t entry_index;  // its index; VL_NOT_FOUND or kVlNoEntry when none
  bool entry_whole;           // all 27 bytes of it were in the file
};

extern VLState vl;

// Start values; closes a database left open (for tests).
void ResetVLState();

// Opens the database file name and checks its header. Does nothing while a
// database is open. Ends the program with code 1 if the file cannot be
// opened (or its name is longer than 12 characters), code 2 if it is no
// database or its major version is 0.
void VLOpen(const char* name);
// As VLOpen, but first creates an empty database when there is no file name.
// An existing file is never written.
void VLCreate(const char* name);
// Closes the database; always true.
bool VLClose();

// The header as read on opening (record_count is 0 once closed).
std::uint16_t VLRecordCount();
std::uint8_t VLMajorVersion();
std::uint8_t VLMinorVersion();
const char* VLDatabaseName();

// A field of entry index. With no database open, or an index that is not a
// record's, numbers answer 0 and the name "".
std::uint32_t VLDataOffset(std::uint16_t index);
std::uint32_t VLDataSize(std::uint16_t index);
std::uint32_t VLNoteOffset(std::uint16_t index);
std::uint8_t VLNoteLength(std::uint16_t index);
// Valid until the next entry is loaded.
const char* VLRecordName(std::uint16_t index);
std::uint8_t VLRecordKind(std::uint16_t index);

// Makes vl.entry hold directory entry index (read only when another one is
// held). Does nothing with no database open or an index not below the count.
void VLLoadEntry(std::uint16_t index);

// The index of the first record called name, ignoring the case of ASCII
// letters, or VL_NOT_FOUND; 0 when no database is open. Lower-cases name in
// place (once any record has been looked at).
std::uint16_t VLFind(char* name);

// Reads the record's data into buffer (VLDataSize bytes); answers buffer, or
// null with no database open or no such record. A short read is not reported.
void* VLReadData(std::uint16_t index, void* buffer);

// Reads the record's note into buffer (VLNoteLength bytes, at least 1; 255
// always suffice) as a zero-terminated string; answers buffer, or null with no
// database open or no such record.
char* VLReadNote(std::uint16_t index, char* buffer);

// Writes the record's data into a new file file_name (truncating one of that
// name; a symbolic link there is refused). Answers 0 when nothing was done (no
// database open, no such record), 1 when the file cannot be created or the
// database ended before the whole record was copied (what was copied stays),
// 2 when the file holds the whole record.
int VLExtract(std::uint16_t index, const char* file_name);

// For the writers: whether index is a record's index of the open database.
bool VLIsRecordIndex(std::uint32_t index);
