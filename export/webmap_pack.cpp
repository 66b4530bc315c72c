#include "export/webmap_pack.h"

#include <zlib.h>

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

bool Gzip(const std::string& in, std::string* out, std::string* error) {
  z_stream stream{};
  // 15 window bits, plus 16 for a gzip header, as DecompressionStream reads.
  if (deflateInit2(&stream, 9, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY) != Z_OK)
    return Fail(error, "cannot compress the pack");
  out->resize(deflateBound(&stream, in.size()));
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
  stream.avail_in = static_cast<uInt>(in.size());
  stream.next_out = reinterpret_cast<Bytef*>(out->data());
  stream.avail_out = static_cast<uInt>(out->size());
  const int status = deflate(&stream, Z_FINISH);
  out->resize(stream.total_out);
  deflateEnd(&stream);
  return status == Z_STREAM_END || Fail(error, "cannot compress the pack");
}

std::string Base64(const std::string& in) {
  static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((in.size() + 2) / 3 * 4);
  for (std::size_t i = 0; i < in.size(); i += 3) {
    const std::size_t n = in.size() - i < 3 ? in.size() - i : 3;
    std::uint32_t v = static_cast<std::uint8_t>(in[i]) << 16;
    if (n > 1)
      v |= static_cast<std::uint8_t>(in[i + 1]) << 8;
    if (n > 2)
      v |= static_cast<std::uint8_t>(in[i + 2]);
    out += kDigits[(v >> 18) & 63];
    out += kDigits[(v >> 12) & 63];
    out += n > 1 ? kDigits[(v >> 6) & 63] : '=';
    out += n > 2 ? kDigits[v & 63] : '=';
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
  std::string compressed;
  if (!Gzip(pack, &compressed, error))
    return false;
  *script = "window.VANTREL_PACK = \"" + Base64(compressed) + "\";\n";
  return true;
}

}  // namespace exporter
