// USECODE read in each of its forms and run for what signs and books show,
// from functions assembled here.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "world/things.h"
#include "world/usecode.h"
#include "world/usecode_texts.h"
#include "world/writers/usecode_writer.h"

using world::AddUsecode;
using world::PlainLetters;
using world::ReadUsecode;
using world::RunTextFunction;
using world::ShapeFunctionId;
using world::ShapeShowsTexts;
using world::TextInOneLine;
using world::TextItem;
using world::Usecode;
using world::UsecodeAssembler;
using world::UsecodeFileBytes;
using world::UsecodeFunctionSource;
using world::UsecodeGame;
using world::UsecodeHeader;
using world::UsecodeText;
using world::UsecodeTextRun;

namespace {

constexpr int kDisplayRunes = 0x32;  // Ultima VII's numbers
constexpr int kBookMode = 0x55;
constexpr int kGetItemQuality = 0x14;
constexpr int kGameHour = 0x38;

Usecode Read(const std::string& bytes) {
  Usecode usecode;
  std::string error;
  EXPECT_TRUE(ReadUsecode(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), &usecode, &error))
      << error;
  return usecode;
}

void ShowSign(UsecodeAssembler* a, int gump, const std::vector<std::string>& lines) {
  for (auto line = lines.rbegin(); line != lines.rend(); ++line)
    a->PushString(*line);
  a->MakeArray(static_cast<int>(lines.size()));
  a->PushInt(gump);
  a->CallIntrinsic(kDisplayRunes, 2, false);
}

UsecodeFunctionSource SignFunction(std::uint32_t id, UsecodeHeader header, int gump,
                                   const std::vector<std::string>& lines) {
  UsecodeFunctionSource f;
  f.id = id;
  f.header = header;
  UsecodeAssembler a(&f);
  ShowSign(&a, gump, lines);
  a.Return();
  EXPECT_TRUE(a.Finish());
  return f;
}

std::vector<std::string> Lines(const UsecodeTextRun& run, std::size_t text = 0,
                               std::size_t page = 0) {
  if (text >= run.texts.size() || page >= run.texts[text].pages.size())
    return {};
  return run.texts[text].pages[page];
}

TEST(Usecode, EveryHeaderFormFindsTheShapesFunctionAndItsLinesInOrder) {
  struct Case {
    const char* name;
    UsecodeHeader header;
    std::uint32_t id;
    int shape;
    bool symbol_table;
  } const cases[] = {
      {"original", UsecodeHeader::kOriginal, 0x334, 0x334, false},
      {"extended 16-bit id", UsecodeHeader::kExtended, 0x2cb, 0x2cb, false},
      {"wide id from the symbol table", UsecodeHeader::kWideId, 0x12345, 1500, true},
      {"high shape without a table", UsecodeHeader::kExtended, 0x1000 + 76, 1100, false},
  };
  for (const Case& c : cases) {
    // Another function first, so that the one asked for is found by its id.
    const std::vector<UsecodeFunctionSource> functions = {
        SignFunction(0x200, UsecodeHeader::kOriginal, 49, {"WRONG"}),
        SignFunction(c.id, c.header, 51, {"FIRST", "SECOND", "THIRD"})};
    std::vector<std::pair<int, std::uint32_t>> table;
    if (c.symbol_table)
      table = {{1200, 0x999}, {c.shape, c.id}};
    const Usecode usecode = Read(UsecodeFileBytes(functions, table));
    EXPECT_EQ(ShapeFunctionId(usecode, c.shape), static_cast<long>(c.id)) << c.name;
    EXPECT_TRUE(ShapeShowsTexts(usecode, UsecodeGame::kBlackGate, c.shape)) << c.name;
    const UsecodeTextRun run = RunTextFunction(usecode, UsecodeGame::kBlackGate, {c.shape, 0, 0});
    EXPECT_EQ(run.fault, "") << c.name;
    ASSERT_EQ(run.texts.size(), 1u) << c.name;
    EXPECT_EQ(Lines(run), (std::vector<std::string>{"FIRST", "SECOND", "THIRD"})) << c.name;
    EXPECT_EQ(run.texts[0].gump, 51) << c.name;
    EXPECT_EQ(run.texts[0].font, 6) << c.name;  // the gold plaque's embossed runes
  }
  // With a symbol table, a high shape it does not name runs nothing.
  const Usecode usecode = Read(UsecodeFileBytes(
      {SignFunction(0x1000, UsecodeHeader::kExtended, 49, {"X"})}, {{1500, 0x1000}}));
  EXPECT_EQ(ShapeFunctionId(usecode, 1024), -1);
  EXPECT_EQ(ShapeFunctionId(usecode, 1500), 0x1000);
}

