/*
 * Reads the entry table of a Flex archive and checks it against the archive's length, so that
 * callers can take slices by offset and size. ReadSeparateFlexEntries adds a check of the total to
 * ReadFlexEntries, and ReadFlexOfFiles builds on that to part each entry into a name and a file.
 * Entries are positions in the caller's bytes, not copies. Error messages are phrases without a
 * subject, for the caller to put a file's name before.
 */
#include "world/files/flex.h"

#include "base/error_text.h"
#include "platform/little_endian.h"
#include "world/files/formats.h"

using base::Fail;

namespace world {

namespace {

constexpr std::size_t kFlexFileNameBytes = 13;

}  // namespace

bool ReadFlexEntries(const std::uint8_t* bytes, std::size_t size_bytes,
                     std::vector<FlexEntry>* entries, std::string* error) {
  if (size_bytes < kFlexTableOffset) {
    return Fail(error, "is too short for a Flex archive (%zu bytes; its header alone is %zu)",
                size_bytes, kFlexTableOffset);
  }
  const std::uint32_t magic = LoadLE32(bytes + kFlexMagicOffset);
  if (magic != kFlexMagic) {
    return Fail(error, "is not a Flex archive (the magic at 0x50 is 0x%08X, not 0x%08X)",
                static_cast<unsigned>(magic), static_cast<unsigned>(kFlexMagic));
  }
  const std::uint32_t count = LoadLE32(bytes + kFlexCountOffset);
  // Reckoned in 64 bits, so that a huge count cannot wrap, and judged before the table is
  // allocated. 200 bytes can list 9 entries: 128 + 9 x 8.
  if (kFlexTableOffset + std::uint64_t{kFlexEntryBytes} * count > size_bytes) {
    return Fail(error, "claims %u entries, more than its %zu bytes can list",
                static_cast<unsigned>(count), size_bytes);
  }
  // Empty entries keep their place, so an index here is the entry's number in the archive.
  entries->assign(count, FlexEntry{});
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint8_t* at = bytes + kFlexTableOffset + kFlexEntryBytes * i;
    const std::uint32_t offset = LoadLE32(at);
    const std::uint32_t size = LoadLE32(at + 4);
    if (size == 0)
      continue;
    // In 32 bits, offset 0xFFFFFFFF and size 2 would wrap to 1 and pass.
    if (std::uint64_t{offset} + size > size_bytes) {
      return Fail(error,
                  "has entry %u of %u bytes from byte %u, past the end of the file (%zu bytes)",
                  static_cast<unsigned>(i), static_cast<unsigned>(size),
                  static_cast<unsigned>(offset), size_bytes);
    }
    (*entries)[i] = FlexEntry{offset, size};
  }
  return true;
}

bool ReadSeparateFlexEntries(const std::uint8_t* bytes, std::size_t size_bytes,
                             std::vector<FlexEntry>* entries, std::string* error) {
  if (!ReadFlexEntries(bytes, size_bytes, entries, error))
    return false;
  std::uint64_t total = 0;
  for (const FlexEntry& entry : *entries)
    total += entry.size;
  // In 1,000 bytes, two entries of 600 bytes from byte 128 each fit, but their 1,200 together are
  // refused.
  if (total > size_bytes) {
    return Fail(error, "has entries of %llu bytes in all, more than its %zu bytes: they overlap",
                static_cast<unsigned long long>(total), size_bytes);
  }
  return true;
}

bool IsFlex(const std::uint8_t* bytes, std::size_t size_bytes) {
  return size_bytes >= kFlexTableOffset && LoadLE32(bytes + kFlexMagicOffset) == kFlexMagic;
}

int FlexVersion(const std::uint8_t* bytes, std::size_t size_bytes) {
  if (size_bytes < kFlexTableOffset)
    return 0;
  const std::uint32_t word = LoadLE32(bytes + kFlexVersionOffset);
  // The game's own 0xCC has no 0xCC00 base and gives 0; 0xCC01 gives 1.
  return (word & ~0xFFu) == kExultFlexVersionBase ? static_cast<int>(word & 0xFF) : 0;
}

bool ReadFlexOfFiles(const std::uint8_t* bytes, std::size_t size_bytes,
                     std::vector<NamedFlexEntry>* files, std::string* error) {
  std::vector<FlexEntry> entries;
  if (!ReadSeparateFlexEntries(bytes, size_bytes, &entries, error))
    return false;
  files->clear();
  for (std::size_t e = 0; e < entries.size(); ++e) {
    const FlexEntry& entry = entries[e];
    if (entry.size == 0)
      continue;
    // An entry of just 13 bytes passes, as a file with no bytes.
    if (entry.size < kFlexFileNameBytes) {
      return Fail(error, "has entry %zu of %u bytes, too short for the 13-byte name of a file", e,
                  static_cast<unsigned>(entry.size));
    }
    const char* name = reinterpret_cast<const char*>(bytes + entry.offset);
    std::size_t length = 0;
    // A name that fills all 13 bytes has no zero to end it, so the count ends it.
    while (length < kFlexFileNameBytes && name[length] != '\0')
      ++length;
    if (length > 0 && name[length - 1] == '.')
      --length;
    NamedFlexEntry file;
    file.name.assign(name, length);
    file.entry = FlexEntry{entry.offset + static_cast<std::uint32_t>(kFlexFileNameBytes),
                           entry.size - static_cast<std::uint32_t>(kFlexFileNameBytes)};
    files->push_back(std::move(file));
  }
  return true;
}

}  // namespace world
