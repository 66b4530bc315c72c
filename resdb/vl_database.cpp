#include "resdb/vl_database.h"

#include <cstring>

#include "common/fatal.h"
#include "platform/dosfs.h"
#include "resdb/vl_format.h"

VLState vl;

namespace {

const VLEntry kEmptyEntry = {};

long EntryPosition(std::uint16_t index) {
  return static_cast<long>(kVlHeaderBytes) + static_cast<long>(kVlEntryBytes) * index;
}

// Seeks to a 1-based position; false for 0, which no body has.
bool SeekOneBased(std::uint32_t position) {
  if (position == 0)
    return false;
  return std::fseek(vl.file, static_cast<long>(position - 1), SEEK_SET) == 0;
}

void CloseStream() {
  if (vl.file != nullptr)
    std::fclose(vl.file);
  vl.file = nullptr;
}

[[noreturn]] void FailOpening(std::int32_t code, const char* message) {
  CloseStream();
  FatalError(code, message);
}

// Steps 2 of opening: the name, the cache, an old stream. False for a name the
// 13-byte buffer cannot hold; it is refused rather than cut, which would name
// another file.
bool TakeName(const char* name) {
  if (std::strlen(name) > kVlLongestName)
    return false;
  std::memset(vl.db_name, 0, sizeof vl.db_name);
  std::strcpy(vl.db_name, name);
  vl.entry_index = VL_NOT_FOUND;
  CloseStream();
  return true;
}

// Reads and checks the header of the stream just opened, then marks it open.
void ReadHeader() {
  std::uint8_t header[kVlHeaderBytes];
  const std::size_t got = std::fread(header, 1, sizeof header, vl.file);
  if (got < kVlMagicBytes || std::memcmp(header, kVlMagic, kVlMagicBytes) != 0 ||
      got < kVlHeaderBytes) {
    FailOpening(2, "Not a Torvik VL Database file");
  }
  if (header[9] == 0)
    FailOpening(2, "DB Version is too old");
  vl.major_version = header[9];
  vl.minor_version = header[10];
  vl.record_count = LoadLE16(header + 11);
  vl.is_open = true;
}

}  // namespace

void DecodeEntry(const std::uint8_t* bytes, VLEntry* entry) {
  std::memcpy(entry->name, bytes, kVlNameBytes);
  entry->name[kVlNameBytes - 1] = '\0';
  entry->kind = bytes[13];
  entry->data_offset = LoadLE32(bytes + 14);
  entry->data_size = LoadLE32(bytes + 18);
  entry->note_offset = LoadLE32(bytes + 22);
  entry->note_length = bytes[26];
}

void EncodeEntry(const VLEntry& entry, std::uint8_t* bytes) {
  std::memcpy(bytes, entry.name, kVlNameBytes);
  bytes[13] = entry.kind;
  StoreLE32(bytes + 14, entry.data_offset);
  StoreLE32(bytes + 18, entry.data_size);
  StoreLE32(bytes + 22, entry.note_offset);
  bytes[26] = entry.note_length;
}

void ResetVLState() {
  CloseStream();
  vl = VLState{};
  vl.entry_index = VL_NOT_FOUND;
}

void VLOpen(const char* name) {
  if (vl.is_open)
    return;
  if (!TakeName(name))
    FatalError(1, "Database does not exist...");
  vl.file = DosOpen(vl.db_name, "rb");
  if (vl.file == nullptr)
    FatalError(1, "Database does not exist...");
  ReadHeader();
}

void VLCreate(const char* name) {
  if (vl.is_open)
    return;
  if (!TakeName(name))
    FatalError(1, "Error Creating Database");
  std::FILE* probe = DosOpen(vl.db_name, "rb");
  if (probe != nullptr) {
    std::fclose(probe);
  } else if (!DosFileExists(vl.db_name)) {
    // Only a file that is not there at all is made: one that exists but cannot
    // be read is left as it is and fails below, and one that appears after the
    // probe makes the creation fail rather than being written.
    std::FILE* created = DosOpen(vl.db_name, "wbx");
    if (created == nullptr)
      FatalError(1, "Error Creating Database");
    std::uint8_t header[kVlHeaderBytes] = {};
    std::memcpy(header, kVlMagic, kVlMagicBytes);
    header[9] = 1;
    const bool written = DosWrite(created, header, sizeof header) && DosFlushToDisk(created);
    const bool closed = std::fclose(created) == 0;
    if (!written || !closed) {
      // A header cut short would be taken for a foreign file next time.
      DosDelete(vl.db_name);
      FatalError(1, "Error Creating Database");
    }
    vl.record_count = 0;
  }
  vl.file = DosOpen(vl.db_name, "rb");
  if (vl.file == nullptr)
    FatalError(1, "Error Reading Database");
  ReadHeader();
}