// Quality q: subtracted by 3 while above 3 (a jump back), then 1 and 2 show
// signs and 3 a book (jumps forward).
UsecodeFunctionSource QualityFunction() {
  UsecodeFunctionSource f;
  f.id = 0x282;
  f.locals = 1;
  UsecodeAssembler a(&f);
  const int top = a.NewLabel(), reduced = a.NewLabel(), not_one = a.NewLabel(),
            not_two = a.NewLabel();
  a.PushItem();
  a.CallIntrinsic(kGetItemQuality, 1, true);
  a.PopLocal(0);
  a.Place(top);
  a.PushLocal(0);
  a.PushInt(3);
  a.Compare(0x16);  // q > 3
  a.JumpIfFalse(reduced);
  a.PushLocal(0);
  a.PushInt(3);
  a.Raw({0x0a});  // q - 3
  a.PopLocal(0);
  a.Jump(top);
  a.Place(reduced);
  a.PushLocal(0);
  a.PushInt(1);
  a.Compare(0x22);
  a.JumpIfFalse(not_one);
  ShowSign(&a, 50, {"RE,", "IN", "P+CE"});
  a.Return();
  a.Place(not_one);
  a.PushLocal(0);
  a.PushInt(2);
  a.Compare(0x22);
  a.JumpIfFalse(not_two);
  ShowSign(&a, 49, {"TWO"});
  a.Return();
  a.Place(not_two);
  a.PushItem();
  a.CallIntrinsic(kBookMode, 1, false);
  a.AddString("The first line~the second*The second page");
  a.Say();
  a.AddString("~~and more of it");
  a.Say();
  a.Return();
  EXPECT_TRUE(a.Finish());
  return f;
}

// A symbol table as Exult's compiler writes it for a class: the class's
// own scope, its methods and variables, before the shape's function.
TEST(Usecode, ASymbolTableWithAClassStillNamesTheShapesFunction) {
  const auto word = [](std::uint32_t v, int n) {
    std::string out;
    for (int i = 0; i < n; ++i)
      out += static_cast<char>((v >> (8 * i)) & 0xFF);
    return out;
  };
  std::string table = word(0xFFFFFFFFu, 4) + "YSCU" + word(2, 4) + word(0, 4);
  table += std::string("Door\0", 5) + word(4, 2) + word(0, 4);  // a class
  table += word(1, 4) + word(0, 4) + std::string("open\0", 5) + word(1, 2) + word(0x500, 4);
  table += word(1, 2) + word(0x500, 2) + word(2, 2);  // a method, two variables
  table += std::string("Sign\0", 5) + word(6, 2) + word(0x600, 4) + word(1500, 4);
  const Usecode usecode =
      Read(table + UsecodeFileBytes({SignFunction(0x600, UsecodeHeader::kOriginal, 49, {"HIGH"})}));
  EXPECT_TRUE(usecode.has_symbol_table);
  EXPECT_EQ(ShapeFunctionId(usecode, 1500), 0x600);
  EXPECT_EQ(Lines(RunTextFunction(usecode, UsecodeGame::kBlackGate, {1500, 0, 0})),
            std::vector<std::string>{"HIGH"});
}

