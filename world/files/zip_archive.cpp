/*
 * Reads the members of a ZIP archive from memory and, for Exult, writes one behind an 80-byte
 * title. Reading goes in stages: the archive is opened over the caller's bytes, its whole
 * directory is judged against the limits, and only then is each listed member inflated and its
 * length held against the stated size. A refusal at any stage leaves a clause in error and the
 * caller's vector as it was. Writing builds the archive in a libzip buffer, then moves its offsets
 * past the title. An Emscripten build passes reading to the stored-only reader and writes nothing.
 */
#include "world/files/zip_archive.h"

#include <strings.h>
#ifndef __EMSCRIPTEN__
#include <zip.h>
#endif

#include <algorithm>
#include <cassert>
#include <cstring>
#include <memory>
#include <set>

#include "platform/little_endian.h"
#include "world/files/game_folder.h"

using base::Fail;

namespace world {

namespace {

constexpr std::uint32_t kEndRecordSignature = 0x06054B50u;  // "PK\5\6"
constexpr std::size_t kEndRecordBytes = 22;
// The end record gives its comment's length in 16 bits, so the record starts at most this far
// before the last place it fits.
constexpr std::size_t kLongestComment = 65535;
constexpr std::size_t kLongestName = 64;

#ifndef __EMSCRIPTEN__
// Deflate gives at most about 1,032 bytes for each compressed byte; a size
// beyond that is a lie, whatever the member holds.
constexpr std::uint64_t kMostDeflateRatio = 1032;
// Room for very small members: 10 compressed bytes may claim up to 10 * 1032 + 64 = 10,384.
constexpr std::uint64_t kDeflateSlackBytes = 64;

// Discards rather than closes, so an archive dropped on an early return is freed without anything
// being written.
struct ArchiveCloser {
  void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct FileCloser {
  void operator()(zip_file_t* file) const { zip_fclose(file); }
};

std::string Lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}
#endif

}  // namespace

std::string MemberNameProblem(const std::string& name) {
  if (name.empty())
    return "has a member without a name";
  if (name.size() > kLongestName)
    return "has a member whose name is " + std::to_string(name.size()) + " characters long";
  for (char c : name) {
    // Bytes above 0x7F are refused whether char is signed (they are then negative, below 0x20) or
    // unsigned (above 0x7E).
    if (c < 0x20 || c > 0x7E || c == '\\' || c == ':')
      return "has a member '" + name + "' whose name holds a character no file of a game has";
  }
  if (name[0] == '/')
    return "has a member '" + name + "' with an absolute name";
  std::size_t slashes = 0, start = 0;
  // Takes the name apart at each slash: "map01/u7ireg00" gives "map01" and "u7ireg00" with slashes
  // at 1, and passes. A doubled or final slash gives an empty part and is refused, so folder
  // entries must be passed over before this is called.
  for (;;) {
    const std::size_t end = name.find('/', start);
    const std::string part = name.substr(start, end == std::string::npos ? end : end - start);
    if (part == ".." || part == "." || part.empty())
      return "has a member '" + name + "' whose name leads out of its folder or nowhere";
    if (end == std::string::npos)
      break;
    ++slashes;
    start = end + 1;
  }
  if (slashes > 1)
    return "has a member '" + name + "' in folders deeper than a map's";
  return "";
}

bool LooksLikeZip(const std::uint8_t* bytes, std::size_t size_bytes) {
  if (size_bytes < kEndRecordBytes)
    return false;
  const std::size_t first = size_bytes - kEndRecordBytes;
  const std::size_t last = first > kLongestComment ? first - kLongestComment : 0;
  // Goes backwards from the last offset where a whole end record fits down to last, both included:
  // 100 bytes are tried from 78 to 0. The decrement inside the test lets offset 0 be tried without
  // an unsigned index running below it. A match rests on the signature alone.
  for (std::size_t at = first + 1; at-- > last;) {
    if (LoadLE32(bytes + at) == kEndRecordSignature)
      return true;
  }
  return false;
}

#ifdef __EMSCRIPTEN__
// The browser's build of the renderer has no libzip: the page inflates an
// archive's deflated members before handing it over (web/zip_inflate.js).
bool ReadZipMembers(const std::uint8_t* bytes, std::size_t size_bytes, const ZipLimits& limits,
                    std::vector<ZipMember>* members, std::string* error) {
  return ReadStoredZipMembers(bytes, size_bytes, limits, members, error);
}

std::string ExultZipBytes(const std::string&,
                          const std::vector<std::pair<std::string, std::string>>&) {
  return "";  // nothing in the page writes an archive
}
#else
namespace {

// A member judged fit to read: its index in the archive, name and size.
struct ZipEntry {
  zip_uint64_t index;
  std::string name;
  std::uint64_t size;
};

// The archive reads straight from bytes, which are neither copied nor owned (the 0 passed for
// freep), so they must outlive the returned pointer. Null means that error has been set.
std::unique_ptr<zip_t, ArchiveCloser> OpenArchive(const std::uint8_t* bytes, std::size_t size_bytes,
                                                  std::string* error) {
  zip_error_t zip_error;
  zip_error_init(&zip_error);
  zip_source_t* source = zip_source_buffer_create(bytes, size_bytes, 0, &zip_error);
  if (source == nullptr) {
    *error = std::string("cannot be read as a ZIP archive: ") + zip_error_strerror(&zip_error);
    zip_error_fini(&zip_error);
    return nullptr;
  }
  std::unique_ptr<zip_t, ArchiveCloser> archive(
      zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &zip_error));
  if (!archive) {
    // A failed open leaves the source with the caller; after a successful one the archive owns it
    // and frees it.
    zip_source_free(source);
    *error = std::string("is a damaged ZIP archive: ") + zip_error_strerror(&zip_error);
  }
  zip_error_fini(&zip_error);
  return archive;
}

// Judges a member's entry (not a folder) by its method and its sizes, against
// its compressed bytes and the limits; total_bytes counts the members judged.
bool JudgeEntry(const zip_stat_t& stat, const ZipLimits& limits, std::uint64_t* total_bytes,
                std::string* error) {
  const char* about = stat.name;
  // The encryption field counts only when its valid bit is set. ListEntries has already made sure
  // of the other fields used here.
  if ((stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && stat.encryption_method != ZIP_EM_NONE)
    return Fail(error, "has a member '%s' that is encrypted", about);
  if (stat.comp_method != ZIP_CM_STORE && stat.comp_method != ZIP_CM_DEFLATE)
    return Fail(error, "has a member '%s' compressed by method %d, neither stored nor deflated",
                about, static_cast<int>(stat.comp_method));
  // A stored member can give no more than its own bytes, a deflated one no more than the ratio
  // allows. This uses the directory's figures alone, so an impossible size is refused before any
  // memory is set aside for it.
  const std::uint64_t most_from_compressed =
      stat.comp_method == ZIP_CM_STORE ? stat.comp_size
                                       : stat.comp_size * kMostDeflateRatio + kDeflateSlackBytes;
  if (stat.size > most_from_compressed) {
    return Fail(error,
                "has a member '%s' that claims %llu bytes from %llu compressed ones, more "
                "than they can give",
                about, static_cast<unsigned long long>(stat.size),
                static_cast<unsigned long long>(stat.comp_size));
  }
  if (stat.size > limits.largest_member_bytes) {
    return Fail(error, "has a member '%s' of %llu bytes, more than the %llu a game's file takes",
                about, static_cast<unsigned long long>(stat.size),
                static_cast<unsigned long long>(limits.largest_member_bytes));
  }
  *total_bytes += stat.size;
  // Checked after each addition, so the message can name the member that crosses the bound.
  if (*total_bytes > limits.most_total_bytes) {
    return Fail(error, "holds more than the %llu bytes in all %s (at '%s')",
                static_cast<unsigned long long>(limits.most_total_bytes),
                limits.total_bound.c_str(), about);
  }
  return true;
}

// Every entry is judged before any is read: names, methods, and sizes
// against their compressed bytes and against the limits.
bool ListEntries(zip_t* archive, const ZipLimits& limits, std::vector<ZipEntry>* entries,
                 std::string* error) {
  const zip_int64_t count = zip_get_num_entries(archive, 0);
  // The count includes folder entries, though they are left out of the list later.
  if (count < 0 || static_cast<std::uint64_t>(count) > limits.most_members) {
    return Fail(error, "is a ZIP archive of %lld members, more than the %llu a game's files take",
                static_cast<long long>(count),
                static_cast<unsigned long long>(limits.most_members));
  }
  std::set<std::string> names;
  std::uint64_t total_bytes = 0;
  for (zip_int64_t i = 0; i < count; ++i) {
    const zip_uint64_t index = static_cast<zip_uint64_t>(i);
    zip_stat_t stat;
    zip_stat_init(&stat);
    // The raw flag gives the name's bytes as stored, without conversion, so the name check sees
    // what the archive holds. libzip marks in valid which fields it filled in; all four are needed
    // before any is used.
    if (zip_stat_index(archive, index, ZIP_FL_ENC_RAW, &stat) != 0 ||
        (stat.valid &
         (ZIP_STAT_NAME | ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD)) !=
            (ZIP_STAT_NAME | ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD)) {
      return Fail(error, "has a member %lld whose entry cannot be read", static_cast<long long>(i));
    }
    const std::string name = stat.name;
    // Must come before the name check, which would refuse the empty part after the final slash. A
    // name ending in a slash that claims bytes is no folder, and is refused there.
    if (!name.empty() && name.back() == '/' && stat.size == 0)
      continue;  // a folder
    const std::string problem = MemberNameProblem(name);
    if (!problem.empty()) {
      *error = problem;
      return false;
    }
    // The set holds lower-case names, so "NPC.DAT" and "npc.dat" clash, while the list keeps the
    // spelling as stored.
    if (!names.insert(Lower(name)).second) {
      *error = "has two members called '" + name + "' (case aside)";
      return false;
    }
    if (!JudgeEntry(stat, limits, &total_bytes, error))
      return false;
    // The archive's own index is kept, since passed-over folders make positions in this list
    // differ from it.
    entries->push_back(ZipEntry{index, name, stat.size});
  }
  return true;
}

// A size may still lie low or high: the bytes grow only as they inflate,
// and must end where the size says.
bool ReadMember(zip_t* archive, const ZipEntry& entry, ZipMember* member, std::string* error) {
  constexpr std::size_t kReadBytes = 1 << 20;
  const char* about = entry.name.c_str();
  std::unique_ptr<zip_file_t, FileCloser> file(zip_fopen_index(archive, entry.index, 0));
  if (!file) {
    return Fail(error, "has a member '%s' that cannot be opened: %s", about, zip_strerror(archive));
  }
  member->name = entry.name;
  for (;;) {
    const std::size_t at = member->bytes.size();
    // Asks for one byte more than is still due, so that surplus data shows itself. For a size of 5
    // the first read wants 6 and gets 5, the next wants 1 and gets 0, which ends the loop. The
    // subtraction cannot wrap, because the check below stops once there are more bytes than
    // entry.size.
    const std::size_t want =
        static_cast<std::size_t>(std::min<std::uint64_t>(entry.size - at + 1, kReadBytes));
    member->bytes.resize(at + want);
    const zip_int64_t got = zip_fread(file.get(), member->bytes.data() + at, want);
    if (got < 0)
      return Fail(error, "has a damaged member '%s': %s", about, zip_file_strerror(file.get()));
    // Cuts the buffer back to what was really read, so its size is the next read's offset.
    member->bytes.resize(at + static_cast<std::size_t>(got));
    if (member->bytes.size() > entry.size)
      return Fail(error, "has a damaged member '%s': more bytes than its size says", about);
    if (got == 0)
      break;
  }
  if (member->bytes.size() != entry.size) {
    return Fail(error, "has a member '%s' cut short: %zu of its %llu bytes", about,
                member->bytes.size(), static_cast<unsigned long long>(entry.size));
  }
  return true;
}

}  // namespace

bool ReadZipMembers(const std::uint8_t* bytes, std::size_t size_bytes, const ZipLimits& limits,
                    std::vector<ZipMember>* members, std::string* error) {
  const std::unique_ptr<zip_t, ArchiveCloser> archive = OpenArchive(bytes, size_bytes, error);
  std::vector<ZipEntry> entries;
  if (!archive || !ListEntries(archive.get(), limits, &entries, error))
    return false;
  // Members gather here and are handed over only when all have been read, so a damaged last one
  // does not leave the caller with half an archive.
  std::vector<ZipMember> read(entries.size());
  for (std::size_t e = 0; e < entries.size(); ++e) {
    if (!ReadMember(archive.get(), entries[e], &read[e], error))
      return false;
  }
  *members = std::move(read);
  return true;
}

namespace {

// Counts every offset of a ZIP archive written from its first byte as if
// shift bytes came before it: those of the central directory's entries and
// the directory's own in the end record (the archive has no comment).
void ShiftZipOffsets(std::string* zip, std::uint32_t shift) {
  auto* bytes = reinterpret_cast<std::uint8_t*>(&(*zip)[0]);
  // Without a comment, the end record is exactly the last 22 bytes.
  const std::size_t end_record = zip->size() - 22;
  assert(LoadLE32(bytes + end_record) == 0x06054B50u);
  const std::uint32_t directory = LoadLE32(bytes + end_record + 16);
  const unsigned entries = LoadLE16(bytes + end_record + 10);
  // The title is not yet in front, so the old, unshifted offset is the one that finds the
  // directory in this buffer.
  std::size_t at = directory;
  for (unsigned e = 0; e < entries; ++e) {
    assert(LoadLE32(bytes + at) == 0x02014B50u);
    // Field 42 is where the member's local header starts: with a shift of 80, the first member's 0
    // becomes 80.
    StoreLE32(bytes + at + 42, LoadLE32(bytes + at + 42) + shift);
    // An entry is 46 fixed bytes, then its name, extra field and comment, whose lengths stand at
    // 28, 30 and 32.
    at += 46u + LoadLE16(bytes + at + 28) + LoadLE16(bytes + at + 30) + LoadLE16(bytes + at + 32);
  }
  StoreLE32(bytes + end_record + 16, directory + shift);
}

}  // namespace

std::string ExultZipBytes(const std::string& title,
                          const std::vector<std::pair<std::string, std::string>>& files) {
  constexpr std::size_t kTitleBytes = 0x50;
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
  assert(buffer != nullptr);
  // Closing the archive drops its hold on the buffer; this second reference keeps the written
  // bytes alive until the zip_source_free near the end.
  zip_source_keep(buffer);  // read back once the archive is closed
  std::unique_ptr<zip_t, ArchiveCloser> archive(zip_open_from_source(buffer, ZIP_TRUNCATE, &error));
  assert(archive);
  for (const auto& file : files) {
    // Only points at the file's bytes: libzip reads them when the archive is closed, so files must
    // stay unchanged until then.
    zip_source_t* data =
        zip_source_buffer(archive.get(), file.second.data(), file.second.size(), 0);
    const zip_int64_t index =
        zip_file_add(archive.get(), file.first.c_str(), data, ZIP_FL_ENC_UTF_8);
    assert(index >= 0 && "a name given twice");
    if (index < 0) {
      zip_source_free(data);  // the archive took no hold of it
      continue;
    }
    zip_set_file_compression(archive.get(), static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 9);
    // Fixed times, so that the same files make the same archive.
    zip_file_set_dostime(archive.get(), static_cast<zip_uint64_t>(index), 0, 0x21, 0);
  }
  // Compression and writing happen here. The pointer is released first because zip_close frees the
  // archive when it succeeds, and ArchiveCloser must not discard it again.
  const bool closed = zip_close(archive.release()) == 0;
  assert(closed);
  (void)closed;
  std::string zip;
  zip_stat_t stat;
  if (zip_source_stat(buffer, &stat) == 0 && zip_source_open(buffer) == 0) {
    zip.resize(static_cast<std::size_t>(stat.size));
    const zip_int64_t got = zip_source_read(buffer, &zip[0], zip.size());
    zip.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    zip_source_close(buffer);
  }
  zip_source_free(buffer);
  zip_error_fini(&error);
  if (zip.empty()) {
    // libzip writes nothing for an archive without members: its end record alone.
    zip = std::string("PK\5\6", 4) + std::string(18, '\0');
  }
  // Must come before the title is joined on, as the offsets are looked up from the archive's first
  // byte.
  ShiftZipOffsets(&zip, kTitleBytes);
  // At most 79 characters are kept, so the title field ends in at least one zero byte: "Demo" is
  // followed by 76 of them.
  std::string out = title.substr(0, kTitleBytes - 1);
  out.resize(kTitleBytes, '\0');
  return out + zip;
}
#endif  // __EMSCRIPTEN__

}  // namespace world
