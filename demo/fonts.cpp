// The demo's FONTS.VGA: glyphs of 5 by 7 pixels, a book hand for books and
// scrolls (font 4) and runes for signs (font 1), gravestones (3) and the
// embossed plaques (6). Frame n draws character n; its hot spot is its
// bottom left pixel, on the line the text stands on.
#include <cstring>
#include <string>

#include "demo/palette.h"
#include "demo/texts.h"

using world::ShapeFrame;

namespace demo {

namespace {

constexpr int kGlyphRows = 7;

// Rows of 5 pixels, top first.
struct Letter {
  char c;
  // Each string must hold at least 5 characters, as DemoFont reads columns 0 to 4 without looking
  // for the end; '#' is ink and any other character stays blank.
  const char* rows[kGlyphRows];
};

// Our own book hand (capitals; the small letters are drawn as capitals).
const Letter kLetters[] = {
    {'A', {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'B', {"####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."}},
    {'C', {".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."}},
    {'D', {"###..", "#..#.", "#...#", "#...#", "#...#", "#..#.", "###.."}},
    {'E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
    {'F', {"#####", "#....", "#....", "####.", "#....", "#....", "#...."}},
    {'G', {".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".####"}},
    {'H', {"#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'I', {".###.", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."}},
    {'J', {"..###", "...#.", "...#.", "...#.", "...#.", "#..#.", ".##.."}},
    {'K', {"#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"}},
    {'L', {"#....", "#....", "#....", "#....", "#....", "#....", "#####"}},
    {'M', {"#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"}},
    {'N', {"#...#", "#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#"}},
    {'O', {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'P', {"####.", "#...#", "#...#", "####.", "#....", "#....", "#...."}},
    {'Q', {".###.", "#...#", "#...#", "#...#", "#.#.#", "#..#.", ".##.#"}},
    {'R', {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"}},
    {'S', {".####", "#....", "#....", ".###.", "....#", "....#", "####."}},
    {'T', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}},
    {'U', {"#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'V', {"#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."}},
    {'W', {"#...#", "#...#", "#...#", "#.#.#", "#.#.#", "#.#.#", ".#.#."}},
    {'X', {"#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#"}},
    {'Y', {"#...#", "#...#", ".#.#.", "..#..", "..#..", "..#..", "..#.."}},
    {'Z', {"#####", "....#", "...#.", "..#..", ".#...", "#....", "#####"}},
    {'0', {".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."}},
    {'1', {"..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."}},
    {'2', {".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"}},
    {'3', {"####.", "....#", "....#", ".###.", "....#", "....#", "####."}},
    {'4', {"...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."}},
    {'5', {"#####", "#....", "####.", "....#", "....#", "#...#", ".###."}},
    {'6', {"..##.", ".#...", "#....", "####.", "#...#", "#...#", ".###."}},
    {'7', {"#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..."}},
    {'8', {".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###."}},
    {'9', {".###.", "#...#", "#...#", ".####", "....#", "...#.", ".##.."}},
    {'.', {".....", ".....", ".....", ".....", ".....", ".##..", ".##.."}},
    {',', {".....", ".....", ".....", ".....", ".##..", "..#..", ".#..."}},
    {';', {".....", ".##..", ".##..", ".....", ".##..", "..#..", ".#..."}},
    {':', {".....", ".##..", ".##..", ".....", ".##..", ".##..", "....."}},
    {'\'', {"..#..", "..#..", ".#...", ".....", ".....", ".....", "....."}},
    {'!', {"..#..", "..#..", "..#..", "..#..", "..#..", ".....", "..#.."}},
    {'?', {".###.", "#...#", "....#", "...#.", "..#..", ".....", "..#.."}},
    {'-', {".....", ".....", ".....", ".###.", ".....", ".....", "....."}},
};

// Every pixel starts as 0, the value that stands for no ink, so a glyph only has to set the pixels
// it draws. The hot spot's row is 6, the last of the seven.
ShapeFrame Blank(int width_px) {
  ShapeFrame frame;
  frame.width_px = width_px;
  frame.height_px = kGlyphRows;
  frame.hot_x = 0;
  frame.hot_y = kGlyphRows - 1;
  frame.pixels.assign(static_cast<std::size_t>(width_px) * kGlyphRows, 0);
  return frame;
}

// The rune of character c (letters and the digraph signs): a stave with
// branches, each character's own combination of them.
ShapeFrame Rune(int code, std::uint8_t ink, std::uint8_t light) {
  // The strokes below stay in columns 0 to 4, so columns 5 and 6 are left as the gap before the
  // next rune.
  ShapeFrame frame = Blank(7);
  // Inks one pixel and, where light is not 0, lights its upper left neighbour. The light goes only
  // onto a pixel that is still 0, while ink goes over anything, so the finished rune is the same
  // whatever order the strokes come in. The tests of x and y keep that neighbour inside the frame.
  const auto put = [&](int x, int y) {
    frame.pixels[static_cast<std::size_t>(y * 7 + x)] = ink;
    if (light != 0 && x > 0 && y > 0 &&
        frame.pixels[static_cast<std::size_t>((y - 1) * 7 + x - 1)] == 0)
      frame.pixels[static_cast<std::size_t>((y - 1) * 7 + x - 1)] = light;
  };
  // Spread the codes over the 31 combinations of five branches.
  const int bits = (code * 11) % 31 + 1;
  // bits runs from 1 to 31, so no rune is a bare stave. Code 0 gives 1, the top right branch
  // alone; code 1 gives 12, both foot branches; code 2 gives 23, all but the foot left one.
  for (int y = 0; y < kGlyphRows; ++y)
    put(2, y);
  if (bits & 1)
    for (int i = 1; i <= 2; ++i)
      put(2 + i, i);  // top right, down
  if (bits & 2)
    for (int i = 1; i <= 2; ++i)
      put(2 - i, i);  // top left, down
  if (bits & 4)
    for (int i = 1; i <= 2; ++i)
      put(2 + i, 6 - i);  // foot right, up
  if (bits & 8)
    for (int i = 1; i <= 2; ++i)
      put(2 - i, 6 - i);  // foot left, up
  if (bits & 16)
    for (int x = 0; x <= 4; ++x)
      put(x, 3);  // a bar across
  return frame;
}

}  // namespace

// The result is indexed by character code, so it has 128 entries for either kind of font, and none
// at all for a font number other than 1, 3, 4 and 6.
std::vector<ShapeFrame> DemoFont(int font) {
  const bool runes = font == 1 || font == 3 || font == 6;
  if (!runes && font != 4)
    return {};
  const std::uint8_t ink = font == 1   ? AccentColour(ACCENT_DARK_BARK)
                           : font == 3 ? RampColour(RAMP_STONE, 2)
                           : font == 6 ? ObjectRampColour(OBJECT_TIMBER, 1)
                                       : AccentColour(ACCENT_IRON);
  // 0 switches the lit edge off in Rune; only the embossed font has one.
  const std::uint8_t light = font == 6 ? AccentColour(ACCENT_YELLOW) : 0;
  // A character that gets no drawing below keeps this empty glyph, one pixel wide, so that each
  // code has a frame.
  std::vector<ShapeFrame> glyphs(128, Blank(1));
  glyphs[' '] = Blank(4);
  if (runes) {
    // A sign's place in this string is its code for Rune. There are 31 signs, and as 11 and 31
    // share no factor, codes 0 to 30 each get a different set of branches; a 32nd would repeat the
    // rune of A.
    const char* signs = "ABCDEFGHIJKLMNOPQRSTUVWXYZ()*+,";
    for (int i = 0; signs[i] != '\0'; ++i)
      glyphs[static_cast<std::size_t>(signs[i])] = Rune(i, ink, light);
    // Copied after the capitals are drawn, since before that their slots hold blanks.
    for (char c = 'a'; c <= 'z'; ++c)
      glyphs[static_cast<std::size_t>(c)] = glyphs[static_cast<std::size_t>(c - 'a' + 'A')];
    glyphs['.'] = Blank(3);
    // Row 3, column 1: a single dot at half height, in ink alone without the light.
    glyphs['.'].pixels[static_cast<std::size_t>(3 * 3 + 1)] = ink;
    return glyphs;
  }
  for (const Letter& letter : kLetters) {
    // Six wide for five columns of drawing: the last column stays 0 and parts the letters.
    ShapeFrame glyph = Blank(6);
    for (int y = 0; y < kGlyphRows; ++y)
      for (int x = 0; x < 5; ++x)
        if (letter.rows[y][x] == '#')
          glyph.pixels[static_cast<std::size_t>(y * 6 + x)] = ink;
    glyphs[static_cast<std::size_t>(static_cast<unsigned char>(letter.c))] = glyph;
    if (letter.c >= 'A' && letter.c <= 'Z')
      glyphs[static_cast<std::size_t>(letter.c - 'A' + 'a')] = glyph;
  }
  return glyphs;
}

}  // namespace demo
