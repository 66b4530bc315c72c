// The web map's page: index.html with the map's settings, its script and
// style, Leaflet, and for a page that draws its own tiles the renderer's
// worker and the pack of the world's files. Apart from the tiles.
#pragma once

#include <cstdint>
#include <string>

#include "export/webmap.h"

namespace exporter {

// Writes the page's files into root, a folder of the map being built, each
// replaced whole; their size is added to *bytes. False with a message.
bool WriteWebmapPage(const std::string& root, const world::World& world,
                     const WebmapOptions& options, std::int64_t* bytes, std::string* error);

// Whether the page writes a file (or, with folder, a folder on the way to
// one) at path, relative to the map's folder ('/' between its parts).
bool WebmapPageWrites(const std::string& path, bool folder);

}  // namespace exporter
