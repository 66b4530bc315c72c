// What the tests of vantrel-tool map share: the demo world of the build's run
// folder and the same world loaded in the test, the built tool,
// and the renderer's own picture of a rectangle to check exports against.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "render/render.h"
#include "tests/support/run_program.h"
#include "world/world.h"

// The demo world's game directory (absolute).
const std::string& DemoGameDir();
// The demo world as LoadWorld reads it from there, without and with the
// game's start objects.
const world::World& DemoWorld();
const world::World& DemoWorldWithGameObjects();

// Runs "vantrel-tool map" with the words of arguments (split at spaces).
ProgramRun RunMap(const std::string& arguments, const std::vector<std::string>& environment = {});
std::string ToolPath();

// The renderer's picture of rect, rows back to back (of the world with its
// game objects when the options draw them).
std::vector<std::uint8_t> Rendered(const render::RenderOptions& options,
                                   const render::RenderRect& rect);

// Checks an exported file: pngcheck finds it valid, it is paletted at scale 1
// (with the options' palette) and RGB otherwise, rect's size, and its pixels
// are the renderer's. what names the case in failures.
void ExpectExportOf(const std::string& path, const render::RenderOptions& options,
                    const render::RenderRect& rect, const std::string& what);
