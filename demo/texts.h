// The demo world's signs, plaques, gravestones, books and scrolls, and what
// they say: a sign on every town's square, a gravestone and a plaque in the
// first town (the plaque's words change with a game flag), books and a
// scroll whose texts their quality picks, their shapes' functions in a
// USECODE as Exult's compiler writes it (a symbol table, 32-bit headers),
// and a small FONTS.VGA whose runic, gravestone, embossed and book fonts
// draw them.
#pragma once

#include <string>
#include <vector>

#include "demo/land.h"
#include "world/files/formats.h"
#include "world/writers/game_writers.h"

namespace demo {

enum DemoTextShape {
  SHAPE_BOOK = 642,  // the game's own numbers for a book and a scroll
  SHAPE_GRAVESTONE = 715,
  SHAPE_SCROLL = 797,
  SHAPE_SIGN = 820,
  SHAPE_PLAQUE = 821,
};
constexpr int kTextShapes[] = {SHAPE_BOOK, SHAPE_GRAVESTONE, SHAPE_SCROLL, SHAPE_SIGN,
                               SHAPE_PLAQUE};
constexpr int kPlaqueFlag = 10;  // set, the plaque reads otherwise

// What the town signs say, town k's at quality k.
extern const char* const kTownSignWords[8];

// The names the game's TEXT.FLX gives the shapes above.
std::vector<std::pair<int, const char*>> TextShapeNames();

// Puts the shapes, the objects (turned as the stored world is), USECODE and
// FONTS.VGA into world.
void AddTexts(const std::vector<Town>& towns, int shift_column, int shift_row,
              world::GameWorld* world);

// The glyphs of FONTS.VGA entry font (frame n draws character n); empty for
// a font the demo does not have.
std::vector<world::ShapeFrame> DemoFont(int font);

}  // namespace demo