bool VLClose() {
  CloseStream();
  vl.record_count = 0;
  vl.is_open = false;
  return true;
}

std::uint16_t VLRecordCount() {
  return vl.record_count;
}
std::uint8_t VLMajorVersion() {
  return vl.major_version;
}
std::uint8_t VLMinorVersion() {
  return vl.minor_version;
}
const char* VLDatabaseName() {
  return vl.db_name;
}

bool VLIsRecordIndex(std::uint32_t index) {
  return vl.is_open && index < vl.record_count && index < VL_NOT_FOUND;
}

void VLLoadEntry(std::uint16_t index) {
  if (!VLIsRecordIndex(index) || index == vl.entry_index)
    return;
  std::uint8_t bytes[kVlEntryBytes];
  vl.entry_whole = std::fseek(vl.file, EntryPosition(index), SEEK_SET) == 0 &&
                   std::fread(bytes, 1, sizeof bytes, vl.file) == sizeof bytes;
  // An entry past the end of a damaged file reads as an empty one.
  if (vl.entry_whole) {
    DecodeEntry(bytes, &vl.entry);
  } else {
    vl.entry = kEmptyEntry;
  }
  vl.entry_index = index;
}

namespace {

// The entry index, loaded; the empty entry for an index that is not a record's.
const VLEntry& EntryAt(std::uint16_t index) {
  if (!VLIsRecordIndex(index))
    return kEmptyEntry;
  VLLoadEntry(index);
  return vl.entry;
}

void LowerCase(char* text) {
  for (; *text != '\0'; ++text) {
    if (*text >= 'A' && *text <= 'Z')
      *text = static_cast<char>(*text - 'A' + 'a');
  }
}

}  // namespace

std::uint32_t VLDataOffset(std::uint16_t index) {
  return EntryAt(index).data_offset;
}
std::uint32_t VLDataSize(std::uint16_t index) {
  return EntryAt(index).data_size;
}
std::uint32_t VLNoteOffset(std::uint16_t index) {
  return EntryAt(index).note_offset;
}
std::uint8_t VLNoteLength(std::uint16_t index) {
  return EntryAt(index).note_length;
}
const char* VLRecordName(std::uint16_t index) {
  return EntryAt(index).name;
}
std::uint8_t VLRecordKind(std::uint16_t index) {
  return EntryAt(index).kind;
}

std::uint16_t VLFind(char* name) {
  if (!vl.is_open)
    return 0;
  for (std::uint32_t i = 0; VLIsRecordIndex(i); ++i) {
    const std::uint16_t index = static_cast<std::uint16_t>(i);
    VLLoadEntry(index);
    LowerCase(name);
    // Entries lie in order: after one cut off by the end of a damaged file
    // none can be read, however large the count in its header.
    if (!vl.entry_whole)
      break;
    if (std::strcmp(name, vl.entry.name) == 0)
      return index;
  }
  return VL_NOT_FOUND;
}

void* VLReadData(std::uint16_t index, void* buffer) {
  if (!VLIsRecordIndex(index))
    return nullptr;
  VLLoadEntry(index);
  if (SeekOneBased(vl.entry.data_offset)) {
    (void)std::fread(buffer, 1, vl.entry.data_size, vl.file);
  }
  return buffer;
}

char* VLReadNote(std::uint16_t index, char* buffer) {
  if (!VLIsRecordIndex(index))
    return nullptr;
  VLLoadEntry(index);
  const std::size_t length = vl.entry.note_length;
  std::size_t got = 0;
  if (SeekOneBased(vl.entry.note_offset))
    got = std::fread(buffer, 1, length, vl.file);
  // A note cut short, or stored without its zero, still ends inside the buffer.
  if (std::memchr(buffer, '\0', got) == nullptr) {
    buffer[got < length ? got : (length == 0 ? 0 : length - 1)] = '\0';
  }
  return buffer;
}

int VLExtract(std::uint16_t index, const char* file_name) {
  if (!VLIsRecordIndex(index))
    return 0;
  VLLoadEntry(index);
  const std::uint32_t size = vl.entry.data_size;
  const bool positioned = SeekOneBased(vl.entry.data_offset);
  std::FILE* out = DosOpen(file_name, "wb");
  if (out == nullptr)
    return 1;
  std::uint32_t copied = 0;
  bool whole = positioned;
  char block[16384];
  while (whole && copied < size) {
    const std::size_t want = size - copied < sizeof block ? size - copied : sizeof block;
    const std::size_t got = std::fread(block, 1, want, vl.file);
    if (got > 0 && !DosWrite(out, block, got))
      whole = false;
    copied += static_cast<std::uint32_t>(got);
    if (got < want)
      whole = false;
  }
  if (std::fclose(out) != 0)
    whole = false;
  return whole ? 2 : 1;
}