// A call takes what its caller pushed as Exult's compiler lays calls out: a
// shape's or an object's function declares its item as an argument that no
// caller pushes, a plain function takes its arguments even below 0x800 when
// the symbol table says it is plain (the compiler numbers its own helpers
// from 0), and an indirect call takes its function from the stack.
TEST(Usecode, CallsTakeTheArgumentsTheirCallersPush) {
  struct Case {
    const char* name;
    std::uint32_t callee;
    std::vector<std::uint32_t> plain;  // the symbol table's plain functions
    bool pushes_given;                 // an argument, "GIVEN", after "KEPT"
    std::vector<std::uint8_t> call;
  } const cases[] = {
      {"object's function, no table", 0x300, {}, false, {0x24, 0x00, 0x00}},
      {"plain function numbered 0 by the table", 0x000, {0x000}, true, {0x24, 0x00, 0x00}},
      {"plain function past 0x7ff", 0x900, {}, true, {0x24, 0x00, 0x00}},
      // An item, then the function's id; CALLINDEX says how many it pushed.
      {"indirect, counted", 0x300, {}, true, {0x3e, 0x1f, 0x00, 0x03, 0xd4, 0x01}},
      {"indirect, plain", 0x900, {}, true, {0x3e, 0x1f, 0x00, 0x09, 0x53}},
      // The older form: the count below the item.
      {"indirect, count on the stack",
       0x900,
       {},
       true,
       {0x1f, 0x01, 0x00, 0x3e, 0x1f, 0x00, 0x09, 0xd3}},
  };
  for (const Case& c : cases) {
    UsecodeFunctionSource callee;  // shows its first argument
    callee.id = c.callee;
    callee.arguments = 1;
    UsecodeAssembler b(&callee);
    b.PushLocal(0);
    b.MakeArray(1);
    b.PushInt(49);
    b.CallIntrinsic(kDisplayRunes, 2, false);
    b.Return();
    ASSERT_TRUE(b.Finish());
    // The sign's function: "KEPT" waits on its stack across the call.
    UsecodeFunctionSource sign;
    sign.id = 0x334;
    sign.arguments = 1;  // its item, as the compiler declares it
    sign.externals = {static_cast<std::uint16_t>(c.callee)};
    UsecodeAssembler a(&sign);
    a.PushString("KEPT");
    if (c.pushes_given)
      a.PushString("GIVEN");
    sign.code.insert(sign.code.end(), c.call.begin(), c.call.end());
    a.MakeArray(1);
    a.PushInt(49);
    a.CallIntrinsic(kDisplayRunes, 2, false);
    a.Return();
    ASSERT_TRUE(a.Finish());
    const UsecodeTextRun run = RunTextFunction(Read(UsecodeFileBytes({callee, sign}, {}, c.plain)),
                                               UsecodeGame::kBlackGate, {0x334, 0, 0});
    EXPECT_EQ(run.fault, "") << c.name;
    ASSERT_EQ(run.texts.size(), 2u) << c.name;
    EXPECT_EQ(Lines(run, 0), std::vector<std::string>{c.pushes_given ? "GIVEN" : ""}) << c.name;
    EXPECT_EQ(Lines(run, 1), std::vector<std::string>{"KEPT"}) << c.name;
  }
}

