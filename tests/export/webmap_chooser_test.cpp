// The empty page's chooser in headless Chromium, from disk and served: a
// folder's saved games listed by their own titles and times, newest first
// and chosen, another chosen in its place; the folder remembered in the
// browser (its files copied, or its handle where a drop gives one), opened
// again with the same answers and forgotten; a copy past the bound refused.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tests/export/page_driver.h"
#include "tests/export/page_steps.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"
#include "world/files/game_data.h"
#include "world/files/zip_archive.h"

namespace fs = std::filesystem;

namespace {

constexpr int kWidth = 1280, kHeight = 800;

// What the demo's saved game changed, as the page lists it.
const char* const kDemoChanges =
    "3 changes since the new game\n"
    "a bag moved: was in a chest at 2495,332, now in a chest at 2493,311\n"
    "40 gold coins at 2504,329 split: 6 stay, 34 now at 2507,329\n"
    "a key given by Marta (person 1) to Avatar (person 0)";

// The saves' list as the visitor reads it, each option a line, and the one chosen.
const char* const kSaveList =
    "Array.from(document.querySelectorAll('#saved-game option')).map(function (o) { "
    "return o.textContent; }).join('\\n') + '|' + document.querySelector('#saved-game').value";

// The changes the page lists once its answers are those of a load after
// one that listed the demo's: waits until they are (at most 20 s).
std::string ChangesOtherThanTheDemos() {
  std::string demo;
  for (const char* c = kDemoChanges; *c != '\0'; ++c)
    demo += *c == '\n' ? std::string("\\n") : std::string(1, *c);
  return Eval(
      "new Promise(function (done) { var n = 0; var t = setInterval(function () { "
      "var now = (document.querySelector('#changes') || {}).innerText || ''; "
      "if ((window.vantrelAnswersReady() && now !== '" +
      demo + "') || ++n > 400) { clearInterval(t); done(now); } }, 50); })");
}

// A saved game of Exult's: its title, its files and a SAVEINFO.DAT saying
// it was saved on the given day at hour:minute, on the game's day 3 at
// game_hour.
std::string ExultSave(const std::string& title,
                      std::vector<std::pair<std::string, std::string>> files, int month, int day,
                      int hour, int minute, int game_hour) {
  std::string info(64, '\0');
  constexpr int kYear = 2026;
  const int fields[] = {minute, hour, day, month, kYear & 0xFF, kYear >> 8, 15, game_hour, 3, 0};
  for (std::size_t i = 0; i < std::size(fields); ++i)
    info[i] = static_cast<char>(fields[i]);
  files.emplace_back("saveinfo.dat", info);
  return world::ExultZipBytes(title, files);
}

// The files of a saved game (a file or a GAMEDAT folder) as the tools read
// them; with no save, those of the INITGAME.DAT in the folder statics.
std::vector<std::pair<std::string, std::string>> SaveFiles(const std::string& path,
                                                           const std::string& statics = "") {
  world::FolderNames names;
  if (!statics.empty()) {
    EXPECT_TRUE(world::ListFolder(statics, &names)) << statics;
  }
  world::GameData data;
  std::string error;
  EXPECT_TRUE(world::ReadGameData(names, path, &data, &error)) << error;
  std::vector<std::pair<std::string, std::string>> files;
  for (const world::GameDataFile& file : data.files)
    files.emplace_back(file.name, std::string(file.bytes.begin(), file.bytes.end()));
  return files;
}

class WebmapChooser : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    if (!driver_.Find(&why))
      GTEST_SKIP() << why;
    if (!fs::exists(BuiltProgram("tests/export/webmap-empty/renderer.js")))
      GTEST_SKIP() << "built without the WebAssembly renderer";
  }

  // The demo world in Exult's layout with two saves: exult01bg.sav, the
  // demo's saved game (its three changes), saved on 24 December; and
  // exult00bg.sav, the game as it starts (its INITGAME.DAT's files), saved
  // four days before.
  std::string TwoSaves() {
    const std::string exult = BuiltProgram("tests/export/demo-exult");
    const std::string game = temp_.File("two");
    fs::create_directories(game);
    fs::copy(exult + "/STATIC", game + "/STATIC");
    fs::copy(exult + "/patch", game + "/patch");
    WriteFileBytes(game + "/exult00bg.sav",
                   ExultSave("At the start", SaveFiles("", exult + "/STATIC"), 12, 20, 10, 5, 9));
    WriteFileBytes(
        game + "/exult01bg.sav",
        ExultSave("Marta's key", SaveFiles(BuiltProgram("run/demo/GAMEDAT")), 12, 24, 18, 30, 21));
    return game;
  }

  PageRun Drive(const std::vector<std::string>& steps, bool served, int width = kWidth,
                int height = kHeight) {
    PageRun seen = driver_.Drive(BuiltProgram("tests/export/webmap-empty"), steps, width, height,
                                 temp_.path(), served);
    EXPECT_TRUE(seen.errors.empty()) << seen.errors[0];
    EXPECT_TRUE(seen.failed.empty()) << seen.failed[0];
    return seen;
  }

  static std::string Value(const PageRun& seen, int step) {
    const auto found = seen.values.find(step);
    return found == seen.values.end() ? "" : JsonWords(found->second);
  }

  TempDir temp_;
  PageDriver driver_;
};

