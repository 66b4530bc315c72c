#include "resdb/vl_write.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "common/fatal.h"
#include "platform/dosfs.h"
#include "resdb/vl_database.h"
#include "resdb/vl_format.h"

namespace {

constexpr std::uint32_t kCopyBlockBytes = 65536;
constexpr std::uint32_t kDeleteNone = 0x10000;  // above every index: no record is left out
constexpr long kUpdateLockWaitMs = 5000;

// The new database being written under the temporary name. A write failure
// is kept and acted on at the end, so that each step stays simple.
struct Rewrite {
  std::FILE* out = nullptr;
  bool write_failed = false;  // the temporary file did not take what was written
  bool read_short = false;    // the old database or the source ended early
};

// The old database as a writer found it: the header and the whole directory,
// checked against the file.
struct OldDatabase {
  std::uint8_t header[kVlHeaderBytes];
  std::vector<VLEntry> entries;
};

bool IsRecordLimit(const char* name, const char* note) {
  return std::strlen(name) <= kVlLongestName && std::strlen(note) <= kVlLongestNote;
}

void CloseDatabaseStream() {
  if (vl.file != nullptr)
    std::fclose(vl.file);
  vl.file = nullptr;
  vl.is_open = false;
}

// Reads the header and the directory of the open database and checks every
// record against the size of the file, in 64 bits. False for a damaged file:
// a directory longer than the file, a body (data and note) that starts inside
// the header or the directory or ends past the file, a note that does not
// follow its data, or two bodies that share a byte. Bytes that belong to no
// body are allowed; a rewrite leaves them out.
bool ReadOldDatabase(OldDatabase* old) {
  if (std::fseek(vl.file, 0, SEEK_END) != 0)
    return false;
  const long end = std::ftell(vl.file);
  if (end < 0 || std::fseek(vl.file, 0, SEEK_SET) != 0 ||
      std::fread(old->header, 1, kVlHeaderBytes, vl.file) != kVlHeaderBytes) {
    return false;
  }
  const std::uint64_t file_bytes = static_cast<std::uint64_t>(end);
  const std::uint16_t count = LoadLE16(old->header + 11);
  const std::uint64_t directory_end = kVlHeaderBytes + std::uint64_t{kVlEntryBytes} * count;
  if (count != vl.record_count || count > kVlMostRecords || directory_end > file_bytes)
    return false;
  std::vector<std::uint8_t> directory(std::size_t{kVlEntryBytes} * count);
  if (std::fread(directory.data(), 1, directory.size(), vl.file) != directory.size())
    return false;

  struct Span {
    std::uint64_t start, end;  // 0-based, end excluded
  };
  std::vector<Span> bodies;
  old->entries.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    VLEntry& entry = old->entries[i];
    DecodeEntry(&directory[kVlEntryBytes * i], &entry);
    const std::uint64_t start = std::uint64_t{entry.data_offset} - 1;
    const std::uint64_t end_bytes = start + entry.data_size + entry.note_length;
    if (entry.data_offset == 0 || start < directory_end || end_bytes > file_bytes ||
        entry.note_offset != std::uint64_t{entry.data_offset} + entry.data_size) {
      return false;
    }
    if (end_bytes > start)
      bodies.push_back({start, end_bytes});
  }
  std::sort(bodies.begin(), bodies.end(),
            [](const Span& a, const Span& b) { return a.start < b.start; });
  for (std::size_t i = 1; i < bodies.size(); ++i) {
    if (bodies[i].start < bodies[i - 1].end)
      return false;
  }
  return true;
}

// The directory of the new file: the old entries but the deleted one, then the
// added one if any, with their bodies laid end to end after the directory in
// that order. False when a position would not fit the 32-bit offsets.
bool PlanDirectory(const OldDatabase& old, std::uint32_t deleted, const VLEntry* added,
                   std::vector<VLEntry>* planned) {
  planned->clear();
  for (std::size_t i = 0; i < old.entries.size(); ++i) {
    if (i != deleted)
      planned->push_back(old.entries[i]);
  }
  if (added != nullptr)
    planned->push_back(*added);
  std::uint64_t position = kVlHeaderBytes + std::uint64_t{kVlEntryBytes} * planned->size() + 1;
  for (VLEntry& entry : *planned) {
    const std::uint64_t note_offset = position + entry.data_size;
    if (note_offset > 0xFFFFFFFFull)
      return false;
    entry.data_offset = static_cast<std::uint32_t>(position);
    entry.note_offset = static_cast<std::uint32_t>(note_offset);
    position = note_offset + entry.note_length;
  }
  return position - 1 <= 0xFFFFFFFFull;  // the file's size
}