// A patch's function takes the place of STATIC's of its id and may still
// run it ("original"); a patch's symbol table replaces STATIC's whole, as
// the game reads them, and a patch without one leaves STATIC's.
TEST(Usecode, APatchReplacesFunctionsAndSymbolTableAndCanRunTheOriginal) {
  const auto usecode_of = [](const std::string& bytes) {
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
  };
  const std::string statics =
      UsecodeFileBytes({SignFunction(0x282, UsecodeHeader::kOriginal, 49, {"STATIC"}),
                        SignFunction(0x1100, UsecodeHeader::kOriginal, 49, {"HIGH"})},
                       {{1100, 0x1100}});
  const auto original_call = [](bool also_shows) {
    UsecodeFunctionSource f;
    f.id = 0x282;
    UsecodeAssembler a(&f);
    if (also_shows)
      ShowSign(&a, 49, {"PATCH"});
    a.PushItem();
    a.Raw({0x52, 0x82, 0x02});  // the original of 0x282, for this item
    a.Return();
    EXPECT_TRUE(a.Finish());
    return f;
  };
  std::string error;
  {
    Usecode usecode = Read(statics);
    ASSERT_TRUE(AddUsecode(
        usecode_of(UsecodeFileBytes(
            {original_call(true), SignFunction(0x1200, UsecodeHeader::kOriginal, 49, {"NEW"})},
            {{1200, 0x1200}})),
        &usecode, &error))
        << error;
    const UsecodeTextRun run = RunTextFunction(usecode, UsecodeGame::kBlackGate, {0x282, 0, 0});
    EXPECT_EQ(run.fault, "");
    ASSERT_EQ(run.texts.size(), 2u);
    EXPECT_EQ(Lines(run, 0), std::vector<std::string>{"PATCH"});
    EXPECT_EQ(Lines(run, 1), std::vector<std::string>{"STATIC"});
    EXPECT_EQ(ShapeFunctionId(usecode, 1100), -1);
    EXPECT_EQ(ShapeFunctionId(usecode, 1200), 0x1200);
  }
  {  // only the original shows anything: still a shape with a text
    Usecode usecode = Read(statics);
    ASSERT_TRUE(AddUsecode(usecode_of(UsecodeFileBytes({original_call(false)})), &usecode, &error))
        << error;
    EXPECT_TRUE(ShapeShowsTexts(usecode, UsecodeGame::kBlackGate, 0x282));
    EXPECT_EQ(Lines(RunTextFunction(usecode, UsecodeGame::kBlackGate, {0x282, 0, 0})),
              std::vector<std::string>{"STATIC"});
    EXPECT_EQ(ShapeFunctionId(usecode, 1100), 0x1100);
  }
  {  // STATIC's own function has no original: calling it calls nothing
    const UsecodeTextRun run = RunTextFunction(Read(UsecodeFileBytes({original_call(true)})),
                                               UsecodeGame::kBlackGate, {0x282, 0, 0});
    EXPECT_EQ(run.fault, "");
    EXPECT_EQ(Lines(run), std::vector<std::string>{"PATCH"});
  }
}

