#include "resdb/vl_write.h"

#include <cstdio>
#include <cstring>

#include "platform/dosfs.h"
#include "resdb/vl_database.h"
#include "resdb/vl_format.h"
#include "viewer/fatal.h"

namespace {

constexpr std::uint32_t kCopyBlockBytes = 65536;

// The new database being written under the temporary name. A write failure
// is kept and acted on at the end, so that each step stays simple.
struct Rewrite {
  std::FILE* out = nullptr;
  bool write_failed = false;  // the temporary file did not take what was written
  bool read_short = false;    // the old database or the source ended early
};

bool IsRecordLimit(const char* name, const char* note) {
  return std::strlen(name) <= VL_MAX_NAME_LENGTH && std::strlen(note) <= VL_MAX_NOTE_LENGTH;
}

void CloseDatabaseStream() {
  if (vl.file != nullptr)
    std::fclose(vl.file);
  vl.file = nullptr;
  vl.is_open = false;
}

void StartRewrite(Rewrite* rewrite) {
  rewrite->out = DosOpen(VL_TEMP_FILE_NAME, "wb");
  if (rewrite->out == nullptr) {
    CloseDatabaseStream();
    FatalError(4, "Error Updating Database");
  }
}

void Put(Rewrite* rewrite, const void* bytes, std::size_t size_bytes) {
  if (rewrite->write_failed || size_bytes == 0)
    return;
  if (!DosWrite(rewrite->out, bytes, size_bytes))
    rewrite->write_failed = true;
}

void PutEntry(Rewrite* rewrite, const VLEntry& entry) {
  std::uint8_t bytes[VL_ENTRY_BYTES];
  EncodeEntry(entry, bytes);
  Put(rewrite, bytes, sizeof bytes);
}

// The 11 bytes of magic and versions, carried over, then the new count.
void PutHeader(Rewrite* rewrite, std::uint16_t new_count) {
  std::uint8_t header[VL_HEADER_BYTES];
  if (std::fseek(vl.file, 0, SEEK_SET) != 0 || std::fread(header, 1, 11, vl.file) != 11) {
    rewrite->read_short = true;
    return;
  }
  StoreLE16(header + 11, new_count);
  Put(rewrite, header, sizeof header);
}

// Copies size_bytes from the stream's position; fewer marks the rewrite short.
void CopyExactly(Rewrite* rewrite, std::FILE* from, std::uint64_t size_bytes) {
  static char block[kCopyBlockBytes];
  while (size_bytes > 0 && !rewrite->write_failed) {
    const std::size_t want =
        size_bytes > kCopyBlockBytes ? kCopyBlockBytes : static_cast<std::size_t>(size_bytes);
    const std::size_t got = std::fread(block, 1, want, from);
    Put(rewrite, block, got);
    size_bytes -= got;
    if (got < want) {
      rewrite->read_short = true;
      return;
    }
  }
}

// Copies the rest of the stream.
void CopyToEnd(Rewrite* rewrite, std::FILE* from) {
  static char block[kCopyBlockBytes];
  while (!rewrite->write_failed) {
    const std::size_t got = std::fread(block, 1, sizeof block, from);
    Put(rewrite, block, got);
    if (got < sizeof block) {
      if (std::ferror(from))
        rewrite->read_short = true;
      return;
    }
  }
}

// The entry index of the old file; a missing one marks the rewrite short.
VLEntry OldEntry(Rewrite* rewrite, std::uint16_t index) {
  VLLoadEntry(index);
  if (!vl.entry_whole)
    rewrite->read_short = true;
  return vl.entry;
}

void DeleteTemporary(std::FILE* out) {
  std::fclose(out);
  DosDelete(VL_TEMP_FILE_NAME);
}

// Puts the new file on disk and gives it the database's name. Answers false,
// with the database as it was and still open, when an old body could not be
// read; ends the program as vl_write.h says when a step of writing fails.
bool FinishRewrite(Rewrite* rewrite, std::uint16_t new_count) {
  if (rewrite->read_short) {
    DeleteTemporary(rewrite->out);
    vl.entry_index = VL_NO_ENTRY;
    return false;
  }
  if (!rewrite->write_failed && !DosFlushToDisk(rewrite->out))
    rewrite->write_failed = true;
  if (rewrite->write_failed) {
    DeleteTemporary(rewrite->out);
    CloseDatabaseStream();
    FatalError(4, "Error Updating Database");
  }
  const bool closed = std::fclose(rewrite->out) == 0;
  rewrite->out = nullptr;
  if (!closed) {
    DosDelete(VL_TEMP_FILE_NAME);
    CloseDatabaseStream();
    FatalError(4, "Error Updating Database");
  }
  CloseDatabaseStream();
  // The rename replaces the old file in one step; it is never deleted first.
  if (!DosRename(VL_TEMP_FILE_NAME, vl.db_name))
    FatalError(8, "Database has been corrupted");
  vl.record_count = new_count;
  vl.file = DosOpen(vl.db_name, "rb");
  if (vl.file == nullptr)
    FatalError(8, "Database has been corrupted");
  vl.is_open = true;
  vl.entry_index = VL_NO_ENTRY;
  return true;
}

VLEntry NewEntry(std::uint8_t kind, const char* name, const char* note) {
  VLEntry entry = {};
  for (std::size_t i = 0; name[i] != '\0'; ++i) {
    const char c = name[i];
    entry.name[i] = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  }
  entry.kind = kind;
  entry.note_length = static_cast<std::uint8_t>(std::strlen(note) + 1);
  return entry;
}

// The old end of the file, 1-based past the last byte: where a new body goes
// before the directory grows. Reads the last entry; 14 for an empty database.
std::uint64_t OldEnd(Rewrite* rewrite) {
  if (vl.record_count == 0)
    return VL_HEADER_BYTES + 1;
  const VLEntry last = OldEntry(rewrite, static_cast<std::uint16_t>(vl.record_count - 1));
  return static_cast<std::uint64_t>(last.note_offset) + last.note_length;
}

bool CanAdd(const char* name, const char* note, std::uint32_t size) {
  if (!vl.is_open || !IsRecordLimit(name, note) || vl.record_count >= VL_MAX_RECORDS)
    return false;
  // Positions in the new file must fit the 32-bit offsets; the last entry
  // tells where the old file ends.
  Rewrite probe;
  const std::uint64_t old_size_bytes = OldEnd(&probe) - 1;
  const std::uint64_t new_size_bytes =
      old_size_bytes + VL_ENTRY_BYTES + size + std::strlen(note) + 1;
  return !probe.read_short && new_size_bytes <= 0xFFFFFFFFull;
}

// Everything of an add up to the new record's body: header, directory with the
// new entry last, the old bodies.
void PutAddedDirectoryAndBodies(Rewrite* rewrite, const VLEntry& added_fields, std::uint32_t size) {
  const std::uint16_t old_count = vl.record_count;
  PutHeader(rewrite, static_cast<std::uint16_t>(old_count + 1));
  for (std::uint16_t i = 0; i < old_count && !rewrite->read_short; ++i) {
    VLEntry moved = OldEntry(rewrite, i);
    moved.data_offset += VL_ENTRY_BYTES;
    moved.note_offset += VL_ENTRY_BYTES;
    PutEntry(rewrite, moved);
  }
  VLEntry added = added_fields;
  added.data_offset = static_cast<std::uint32_t>(OldEnd(rewrite) + VL_ENTRY_BYTES);
  added.data_size = size;
  added.note_offset = added.data_offset + size;
  PutEntry(rewrite, added);
  if (old_count > 0 && !rewrite->read_short) {
    const VLEntry first = OldEntry(rewrite, 0);
    if (first.data_offset == 0 ||
        std::fseek(vl.file, static_cast<long>(first.data_offset - 1), SEEK_SET) != 0) {
      rewrite->read_short = true;
    } else {
      CopyToEnd(rewrite, vl.file);
    }
  }
}

}  // namespace

