// A ZIP archive whose members are stored, read without libzip: the browser's
// module has none, and the page inflates deflated members before handing an
// archive over (web/zip_inflate.js). The same refusals as ReadZipMembers.
#include <array>
#include <set>

#include "base/error_text.h"
#include "platform/little_endian.h"
#include "world/files/zip_archive.h"

using base::Fail;

namespace world {

namespace {

constexpr std::uint32_t kEndRecordSignature = 0x06054B50u;
constexpr std::uint32_t kDirectorySignature = 0x02014B50u;
constexpr std::uint32_t kLocalSignature = 0x04034B50u;
constexpr std::size_t kEndRecordBytes = 22;
constexpr std::size_t kDirectoryEntryBytes = 46;
constexpr std::size_t kLocalHeaderBytes = 30;
constexpr std::size_t kLongestComment = 65535;
constexpr std::uint32_t kZip64Size = 0xFFFFFFFFu;
constexpr unsigned kStored = 0, kDeflated = 8;
// Deflate gives at most about 1,032 bytes for each compressed byte.
constexpr std::uint64_t kMostDeflateRatio = 1032;
constexpr std::uint64_t kDeflateSlackBytes = 64;

std::uint32_t Crc32(const std::uint8_t* bytes, std::size_t size_bytes) {
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k)
        c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < size_bytes; ++i)
    crc = table[(crc ^ bytes[i]) & 0xFF] ^ (crc >> 8);
  return crc ^ 0xFFFFFFFFu;
}

std::string Lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// Where the central directory lies, and how many members it lists.
struct Directory {
  std::uint64_t start = 0;  // its first entry
  std::uint64_t end = 0;    // where the end record begins
  std::uint64_t count = 0;
  // How far the archive's offsets are from the file's, past data before it.
  std::uint64_t shift = 0;
};

bool FindDirectory(const std::uint8_t* bytes, std::size_t size_bytes, const ZipLimits& limits,
                   Directory* directory, std::string* error) {
  // The last end record in the last 64 KB.
  std::size_t end = size_bytes;
  if (size_bytes >= kEndRecordBytes) {
    const std::size_t first = size_bytes - kEndRecordBytes;
    const std::size_t last = first > kLongestComment ? first - kLongestComment : 0;
    for (std::size_t at = first + 1; at-- > last;) {
      if (LoadLE32(bytes + at) == kEndRecordSignature) {
        end = at;
        break;
      }
    }
  }
  if (end == size_bytes)
    return Fail(error, "is a damaged ZIP archive: it has no end record");
  const std::uint8_t* record = bytes + end;
  const std::uint64_t count = LoadLE16(record + 10);
  const std::uint64_t directory_bytes = LoadLE32(record + 12);
  const std::uint64_t stated_directory = LoadLE32(record + 16);
  if (LoadLE16(record + 4) != 0 || LoadLE16(record + 6) != 0 || count != LoadLE16(record + 8))
    return Fail(error, "is a damaged ZIP archive: it spans several disks");
  if (count == 0xFFFF || directory_bytes == kZip64Size || stated_directory == kZip64Size)
    return Fail(error, "is a ZIP archive in the zip64 form, which no game's files take");
  if (count > limits.most_members) {
    return Fail(error, "is a ZIP archive of %llu members, more than the %llu a game's files take",
                static_cast<unsigned long long>(count),
                static_cast<unsigned long long>(limits.most_members));
  }
  if (directory_bytes > end)
    return Fail(error, "is a damaged ZIP archive: its directory is larger than the file");
  // Data may come before the archive (Exult's title): the directory ends
  // where the end record begins, wherever its offset says it starts.
  directory->end = end;
  directory->start = end - directory_bytes;
  if (directory->start < stated_directory)
    return Fail(error, "is a damaged ZIP archive: its directory is not where it says");
  directory->shift = directory->start - stated_directory;
  directory->count = count;
  return true;
}

// A member to read: its name, where its bytes begin, its size and CRC.
struct StoredEntry {
  std::string name;
  std::uint64_t data = 0, size = 0;
  std::uint32_t crc = 0;
};

