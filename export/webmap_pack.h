// The pack of a web map that draws its own tiles: the game's files that its
// world is made of, in one gzip stream that the page unpacks in the browser.
//
// Uncompressed, the pack is its files one after another, each a 16-bit name
// length, the name ("STATIC/U7MAP", "GAMEDAT/U7IREG00" ...), a 32-bit size
// and the file's bytes, little-endian. world-pack.js sets
// window.VANTREL_PACK to the gzip stream in base64, so that a page opened
// from disk can read it (such a page may not fetch a file beside it).
#pragma once

#include <string>

// The script world-pack.js for the game in game_dir: STATIC's map, chunks,
// shapes, attributes, palettes, translucency tables and fixed objects; with
// game_objects, its INITGAME.DAT, or the U7IREGnn of gamedat_dir when that is
// not "". Answers true, or false with a message naming the file.
bool WebmapPackScript(const std::string& game_dir, const std::string& gamedat_dir,
                      bool game_objects, std::string* script, std::string* error);
