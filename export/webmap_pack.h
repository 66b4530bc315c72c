// The pack of a web map that draws its own tiles: the game's files that its
// world is made of, compressed, which the page unpacks in the browser.
//
// Uncompressed, the pack is its files one after another, each a 16-bit name
// length, the name ("STATIC/U7MAP", "GAMEDAT/U7IREG00" ...), a 32-bit size
// and the file's bytes, little-endian, compressed in a few gzip members of
// equal ranges of it (the page inflates them at once). world-pack.js, which
// the page reads as x-user-defined, sets window.VANTREL_PACK to the members
// in order, each a string of a byte a character (the character's low 8
// bits), so that a page opened from disk can read it (such a page may not
// fetch a file beside it).
#pragma once

#include <string>

#include "world/world.h"

namespace exporter {

// The script world-pack.js for the game in game_dir, read as load says (its
// patch folder and map): STATIC's map, chunks, shapes, attributes, palettes,
// translucency tables and fixed objects, the patch folder's or the map's own
// in their place (but for USECODE: STATIC's, and a patch folder's over it as
// patch/USECODE); with game_objects, its INITGAME.DAT; with a saved game, in
// any form, its files as GAMEDAT/NAME. Answers true, or false with a message
// naming the file.
bool WebmapPackScript(const std::string& game_dir, const world::WorldLoadOptions& load,
                      std::string* script, std::string* error);

}  // namespace exporter
