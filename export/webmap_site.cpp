#include "export/webmap_site.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <utility>
#include <vector>

#include "base/output_file.h"
#include "export/webmap_pack.h"
#include "export/webmap_page.h"
#include "render/render.h"

using base::kChunkTiles;
using base::kTilePixels;
using base::kWorldChunks;
using base::kWorldTiles;
using render::kAllRoofs;
using world::kStoreyLifts;
using world::kWorldSuperchunks;
using world::World;

namespace exporter {

namespace fs = std::filesystem;

namespace {

// The page's files that become renderer.js, in this order, when the program
// carries them.
constexpr const char* kRendererModuleFile = "renderer-module.js";
constexpr const char* kZipInflateFile = "zip_inflate.js";
constexpr const char* kWorkerFile = "worker.js";
constexpr const char* kWorkersSource[] = {kRendererModuleFile, kZipInflateFile, kWorkerFile};
// What a page that draws its own tiles holds beside the page's files: the
// worker's whole source, and the pack of the world's files.
constexpr const char* kRendererFile = "renderer.js";
constexpr const char* kPackFile = "world-pack.js";

// Characters of text as they may stand in a JSON string inside an HTML
// script element: quotes, backslashes, controls and '<' (which could end the
// element) escaped.
std::string JsonString(const std::string& text) {
  std::string out = "\"";
  // Unsigned, so that bytes from 0x80 up (UTF-8 sequences) are copied as they are; as negative
  // signed values they would pass the test for controls.
  for (const unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c == '<' || c == '>' || c == '&') {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      out += escaped;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

// The settings the page reads, inlined into index.html (a page opened from
// disk may not fetch a file beside it).
std::string PageSettings(const World& world, const WebmapOptions& options) {
  static const char* const kKinds[] = {"drawn", "prerendered", "empty"};
  char colour[8];
  std::snprintf(colour, sizeof colour, "#%02x%02x%02x", kWebmapBackground[0], kWebmapBackground[1],
                kWebmapBackground[2]);
  std::string json =
      "{\"title\":" + JsonString(options.title.empty() ? "Vantrel map" : options.title);
  json += ",\"worldTiles\":" + std::to_string(kWorldTiles);
  json += ",\"tilePixels\":" + std::to_string(kTilePixels);
  json += ",\"chunkTiles\":" + std::to_string(kChunkTiles);
  json += ",\"superchunkChunks\":" + std::to_string(kWorldChunks / kWorldSuperchunks);
  json += ",\"superchunksAcross\":" + std::to_string(kWorldSuperchunks);
  json += ",\"tileSize\":" + std::to_string(kWebmapTilePx);
  json += ",\"tilePath\":" + JsonString(kWebmapTilePattern);
  json += ",\"maxNativeZoom\":" + std::to_string(kWebmapMaxLevel);
  json += ",\"maxZoom\":" + std::to_string(kWebmapMaxLevel + 3);
  json += ",\"background\":\"" + std::string(colour) + "\"";
  json += ",\"kind\":\"" + std::string(kKinds[static_cast<int>(options.kind)]) + "\"";
  json += ",\"farLevel\":" + std::to_string(kWebmapFarLevel);
  json += ",\"allRoofs\":" + std::to_string(kAllRoofs);
  json += ",\"storeyLifts\":" + std::to_string(kStoreyLifts);
  json += ",\"gameObjects\":" + std::string(options.game_objects ? "true" : "false");
  json += ",\"palette\":" + std::to_string(options.palette);
  json += ",\"palettes\":" +
          std::to_string(options.kind == WebmapKind::kEmpty ? 0 : world.palette_entries.size());
  // The looks whose far levels are pre-drawn, each with its folder: the
  // map's own first.
  json += ",\"farLooks\":[";
  if (options.kind == WebmapKind::kDrawn) {
    std::vector<std::pair<std::string, WebmapFarLook>> looks = {
        {kWebmapLayers[0].name, {kAllRoofs, options.palette}}};
    for (const WebmapFarLook& look : WebmapFarLooks(world, options.palette))
      looks.emplace_back(WebmapFarLookName(look), look);
    for (std::size_t i = 0; i < looks.size(); ++i)
      json += std::string(i > 0 ? "," : "") + "{\"name\":" + JsonString(looks[i].first) +
              ",\"roofs\":" + std::to_string(looks[i].second.roof_lift) +
              ",\"palette\":" + std::to_string(looks[i].second.palette) + "}";
  }
  json += "]";
  json += ",\"layers\":[";
  for (int i = 0; i < kWebmapLayerCount; ++i) {
    if (i > 0)
      json += ",";
    json += "{\"name\":" + JsonString(kWebmapLayers[i].name) +
            ",\"title\":" + JsonString(kWebmapLayers[i].title) + "}";
  }
  return json + "]}";
}

// The script elements that ask for the renderer and the pack as the page
// is read, before its own scripts: they arrive while those run, and the
// page (map.js) takes them from there. Each says when it is in
// (vantrelIn: 1, or -1 when it could not be read).
std::string FirstScripts(WebmapKind kind) {
  const auto script = [](const std::string& attributes) {
    return "<script async " + attributes +
           " onload=\"this.vantrelIn = 1\" onerror=\"this.vantrelIn = -1\"></script>\n";
  };
  std::string scripts;
  if (kind != WebmapKind::kPrerendered)
    scripts += script("src=\"" + std::string(kRendererFile) + "\"");
  if (kind == WebmapKind::kDrawn)
    scripts += script("src=\"" + std::string(kPackFile) + "\" charset=\"x-user-defined\"");
  return scripts;
}

// A placeholder of text replaced by value.
void Fill(const std::string& placeholder, const std::string& value, std::string* text) {
  const std::size_t at = text->find(placeholder);
  if (at != std::string::npos)
    text->replace(at, placeholder.size(), value);
}

// The name may hold folders, which are made first. *bytes grows only once the file is written.
bool WritePageFile(const fs::path& root, const std::string& name, const std::string& text,
                   std::int64_t* bytes, std::string* error) {
  const fs::path path = root / name;
  std::error_code ec;
  // ec keeps this call from throwing; a folder that could not be made shows as the failure of the
  // write below.
  fs::create_directories(path.parent_path(), ec);
  if (!base::WriteWholeFile(path.string(), text.data(), text.size(), error))
    return false;
  *bytes += static_cast<std::int64_t>(text.size());
  return true;
}

const WebmapPageFile* FindPageFile(const char* name) {
  for (std::size_t i = 0; i < kWebmapPageFileCount; ++i)
    if (std::strcmp(kWebmapPageFiles[i].path, name) == 0)
      return &kWebmapPageFiles[i];
  return nullptr;
}

std::string PageFileText(const WebmapPageFile& file) {
  // Built from the stored size, so the bytes need no ending zero and may contain zeros.
  return std::string(reinterpret_cast<const char*>(file.bytes), file.size);
}

// The page's files: the renderer's module and the worker's script are the
// source of one Worker, which a page opened from disk can only make from a
// string it already holds (renderer.js); the pack holds the world's files.
bool WritePageFiles(const fs::path& root, const World& world, const WebmapOptions& options,
                    std::int64_t* bytes, std::string* error) {
  const std::string settings = PageSettings(world, options);
  const bool draws = options.kind != WebmapKind::kPrerendered;
  for (std::size_t i = 0; i < kWebmapPageFileCount; ++i) {
    const WebmapPageFile& f = kWebmapPageFiles[i];
    if (std::any_of(std::begin(kWorkersSource), std::end(kWorkersSource),
                    [&](const char* name) { return std::strcmp(f.path, name) == 0; }))
      continue;
    std::string text = PageFileText(f);
    if (std::strcmp(f.path, "index.html") == 0) {
      Fill("@WEBMAP_SETTINGS@", settings, &text);
      Fill("@WEBMAP_FIRST_SCRIPTS@", FirstScripts(options.kind), &text);
    }
    if (!WritePageFile(root, f.path, text, bytes, error))
      return false;
  }
  if (draws) {
    std::string code;
    for (const char* name : kWorkersSource)
      code += PageFileText(*FindPageFile(name)) + "\n";
    const std::string source = "window.VANTREL_WORKER_SOURCE = " + JsonString(code) + ";\n";
    if (!WritePageFile(root, kRendererFile, source, bytes, error))
      return false;
  }
  if (options.kind == WebmapKind::kDrawn) {
    std::string pack;
    if (!WebmapPackScript(options.game_dir, options.load, &pack, error) ||
        !WritePageFile(root, kPackFile, pack, bytes, error))
      return false;
  }
  const fs::path marker = root / kWebmapMarker;
  const std::string note =
      "A web map written by vantrel-tool webmap; writing it again replaces it.\n";
  return base::WriteWholeFile(marker.string(), note.data(), note.size(), error);
}

}  // namespace

bool WebmapCanDraw() {
  return std::all_of(std::begin(kWorkersSource), std::end(kWorkersSource),
                     [](const char* name) { return FindPageFile(name) != nullptr; });
}

// With folder, the '/' added to path makes only whole names match: "a" matches "a/b.js" but not
// "ab.js". The map's kind is not asked, so the pack's name counts for every map.
bool WebmapPageWrites(const std::string& path, bool folder) {
  for (std::size_t i = 0; i < kWebmapPageFileCount; ++i) {
    const std::string page = kWebmapPageFiles[i].path;
    if (folder ? page.compare(0, path.size() + 1, path + "/") == 0 : page == path)
      return true;
  }
  // The generated files lie directly in the map's folder, so they add no folder to the answer.
  return !folder && (path == kWebmapMarker || path == kRendererFile || path == kPackFile);
}

bool WriteWebmapPage(const std::string& root, const World& world, const WebmapOptions& options,
                     std::int64_t* bytes, std::string* error) {
  return WritePageFiles(root, world, options, bytes, error);
}

}  // namespace exporter
