// The files of the web map's page, built into the program from web/
// and Leaflet's own files.
#pragma once

#include <cstddef>

namespace exporter {

struct WebmapPageFile {
  const char* path;  // relative to the map's folder
  const unsigned char* bytes;
  std::size_t size;
};

extern const WebmapPageFile kWebmapPageFiles[];
extern const std::size_t kWebmapPageFileCount;

}  // namespace exporter
