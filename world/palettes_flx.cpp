#include "world/palettes_flx.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/little_endian.h"
namespace {

constexpr std::size_t kPaletteBytes = 768;
constexpr std::uint8_t kMaxComponent = 63;
// Far more than any palette archive; a bigger file is not read into memory.
constexpr std::uintmax_t kLargestArchiveBytes = 64u << 20;

__attribute__((format(printf, 2, 3))) bool Fail(std::string* error, const char* format, ...) {
  char text[200];
  std::va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  *error = text;
  return false;
}

bool SameIgnoringCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
           return lower(x) == lower(y);
         });
}

// The entry of directory called name whatever its case: the exact name when
// it is there, else the first such entry in name order; "" when none.
std::filesystem::path FindIgnoringCase(const std::filesystem::path& directory,
                                       const std::string& name) {
  std::error_code error;
  if (std::filesystem::exists(directory / name, error))
    return directory / name;
  std::vector<std::string> matches;
  for (std::filesystem::directory_iterator it(directory, error), end; !error && it != end;
       it.increment(error)) {
    const std::string candidate = it->path().filename().string();
    if (SameIgnoringCase(candidate, name))
      matches.push_back(candidate);
  }
  if (matches.empty())
    return {};
  return directory / *std::min_element(matches.begin(), matches.end());
}

}  // namespace

bool ReadFlexPalette(const std::uint8_t* bytes, std::size_t size_bytes, PaletteBytes* palette,
                     std::string* error) {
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
  if (count == 0)
    return Fail(error, "holds no entries, so no palette");
  // In 64 bits: a count near 2^32 must not wrap round to a small table.
  if (kFlexTableOffset + std::uint64_t{kFlexEntryBytes} * count > size_bytes) {
    return Fail(error, "claims %u entries, more than its %zu bytes can list",
                static_cast<unsigned>(count), size_bytes);
  }
  const std::uint32_t offset = LoadLE32(bytes + kFlexTableOffset);
  const std::uint32_t size = LoadLE32(bytes + kFlexTableOffset + 4);
  if (size == 0)
    return Fail(error, "has an empty entry 0 where the daylight palette belongs");
  if (offset >= size_bytes) {
    return Fail(error, "has entry 0 at byte %u, past the end of the file (%zu bytes)",
                static_cast<unsigned>(offset), size_bytes);
  }
  if (size < kPaletteBytes) {
    return Fail(error, "has an entry 0 of %u bytes, fewer than a palette's %zu",
                static_cast<unsigned>(size), kPaletteBytes);
  }
  if (std::uint64_t{offset} + size > size_bytes) {
    return Fail(error,
                "has an entry 0 of %u bytes from byte %u, past the end of the file (%zu bytes)",
                static_cast<unsigned>(size), static_cast<unsigned>(offset), size_bytes);
  }
  const std::uint8_t* entry = bytes + offset;
  for (std::size_t i = 0; i < kPaletteBytes; ++i) {
    if (entry[i] > kMaxComponent) {
      return Fail(error, "has no palette in entry 0: colour %zu has a component of %u, above %u",
                  i / 3, static_cast<unsigned>(entry[i]), static_cast<unsigned>(kMaxComponent));
    }
  }
  std::copy(entry, entry + kPaletteBytes, palette->begin());
  return true;
}

bool ReadFlexPaletteFile(const std::string& path, PaletteBytes* palette, std::string* error) {
  const std::string quoted = "'" + path + "'";
  std::error_code status;
  if (!std::filesystem::is_regular_file(path, status)) {
    *error =
        quoted + (std::filesystem::exists(path, status) ? " is not a file" : " does not exist");
    return false;
  }
  const std::uintmax_t size = std::filesystem::file_size(path, status);
  if (status || size > kLargestArchiveBytes) {
    *error = quoted + (status ? " cannot be examined" : " is far too large for a palette archive");
    return false;
  }
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  std::FILE* file = std::fopen(path.c_str(), "rb");
  const bool whole =
      file != nullptr && std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
  if (file != nullptr)
    std::fclose(file);
  if (!whole) {
    *error = quoted + " cannot be read";
    return false;
  }
  if (!ReadFlexPalette(bytes.data(), bytes.size(), palette, error)) {
    *error = quoted + " " + *error;
    return false;
  }
  return true;
}

std::string FindGamePalettes(const std::string& game_dir) {
  const std::filesystem::path statics = FindIgnoringCase(game_dir, "STATIC");
  if (statics.empty())
    return "";
  const std::filesystem::path palettes = FindIgnoringCase(statics, "PALETTES.FLX");
  return palettes.empty() ? "" : palettes.string();
}