// What the chooser says this browser keeps, and the button that reopens it.
const char* const kKept =
    "document.querySelector('#kept-words').textContent + '|' + "
    "(document.querySelector('#reopen').hidden ? '' : "
    "document.querySelector('#reopen').textContent)";

const char* const kOpen = "{\"open\":\"#6/2500/330/roofs?layers=changes\"}";

// A chosen folder's saves are listed newest first, the newest read; the
// other chosen reads it instead; the folder's files are kept in the
// browser and opened again after a reload with the save last chosen and
// the same answers; forgotten, nothing is offered.
TEST_F(WebmapChooser, AChosenFolderListsItsSavesAndIsKeptToOpenAgain) {
  const std::string game = TwoSaves();
  const std::vector<std::string> steps = {
      kOpen,                                                                         // 0
      "{\"choose\":\"#game-folder\",\"folder\":\"" + game + "\"}",                   // 1
      kReady,                                                                        // 2
      Eval(kSaveList),                                                               // 3
      TextOf("#changes"),                                                            // 4
      Eval(kKept),                                                                   // 5
      "{\"select\":\"#saved-game\",\"value\":\"exult00bg.sav\",\"answered\":true}",  // 6
      ChangesOtherThanTheDemos(),                                                    // 7
      Eval("document.querySelector('#chooser-summary').textContent"),                // 8
      "{\"reload\":true}",                                                           // 9
      Eval(kKept),                                                                   // 10
      "{\"button\":\"#reopen\"}",                                                    // 11
      kReady,                                                                        // 12
      Eval("document.querySelector('#saved-game').value"),                           // 13
      TextOf("#changes"),                                                            // 14
      Click("#forget"),                                                              // 15
      Eval(kKept),                                                                   // 16
      "{\"reload\":true}",                                                           // 17
      Eval("[document.querySelector('#kept').hidden, "
           "document.querySelector('#reopen').hidden].join()"),  // 18
      // 19: no list of saves before a game is chosen, as the visitor sees it
      Eval("getComputedStyle(document.querySelector('#saved-game').parentNode).display"),
      // 20: nor an hour: the knob rests faded at noon
      Eval("[document.querySelector('#hour').value, "
           "document.querySelector('#hour').classList.contains('vantrel-no-hour')].join()"),
  };
  for (const bool served : {false, true}) {
    SCOPED_TRACE(served ? "served" : "from disk");
    const PageRun seen = Drive(steps, served);
    if (HasFailure())
      return;
    EXPECT_TRUE(seen.statuses.empty()) << seen.statuses.begin()->second;
    EXPECT_EQ(Value(seen, 3),
              "\u201cMarta's key\u201d (exult01bg.sav), 2026-12-24 18:30, day 3 21:15\n"
              "\u201cAt the start\u201d (exult00bg.sav), 2026-12-20 10:05, day 3 09:15\n"
              "None: the game as it begins|exult01bg.sav");
    EXPECT_EQ(Value(seen, 4), kDemoChanges);
    EXPECT_EQ(Value(seen, 5), "This browser keeps a copy of two's game files.|Reopen two");
    EXPECT_EQ(Value(seen, 7), "Nothing changed since the new game");
    EXPECT_EQ(Value(seen, 8), "two, At the start");
    EXPECT_EQ(Value(seen, 10), "Last chosen: two.|Reopen two");
    EXPECT_EQ(Value(seen, 13), "exult00bg.sav");
    EXPECT_EQ(Value(seen, 14), "Nothing changed since the new game");
    EXPECT_EQ(Value(seen, 16), "Forgotten: this browser keeps nothing of two.|");
    EXPECT_EQ(Value(seen, 18), "true,true");
    EXPECT_EQ(Value(seen, 19), "none");
    EXPECT_EQ(Value(seen, 20), "12,true");
  }
}

