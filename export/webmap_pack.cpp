#include "export/webmap_pack.h"

#include <libdeflate.h>

#include <cstdint>
#include <vector>

#include "world/files/game_data.h"
#include "world/files/game_folder.h"
#include "world/files/static_files.h"
#include "world/world.h"

using base::AboutFile;
using base::Fail;
using world::FindInFolder;
using world::FindStaticFile;
using world::FindStaticFiles;
using world::FolderNames;
using world::GameData;
using world::GameDataFile;
using world::kWorldSuperchunks;
using world::MapFolderName;
using world::ReadGameData;
using world::ReadWholeFile;
using world::StaticFiles;
using world::SuperchunkFileName;
using world::WorldLoadOptions;

namespace exporter {

namespace {

// No file of a game is larger (SHAPES.VGA is a few MB); the world loader
// holds them to the same kind of bound.
constexpr std::uint64_t kLargestFileBytes = 256u << 20;

void PutLittleEndian(std::uint32_t value, int bytes, std::string* out) {
  for (int i = 0; i < bytes; ++i)
    out->push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

void AddBytes(const std::string& packed_name, const std::vector<std::uint8_t>& bytes,
              std::string* pack) {
  PutLittleEndian(static_cast<std::uint32_t>(packed_name.size()), 2, pack);
  *pack += packed_name;
  PutLittleEndian(static_cast<std::uint32_t>(bytes.size()), 4, pack);
  pack->append(bytes.begin(), bytes.end());
}

// Appends the static file called name (a patch folder's, or the map's own,
// in the place of STATIC's) to the pack as STATIC/NAME; a missing file is
// left out when optional.
bool AddStaticFile(const StaticFiles& files, const std::string& name, bool map_file, bool optional,
                   std::string* pack, std::string* error) {
  const std::string path = FindStaticFile(files, name, map_file);
  if (path.empty()) {
    if (optional)
      return true;
    return Fail(error, "%s", AboutFile(files.statics.path + "/" + name, "is missing").c_str());
  }
  std::vector<std::uint8_t> bytes;
  if (!ReadWholeFile(path, kLargestFileBytes, &bytes, error))
    return false;
  AddBytes("STATIC/" + name, bytes, pack);
  return true;
}

// libdeflate's level 10, whose streams for the game's files are a few
// percent smaller than zlib's at 9: with the script's escapes the pack stays
// below what gzip -9 makes of its files one by one.
constexpr int kDeflateLevel = 10;

// The pack's bytes in this many gzip members of equal ranges, which the page
// inflates at once, each in a worker of its own where the cores allow.
constexpr std::size_t kPackMembers = 8;

bool Gzip(const std::string& in, std::string* out, std::string* error) {
  libdeflate_compressor* compressor = libdeflate_alloc_compressor(kDeflateLevel);
  if (compressor == nullptr)
    return Fail(error, "cannot compress the pack");
  out->resize(libdeflate_gzip_compress_bound(compressor, in.size()));
  const std::size_t size =
      libdeflate_gzip_compress(compressor, in.data(), in.size(), out->data(), out->size());
  libdeflate_free_compressor(compressor);
  out->resize(size);
  return size > 0 || Fail(error, "cannot compress the pack");
}

// Bytes as the characters of a JavaScript string literal in a script read
// as x-user-defined (bytes below 0x80 as themselves, the others as U+F780
// on): each byte one character, only a quote, a backslash and the two line
// ends escaped.
std::string ScriptBytes(const std::string& in) {
  std::string out;
  out.reserve(in.size() + in.size() / 50);
  for (const char c : in) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        out += c;
    }
  }
  return out;
}

}  // namespace

bool WebmapPackScript(const std::string& game_dir, const WorldLoadOptions& load,
                      std::string* script, std::string* error) {
  StaticFiles files;
  if (!FindStaticFiles(game_dir, load.patch_dir, load.map, &files, error))
    return false;

  std::string pack;
  for (const char* name : {"U7CHUNKS", "SHAPES.VGA"})
    if (!AddStaticFile(files, name, false, false, &pack, error))
      return false;
  if (!AddStaticFile(files, "U7MAP", true, false, &pack, error))
    return false;
  // TEXT.FLX and SCHEDULE.DAT name things and give people their days in the
  // page's answers, USECODE and FONTS.VGA tell what signs and books say and
  // draw it; they draw nothing of the map.
  for (const char* name :
       {"TFA.DAT", "PALETTES.FLX", "XFORM.TBL", "TEXT.FLX", "SCHEDULE.DAT", "FONTS.VGA"})
    if (!AddStaticFile(files, name, false, true, &pack, error))
      return false;
  // A patch folder's USECODE lies over STATIC's rather than in its place:
  // both go, as STATIC/USECODE and patch/USECODE.
  const std::string usecode = FindInFolder(files.statics, "USECODE");
  std::vector<std::uint8_t> bytes;
  if (!usecode.empty()) {
    if (!ReadWholeFile(usecode, kLargestFileBytes, &bytes, error))
      return false;
    AddBytes("STATIC/USECODE", bytes, &pack);
  }
  for (const FolderNames& patch : files.patches) {
    const std::string patched = FindInFolder(patch, "USECODE");
    if (patched.empty())
      continue;
    if (!ReadWholeFile(patched, kLargestFileBytes, &bytes, error))
      return false;
    AddBytes("patch/USECODE", bytes, &pack);
  }
  for (int s = 0; s < kWorldSuperchunks * kWorldSuperchunks; ++s)
    if (!AddStaticFile(files, SuperchunkFileName("U7IFIX", s), true, true, &pack, error))
      return false;
  // The page's answers tell of the new game's things (and a save's changes
  // against them) whether or not the map draws them.
  const bool new_game_drawn = load.game_objects && load.save_path.empty();
  if (!AddStaticFile(files, "INITGAME.DAT", false, !new_game_drawn, &pack, error))
    return false;
  if (!load.save_path.empty()) {
    // The saved game's files, whatever its form, as the GAMEDAT folder it
    // stands for: those of the map drawn, without their folder's name.
    GameData data;
    if (!ReadGameData(files, load.save_path, &data, error))
      return false;
    const std::string prefix = load.map == 0 ? "" : MapFolderName(load.map) + "/";
    for (const GameDataFile& file : data.files) {
      if (file.name.compare(0, prefix.size(), prefix) != 0 ||
          file.name.find('/', prefix.size()) != std::string::npos)
        continue;
      AddBytes("GAMEDAT/" + file.name.substr(prefix.size()), file.bytes, &pack);
    }
  }
  std::string members;
  const std::size_t part = (pack.size() + kPackMembers - 1) / kPackMembers;
  for (std::size_t at = 0; at < pack.size(); at += part) {
    std::string compressed;
    if (!Gzip(pack.substr(at, part), &compressed, error))
      return false;
    members += (members.empty() ? "\"" : ",\"") + ScriptBytes(compressed) + "\"";
  }
  *script = "window.VANTREL_PACK = [" + members + "];\n";
  return true;
}

}  // namespace exporter
