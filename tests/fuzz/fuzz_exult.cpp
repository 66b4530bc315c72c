// The readers of Exult's forms of the game's files under attack: the ZIP
// member reader and the saved games built on it, and the extended records
// (U7CHUNKS of 3 bytes a cell, U7IFIXnn of 5 bytes a record). What a reader
// takes must lie within its bounds; what it refuses it says why.
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tests/fuzz/fuzz_support.h"
#include "tests/fuzz/fuzz_targets.h"
#include "world/files/game_data.h"
#include "world/files/zip_archive.h"
#include "world/readers.h"

using base::kSuperchunkCount;
using world::ChunkTiles;
using world::FolderNames;
using world::GameData;
using world::GameDataFile;
using world::kExtendedChunksHeaderBytes;
using world::kExtendedPatternBytes;
using world::kExultFlexVersion;
using world::kExultFlexVersionBase;
using world::kShapeCount;
using world::MemberNameProblem;
using world::ReadChunksFile;
using world::ReadFixedObjects;
using world::ReadGameData;
using world::ReadZipMembers;
using world::ShapeInfo;
using world::WorldObject;
using world::ZipLimits;
using world::ZipMember;

int FuzzZipMembers(const std::uint8_t* data, std::size_t size) {
  ZipLimits limits;
  limits.most_members = 64;
  limits.largest_member_bytes = 1 << 20;
  limits.most_total_bytes = 4 << 20;
  std::vector<ZipMember> members;
  std::string error;
  if (ReadZipMembers(data, size, limits, &members, &error)) {
    FUZZ_CHECK(members.size() <= limits.most_members, "more members than allowed");
    std::uint64_t total = 0;
    std::set<std::string> names;
    for (const ZipMember& member : members) {
      FUZZ_CHECK(MemberNameProblem(member.name).empty(), "a member's name that should be refused");
      FUZZ_CHECK(member.bytes.size() <= limits.largest_member_bytes, "a member past the limit");
      total += member.bytes.size();
      std::string lower = member.name;
      for (char& c : lower)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
      FUZZ_CHECK(names.insert(lower).second, "two members of one name");
    }
    FUZZ_CHECK(total <= limits.most_total_bytes, "more bytes in all than allowed");
  } else {
    FUZZ_CHECK(!error.empty() && members.empty(), "a refused archive without a reason");
  }

  // The same bytes as a saved game file: a ZIP archive (with Exult's packed
  // members) or a Flex of files; every name it gives is one a file may have.
  EnterFuzzDirectory();
  WriteFuzzFile("save.sav", std::string(reinterpret_cast<const char*>(data), size));
  GameData saved;
  if (ReadGameData(FolderNames{}, "save.sav", &saved, &error)) {
    for (const GameDataFile& file : saved.files)
      FUZZ_CHECK(file.name.size() <= 64, "a file name longer than any member's");
  } else {
    FUZZ_CHECK(error.rfind("'save.sav' ", 0) == 0, "a message that does not name the file");
  }
  return 0;
}

int FuzzExultRecords(const std::uint8_t* data, std::size_t size) {
  if (size == 0)
    return 0;
  const int superchunk = data[0] % kSuperchunkCount;
  // The rest after Exult's headers: the extended chunks' and a version-1 Flex's.
  const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::string chunks =
      std::string("\xFF\xFF\xFF\xFF", 4) + "exlt" + std::string(2, '\0') + rest;
  std::vector<ChunkTiles> tiles;
  std::string error;
  const auto* chunk_bytes = reinterpret_cast<const std::uint8_t*>(chunks.data());
  if (ReadChunksFile(chunk_bytes, chunks.size(), &tiles, &error)) {
    FUZZ_CHECK(tiles.size() * kExtendedPatternBytes + kExtendedChunksHeaderBytes == chunks.size(),
               "patterns other than the file's");
  } else {
    FUZZ_CHECK(!error.empty(), "refused extended chunks without a reason");
  }

  std::string ifix = rest;
  if (ifix.size() >= 0x80) {
    const std::uint32_t version = kExultFlexVersionBase | kExultFlexVersion;
    for (int i = 0; i < 4; ++i)
      ifix[0x58 + i] = static_cast<char>(version >> (8 * i));
  }
  std::vector<ShapeInfo> infos(kShapeCount + 700);
  std::vector<WorldObject> objects;
  const auto* ifix_bytes = reinterpret_cast<const std::uint8_t*>(ifix.data());
  if (ReadFixedObjects(ifix_bytes, ifix.size(), superchunk, infos, &objects, &error)) {
    FUZZ_CHECK(objects.size() <= ifix.size() / 5, "more objects than 5-byte records");
    const int x0 = superchunk % 12 * 256, y0 = superchunk / 12 * 256;
    for (const WorldObject& o : objects) {
      FUZZ_CHECK(o.tx >= x0 && o.tx < x0 + 256 && o.ty >= y0 && o.ty < y0 + 256,
                 "an object outside its superchunk");
      FUZZ_CHECK(o.shape < infos.size() && o.lift < 16, "an object's numbers");
    }
  } else {
    FUZZ_CHECK(!error.empty(), "a refused U7IFIX without a reason");
  }
  return 0;
}