// Exult's classes as its compiler writes them: an object made from two
// values, a method that sets a variable through a copy of the object (the
// copies share it), one called by its class's name that reads both, and
// one that sets an element of a variable and loops over it.
TEST(Usecode, AClassObjectsMethodsShareItsVariables) {
  const auto word = [](std::uint32_t v, int n) {
    std::string out;
    for (int i = 0; i < n; ++i)
      out += static_cast<char>((v >> (8 * i)) & 0xFF);
    return out;
  };
  std::string table = word(0xFFFFFFFFu, 4) + "YSCU" + word(2, 4) + word(0, 4);
  table += std::string("Words\0", 6) + word(4, 2) + word(0, 4);  // class 0
  table += word(3, 4) + word(0, 4) + std::string("both\0", 5) + word(1, 2) + word(0xa00, 4) +
           std::string("set_first\0", 10) + word(1, 2) + word(0xa01, 4) +
           std::string("lines\0", 6) + word(1, 2) + word(0xa02, 4);
  table += word(3, 2) + word(0xa00, 2) + word(0xa01, 2) + word(0xa02, 2) + word(2, 2);
  table += std::string("Sign\0", 5) + word(6, 2) + word(0x334, 4) + word(0x334, 4);

  UsecodeFunctionSource both;  // [first, second]; "this" is its only argument
  both.id = 0xa00;
  both.arguments = 1;
  both.code = {0x54, 0x01, 0x00, 0x54, 0x00, 0x00, 0x1e, 0x02, 0x00, 0x2d};
  UsecodeFunctionSource set_first;  // first = x; its arguments x, then "this"
  set_first.id = 0xa01;
  set_first.arguments = 2;
  set_first.code = {0x21, 0x00, 0x00, 0x55, 0x00, 0x00, 0x25};
  UsecodeFunctionSource sign;
  sign.id = 0x334;
  sign.arguments = 1;
  sign.locals = 2;
  UsecodeAssembler a(&sign);
  a.PushString("WORDS");
  a.PushString("CLASS");
  a.Raw({0x58, 0x00, 0x00});  // new Words("CLASS", "WORDS")
  a.PopLocal(0);
  a.PushLocal(0);
  a.PopLocal(1);  // a copy
  a.PushString("CHANGED");
  a.PushLocal(1);
  a.Raw({0x56, 0x01, 0x00});  // copy->set_first("CHANGED")
  a.PushLocal(0);
  a.Raw({0x57, 0x00, 0x00, 0x00, 0x00});  // original->Words::both()
  a.PushInt(49);
  a.CallIntrinsic(kDisplayRunes, 2, false);
  a.PushLocal(0);
  a.Raw({0x59});  // delete
  a.Return();
  ASSERT_TRUE(a.Finish());
  // first[2] = "SECOND"; then every element of first, as an array.
  UsecodeFunctionSource lines;
  lines.id = 0xa02;
  lines.arguments = 1;
  lines.locals = 4;  // the array made, the loop's counter, count and element
  UsecodeAssembler b(&lines);
  b.PushString("SECOND");
  b.PushInt(2);
  b.Raw({0x5e, 0x00, 0x00});
  b.MakeArray(0);
  b.PopLocal(1);
  b.Raw({0x2e, 0x5f, 0x02, 0x00, 0x03, 0x00, 0x04, 0x00, 0x00, 0x00, 0x0d, 0x00});
  b.PushLocal(1);
  b.PushLocal(4);
  b.Raw({0x4a});  // appended
  b.PopLocal(1);
  b.Raw({0x06, 0xe8, 0xff});  // back to the loop's top
  b.PushLocal(1);
  b.Raw({0x2d});
  ASSERT_TRUE(b.Finish());
  UsecodeFunctionSource board;
  board.id = 0x335;
  board.arguments = 1;
  UsecodeAssembler c(&board);
  c.PushInt(0);  // second
  c.PushString("THIRD");
  c.PushString("X");
  c.PushString("FIRST");
  c.MakeArray(3);             // first
  c.Raw({0x58, 0x00, 0x00});  // new Words(["FIRST", "X", "THIRD"], 0)
  c.Raw({0x56, 0x02, 0x00});  // ->lines()
  c.PushInt(49);
  c.CallIntrinsic(kDisplayRunes, 2, false);
  c.Return();
  ASSERT_TRUE(c.Finish());
  const Usecode usecode = Read(table + UsecodeFileBytes({both, set_first, lines, sign, board}));
  ASSERT_EQ(usecode.classes.size(), 1u);
  const UsecodeTextRun run = RunTextFunction(usecode, UsecodeGame::kBlackGate, {0x334, 0, 0});
  EXPECT_EQ(run.fault, "");
  EXPECT_EQ(Lines(run), (std::vector<std::string>{"CHANGED", "WORDS"}));
  const UsecodeTextRun looped = RunTextFunction(usecode, UsecodeGame::kBlackGate, {0x335, 0, 0});
  EXPECT_EQ(looped.fault, "");
  EXPECT_EQ(Lines(looped), (std::vector<std::string>{"FIRST", "SECOND", "THIRD"}));
}

TEST(Usecode, TheItemsQualityPicksItsText) {
  const Usecode usecode = Read(UsecodeFileBytes({QualityFunction()}));
  struct Case {
    int quality;
    bool book;
    int gump, font;
    std::vector<std::vector<std::string>> pages;
  } const cases[] = {
      {1, false, 50, 3, {{"RE,", "IN", "P+CE"}}},
      {7, false, 50, 3, {{"RE,", "IN", "P+CE"}}},
      {5, false, 49, 1, {{"TWO"}}},
      {6,
       true,
       32,
       4,
       {{"The first line", "the second"}, {"The second page", "", "and more of it"}}},
  };
  for (const Case& c : cases) {
    const UsecodeTextRun run =
        RunTextFunction(usecode, UsecodeGame::kBlackGate, {0x282, 0, c.quality});
    EXPECT_EQ(run.fault, "") << c.quality;
    ASSERT_EQ(run.texts.size(), 1u) << c.quality;
    EXPECT_EQ(run.texts[0].book, c.book) << c.quality;
    EXPECT_EQ(run.texts[0].gump, c.gump) << c.quality;
    EXPECT_EQ(run.texts[0].font, c.font) << c.quality;
    EXPECT_EQ(run.texts[0].pages, c.pages) << c.quality;
  }
  // Scroll 797 is shown on the scroll's gump; the runes read as letters.
  const UsecodeTextRun scroll = RunTextFunction(Read(UsecodeFileBytes({[] {
                                                  UsecodeFunctionSource f = QualityFunction();
                                                  f.id = 797;
                                                  return f;
                                                }()})),
                                                UsecodeGame::kBlackGate, {797, 0, 3});
  ASSERT_EQ(scroll.texts.size(), 1u);
  EXPECT_TRUE(scroll.texts[0].scroll);
  EXPECT_EQ(scroll.texts[0].gump, 55);
  const UsecodeTextRun grave = RunTextFunction(usecode, UsecodeGame::kBlackGate, {0x282, 0, 1});
  EXPECT_EQ(TextInOneLine(grave.texts[0]), "REST / IN / PEACE");
  EXPECT_EQ(
      TextInOneLine(RunTextFunction(usecode, UsecodeGame::kBlackGate, {0x282, 0, 3}).texts[0]),
      "The first line / the second // The second page /  / and more of it");
}

