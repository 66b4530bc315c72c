// The web map of the demo world that the test fixture webmap_demo writes with
// the command, the world it was made from, and the renderer's picture of any
// tile of it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "export/webmap.h"
#include "world/world.h"

// The map's folder and the demo game's.
std::string WebmapDemoDir();
std::string DemoGameDir();

// The demo world with its game's objects, loaded once.
const world::World& DemoWorld();

// The path of a tile of the map.
std::string TilePath(int layer, int level, int x, int y);

// What the tile must hold: the renderer's picture of its region of the world
// at its level's scale (palette indices at level 7, else RGB), the background
// past the world's edge. Drawn on the given number of threads.
std::vector<std::uint8_t> ExpectedTile(int layer, int level, int x, int y, int threads = 1);

// The renderer's picture of a rectangle at a scale, in RGB (1:1 indices
// through the palette).
std::vector<std::uint8_t> ExpectedRgb(int layer, int scale, std::int64_t x, std::int64_t y,
                                      int width, int height);
