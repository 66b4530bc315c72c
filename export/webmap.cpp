#include "export/webmap.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "base/folder_swap.h"
#include "export/webmap_pyramid.h"
#include "export/webmap_site.h"
#include "render/render.h"

using base::AbandonFolderBuild;
using base::FinishFolderBuild;
using base::FolderBuild;
using base::StartFolderBuild;
using render::kAllRoofs;
using render::RenderOptions;
using render::RenderPaletteRgb;
using world::kStoreyLifts;
using world::World;

namespace exporter {

namespace fs = std::filesystem;

const WebmapLayer kWebmapLayers[kWebmapLayerCount] = {
    {"roofs", "With roofs", true, kAllRoofs},
    {"noroofs", "Without roofs", true, kStoreyLifts},
    {"ground", "Ground only", false, kAllRoofs},
};

namespace {

// Every look WebmapFarLooks may pre-draw, whatever the world: the names a
// map's folder may hold.
std::vector<WebmapFarLook> CommonLooks() {
  std::vector<WebmapFarLook> looks;
  for (int palette = 0; palette < kWebmapDayPalettes; ++palette)
    for (const int lift : {kAllRoofs, kStoreyLifts})
      looks.push_back({lift, palette});
  return looks;
}

bool IsLayerName(const std::string& name) {
  static const std::vector<WebmapFarLook> common = CommonLooks();
  return std::any_of(std::begin(kWebmapLayers), std::end(kWebmapLayers),
                     [&](const WebmapLayer& l) { return name == l.name; }) ||
         std::any_of(common.begin(), common.end(),
                     [&](const WebmapFarLook& l) { return name == WebmapFarLookName(l); });
}

// Whether text is a number as std::to_string writes it, below limit.
bool IsIndex(const std::string& text, int limit) {
  if (text.empty() || text.size() > 4 || (text.size() > 1 && text[0] == '0') ||
      text.find_first_not_of("0123456789") != std::string::npos)
    return false;
  return std::stoi(text) < limit;
}

// The fields of kWebmapTilePattern, one for each part of a tile's path.
std::vector<std::string> TilePatternFields() {
  std::vector<std::string> fields;
  for (const fs::path& part : fs::path(kWebmapTilePattern))
    fields.push_back(part.string());
  return fields;
}

// Whether parts name a tile, or with folder a folder on the way to one, as
// kWebmapTilePattern places them: each field "{name}" and what follows it.
bool IsTilePath(const std::vector<std::string>& parts, bool folder) {
  static const std::vector<std::string> fields = TilePatternFields();
  if (parts.empty() || parts.size() > fields.size() || (parts.size() == fields.size()) == folder)
    return false;
  int level = -1;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const std::string& field = fields[i];
    const std::size_t close = field.find('}');
    const std::string name = field.substr(0, close + 1), ending = field.substr(close + 1);
    const std::string& part = parts[i];
    if (part.size() <= ending.size() ||
        part.compare(part.size() - ending.size(), ending.size(), ending) != 0)
      return false;
    const std::string value = part.substr(0, part.size() - ending.size());
    if (name == "{layer}") {
      if (!IsLayerName(value))
        return false;
    } else if (name == "{z}") {
      if (!IsIndex(value, kWebmapMaxLevel + 1))
        return false;
      level = std::stoi(value);
    } else if (level < 0 || !IsIndex(value, WebmapTilesAcross(level))) {
      return false;
    }
  }
  return true;
}

// Whether a web map writes a file (or, with folder, a folder) at relative
// path: the page's files and the tiles.
bool MapWrites(const fs::path& relative, bool folder) {
  if (WebmapPageWrites(relative.generic_string(), folder))
    return true;
  std::vector<std::string> parts;
  for (const fs::path& part : relative)
    parts.push_back(part.string());
  return IsTilePath(parts, folder);
}

// The first thing in the folder out_dir that no web map writes, "" when
// there is none; a link, or anything but a file or folder, is always one.
std::string FirstForeign(const fs::path& out_dir) {
  std::error_code ec;
  fs::recursive_directory_iterator it(out_dir, fs::directory_options::none, ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    const fs::file_status status = it->symlink_status(ec);
    const fs::path relative = it->path().lexically_relative(out_dir);
    const bool folder = fs::is_directory(status);
    if (!(folder || fs::is_regular_file(status)) || !MapWrites(relative, folder))
      return relative.string();
  }
  return ec ? "(" + ec.message() + ")" : "";
}

// Whether out_dir may be replaced: it does not exist, or it is a folder of
// its own (no mount point, which a finished map cannot be renamed onto) that
// is empty or holds a web map's marker and nothing else than a map writes.
bool MayReplace(const fs::path& out_dir, bool* exists, std::string* error) {
  std::error_code ec;
  const fs::file_status status = fs::symlink_status(out_dir, ec);
  *exists = fs::exists(status);
  if (!*exists)
    return true;
  const std::string name = "'" + out_dir.string() + "'";
  if (fs::is_symlink(status)) {
    *error = name + " is a symbolic link; name the folder itself";
    return false;
  }
  if (!fs::is_directory(status)) {
    *error = name + " exists and is not a folder";
    return false;
  }
  struct stat folder, parent;
  const fs::path above = out_dir.has_parent_path() ? out_dir.parent_path() : fs::path(".");
  if (::stat(out_dir.c_str(), &folder) == 0 && ::stat(above.c_str(), &parent) == 0 &&
      folder.st_dev != parent.st_dev) {
    *error = name + " is a mount point, which a finished map cannot be put in place of; " +
             "name a folder inside it";
    return false;
  }
  if (fs::is_empty(out_dir, ec))
    return true;
  if (!fs::is_regular_file(fs::symlink_status(out_dir / kWebmapMarker, ec))) {
    *error = name + " exists and is not a web map written by vantrel-tool webmap";
    return false;
  }
  const std::string foreign = FirstForeign(out_dir);
  if (!foreign.empty()) {
    *error = name + " holds " + foreign + ", which is not part of a web map; it is left as it is";
    return false;
  }
  return true;
}

}  // namespace