TEST(Usecode, IntrinsicsAreTheGamesOwn) {
  // The same function in Serpent Isle: 0x32 and 0x55 are other intrinsics there.
  const Usecode usecode = Read(UsecodeFileBytes({QualityFunction()}));
  EXPECT_TRUE(ShapeShowsTexts(usecode, UsecodeGame::kBlackGate, 0x282));
  EXPECT_FALSE(ShapeShowsTexts(usecode, UsecodeGame::kSerpentIsle, 0x282));
  EXPECT_TRUE(RunTextFunction(usecode, UsecodeGame::kSerpentIsle, {0x282, 0, 1}).texts.empty());
  // Serpent Isle's own: gump 49 its serpentine plaque, book 705 in serpentine letters.
  UsecodeFunctionSource serpent;
  serpent.id = 705;
  UsecodeAssembler a(&serpent);
  a.PushString("SERPENT");
  a.PushInt(49);
  a.CallIntrinsic(0x3e, 2, false);
  a.PushItem();
  a.CallIntrinsic(0x6a, 1, false);
  a.AddString("Of the serpents");
  a.Say();
  a.Return();
  ASSERT_TRUE(a.Finish());
  const UsecodeTextRun si =
      RunTextFunction(Read(UsecodeFileBytes({serpent})), UsecodeGame::kSerpentIsle, {705, 0, 0});
  ASSERT_EQ(si.texts.size(), 2u) << si.fault;
  EXPECT_EQ(si.texts[0].pages, std::vector<std::vector<std::string>>{{"SERPENT"}});
  EXPECT_EQ(si.texts[0].font, 10);
  EXPECT_EQ(world::TextKindName(si.texts[0]), std::string("plaque"));
  EXPECT_EQ(si.texts[1].gump, 27);
  EXPECT_EQ(si.texts[1].font, 8);
  // An Exult Studio game: Ultima VII's numbers, Serpent Isle's gumps (the
  // gold sign 46, the book 27), and no serpentine plaque.
  UsecodeFunctionSource studio = SignFunction(642, UsecodeHeader::kOriginal, 46, {"GOLD"});
  studio.code.pop_back();  // its return
  UsecodeAssembler b(&studio);
  ShowSign(&b, 49, {"WOOD?"});
  b.PushItem();
  b.CallIntrinsic(kBookMode, 1, false);
  b.AddString("A book");
  b.Say();
  b.Return();
  ASSERT_TRUE(b.Finish());
  const UsecodeTextRun dev =
      RunTextFunction(Read(UsecodeFileBytes({studio})), UsecodeGame::kExultStudio, {642, 0, 0});
  ASSERT_EQ(dev.texts.size(), 3u) << dev.fault;
  EXPECT_EQ(dev.texts[0].font, 6);
  EXPECT_EQ(dev.texts[1].font, 1);
  EXPECT_EQ(dev.texts[2].gump, 27);
  EXPECT_EQ(world::UsecodeGameOfIdentity("SERPENT ISLE"), UsecodeGame::kSerpentIsle);
  EXPECT_EQ(world::UsecodeGameOfIdentity("ULTIMA7"), UsecodeGame::kBlackGate);
  EXPECT_EQ(world::UsecodeGameOfIdentity("DEVEL GAME"), UsecodeGame::kExultStudio);
}

