/*
 * Builds the readable things' usecode, shapes, fonts and placed objects, with AddTexts as the way
 * in. The functions are assembled once, while the world is built; in the game a double-click runs
 * the function numbered as the shape, which picks its words by the object's quality or by a game
 * flag. So the qualities AddTexts gives its objects and those TextFunctions tests for have to
 * agree. The label that OnlyOnDoubleClick hands out is placed by Finish, which closes the function
 * and stores it.
 */
#include "demo/texts.h"

#include <cstdint>
#include <string>
#include <utility>

#include "demo/models.h"
#include "world/writers/usecode_writer.h"

using world::GameObjectRecord;
using world::GameWorld;
using world::ShapeFrame;
using world::UsecodeAssembler;
using world::UsecodeFunctionSource;
using world::UsecodeHeader;

namespace demo {

// The index is the quality that TextFunctions tests for, so a change in length also needs a change
// to its list of 0 to 7.
const char* const kTownSignWords[8] = {"ASHFORD",     "NORTHWICK", "EASTMERE", "GREENHOLT",
                                       "KINGSBRIDGE", "THORNBY",   "WESTFALL", "MARSHDEEP"};

namespace {

// Ultima VII's intrinsics.
constexpr int kGetItemQuality = 0x14;
constexpr int kDisplayRunes = 0x32;
constexpr int kBookMode = 0x55;
constexpr int kDoubleClick = 1;
constexpr int kWoodSign = 49, kGravestoneGump = 50, kGoldSign = 51;
constexpr std::uint32_t kTownSignFunction = 0xA01;  // the town signs' words, by quality

// Words as the runes spell them: the digraphs as one rune each.
std::string Runes(const std::string& plain) {
  // "EASTMERE" becomes "+,MERE" and "THE BELL" becomes "(E BELL".
  static const std::pair<const char*, char> kDigraphs[] = {
      {"TH", '('}, {"EE", ')'}, {"NG", '*'}, {"EA", '+'}, {"ST", ','}};
  std::string runes;
  // No step in the loop's head: a digraph moves i on by two, a plain letter by one.
  for (std::size_t i = 0; i < plain.size();) {
    bool joined = false;
    for (const auto& [pair, rune] : kDigraphs) {
      // On the last letter compare sees one character against two, which never match, so that
      // letter is copied as it is.
      if (plain.compare(i, 2, pair) == 0) {
        runes += rune;
        i += 2;
        joined = true;
        break;
      }
    }
    if (!joined)
      runes += plain[i++];
  }
  return runes;
}

// The array goes on the stack before the gump, so the gump is on top when the intrinsic takes its
// two arguments.
void ShowSign(UsecodeAssembler* a, int gump, const std::vector<std::string>& lines) {
  for (auto line = lines.rbegin(); line != lines.rend(); ++line)
    a->PushString(Runes(*line));  // pushed last to first: the first pops first
  a->MakeArray(static_cast<int>(lines.size()));
  a->PushInt(gump);
  a->CallIntrinsic(kDisplayRunes, 2, false);
}

// The start every item's function makes: nothing but for a double-click.
int OnlyOnDoubleClick(UsecodeAssembler* a) {
  const int end = a->NewLabel();
  a->PushEvent();
  a->PushInt(kDoubleClick);
  a->Compare(0x22);
  a->JumpIfFalse(end);
  return end;
}

// The text of each of qualities through show(i), and for any other quality
// show(qualities.size()).
template <typename Show>
void ByQuality(UsecodeAssembler* a, int quality_local, const std::vector<int>& qualities,
               const Show& show) {
  // show runs here, while assembling, once for each quality and once more for the fallback; it
  // must emit code into a. It gets the index and not the quality: with qualities {1, 2}, quality 2
  // calls for show(1) and quality 7 for show(2).
  const int end = a->NewLabel();
  for (std::size_t i = 0; i < qualities.size(); ++i) {
    const int next = a->NewLabel();
    a->PushLocal(quality_local);
    a->PushInt(qualities[i]);
    a->Compare(0x22);
    a->JumpIfFalse(next);
    show(i);
    // Without this jump a matched text would run on into the next test and end in the fallback's
    // text as well.
    a->Jump(end);
    a->Place(next);
  }
  show(qualities.size());
  a->Place(end);
}

// Arguments and locals share one numbering from 0: the town sign function reads its argument as
// local 0, and the books read their one local by the same number.
UsecodeFunctionSource Function(std::uint32_t id, int arguments, int locals) {
  UsecodeFunctionSource f;
  f.id = id;
  f.header = UsecodeHeader::kWideId;
  f.arguments = arguments;
  f.locals = locals;
  return f;
}

// Ends the function at end and adds it to out.
void Finish(UsecodeAssembler* a, int end, UsecodeFunctionSource* f,
            std::vector<UsecodeFunctionSource>* out) {
  // The body's end and the skipped events meet at this one return. The assembler writes into f
  // through a pointer, so it has to finish before f is moved away and must not be used afterwards.
  a->Place(end);
  a->Return();
  a->Finish();
  out->push_back(std::move(*f));
}

std::vector<UsecodeFunctionSource> TextFunctions() {
  std::vector<UsecodeFunctionSource> functions;
  {  // A town's sign: its quality handed to the function that knows the words.
    UsecodeFunctionSource f = Function(SHAPE_SIGN, 0, 0);
    f.externals = {static_cast<std::uint16_t>(kTownSignFunction)};
    UsecodeAssembler a(&f);
    const int end = OnlyOnDoubleClick(&a);
    a.PushItem();
    a.CallIntrinsic(kGetItemQuality, 1, true);
    // 0 is the place in externals, not a function number, and so means kTownSignFunction. The
    // quality left on the stack becomes its argument.
    a.Call(0);
    Finish(&a, end, &f, &functions);
  }
  {
    // No test for a double-click here, since the sign's function has made it before calling; with
    // no end label to place, the function is closed by hand.
    UsecodeFunctionSource f = Function(kTownSignFunction, 1, 0);
    UsecodeAssembler a(&f);
    ByQuality(&a, 0, {0, 1, 2, 3, 4, 5, 6, 7}, [&](std::size_t q) {
      // The fallback comes with q = 8, one past the last word, so the array must not be read for
      // it.
      if (q < std::size(kTownSignWords))
        ShowSign(&a, kWoodSign, {"WELCOME TO", kTownSignWords[q]});
      else
        ShowSign(&a, kWoodSign, {"THE ROAD", "GOES ON"});
    });
    a.Return();
    a.Finish();
    functions.push_back(std::move(f));
  }
  {
    UsecodeFunctionSource f = Function(SHAPE_GRAVESTONE, 0, 0);
    UsecodeAssembler a(&f);
    const int end = OnlyOnDoubleClick(&a);
    ShowSign(&a, kGravestoneGump, {"HERE LIES", "ODO THE SMITH", "WHO FORGED", "HIS LAST NAIL"});
    Finish(&a, end, &f, &functions);
  }
  {  // The plaque: other words once the bell has been rung.
    UsecodeFunctionSource f = Function(SHAPE_PLAQUE, 0, 0);
    UsecodeAssembler a(&f);
    const int end = OnlyOnDoubleClick(&a), unrung = a.NewLabel();
    // The flag is read at each double-click, so the same plaque changes its words during play.
    a.PushFlag(kPlaqueFlag);
    a.JumpIfFalse(unrung);
    ShowSign(&a, kGoldSign, {"THE BELL", "HAS BEEN RUNG"});
    a.Jump(end);
    a.Place(unrung);
    ShowSign(&a, kGoldSign, {"RING THE BELL", "AT EASTER DAWN"});
    Finish(&a, end, &f, &functions);
  }
  // Books and scrolls: '~' ends a line, '*' a page.
  const std::vector<std::vector<std::string>> books = {
      {"The Chronicle of Ashford~~In the first years the river was wild, and the",
       " folk of the ford built their houses high.*In the tenth year they raised",
       " the bridge of stone, and the market came."},
      {"Herbs of the Marsh~~Bog myrtle keeps the flies away. Sweet flag",
       " eases the belly.*Never eat the white berries that grow by the water."},
      {"The pages of this book are blank."}};
  // Three texts for each shape, as for the books: quality 1, quality 2, then the one for the rest.
  // ByQuality below asks for indexes 0 to 2, so a shorter list would be read past its end.
  const std::vector<std::vector<std::string>> scrolls = {
      {"Notice~~The ferry runs from dawn until dusk. Passengers pay the", " ferryman one coin."},
      {"A Recipe~~Take three apples and a cup of honey; bake until golden."},
      {"The ink has faded beyond reading."}};
  for (const auto& shape_texts :
       {std::make_pair(SHAPE_BOOK, books), std::make_pair(SHAPE_SCROLL, scrolls)}) {
    const std::vector<std::vector<std::string>>& texts = shape_texts.second;
    UsecodeFunctionSource f = Function(static_cast<std::uint32_t>(shape_texts.first), 0, 1);
    UsecodeAssembler a(&f);
    const int end = OnlyOnDoubleClick(&a);
    a.PushItem();
    a.CallIntrinsic(kGetItemQuality, 1, true);
    // Kept in a local because each test in ByQuality pushes the quality afresh.
    a.PopLocal(0);
    a.PushItem();
    a.CallIntrinsic(kBookMode, 1, false);
    // Quality 1 and 2 have words; any other quality the last. (A structured
    // binding cannot be captured in C++17: clang refuses it.)
    const auto& pages = texts;
    ByQuality(&a, 0, {1, 2}, [&](std::size_t q) {
      for (const std::string& part : pages[q])
        a.AddString(part);
      // Said once after all parts are added, so the pieces of a text join into one; that is why a
      // continuing piece starts with a space.
      a.Say();
    });
    Finish(&a, end, &f, &functions);
  }
  return functions;
}

}  // namespace

std::vector<std::pair<int, const char*>> TextShapeNames() {
  return {{SHAPE_BOOK, "a/book//s"},
          {SHAPE_GRAVESTONE, "a/gravestone//s"},
          {SHAPE_SCROLL, "a/scroll//s"},
          {SHAPE_SIGN, "a/sign//s"},
          {SHAPE_PLAQUE, "a/plaque//s"}};
}

// game_objects must already have its superchunk lists: put indexes them without growing them, and
// StoreObjects, which assigns them anew, would drop these objects if it ran later.
void AddTexts(const std::vector<Town>& towns, int shift_column, int shift_row, GameWorld* world) {
  // The plaque has the highest number, 821, so 822 entries hold all five shapes. The lists only
  // grow, and numbers in the gap below stay empty.
  const std::size_t most = SHAPE_PLAQUE + 1;
  if (world->shapes.size() < most)
    world->shapes.resize(most);
  if (world->shape_info.size() < most)
    world->shape_info.resize(most);
  world->shapes[SHAPE_SIGN] = world::ObjectShapeRecord({Signpost()});
  world->shapes[SHAPE_GRAVESTONE] = world::ObjectShapeRecord({Gravestone()});
  world->shapes[SHAPE_PLAQUE] = world::ObjectShapeRecord({Plaque()});
  world->shapes[SHAPE_BOOK] = world::ObjectShapeRecord({Book()});
  world->shapes[SHAPE_SCROLL] = world::ObjectShapeRecord({Scroll()});
  for (const int shape : kTextShapes)
    world->shape_info[static_cast<std::size_t>(shape)].shape_class = 2;  // a thing with a quality
  world->shape_info[SHAPE_SIGN].height_lifts = 4;
  world->shape_info[SHAPE_GRAVESTONE].height_lifts = 3;
  world->shape_info[SHAPE_PLAQUE].height_lifts = 2;

  // tx and ty are tiles of the world before it is turned. With shift_column 5, tile 10 becomes 10
  // - 80 = -70, which wraps to 3,002: superchunk column 11, x 186 within it.
  const auto put = [&](int tx, int ty, int shape, int quality) {
    GameObjectRecord record;
    int superchunk;
    StoredPlace(tx, ty, shift_column, shift_row, &superchunk, &record.x, &record.y);
    record.shape = shape;
    record.quality = quality;
    world->game_objects[static_cast<std::size_t>(superchunk)].push_back(std::move(record));
  };
  // On the squares, beside the lamps at their corners.
  for (std::size_t k = 0; k < towns.size() && k < std::size(kTownSignWords); ++k) {
    const Town& t = towns[k];
    const int s = t.size_tiles;
    // k serves as town number and quality at once, which is how each sign finds its own town's
    // name.
    put(t.x + 2, t.y + 1, SHAPE_SIGN, static_cast<int>(k));
    if (k < 3) {  // books of qualities 1, 2 and 0 (blank), scrolls likewise
      const int quality = (static_cast<int>(k) + 1) % 3;
      put(t.x + 3, t.y + s - 2, SHAPE_BOOK, quality);
      put(t.x + 4, t.y + s - 2, SHAPE_SCROLL, quality);
    }
    if (k == 0) {
      put(t.x + s - 3, t.y + 1, SHAPE_GRAVESTONE, 0);
      // One tile left of the first town's book, in the same row, so the two do not share a tile.
      put(t.x + 2, t.y + s - 2, SHAPE_PLAQUE, 0);
    }
  }

  // Each shape is paired with the function of its own number. kTownSignFunction needs no pair, as
  // it is reached by a call from the sign's function.
  std::vector<std::pair<int, std::uint32_t>> shape_functions;
  for (const int shape : kTextShapes)
    shape_functions.emplace_back(shape, static_cast<std::uint32_t>(shape));
  world->static_files.emplace_back("USECODE",
                                   world::UsecodeFileBytes(TextFunctions(), shape_functions));
  std::vector<std::string> fonts;
  for (int font = 0; font <= 6; ++font) {
    const std::vector<ShapeFrame> glyphs = DemoFont(font);
    // A font the demo lacks still takes an empty entry, so the later fonts keep their numbers in
    // the archive.
    fonts.push_back(glyphs.empty() ? std::string() : world::ObjectShapeRecord(glyphs));
  }
  world->static_files.emplace_back("FONTS.VGA", world::FlexArchive("Vantrel fonts", fonts));
}

}  // namespace demo
