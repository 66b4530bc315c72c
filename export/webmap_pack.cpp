#include "export/webmap_pack.h"

#include <zlib.h>

#include <cstdint>
#include <vector>

#include "world/game_files.h"
#include "world/game_folder.h"
#include "world/world.h"

namespace {

// No file of a game is larger (SHAPES.VGA is a few MB); the world loader
// holds them to the same kind of bound.
constexpr std::uint64_t kLargestFileBytes = 256u << 20;

void PutLittleEndian(std::uint32_t value, int bytes, std::string* out) {
  for (int i = 0; i < bytes; ++i)
    out->push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// Appends folder's file called name (any case) to the pack as prefix/NAME,
// its name as the folder has it; a missing file is left out when optional.
bool AddFile(const FolderNames& folder, const std::string& prefix, const std::string& name,
             bool optional, std::string* pack, std::string* error) {
  const std::string path = FindInFolder(folder, name);
  if (path.empty()) {
    if (optional)
      return true;
    return Fail(error, "%s", AboutFile(folder.path + "/" + name, "is missing").c_str());
  }
  std::vector<std::uint8_t> bytes;
  if (!ReadWholeFile(path, kLargestFileBytes, &bytes, error))
    return false;
  const std::string packed_name = prefix + "/" + path.substr(path.find_last_of('/') + 1);
  PutLittleEndian(static_cast<std::uint32_t>(packed_name.size()), 2, pack);
  *pack += packed_name;
  PutLittleEndian(static_cast<std::uint32_t>(bytes.size()), 4, pack);
  pack->append(bytes.begin(), bytes.end());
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

bool WebmapPackScript(const std::string& game_dir, const std::string& gamedat_dir,
                      bool game_objects, std::string* script, std::string* error) {
  FolderNames top, statics;
  if (!ListFolder(game_dir, &top))
    return Fail(error, "%s", AboutFile(game_dir, "is not a folder that can be read").c_str());
  const std::string statics_path = FindInFolder(top, "STATIC");
  if (statics_path.empty() || !ListFolder(statics_path, &statics))
    return Fail(error, "%s", AboutFile(game_dir, "has no STATIC folder").c_str());

  std::string pack;
  for (const char* name : {"U7MAP", "U7CHUNKS", "SHAPES.VGA"})
    if (!AddFile(statics, "STATIC", name, false, &pack, error))
      return false;
  // TEXT.FLX and SCHEDULE.DAT name things and give people their days in the
  // page's answers; they draw nothing.
  for (const char* name : {"TFA.DAT", "PALETTES.FLX", "XFORM.TBL", "TEXT.FLX", "SCHEDULE.DAT"})
    if (!AddFile(statics, "STATIC", name, true, &pack, error))
      return false;
  for (int s = 0; s < kWorldSuperchunks * kWorldSuperchunks; ++s)
    if (!AddFile(statics, "STATIC", SuperchunkFileName("U7IFIX", s), true, &pack, error))
      return false;
  // The page's answers tell of the new game's things (and a save's changes
  // against them) whether or not the map draws them.
  const bool new_game_drawn = game_objects && gamedat_dir.empty();
  if (!AddFile(statics, "STATIC", "INITGAME.DAT", !new_game_drawn, &pack, error))
    return false;
  if (game_objects && !gamedat_dir.empty()) {
    FolderNames gamedat;
    if (!ListFolder(gamedat_dir, &gamedat))
      return Fail(error, "%s", AboutFile(gamedat_dir, "is not a folder that can be read").c_str());
    for (int s = 0; s < kWorldSuperchunks * kWorldSuperchunks; ++s)
      if (!AddFile(gamedat, "GAMEDAT", SuperchunkFileName("U7IREG", s), true, &pack, error))
        return false;
    for (const char* name : {"NPC.DAT", "MONSNPCS.DAT", "SCHEDULE.DAT"})
      if (!AddFile(gamedat, "GAMEDAT", name, true, &pack, error))
        return false;
  }
  std::string compressed;
  if (!Gzip(pack, &compressed, error))
    return false;
  *script = "window.VANTREL_PACK = \"" + Base64(compressed) + "\";\n";
  return true;
}