TEST(Usecode, TextsReadAfterAFlagOrTheTimeSaySo) {
  UsecodeFunctionSource f;
  f.id = 0x300;
  UsecodeAssembler a(&f);
  const int unset = a.NewLabel();
  ShowSign(&a, 49, {"ALWAYS"});
  a.PushFlag(5);
  a.JumpIfFalse(unset);
  ShowSign(&a, 49, {"FLAG SET"});
  a.Return();
  a.Place(unset);
  ShowSign(&a, 49, {"FLAG UNSET"});
  a.CallIntrinsic(kGameHour, 0, true);
  a.Raw({0x12, 0x00, 0x00});  // into local 0, which it lacks: a fault after both signs
  EXPECT_TRUE(a.Finish());
  const UsecodeTextRun run =
      RunTextFunction(Read(UsecodeFileBytes({f})), UsecodeGame::kBlackGate, {0x300, 0, 0});
  ASSERT_EQ(run.texts.size(), 2u);
  EXPECT_EQ(Lines(run, 0), std::vector<std::string>{"ALWAYS"});
  EXPECT_FALSE(run.texts[0].depends_on_flag);
  EXPECT_EQ(Lines(run, 1), std::vector<std::string>{"FLAG UNSET"});
  EXPECT_TRUE(run.texts[1].depends_on_flag);
  EXPECT_FALSE(run.texts[1].depends_on_time);
  EXPECT_NE(run.fault.find("uses local 0 of its 0"), std::string::npos) << run.fault;
}

TEST(Usecode, AFaultyFunctionIsStoppedAndNamedKeepingWhatItShowed) {
  struct Case {
    const char* name;
    void (*body)(UsecodeAssembler*, UsecodeFunctionSource*);
    const char* why;
  } const cases[] = {
      {"loops",
       [](UsecodeAssembler* a, UsecodeFunctionSource*) {
         const int top = a->NewLabel();
         a->Place(top);
         a->Jump(top);
       },
       "runs more than 200000 steps"},
      {"jumps outside",
       [](UsecodeAssembler* a, UsecodeFunctionSource*) {
         a->Raw({0x06, 0x00, 0x10});
       },
       "jumps outside itself"},
      {"overflows its stack",
       [](UsecodeAssembler* a, UsecodeFunctionSource*) {
         const int top = a->NewLabel();
         a->Place(top);
         a->PushInt(1);
         a->Jump(top);
       },
       "overflows its stack"},
      {"reads past its data",
       [](UsecodeAssembler* a, UsecodeFunctionSource*) {
         a->Raw({0x1d, 0xff, 0x00});
       },
       "reads past its data"},
      {"calls itself",
       [](UsecodeAssembler* a, UsecodeFunctionSource* f) {
         f->externals = {0x3f0};
         a->Call(0);
       },
       "calls itself"},
      {"runs off its end", [](UsecodeAssembler*, UsecodeFunctionSource*) {}, "runs past its end"},
      {"builds too long a text",
       [](UsecodeAssembler* a, UsecodeFunctionSource* f) {
         f->locals = 1;
         a->PushString(std::string(1000, 'x'));
         a->PopLocal(0);
         const int top = a->NewLabel();
         a->Place(top);
         a->PushLocal(0);
         a->PushLocal(0);
         a->Raw({0x09});  // doubled
         a->PopLocal(0);
         a->Jump(top);
       },
       "builds a text of more than 65536 bytes"},
      {"handles too much",
       [](UsecodeAssembler* a, UsecodeFunctionSource* f) {
         f->locals = 2;
         a->PushString(std::string(1000, 'x'));
         a->PopLocal(0);
         const int top = a->NewLabel();
         a->Place(top);
         a->PushLocal(0);
         a->PopLocal(1);
         a->Jump(top);
       },
       "handles more than 64 MB of values"},
  };
  for (const Case& c : cases) {
    UsecodeFunctionSource f;
    f.id = 0x3f0;
    UsecodeAssembler a(&f);
    ShowSign(&a, 49, {"BEFORE"});
    c.body(&a, &f);
    ASSERT_TRUE(a.Finish()) << c.name;
    const std::vector<UsecodeFunctionSource> functions = {
        f, SignFunction(0x3f1, UsecodeHeader::kOriginal, 49, {"OTHER"})};
    const Usecode usecode = Read(UsecodeFileBytes(functions));
    const UsecodeTextRun run = RunTextFunction(usecode, UsecodeGame::kBlackGate, {0x3f0, 0, 0});
    EXPECT_EQ(run.fault.rfind("function 0x03f0 at offset 0x", 0), 0u)
        << c.name << ": " << run.fault;
    EXPECT_NE(run.fault.find(c.why), std::string::npos) << c.name << ": " << run.fault;
    EXPECT_EQ(Lines(run), std::vector<std::string>{"BEFORE"}) << c.name;
    // The other function still shows its text.
    EXPECT_EQ(Lines(RunTextFunction(usecode, UsecodeGame::kBlackGate, {0x3f1, 0, 0})),
              std::vector<std::string>{"OTHER"})
        << c.name;
  }
}