// A save chosen apart from the folder is listed first and read, kept with
// the folder, and chosen again when the folder is reopened.
TEST_F(WebmapChooser, ASaveChosenApartIsKeptWithTheFolder) {
  const std::string game = TwoSaves();
  // The folder's save of the game as it starts, kept elsewhere.
  const std::string apart = temp_.File("apart/exult00bg.sav");
  fs::create_directories(temp_.File("apart"));
  fs::copy(game + "/exult00bg.sav", apart);
  const std::string chosen = "document.querySelector('#saved-game').value";
  const PageRun seen =
      Drive({kOpen, "{\"choose\":\"#game-folder\",\"folder\":\"" + game + "\"}", kReady,
             "{\"choose\":\"#save-file\",\"folder\":\"" + apart + "\"}",  // 3
             ChangesOtherThanTheDemos(), Eval(chosen),                    // 4, 5
             "{\"reload\":true}", "{\"button\":\"#reopen\"}", kReady,     // 6 to 8
             Eval(chosen + " + '|' + document.querySelectorAll('#saved-game option').length"),
             TextOf("#changes")},  // 10
            false);
  EXPECT_TRUE(seen.statuses.empty()) << seen.statuses.begin()->second;
  EXPECT_EQ(Value(seen, 4), "Nothing changed since the new game");
  EXPECT_EQ(Value(seen, 5), "apart:exult00bg.sav");
  EXPECT_EQ(Value(seen, 9), "apart:exult00bg.sav|4");
  EXPECT_EQ(Value(seen, 10), "Nothing changed since the new game");
}

// A dropped folder is remembered by its handle: on the next visit the
// browser is asked leave to read it again (this one says no, as a visitor
// may, and the page says so); a second visit while the first is open reads
// it again with the same answers.
TEST_F(WebmapChooser, ADroppedFolderIsRememberedByItsHandle) {
  const std::string game = TwoSaves();
  const std::string drop = "{\"drop\":\"" + game + "\"}";
  const std::vector<std::string> steps = {
      kOpen,                       // 0
      drop,                        // 1
      kReady,                      // 2
      TextOf("#changes"),          // 3
      Eval(kKept),                 // 4
      "{\"reload\":true}",         // 5
      Eval(kKept),                 // 6
      "{\"button\":\"#reopen\"}",  // 7: leave asked, refused
      drop,                        // 8
      "{\"tab\":true}",            // 9
      Eval(kKept),                 // 10
      "{\"button\":\"#reopen\"}",  // 11
      kReady,                      // 12
      TextOf("#changes"),          // 13
  };
  for (const bool served : {false, true}) {
    SCOPED_TRACE(served ? "served" : "from disk");
    const PageRun seen = Drive(steps, served);
    if (HasFailure())
      return;
    EXPECT_EQ(Value(seen, 3), kDemoChanges);
    EXPECT_EQ(Value(seen, 4),
              "This browser remembers the folder two (its files stay where they are).|Reopen two");
    for (const int step : {6, 10})
      EXPECT_EQ(Value(seen, step), "Last chosen: two.|Reopen two") << step;
    const std::string said = seen.statuses.count(7) ? seen.statuses.at(7) : "";
    EXPECT_NE(said.find("the browser was not let read two again"), std::string::npos) << said;
    for (const int step : {1, 8, 11})
      EXPECT_EQ(seen.statuses.count(step), 0u) << step << ": " << seen.statuses.at(step);
    EXPECT_EQ(Value(seen, 13), kDemoChanges);
  }
}

