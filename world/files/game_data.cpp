/*
 * Gathers the files of a starting or saved game into a GameData in memory, from a folder, a Flex
 * of files or a ZIP archive. ReadGameData picks the source, ReadArchive tells the archive forms
 * apart by their bytes, and the Add functions unpack them into data->files, naming another map's
 * files mapNN/NAME. One ReadingBudget goes through it all: bytes are charged as they are taken in
 * and given back when let go. The caller's GameData is set only once the whole read has succeeded;
 * FindGameDataFile then finds files by name, case aside.
 */
#include "world/files/game_data.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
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

// Bounds an archive as it is read, and also the members of a ZIP once inflated.
constexpr std::uint64_t kLargestInitGameBytes = 512u << 20;
constexpr std::uint64_t kLargestSavedFileBytes = 64u << 20;  // one file of a saved game
constexpr std::size_t kPackNameBytes = 12;                   // Exult's packed ZIP members

// The number is two hex digits: map0a and MAP1F match, map1 and map001 do not. The casts are
// needed because isxdigit does not take the negative values a plain char may have.
bool IsMapFolderName(const std::string& name) {
  return name.size() == 5 && strncasecmp(name.c_str(), "map", 3) == 0 &&
         std::isxdigit(static_cast<unsigned char>(name[3])) &&
         std::isxdigit(static_cast<unsigned char>(name[4]));
}

bool HasFile(const GameData& data, const char* name) {
  return FindGameDataFile(data, name) != nullptr;
}

