#include "world/files/save_details.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <system_error>
#include <vector>

#include "world/files/game_data.h"
#include "world/files/game_folder.h"

namespace world {
namespace {

// A saved game's file read whole for its title, as its loaders bound it.
constexpr std::uint64_t kLargestSaveBytes = std::uint64_t{512} << 20;
constexpr std::size_t kTitleBytes = 80;
constexpr std::size_t kZipEndRecordBytes = 22;
constexpr std::size_t kLongestZipComment = 65535;
// SAVEINFO.DAT's fields: the real time (minute, hour, day, month, then the
// year in two bytes), the game's (minute, hour, then the day in two bytes),
// the number of saves in two, the party's size, a spare byte, and the real
// time's second at byte 14.
constexpr std::size_t kSaveInfoBytes = 15;
constexpr std::size_t kSecondAt = 14;

// Bytes up to the first zero as printable ASCII, trimmed.
std::string TitleText(const std::uint8_t* bytes, std::size_t size) {
  std::string title;
  for (std::size_t i = 0; i < size && bytes[i] != 0; ++i)
    title += bytes[i] >= 0x20 && bytes[i] < 0x7F ? static_cast<char>(bytes[i]) : '?';
  const std::size_t first = title.find_first_not_of(' ');
  if (first == std::string::npos)
    return "";
  return title.substr(first, title.find_last_not_of(' ') - first + 1);
}

// A ZIP archive's comment, from the end record in its last 64 KB: where
// Exult names a save it wrote as a ZIP alone.
std::string ZipComment(const std::vector<std::uint8_t>& bytes) {
  if (bytes.size() < kZipEndRecordBytes)
    return "";
  const std::size_t lowest = bytes.size() > kLongestZipComment + kZipEndRecordBytes
                                 ? bytes.size() - kLongestZipComment - kZipEndRecordBytes
                                 : 0;
  for (std::size_t at = bytes.size() - kZipEndRecordBytes + 1; at-- > lowest;) {
    if (bytes[at] == 0x50 && bytes[at + 1] == 0x4b && bytes[at + 2] == 5 && bytes[at + 3] == 6) {
      const std::size_t length = bytes[at + 20] | (bytes[at + 21] << 8);
      if (at + kZipEndRecordBytes + length == bytes.size())
        return TitleText(bytes.data() + at + kZipEndRecordBytes, length);
    }
  }
  return "";
}

}  // namespace

bool ReadSaveDetails(const std::string& path, SaveDetails* details, std::string* error) {
  *details = SaveDetails();
  std::error_code folder_error;
  if (!std::filesystem::is_directory(path, folder_error)) {
    std::vector<std::uint8_t> bytes;
    if (!ReadWholeFile(path, kLargestSaveBytes, &bytes, error))
      return false;
    const bool zip_alone = bytes.size() >= 4 && bytes[0] == 'P' && bytes[1] == 'K';
    details->title = zip_alone ? ZipComment(bytes)
                               : TitleText(bytes.data(), std::min(bytes.size(), kTitleBytes));
  }
  GameData data;
  if (!ReadGameData(FolderNames(), path, &data, error))
    return false;
  const GameDataFile* info = FindGameDataFile(data, "SAVEINFO.DAT");
  if (info == nullptr || info->bytes.size() < kSaveInfoBytes)
    return true;
  const std::vector<std::uint8_t>& b = info->bytes;
  details->game_minute = b[6];
  details->game_hour = b[7];
  details->game_day = b[8] | (b[9] << 8);
  // A time that is no date is left out rather than shown.
  if (b[3] < 1 || b[3] > 12 || b[2] < 1 || b[2] > 31 || b[1] > 23 || b[0] > 59 || b[kSecondAt] > 59)
    return true;
  details->minute = b[0];
  details->hour = b[1];
  details->day = b[2];
  details->month = b[3];
  details->year = b[4] | (b[5] << 8);
  details->second = b[kSecondAt];
  return true;
}

}  // namespace world
