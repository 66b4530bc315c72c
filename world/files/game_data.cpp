#include "world/files/game_data.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>
#include <utility>

#include "platform/little_endian.h"
#include "world/files/flex.h"
#include "world/files/formats.h"
#include "world/files/zip_archive.h"

using base::AboutFile;
using base::Fail;
using base::kSuperchunkCount;

namespace world {

namespace {

constexpr std::uint64_t kLargestInitGameBytes = 512u << 20;
constexpr std::uint64_t kLargestSavedFileBytes = 64u << 20;  // one file of a saved game
constexpr std::size_t kPackNameBytes = 12;                   // Exult's packed ZIP members

bool IsMapFolderName(const std::string& name) {
  return name.size() == 5 && strncasecmp(name.c_str(), "map", 3) == 0 &&
         std::isxdigit(static_cast<unsigned char>(name[3])) &&
         std::isxdigit(static_cast<unsigned char>(name[4]));
}

bool HasFile(const GameData& data, const char* name) {
  return FindGameDataFile(data, name) != nullptr;
}

// The files of a Flex of files; an entry called mapNN is another map's Flex
// of files, taken as "mapNN/NAME" (one level deep).
bool AddFlexFiles(const std::uint8_t* bytes, std::size_t size_bytes, const std::string& prefix,
                  GameData* data, std::string* error) {
  std::vector<NamedFlexEntry> members;
  if (!ReadFlexOfFiles(bytes, size_bytes, &members, error))
    return false;
  for (const NamedFlexEntry& member : members) {
    const std::uint8_t* begin = bytes + member.entry.offset;
    if (prefix.empty() && IsMapFolderName(member.name)) {
      std::string why;
      if (!AddFlexFiles(begin, member.entry.size, member.name + "/", data, &why)) {
        *error = "has an entry " + member.name + " of another map that " + why;
        return false;
      }
      continue;
    }
    data->files.push_back(GameDataFile{prefix + member.name, {begin, begin + member.entry.size}});
  }
  return true;
}

// Exult's packed member (GAMEDAT, or mapNN for another map): files one after
// another, each a 12-byte name, zero-padded, and a 32-bit size before its
// bytes, until a name that begins with a zero.
bool AddPackedFiles(const ZipMember& member, const std::string& prefix, GameData* data,
                    std::string* error) {
  const std::vector<std::uint8_t>& bytes = member.bytes;
  std::size_t at = 0;
  while (at < bytes.size() && bytes[at] != 0) {
    if (bytes.size() - at < kPackNameBytes + 4)
      return Fail(error, "has a member '%s' whose file at byte %zu is cut short",
                  member.name.c_str(), at);
    std::size_t length = 0;
    while (length < kPackNameBytes && bytes[at + length] != 0)
      ++length;
    std::string name(reinterpret_cast<const char*>(bytes.data() + at), length);
    if (!name.empty() && name.back() == '.')
      name.pop_back();
    const std::uint32_t size = LoadLE32(bytes.data() + at + kPackNameBytes);
    at += kPackNameBytes + 4;
    const std::string problem = MemberNameProblem(name);
    if (!problem.empty() || name.find('/') != std::string::npos) {
      return Fail(error, "has a member '%s' holding a file '%s' whose name no file of a game has",
                  member.name.c_str(), name.c_str());
    }
    if (size > bytes.size() - at) {
      return Fail(error, "has a member '%s' whose file %s of %u bytes is cut short",
                  member.name.c_str(), name.c_str(), static_cast<unsigned>(size));
    }
    if (size > 0)
      data->files.push_back(
          GameDataFile{prefix + name, {bytes.begin() + at, bytes.begin() + at + size}});
    at += size;
  }
  return true;
}

bool AddZipFiles(const std::uint8_t* bytes, std::size_t size_bytes, GameData* data,
                 std::string* error) {
  ZipLimits limits;
  limits.most_total_bytes = kLargestInitGameBytes;
  limits.largest_member_bytes = kLargestInitGameBytes;  // a packed member holds many files
  std::vector<ZipMember> members;
  if (!ReadZipMembers(bytes, size_bytes, limits, &members, error))
    return false;
  for (ZipMember& member : members) {
    const bool packed = strcasecmp(member.name.c_str(), "GAMEDAT") == 0;
    if (packed || IsMapFolderName(member.name)) {
      if (!AddPackedFiles(member, packed ? "" : member.name + "/", data, error))
        return false;
      continue;
    }
    if (member.bytes.size() > kLargestSavedFileBytes) {
      return Fail(error, "has a member '%s' of %zu bytes, more than a game's file takes",
                  member.name.c_str(), member.bytes.size());
    }
    data->files.push_back(GameDataFile{member.name, std::move(member.bytes)});
  }
  return true;
}

// The files of one archive file: a Flex of files or a ZIP archive.
bool ReadArchive(const std::string& path, GameData* data, std::string* error) {
  std::vector<std::uint8_t> bytes;
  if (!ReadWholeFile(path, kLargestInitGameBytes, &bytes, error))
    return false;
  data->origin = path;
  data->is_archive = true;
  std::string why;
  const bool flex =
      bytes.size() >= kFlexTableOffset && LoadLE32(bytes.data() + kFlexMagicOffset) == kFlexMagic;
  bool ok = false;
  if (flex)
    ok = AddFlexFiles(bytes.data(), bytes.size(), "", data, &why);
  else if (LooksLikeZip(bytes.data(), bytes.size()))
    ok = AddZipFiles(bytes.data(), bytes.size(), data, &why);
  else
    why = "is neither a Flex of files nor a ZIP archive";
  if (!ok) {
    *error = AboutFile(path, why);
    return false;
  }
  return true;
}

bool ReadFolderFiles(const std::string& path, const std::string& prefix, std::uint64_t* total_bytes,
                     GameData* data, std::string* error) {
  FolderNames folder;
  if (!ListFolder(path, &folder)) {
    *error = AboutFile(path, "is not a folder that can be read");
    return false;
  }
  std::vector<std::string> names;
  for (const auto& spellings : folder.by_lower)
    names.push_back(spellings.first);
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    const std::string file_path = FindInFolder(folder, name);
    const std::string stored = file_path.substr(file_path.find_last_of('/') + 1);
    std::error_code ignored;
    if (prefix.empty() && IsMapFolderName(stored) &&
        std::filesystem::is_directory(std::filesystem::symlink_status(file_path, ignored))) {
      if (!ReadFolderFiles(file_path, stored + "/", total_bytes, data, error))
        return false;
      continue;
    }
    if (!std::filesystem::is_regular_file(file_path, ignored))
      continue;  // a saved game's files are plain files; anything else is not one of them
    GameDataFile file;
    file.name = prefix + stored;
    if (!ReadWholeFile(file_path, kLargestSavedFileBytes, &file.bytes, error))
      return false;
    *total_bytes += file.bytes.size();
    if (*total_bytes > kLargestInitGameBytes) {
      *error = AboutFile(data->origin, "holds more than the " +
                                           std::to_string(kLargestInitGameBytes >> 20) +
                                           " MB that a saved game can justify");
      return false;
    }
    data->files.push_back(std::move(file));
  }
  return true;
}

bool ReadInitGame(const StaticFiles& files, GameData* data, std::string* error) {
  const std::string path = FindStaticFile(files, "INITGAME.DAT");
  if (path.empty()) {
    *error = AboutFile(files.statics.path, "has no INITGAME.DAT");
    return false;
  }
  data->as_saved = path != FindInFolder(files.statics, "INITGAME.DAT");
  return ReadArchive(path, data, error);
}

// The game itself keeps the superchunks around the party apart from its
// saved game's U7IREGnn: those it leaves out keep no objects in the picture.
void NoteWhatTheGameLeftOut(const StaticFiles& files, GameData* data) {
  GameData start;
  std::string ignored;
  if (!ReadInitGame(files, &start, &ignored))
    return;
  std::string missing;
  int count = 0;
  for (int s = 0; s < kSuperchunkCount; ++s) {
    const std::string name = SuperchunkFileName("U7IREG", s);
    if (FindGameDataFile(start, name) != nullptr && FindGameDataFile(*data, name) == nullptr) {
      missing += (count++ == 0 ? "" : ", ") + name.substr(6);
    }
  }
  if (count == 0)
    return;
  data->notes.push_back(
      AboutFile(data->origin,
                "is a saved game of the game itself, which keeps the objects of the "
                "superchunks around the party elsewhere: " +
                    std::to_string(count) + " superchunk" + (count == 1 ? "" : "s") + " (" +
                    missing + ") are drawn without the game's objects"));
}

}  // namespace