std::string Lower(std::string text) {
  for (char& c : text)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Adds a file of size_bytes at bytes, once the budget has taken it; where
// says where it came from, for a message about it.
bool AddFile(const std::string& name, const std::uint8_t* bytes, std::size_t size_bytes,
             const std::string& where, ReadingBudget* budget, GameData* data, std::string* error) {
  // Judged before the budget is asked, so a file refused for its size is never charged.
  if (size_bytes > kLargestSavedFileBytes)
    return Fail(error, "holds %s of %zu bytes, more than the %llu MB a game's file takes",
                where.c_str(), size_bytes,
                static_cast<unsigned long long>(kLargestSavedFileBytes >> 20));
  std::string why;
  if (!budget->Fits(size_bytes, true, &why)) {
    *error = "holds " + where + " of " + std::to_string(size_bytes) + " bytes that " + why;
    return false;
  }
  // The bytes are copied, so the file outlives the archive or member it came from, which is let go
  // after unpacking.
  data->files.push_back(GameDataFile{name, {bytes, bytes + size_bytes}, where});
  return true;
}

// The files of a Flex of files; an entry called mapNN is another map's Flex
// of files, taken as "mapNN/NAME" (one level deep).
bool AddFlexFiles(const std::uint8_t* bytes, std::size_t size_bytes, const std::string& prefix,
                  ReadingBudget* budget, GameData* data, std::string* error) {
  std::vector<NamedFlexEntry> members;
  // For another map's Flex, bytes and size_bytes are those of the one entry, so its table is held
  // to that entry and cannot reach into the rest of the archive.
  if (!ReadFlexOfFiles(bytes, size_bytes, &members, error))
    return false;
  for (const NamedFlexEntry& member : members) {
    const std::uint8_t* begin = bytes + member.entry.offset;
    const std::string problem = MemberNameProblem(member.name);
    // A slash in a file's name here comes only from the prefix. An entry that brought its own,
    // such as map01/U7IREG00, could pass for a file of another map.
    if (!problem.empty() || member.name.find('/') != std::string::npos)
      return Fail(error, "has an entry '%s' whose name no file of a game has", member.name.c_str());
    // Only the outermost Flex has an empty prefix, which is what stops the recursion after one
    // level.
    if (prefix.empty() && IsMapFolderName(member.name)) {
      std::string why;
      // The inner message goes to why, so that it can end a sentence of this level: "has an entry
      // map01 of another map that is not a Flex archive ...".
      if (!AddFlexFiles(begin, member.entry.size, member.name + "/", budget, data, &why)) {
        *error = "has an entry " + member.name + " of another map that " + why;
        return false;
      }
      continue;
    }
    if (!AddFile(prefix + member.name, begin, member.entry.size, "an entry " + member.name, budget,
                 data, error))
      return false;
  }
  return true;
}

// Exult's packed member (GAMEDAT, or mapNN for another map): files one after
// another, each a 12-byte name, zero-padded, and a 32-bit size before its
// bytes, until a name that begins with a zero.
bool AddPackedFiles(const ZipMember& member, const std::string& prefix, ReadingBudget* budget,
                    GameData* data, std::string* error) {
  const std::vector<std::uint8_t>& bytes = member.bytes;
  std::size_t at = 0;
  // The end of the member ends the list as well as a zero name does, so a member without the
  // closing zero is read too.
  while (at < bytes.size() && bytes[at] != 0) {
    // The 12-byte name and the 4-byte size must both be there before either is read. The loop's
    // condition keeps at below the size, so the subtraction cannot wrap.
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
    // From here at is where the file's bytes begin. A header at byte 0 with size 100 covers bytes
    // 16 to 115, and the next header is at 116.
    at += kPackNameBytes + 4;
    const std::string problem = MemberNameProblem(name);
    if (!problem.empty() || name.find('/') != std::string::npos) {
      return Fail(error, "has a member '%s' holding a file '%s' whose name no file of a game has",
                  member.name.c_str(), name.c_str());
    }
    // Compared with what remains, not as at + size against the end, so no sum can overflow.
    if (size > bytes.size() - at) {
      return Fail(error, "has a member '%s' whose file %s of %u bytes is cut short",
                  member.name.c_str(), name.c_str(), static_cast<unsigned>(size));
    }
    // An empty file is passed over, though its name has been checked like the others.
    if (size > 0 && !AddFile(prefix + name, bytes.data() + at, size,
                             name + " in its member '" + member.name + "'", budget, data, error))
      return false;
    at += size;
  }
  return true;
}

bool AddZipFiles(const std::uint8_t* bytes, std::size_t size_bytes, ReadingBudget* budget,
                 GameData* data, std::string* error) {
  ZipLimits limits;
  // Every member's size is judged before any is inflated.
  limits.most_total_bytes = std::min(kLargestInitGameBytes, budget->left);
  // The message speaks of the budget only when it is the tighter bound; otherwise the limit is
  // this reader's own.
  if (limits.most_total_bytes < kLargestInitGameBytes)
    limits.total_bound = "left of the " + std::to_string(kReadingBudgetBytes >> 20) +
                         " MiB that reading a world may take";
  limits.largest_member_bytes = kLargestInitGameBytes;  // a packed member holds many files
  std::vector<ZipMember> members;
  if (!ReadZipMembers(bytes, size_bytes, limits, &members, error))
    return false;
  std::uint64_t members_bytes = 0;
  for (const ZipMember& member : members)
    members_bytes += member.bytes.size();
  budget->Fits(members_bytes, true, nullptr);  // within what was left, as the limits held
  // A packed member is unpacked into copies and freed; any other member is one file, moved into
  // data->files.
  for (ZipMember& member : members) {
    const bool packed = strcasecmp(member.name.c_str(), "GAMEDAT") == 0;
    if (packed || IsMapFolderName(member.name)) {
      if (!AddPackedFiles(member, packed ? "" : member.name + "/", budget, data, error))
        return false;
    } else if (member.bytes.size() > kLargestSavedFileBytes) {
      return Fail(error, "has a member '%s' of %zu bytes, more than a game's file takes",
                  member.name.c_str(), member.bytes.size());
    } else {
      // Taken over, not copied: charged once, with the members.
      data->files.push_back(
          GameDataFile{member.name, std::move(member.bytes), "its member '" + member.name + "'"});
      // Passes by the Give below: these bytes are still held, now by data->files, so their charge
      // must stand.
      continue;
    }
    // Its files are copies, charged as they were made: the member goes.
    budget->Give(member.bytes.size());
    // Swapping with an empty vector releases the memory now, where clear() would keep the
    // capacity. Without it the budget would count as free what is still held while the next
    // members are unpacked.
    std::vector<std::uint8_t>().swap(member.bytes);
  }
  return true;
}

// Two files of one name (case aside) would leave which is read to chance:
// refused, naming both.
bool RefuseDuplicates(const GameData& data, std::string* error) {
  // Points into data.files, which must not change while the map is in use.
  std::map<std::string, const GameDataFile*> seen;
  for (const GameDataFile& file : data.files) {
    // emplace leaves the first file of a name in place, so the message can tell where both came
    // from. The prefix is part of the name: U7IREG00 and map01/U7IREG00 do not clash.
    const auto added = seen.emplace(Lower(file.name), &file);
    if (added.second)
      continue;
    *error = AboutFile(data.origin, "holds " + file.name + " twice: " + added.first->second->where +
                                        " and " + file.where + " (case aside)");
    return false;
  }
  return true;
}

// The files of one archive file: a Flex of files or a ZIP archive.
bool ReadArchive(const std::string& path, ReadingBudget* budget, GameData* data,
                 std::string* error) {
  std::vector<std::uint8_t> bytes;
  if (!ReadWholeFile(path, kLargestInitGameBytes, &bytes, error, budget))
    return false;
  budget->Fits(bytes.size(), true, nullptr);  // ReadWholeFile held it to what is left
  // Set before unpacking ends, as RefuseDuplicates names the origin in its message.
  data->origin = path;
  data->is_archive = true;
  std::string why;
  // The length is tested first, because a shorter file may not reach the magic at 0x50.
  const bool flex =
      bytes.size() >= kFlexTableOffset && LoadLE32(bytes.data() + kFlexMagicOffset) == kFlexMagic;
  bool ok = false;
  if (flex)
    ok = AddFlexFiles(bytes.data(), bytes.size(), "", budget, data, &why);
  else if (LooksLikeZip(bytes.data(), bytes.size()))
    ok = AddZipFiles(bytes.data(), bytes.size(), budget, data, &why);
  else
    why = "is neither a Flex of files nor a ZIP archive";
  // The archive was charged while it and the copies made from it were both in memory. Its bytes go
  // when this function returns, so they are given back whether unpacking succeeded or not; the
  // files kept stay charged.
  budget->Give(bytes.size());
  if (!ok) {
    *error = AboutFile(path, why);
    return false;
  }
  return RefuseDuplicates(*data, error);
}

bool ReadFolderFiles(const std::string& path, const std::string& prefix, ReadingBudget* budget,
                     GameData* data, std::string* error) {
  FolderNames folder;
  if (!ListFolder(path, &folder)) {
    *error = AboutFile(path, "is not a folder that can be read");
    return false;
  }
  std::vector<std::string> names;
  // Takes every spelling of a name, so that two files differing only in case both reach
  // RefuseDuplicates instead of one hiding the other.
  for (const auto& spellings : folder.by_lower) {
    for (const std::string& name : spellings.second)
      names.push_back(name);
  }
  // Makes the order of the files, and so which of two duplicates a message names first, depend on
  // the names alone.
  std::sort(names.begin(), names.end());
  for (const std::string& stored : names) {
    const std::string file_path = (std::filesystem::path(path) / stored).string();
    std::error_code ignored;
    // symlink_status does not follow links, so a link named like a map folder is not entered. The
    // test for a regular file below does follow them, so a link to a plain file is read and one to
    // a folder is passed over.
    if (prefix.empty() && IsMapFolderName(stored) &&
        std::filesystem::is_directory(std::filesystem::symlink_status(file_path, ignored))) {
      if (!ReadFolderFiles(file_path, stored + "/", budget, data, error))
        return false;
      continue;
    }
    if (!std::filesystem::is_regular_file(file_path, ignored))
      continue;  // a saved game's files are plain files; anything else is not one of them
    GameDataFile file;
    file.name = prefix + stored;
    file.where = "its file " + file.name;
    if (!ReadWholeFile(file_path, kLargestSavedFileBytes, &file.bytes, error, budget))
      return false;
    // Charged after each file, so the next ReadWholeFile is held to what this one left.
    budget->Fits(file.bytes.size(), true, nullptr);
    data->files.push_back(std::move(file));
  }
  return true;
}

bool ReadInitGame(const StaticFiles& files, ReadingBudget* budget, GameData* data,
                  std::string* error) {
  const std::string path = FindStaticFile(files, "INITGAME.DAT");
  if (path.empty()) {
    *error = AboutFile(files.statics.path, "has no INITGAME.DAT");
    return false;
  }
  // True when the INITGAME.DAT found is not the one in the static folder itself.
  data->as_saved = path != FindInFolder(files.statics, "INITGAME.DAT");
  return ReadArchive(path, budget, data, error);
}

// The game itself keeps the superchunks around the party apart from its
// saved game's U7IREGnn: those it leaves out keep no objects in the picture.
void NoteWhatTheGameLeftOut(const StaticFiles& files, const ReadingBudget& budget, GameData* data) {
  GameData start;
  std::string ignored;
  // Read beside the saved game and let go: within what is left.
  ReadingBudget left = budget;
  // A failure here is passed over: this comparison only adds a note, and the saved game stands
  // without it.
  if (!ReadInitGame(files, &left, &start, &ignored))
    return;
  std::string missing;
  int count = 0;
  for (int s = 0; s < kSuperchunkCount; ++s) {
    const std::string name = SuperchunkFileName("U7IREG", s);
    // Only a superchunk with a file in the starting game and none in the saved one counts; one
    // absent from both has lost nothing.
    if (FindGameDataFile(start, name) != nullptr && FindGameDataFile(*data, name) == nullptr) {
      // Drops the six letters of U7IREG and lists the number alone, with a comma before each but
      // the first.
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

// An empty save_path reads the starting game from INITGAME.DAT; otherwise the path is a folder or
// an archive. On failure data is untouched and the budget is as it was before the call.
bool ReadGameData(const StaticFiles& files, const std::string& save_path, GameData* data,
                  std::string* error, ReadingBudget* budget) {
  ReadingBudget own;
  // Without a caller's budget, this call gets a fresh one to itself.
  if (budget == nullptr)
    budget = &own;
  const std::uint64_t left = budget->left;
  // Filled apart from *data, so a read that fails halfway leaves the caller's old game whole.
  GameData read;
  bool ok = true;
  if (save_path.empty()) {
    ok = ReadInitGame(files, budget, &read, error);
  } else {
    read.as_saved = true;
    std::error_code ignored;
    if (std::filesystem::is_directory(save_path, ignored)) {
      read.origin = save_path;
      // ReadArchive looks for duplicates itself; for a folder it is done here, once the map
      // folders have been read too.
      ok = ReadFolderFiles(save_path, "", budget, &read, error) && RefuseDuplicates(read, error);
    } else {
      ok = ReadArchive(save_path, budget, &read, error);
      // Exult writes these beside the game's files; IDENTITY comes from the
      // game's own INITGAME.DAT and tells nothing.
      const bool exults = HasFile(read, "EXULT.VER") || HasFile(read, "NEWGAME.VER") ||
                          HasFile(read, "SAVEINFO.DAT");
      if (ok && !exults)
        NoteWhatTheGameLeftOut(files, *budget, &read);
    }
  }
  if (!ok) {
    budget->left = left;  // nothing read is kept
    return false;
  }
  *data = std::move(read);
  return true;
}

bool ReadGameData(const FolderNames& statics, const std::string& save_path, GameData* data,
                  std::string* error, ReadingBudget* budget) {
  StaticFiles files;
  files.statics = statics;
  return ReadGameData(files, save_path, data, error, budget);
}

// Counts the contents only, not the names or the vectors' spare capacity.
std::uint64_t GameDataBytes(const GameData& data) {
  std::uint64_t bytes = 0;
  for (const GameDataFile& file : data.files)
    bytes += file.bytes.size();
  return bytes;
}

// One U7IREG file is enough. Map 0's files have no prefix; another map's are sought under its
// folder name. The error is written only when none is found.
bool HoldsGameObjects(const GameData& data, int map, std::string* error) {
  const std::string prefix = map == 0 ? "" : MapFolderName(map) + "/";
  for (int s = 0; s < kSuperchunkCount; ++s) {
    if (FindGameDataFile(data, prefix + SuperchunkFileName("U7IREG", s)) != nullptr)
      return true;
  }
  *error = AboutFile(data.origin, "holds no " + prefix +
                                      "U7IREGnn file: it is not a saved game of this world" +
                                      (map == 0 ? "" : "'s map " + std::to_string(map)));
  return false;
}

// Gives the first match, which is the only one once RefuseDuplicates has passed the data. The
// pointer goes into data.files and holds only while that vector is unchanged; null means no such
// file.
const GameDataFile* FindGameDataFile(const GameData& data, const std::string& name) {
  for (const GameDataFile& file : data.files) {
    if (strcasecmp(file.name.c_str(), name.c_str()) == 0)
      return &file;
  }
  return nullptr;
}

std::string AboutGameDataFile(const GameData& data, const GameDataFile& file,
                              const std::string& what) {
  // A file in an archive has no path of its own, so the archive is named and the file within it; a
  // folder's file is named by its full path.
  if (data.is_archive)
    return AboutFile(data.origin, "holds a " + file.name + " that " + what);
  return AboutFile((std::filesystem::path(data.origin) / file.name).string(), what);
}

}  // namespace world