std::vector<WebmapFarLook> WebmapFarLooks(const World& world, int own_palette) {
  std::vector<WebmapFarLook> looks;
  for (const WebmapFarLook& look : CommonLooks())
    if (look.palette < static_cast<int>(world.palette_entries.size()) &&
        !(look.roof_lift == kAllRoofs && look.palette == own_palette))
      looks.push_back(look);
  return looks;
}

std::string WebmapFarLookName(const WebmapFarLook& look) {
  const std::string roofs =
      look.roof_lift == kAllRoofs ? "roofs" : "lift" + std::to_string(look.roof_lift);
  return "far-" + roofs + "-p" + std::to_string(look.palette);
}

std::int64_t WebmapTileCount(WebmapKind kind, std::size_t far_looks) {
  if (kind == WebmapKind::kEmpty)
    return 0;
  const bool all = kind == WebmapKind::kPrerendered;
  std::int64_t n = 0;
  for (int level = 0; level <= (all ? kWebmapMaxLevel : kWebmapFarLevel); ++level)
    n += std::int64_t{WebmapTilesAcross(level)} * WebmapTilesAcross(level);
  return n * (all ? kWebmapLayerCount : 1 + static_cast<std::int64_t>(far_looks));
}

bool WriteWebmap(const World& world, const WebmapOptions& options, const std::string& out_dir,
                 WebmapResult* result, std::string* error) {
  *result = WebmapResult{};
  fs::path out = fs::path(out_dir).lexically_normal();
  if (out.has_filename() == false)
    out = out.parent_path();
  if (out.empty() || out.filename() == "." || out.filename() == "..") {
    *error = "'" + out_dir + "' is not a folder name that can be written";
    return false;
  }
  bool exists = false;
  if (!MayReplace(out, &exists, error))
    return false;
  if (options.cancel != nullptr && options.cancel->load()) {
    *error = "cancelled";
    return false;
  }

  if (options.kind != WebmapKind::kPrerendered && !WebmapCanDraw()) {
    *error =
        "this program was built without the web map's WebAssembly renderer: "
        "write a prerendered map (--prerendered)";
    return false;
  }

  WebmapPyramid pyramid;
  if (options.kind != WebmapKind::kPrerendered) {
    pyramid.layers = options.kind == WebmapKind::kEmpty ? 0 : 1;
    pyramid.top_level = options.kind == WebmapKind::kEmpty ? -1 : kWebmapFarLevel;
    if (options.kind == WebmapKind::kDrawn)
      pyramid.far_looks = WebmapFarLooks(world, options.palette);
  }
  base::Palette palette_rgb = {};
  RenderOptions render;
  render.palette = options.palette;
  render.game_objects = options.game_objects;
  if (pyramid.layers > 0 && !RenderPaletteRgb(world, render, &palette_rgb, error))
    return false;
  pyramid.palette_rgb = &palette_rgb;

  FolderBuild build;
  pid_t writer = 0;
  if (!StartFolderBuild(out.string(), &build, &writer, error)) {
    if (writer != 0)
      *error = "another vantrel-tool webmap (process " + std::to_string(writer) + ") is writing '" +
               out.string() + "'; this one leaves it to that run";
    return false;
  }
  const auto give_up = [&](const std::string& message) {
    AbandonFolderBuild(&build);
    *error = message;
    return false;
  };
  if (!WriteWebmapPyramid(world, options, pyramid, build.path, result, error) ||
      !WriteWebmapPage(build.path, world, options, &result->page_bytes, error))
    return give_up(*error);
  // Looked at again: what was put into the old map while this one was
  // drawn would go with it.
  bool still_exists = false;
  if (!MayReplace(out, &still_exists, error))
    return give_up(*error);
  return FinishFolderBuild(&build, exists && still_exists, error);
}

}  // namespace exporter