bool ReadGameData(const StaticFiles& files, const std::string& save_path, GameData* data,
                  std::string* error) {
  GameData read;
  if (save_path.empty()) {
    if (!ReadInitGame(files, &read, error))
      return false;
  } else {
    read.as_saved = true;
    std::error_code ignored;
    if (std::filesystem::is_directory(save_path, ignored)) {
      read.origin = save_path;
      std::uint64_t total_bytes = 0;
      if (!ReadFolderFiles(save_path, "", &total_bytes, &read, error))
        return false;
    } else {
      if (!ReadArchive(save_path, &read, error))
        return false;
      // Exult writes these beside the game's files; IDENTITY comes from the
      // game's own INITGAME.DAT and tells nothing.
      const bool exults = HasFile(read, "EXULT.VER") || HasFile(read, "NEWGAME.VER") ||
                          HasFile(read, "SAVEINFO.DAT");
      if (!exults)
        NoteWhatTheGameLeftOut(files, &read);
    }
  }
  *data = std::move(read);
  return true;
}

bool ReadGameData(const FolderNames& statics, const std::string& save_path, GameData* data,
                  std::string* error) {
  StaticFiles files;
  files.statics = statics;
  return ReadGameData(files, save_path, data, error);
}

const GameDataFile* FindGameDataFile(const GameData& data, const std::string& name) {
  for (const GameDataFile& file : data.files) {
    if (strcasecmp(file.name.c_str(), name.c_str()) == 0)
      return &file;
  }
  return nullptr;
}

std::string AboutGameDataFile(const GameData& data, const GameDataFile& file,
                              const std::string& what) {
  if (data.is_archive)
    return AboutFile(data.origin, "holds a " + file.name + " that " + what);
  return AboutFile((std::filesystem::path(data.origin) / file.name).string(), what);
}

}  // namespace world