// Files past the bound are drawn but not kept, and the page says why; what
// the browser holds in another shape is passed over; a browser that keeps
// nothing for the page says so, and nothing breaks; a folder picker
// cancelled says nothing.
TEST_F(WebmapChooser, WhatCannotBeKeptIsToldAndTheMapStillDrawn) {
  const std::string large = temp_.File("large");
  fs::create_directories(large);
  fs::copy(BuiltProgram("run/demo/STATIC"), large + "/STATIC");
  fs::resize_file(large + "/STATIC/SHAPES.VGA",
                  std::uintmax_t{130} << 20);  // sparse: zeros past the shapes
  const std::string demo = BuiltProgram("run/demo");
  const PageRun seen =
      Drive({kOpen, "{\"choose\":\"#game-folder\",\"folder\":\"" + large + "\"}", Eval(kKept),
             "{\"reload\":true}", Eval("String(document.querySelector('#reopen').hidden)"),
             // 5: what the browser holds is of another shape (another version's)
             Eval("new Promise(function (done) { var r = indexedDB.open('vantrel-chooser', 1); "
                  "r.onsuccess = function () { var tx = r.result.transaction('kept', "
                  "'readwrite'); tx.objectStore('kept').put({ name: 'old', files: [1] }, "
                  "'game'); tx.oncomplete = function () { r.result.close(); done(true); }; }; })"),
             "{\"reload\":true}", Eval("String(document.querySelector('#reopen').hidden)"),
             // 8: a browser that keeps nothing (a private window, say)
             Eval("indexedDB.open = function () { throw new Error('refused'); }"),
             "{\"choose\":\"#game-folder\",\"folder\":\"" + demo + "\"}", Eval(kKept),
             // 11: the folder picker, which a headless browser answers as cancelled
             "{\"check\":\"#game-folder\"}", "{\"pause\":500}"},
            false);
  EXPECT_TRUE(seen.statuses.empty()) << seen.statuses.begin()->second;
  EXPECT_EQ(Value(seen, 2),
            "Not kept: its files come to 136.5 MB, more than the 128 MB this page keeps in the "
            "browser; choose the folder again next time.|");
  EXPECT_EQ(Value(seen, 4), "true");
  EXPECT_EQ(Value(seen, 7), "true");
  EXPECT_EQ(Value(seen, 10),
            "Not kept: this browser keeps nothing for this page opened from disk; choose the "
            "folder again on each visit.|");
}

// Whether the element of a selector lies within the phone's width and above
// a height.
const char* const kWithin =
    "var within = function (selector, bottom) { var r = "
    "document.querySelector(selector).getBoundingClientRect(); "
    "return r.left >= 0 && r.right <= 390 && r.bottom <= bottom; }; ";

// On a phone the chooser folds away once the game is read, naming it, and
// unfolded, it and its list of saves fit the screen.
TEST_F(WebmapChooser, TheChooserFitsAPhone) {
  const std::string game = TwoSaves();
  const std::string shots = BuiltProgram("tests/export");
  const PageRun seen =
      Drive({kOpen, "{\"window\":[390,844,true]}",
             "{\"choose\":\"#game-folder\",\"folder\":\"" + game + "\"}",
             // 3: folded, within the top third
             Eval(std::string(kWithin) +
                  "[within('#chooser', 844 / 3), "
                  "document.querySelector('#chooser-summary').textContent].join()"),
             "{\"shot\":\"" + shots + "/chooser-phone-folded.png\",\"controls\":true}",
             // 5: unfolded
             Eval("document.querySelector('#chooser-summary').click(); " + std::string(kWithin) +
                  "[within('#saved-game', 844), within('#chooser', 844)].join()"),
             "{\"shot\":\"" + shots + "/chooser-phone.png\",\"controls\":true}"},
            false, 390, 844);
  EXPECT_EQ(Value(seen, 3), "true,two, Marta's key");
  EXPECT_EQ(Value(seen, 5), "true,true");
}

}  // namespace
