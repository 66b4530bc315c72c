// What signs, plaques, gravestones, books and scrolls say: their shape's
// usecode function (world/usecode.h) run by a small bounded interpreter for
// a double-click on an item of a given quality, collecting what it passes to
// display_runes (a sign's lines and its gump) and what it says after
// book_mode or Exult's book_mode_ex (a book's or scroll's pages). Calls into
// the usecode's other functions are followed; every intrinsic but those and
// the item's own shape, frame and quality answers 0; game flags are false.
// A text read after a flag or the time of day says so.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "world/usecode.h"

namespace world {

// The intrinsics are numbered differently in the two games. A game made
// with Exult Studio ("DEVEL GAME", Exult's own demo among them) numbers them
// as Ultima VII does but has Serpent Isle's gumps.
enum class UsecodeGame { kBlackGate, kSerpentIsle, kExultStudio };

// Serpent Isle (or its Silver Seed) or an Exult Studio game when IDENTITY
// (INITGAME.DAT's) names it, else Ultima VII.
UsecodeGame UsecodeGameOfIdentity(const std::string& identity);

struct UsecodeText {
  bool book = false;  // a book or scroll; else a sign, plaque or gravestone
  bool scroll = false;
  int gump = 0;  // the gump shape it is shown on
  int font = 0;  // the FONTS.VGA entry it is drawn in
  // As the game draws them: a sign's one page of lines, a book's pages of
  // lines (a line may be longer than the page is wide: the page wraps it).
  std::vector<std::vector<std::string>> pages;
  bool depends_on_flag = false;  // a game flag was read before it was shown
  bool depends_on_time = false;  // the hour, minute or a timer was
};

struct TextItem {
  int shape = 0;
  int frame = 0;
  int quality = 0;
};

struct UsecodeTextRun {
  std::vector<UsecodeText> texts;  // in the order shown
  // Why the run was stopped, naming the function and offset; "" when it ended.
  std::string fault;
  long steps = 0;  // instructions run
};

constexpr long kMostUsecodeSteps = 200000;  // instructions of one run, calls included
constexpr int kDeepestUsecodeCall = 16;

// Whether the shape's function, or one it calls, calls display_runes,
// book_mode or book_mode_ex.
bool ShapeShowsTexts(const Usecode& usecode, UsecodeGame game, int shape);

// Runs the shape's function for a double-click on item.
UsecodeTextRun RunTextFunction(const Usecode& usecode, UsecodeGame game, const TextItem& item);

// The text in plain letters: a runic font's digraphs as their letters
// ('(' TH, ')' EE, '*' NG, '+' EA, ',' ST, '|' a space) and upper case.
std::string PlainLetters(const std::string& line, int font);
// Whether font draws runes (the signs' fonts but the serpentine ones).
bool IsRunicFont(int font);

// "sign", "gravestone", "plaque" (by the font of its gump), "book" or "scroll".
const char* TextKindName(const UsecodeText& text);

// Lines joined with " / ", pages with " // ", in plain letters.
std::string TextInOneLine(const UsecodeText& text);

}  // namespace world
