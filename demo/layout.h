// The demo world written in either layout: the game's own, or that of Exult
// and its map editor, which holds the same world in Exult's forms of the
// files: extended U7CHUNKS, version-1 U7IFIXnn, a ZIP INITGAME.DAT, one
// fixed object of a shape numbered past the game's 1,024 (a copy of the
// shape it had), a patch folder whose PALETTES.FLX takes the place of
// STATIC's (which has red and blue swapped, so that a reader that missed the
// patch would show it), and a saved game of Exult, DIR/exult00bg.sav, that
// holds the game as the original layout's DIR/GAMEDAT does (the same
// objects, people, clock and notebook: a bag moved, coins split, a key
// given) with Exult's saveinfo.dat and version files, in the ZIP form and
// under the lower-case names of Exult's saves (Serpent Isle's world's
// DIR/exult00si.sav, as Exult names that game's saves).
#pragma once

#include <string>

#include "world/files/game_identity.h"
#include "world/writers/game_writers.h"

namespace demo {

constexpr const char* kDemoSavedGameName = "exult00bg.sav";
constexpr const char* kDemoSerpentIsleSavedGameName = "exult00si.sav";

// The name of the Exult layout's saved game of game's world.
inline const char* DemoSavedGameName(world::Game game) {
  return world::IsSerpentIsle(game) ? kDemoSerpentIsleSavedGameName : kDemoSavedGameName;
}
constexpr const char* kDemoPatchFolder = "patch";

// The world as the Exult layout holds it: the copied shape at kShapeCount
// and the objects renumbered to it, the palettes with red and blue swapped.
world::GameWorld DemoWorldInExultLayout(const world::GameWorld& world);

// Writes world into dir in layout; the original layout removes what an
// earlier Exult layout wrote beside STATIC (the patch folder's file and the
// saved games). False, with *problem naming the file, when a file cannot be
// written or what stands at the patch folder's place is not a folder.
bool WriteDemoWorld(const std::string& dir, const world::GameWorld& world, world::GameLayout layout,
                    std::string* problem);

}  // namespace demo