[[noreturn]] void FailUpdate(std::int32_t code, const char* message) {
  DosUnlockForUpdate();
  FatalError(code, message);
}

// The update lock's take of a write ends with its answer.
bool EndUpdate(bool answer) {
  DosUnlockForUpdate();
  return answer;
}

enum class Found { kAsOpened, kReplaced, kUnusable };

// Takes the update lock, then makes sure that the stream the library holds is
// the database under its name now: another writer may have replaced the file
// since it was opened. A replaced one is opened afresh and its header read
// (kReplaced); one that is gone or no database is not written (kUnusable).
// Ends the program with code 4 when the lock cannot be had.
Found BeginUpdate() {
  if (!DosLockForUpdate(vl.db_name, kUpdateLockWaitMs)) {
    CloseDatabaseStream();
    FatalError(4, "Error Updating Database");
  }
  vl.entry_index = kVlNoEntry;  // the cache is not trusted across a rewrite
  if (DosIsFileOf(vl.file, vl.db_name))
    return Found::kAsOpened;
  std::FILE* now = DosOpen(vl.db_name, "rb");
  std::uint8_t header[kVlHeaderBytes];
  if (now == nullptr || std::fread(header, 1, sizeof header, now) != sizeof header ||
      std::memcmp(header, kVlMagic, kVlMagicBytes) != 0 || header[9] == 0) {
    if (now != nullptr)
      std::fclose(now);
    return Found::kUnusable;
  }
  std::fclose(vl.file);
  vl.file = now;
  vl.major_version = header[9];
  vl.minor_version = header[10];
  vl.record_count = LoadLE16(header + 11);
  return Found::kReplaced;
}

// The temporary file, new: one left by a writer that was killed (or anything
// else put under its name) is removed first, which only a holder of the update
// lock may do, and the file is then created where nothing is, so that nothing
// already there is ever written through.
void StartRewrite(Rewrite* rewrite) {
  DosDelete(kVlTempFileName);
  rewrite->out = DosOpen(kVlTempFileName, "wbx");
  if (rewrite->out == nullptr) {
    CloseDatabaseStream();
    FailUpdate(4, "Error Updating Database");
  }
}

void Put(Rewrite* rewrite, const void* bytes, std::size_t size_bytes) {
  if (rewrite->write_failed || size_bytes == 0)
    return;
  if (!DosWrite(rewrite->out, bytes, size_bytes))
    rewrite->write_failed = true;
}

// The 11 bytes of magic and versions, carried over, the new count, and the
// planned directory.
void PutHeaderAndDirectory(Rewrite* rewrite, const OldDatabase& old,
                           const std::vector<VLEntry>& planned) {
  std::uint8_t header[kVlHeaderBytes];
  std::memcpy(header, old.header, sizeof header);
  StoreLE16(header + 11, static_cast<std::uint16_t>(planned.size()));
  Put(rewrite, header, sizeof header);
  std::vector<std::uint8_t> directory(std::size_t{kVlEntryBytes} * planned.size());
  for (std::size_t i = 0; i < planned.size(); ++i)
    EncodeEntry(planned[i], &directory[kVlEntryBytes * i]);
  Put(rewrite, directory.data(), directory.size());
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

// Each old body but the deleted one, data and note, by its recorded size and
// in directory order.
void PutOldBodies(Rewrite* rewrite, const OldDatabase& old, std::uint32_t deleted) {
  for (std::size_t i = 0; i < old.entries.size(); ++i) {
    if (i == deleted)
      continue;
    if (rewrite->read_short || rewrite->write_failed)
      return;
    const VLEntry& entry = old.entries[i];
    if (std::fseek(vl.file, static_cast<long>(entry.data_offset - 1), SEEK_SET) != 0) {
      rewrite->read_short = true;
      return;
    }
    CopyExactly(rewrite, vl.file, std::uint64_t{entry.data_size} + entry.note_length);
  }
}

void DeleteTemporary(std::FILE* out) {
  std::fclose(out);
  DosDelete(kVlTempFileName);
}

// Puts the new file on disk and gives it the database's name. Answers false,
// with the database as it was and still open, when an old body could not be
// read; ends the program as vl_write.h says when a step of writing fails.
bool FinishRewrite(Rewrite* rewrite, std::uint16_t new_count) {
  if (rewrite->read_short) {
    DeleteTemporary(rewrite->out);
    vl.entry_index = kVlNoEntry;
    return false;
  }
  if (!rewrite->write_failed && !DosFlushToDisk(rewrite->out))
    rewrite->write_failed = true;
  if (rewrite->write_failed) {
    DeleteTemporary(rewrite->out);
    CloseDatabaseStream();
    FailUpdate(4, "Error Updating Database");
  }
  const bool closed = std::fclose(rewrite->out) == 0;
  rewrite->out = nullptr;
  if (!closed) {
    DosDelete(kVlTempFileName);
    CloseDatabaseStream();
    FailUpdate(4, "Error Updating Database");
  }
  CloseDatabaseStream();
  // The rename replaces the old file in one step; it is never deleted first.
  if (!DosRename(kVlTempFileName, vl.db_name))
    FailUpdate(8, "Database has been corrupted");
  vl.record_count = new_count;
  vl.file = DosOpen(vl.db_name, "rb");
  if (vl.file == nullptr)
    FailUpdate(8, "Database has been corrupted");
  vl.is_open = true;
  vl.entry_index = kVlNoEntry;
  return true;
}

VLEntry NewEntry(std::uint8_t kind, const char* name, const char* note, std::uint32_t size) {
  VLEntry entry = {};
  for (std::size_t i = 0; name[i] != '\0'; ++i) {
    const char c = name[i];
    entry.name[i] = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  }
  entry.kind = kind;
  entry.data_size = size;
  entry.note_length = static_cast<std::uint8_t>(std::strlen(note) + 1);
  return entry;
}

bool MayAdd(const char* name, const char* note) {
  return vl.is_open && IsRecordLimit(name, note) && vl.record_count < kVlMostRecords;
}

// What an add writes before the new record's body: the header, the directory
// with the new entry last, the old bodies. False, with nothing written, when
// the database is damaged or would grow past 4 GB.
bool PlanAdd(const VLEntry& added, OldDatabase* old, std::vector<VLEntry>* planned) {
  return vl.record_count < kVlMostRecords && ReadOldDatabase(old) &&
         PlanDirectory(*old, kDeleteNone, &added, planned);
}

}  // namespace