// Judges a member (not a folder) by its method and its sizes, against its
// compressed bytes and the limits (total_bytes counts the members judged),
// and finds its bytes past its local header.
bool JudgeEntry(const std::uint8_t* bytes, const Directory& directory, const std::uint8_t* e,
                const ZipLimits& limits, std::uint64_t* total_bytes, StoredEntry* entry,
                std::string* error) {
  const unsigned flags = LoadLE16(e + 8), method = LoadLE16(e + 10);
  const std::uint64_t compressed = LoadLE32(e + 20), size = LoadLE32(e + 24);
  const std::uint64_t local = LoadLE32(e + 42) + directory.shift;
  const char* about = entry->name.c_str();
  if (flags & 1)
    return Fail(error, "has a member '%s' that is encrypted", about);
  if (method != kStored && method != kDeflated)
    return Fail(error, "has a member '%s' compressed by method %u, neither stored nor deflated",
                about, method);
  if (compressed == kZip64Size || size == kZip64Size)
    return Fail(error, "is a ZIP archive in the zip64 form, which no game's files take");
  const std::uint64_t most_from_compressed =
      method == kStored ? compressed : compressed * kMostDeflateRatio + kDeflateSlackBytes;
  if (size > most_from_compressed) {
    return Fail(error,
                "has a member '%s' that claims %llu bytes from %llu compressed ones, more "
                "than they can give",
                about, static_cast<unsigned long long>(size),
                static_cast<unsigned long long>(compressed));
  }
  if (size > limits.largest_member_bytes) {
    return Fail(error, "has a member '%s' of %llu bytes, more than the %llu a game's file takes",
                about, static_cast<unsigned long long>(size),
                static_cast<unsigned long long>(limits.largest_member_bytes));
  }
  *total_bytes += size;
  if (*total_bytes > limits.most_total_bytes) {
    return Fail(error, "holds more than the %llu bytes in all that a game's files take (at '%s')",
                static_cast<unsigned long long>(limits.most_total_bytes), about);
  }
  // The page inflates every deflated member it can: one left is damaged.
  if (method == kDeflated)
    return Fail(error, "has a damaged member '%s': it cannot be inflated", about);
  if (local + kLocalHeaderBytes > directory.start || LoadLE32(bytes + local) != kLocalSignature)
    return Fail(error, "has a damaged member '%s': its header is missing", about);
  const std::uint64_t data =
      local + kLocalHeaderBytes + LoadLE16(bytes + local + 26) + LoadLE16(bytes + local + 28);
  if (data + size > directory.start)
    return Fail(error, "has a member '%s' cut short: it runs past the archive's end", about);
  entry->data = data;
  entry->size = size;
  entry->crc = LoadLE32(e + 16);
  return true;
}

// Every entry is judged before any is read: names, methods, and sizes
// against their compressed bytes and against the limits.
bool ListEntries(const std::uint8_t* bytes, const Directory& directory, const ZipLimits& limits,
                 std::vector<StoredEntry>* entries, std::string* error) {
  std::set<std::string> names;
  std::uint64_t total_bytes = 0;
  std::uint64_t at = directory.start;
  for (std::uint64_t i = 0; i < directory.count; ++i) {
    if (at + kDirectoryEntryBytes > directory.end || LoadLE32(bytes + at) != kDirectorySignature)
      return Fail(error, "has a member %llu whose entry cannot be read",
                  static_cast<unsigned long long>(i));
    const std::uint8_t* e = bytes + at;
    const std::uint64_t size = LoadLE32(e + 24);
    const std::size_t name_bytes = LoadLE16(e + 28);
    const std::uint64_t next =
        at + kDirectoryEntryBytes + name_bytes + LoadLE16(e + 30) + LoadLE16(e + 32);
    if (next > directory.end)
      return Fail(error, "has a member %llu whose entry cannot be read",
                  static_cast<unsigned long long>(i));
    StoredEntry entry;
    entry.name.assign(reinterpret_cast<const char*>(e + kDirectoryEntryBytes), name_bytes);
    at = next;
    if (!entry.name.empty() && entry.name.back() == '/' && size == 0)
      continue;  // a folder
    const std::string problem = MemberNameProblem(entry.name);
    if (!problem.empty()) {
      *error = problem;
      return false;
    }
    if (!names.insert(Lower(entry.name)).second) {
      *error = "has two members called '" + entry.name + "' (case aside)";
      return false;
    }
    if (!JudgeEntry(bytes, directory, e, limits, &total_bytes, &entry, error))
      return false;
    entries->push_back(std::move(entry));
  }
  return true;
}

}  // namespace

bool ReadStoredZipMembers(const std::uint8_t* bytes, std::size_t size_bytes,
                          const ZipLimits& limits, std::vector<ZipMember>* members,
                          std::string* error) {
  Directory directory;
  std::vector<StoredEntry> entries;
  if (!FindDirectory(bytes, size_bytes, limits, &directory, error) ||
      !ListEntries(bytes, directory, limits, &entries, error))
    return false;
  std::vector<ZipMember> read;
  for (const StoredEntry& entry : entries) {
    const std::uint8_t* from = bytes + entry.data;
    if (Crc32(from, static_cast<std::size_t>(entry.size)) != entry.crc)
      return Fail(error, "has a damaged member '%s': its bytes do not match their CRC",
                  entry.name.c_str());
    read.push_back(ZipMember{entry.name, std::vector<std::uint8_t>(from, from + entry.size)});
  }
  *members = std::move(read);
  return true;
}

}  // namespace world