bool VLAdd(std::uint8_t kind, const char* name, const char* note, const void* data,
           std::uint32_t size) {
  if (!CanAdd(name, note, size))
    return false;
  Rewrite rewrite;
  StartRewrite(&rewrite);
  PutAddedDirectoryAndBodies(&rewrite, NewEntry(kind, name, note), size);
  Put(&rewrite, data, size);
  Put(&rewrite, note, std::strlen(note) + 1);
  return FinishRewrite(&rewrite, static_cast<std::uint16_t>(vl.record_count + 1));
}

bool VLAddFile(std::uint8_t kind, const char* name, const char* note, const char* path) {
  if (!vl.is_open)
    return false;
  std::uint32_t size = 0;
  if (!DosFileSize(path, &size) || !CanAdd(name, note, size))
    return false;
  std::FILE* source = DosOpen(path, "rb");
  if (source == nullptr)
    return false;
  Rewrite rewrite;
  StartRewrite(&rewrite);
  PutAddedDirectoryAndBodies(&rewrite, NewEntry(kind, name, note), size);
  // Exactly the size recorded: a file that shrank since it was examined would
  // leave the body shorter than its entry says, and the write is given up.
  CopyExactly(&rewrite, source, size);
  std::fclose(source);
  Put(&rewrite, note, std::strlen(note) + 1);
  return FinishRewrite(&rewrite, static_cast<std::uint16_t>(vl.record_count + 1));
}

bool VLDelete(std::uint16_t index) {
  if (!VLIsRecordIndex(index))
    return false;  // also: closed, or no records
  Rewrite rewrite;
  const VLEntry deleted = OldEntry(&rewrite, index);
  if (rewrite.read_short)
    return false;
  const std::uint32_t removed = VL_ENTRY_BYTES + deleted.data_size + deleted.note_length;
  StartRewrite(&rewrite);
  const std::uint16_t old_count = vl.record_count;
  PutHeader(&rewrite, static_cast<std::uint16_t>(old_count - 1));
  for (std::uint16_t i = 0; i < old_count && !rewrite.read_short; ++i) {
    if (i == index)
      continue;
    VLEntry moved = OldEntry(&rewrite, i);
    const std::uint32_t shift = i < index ? VL_ENTRY_BYTES : removed;
    moved.data_offset -= shift;
    moved.note_offset -= shift;
    PutEntry(&rewrite, moved);
  }
  for (std::uint16_t i = 0; i < old_count && !rewrite.read_short && !rewrite.write_failed; ++i) {
    if (i == index)
      continue;
    const VLEntry body = OldEntry(&rewrite, i);
    if (body.data_offset == 0 ||
        std::fseek(vl.file, static_cast<long>(body.data_offset - 1), SEEK_SET) != 0) {
      rewrite.read_short = true;
    } else {
      CopyExactly(&rewrite, vl.file, static_cast<std::uint64_t>(body.data_size) + body.note_length);
    }
  }
  return FinishRewrite(&rewrite, static_cast<std::uint16_t>(old_count - 1));
}