bool VLAdd(std::uint8_t kind, const char* name, const char* note, const void* data,
           std::uint32_t size) {
  if (!MayAdd(name, note))
    return false;
  OldDatabase old;
  std::vector<VLEntry> planned;
  if (BeginUpdate() == Found::kUnusable ||
      !PlanAdd(NewEntry(kind, name, note, size), &old, &planned)) {
    return EndUpdate(false);
  }
  Rewrite rewrite;
  StartRewrite(&rewrite);
  PutHeaderAndDirectory(&rewrite, old, planned);
  PutOldBodies(&rewrite, old, kDeleteNone);
  Put(&rewrite, data, size);
  Put(&rewrite, note, std::strlen(note) + 1);
  return EndUpdate(FinishRewrite(&rewrite, static_cast<std::uint16_t>(planned.size())));
}

bool VLAddFile(std::uint8_t kind, const char* name, const char* note, const char* path) {
  std::uint32_t size = 0;
  if (!MayAdd(name, note) || !DosFileSize(path, &size))
    return false;
  OldDatabase old;
  std::vector<VLEntry> planned;
  if (BeginUpdate() == Found::kUnusable ||
      !PlanAdd(NewEntry(kind, name, note, size), &old, &planned)) {
    return EndUpdate(false);
  }
  std::FILE* source = DosOpen(path, "rb");
  if (source == nullptr)
    return EndUpdate(false);
  Rewrite rewrite;
  StartRewrite(&rewrite);
  PutHeaderAndDirectory(&rewrite, old, planned);
  PutOldBodies(&rewrite, old, kDeleteNone);
  // Exactly the size recorded: a file that shrank since it was examined would
  // leave the body shorter than its entry says, and the write is given up.
  CopyExactly(&rewrite, source, size);
  std::fclose(source);
  Put(&rewrite, note, std::strlen(note) + 1);
  return EndUpdate(FinishRewrite(&rewrite, static_cast<std::uint16_t>(planned.size())));
}

bool VLDelete(std::uint16_t index) {
  if (!VLIsRecordIndex(index))
    return false;  // also: closed, or no records
  // An index means the record it had in the file that was open: in a file
  // that another writer has put in its place it may mean another one.
  OldDatabase old;
  std::vector<VLEntry> planned;
  if (BeginUpdate() != Found::kAsOpened || !ReadOldDatabase(&old) ||
      !PlanDirectory(old, index, nullptr, &planned)) {
    return EndUpdate(false);
  }
  Rewrite rewrite;
  StartRewrite(&rewrite);
  PutHeaderAndDirectory(&rewrite, old, planned);
  PutOldBodies(&rewrite, old, index);
  return EndUpdate(FinishRewrite(&rewrite, static_cast<std::uint16_t>(planned.size())));
}

void VLHoldUpdateLock(const char* name) {
  if (!DosLockForUpdate(name, kUpdateLockWaitMs))
    FatalError(4, "Error Updating Database");
}

void VLReleaseUpdateLock() {
  DosUnlockForUpdate();
}