TEST(Usecode, AFileThatCannotBeReadIsRefusedWithAReason) {
  const std::string good =
      UsecodeFileBytes({SignFunction(0x1000, UsecodeHeader::kWideId, 49, {"X"})}, {{1500, 0x1000}});
  const std::string plain =
      UsecodeFileBytes({SignFunction(0x100, UsecodeHeader::kOriginal, 49, {"X"})});
  struct Case {
    const char* name;
    std::string bytes;
    const char* why;
  } const cases[] = {
      {"cut inside a function", good.substr(0, good.size() - 3), "longer than the file"},
      {"cut inside a header", plain + std::string("\xfe\xff\x01", 3), "ends inside the header"},
      {"cut inside the symbol table", good.substr(0, 20), "symbol table"},
  };
  for (const Case& c : cases) {
    Usecode usecode;
    std::string error;
    EXPECT_FALSE(
        ReadUsecode(std::vector<std::uint8_t>(c.bytes.begin(), c.bytes.end()), &usecode, &error))
        << c.name;
    EXPECT_NE(error.find(c.why), std::string::npos) << c.name << ": " << error;
  }
}

TEST(Usecode, RunesReadAsPlainLetters) {
  EXPECT_EQ(PlainLetters("(E ,ONE*|+)", 1), "THE STONENG EAEE");
  EXPECT_EQ(PlainLetters("(as is)", 4), "(as is)");  // a book's letters are letters
}

}  // namespace

namespace {

// A world of many signs whose function never ends: the runs stop when all
// of them together have taken kMostTextSteps, and the rest are not run.
TEST(Usecode, AllTheRunsTogetherAreBounded) {
  UsecodeFunctionSource f;
  f.id = 0x334;
  UsecodeAssembler a(&f);
  const int top = a.NewLabel();
  a.Place(top);
  a.Jump(top);
  ASSERT_TRUE(a.Finish());
  const Usecode usecode = Read(UsecodeFileBytes({f}));
  EXPECT_FALSE(ShapeShowsTexts(usecode, UsecodeGame::kBlackGate, 0x334));
  // It shows nothing, so it is not a sign's: one that does, then loops.
  UsecodeFunctionSource sign;
  sign.id = 0x334;
  UsecodeAssembler b(&sign);
  ShowSign(&b, 49, {"ONCE"});
  const int again = b.NewLabel();
  b.Place(again);
  b.Jump(again);
  ASSERT_TRUE(b.Finish());
  world::WorldThings world_things;
  const long most_runs = world::kMostTextSteps / world::kMostUsecodeSteps;
  for (int q = 0; q < most_runs + 20; ++q) {
    world::Thing thing;
    thing.shape = 0x334;
    thing.quality = q % 256;
    thing.frame = q / 256;
    world_things.things.push_back(thing);
  }
  world::AddThingTexts(Read(UsecodeFileBytes({sign})), UsecodeGame::kBlackGate, &world_things);
  EXPECT_EQ(static_cast<long>(world_things.text_runs.size()), most_runs);
  EXPECT_NE(world_things.texts_note.find("were not run"), std::string::npos)
      << world_things.texts_note;
  EXPECT_EQ(world_things.text_run_of.back(), -1);
  EXPECT_EQ(world::TextOfThing(world_things, 0), "ONCE");
}

}  // namespace
