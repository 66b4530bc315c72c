// The map that answers, on the demo world's web maps (its new game, and its
// saved game) in headless Chromium: a click or a search shows what lies
// where, a key is found from its chest and the chest from its key, a
// container opens to what it holds, an egg's destination is one click away,
// people stand where their day puts them at each hour, a save's changes are
// listed, and a copied link brings all of it back. A damaged save is refused
// in the page.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/export/page_driver.h"
#include "tests/export/page_steps.h"
#include "tests/export/png_decode.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"
#include "world/names.h"
#include "world/writers/game_writers.h"

using world::FlexArchive;
using world::ReadShapeNames;

namespace fs = std::filesystem;

namespace {

constexpr int kWidth = 1280, kHeight = 800;

// The card the address shows: "t123" (a thing) or "p4" (a person).
const char* const kCard = "(/[?&]card=([tp][0-9]+)/.exec(location.hash) || [])[1] || ''";

// The demo's save, in either layout: the shop's bag (its gems and coins
// inside) moved to another chest, the square's pile split, the
// shopkeeper's key given to the Avatar; told once each, as a player would.
const char* const kDemoChanges =
    "3 changes since the new game\n"
    "a bag moved: was in a chest at 2495,332, now in a chest at 2493,311\n"
    "40 gold coins at 2504,329 split: 6 stay, 34 now at 2507,329\n"
    "a key given by Marta (person 1) to Avatar (person 0)";

class WebmapAnswers : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    if (!driver_.Find(&why))
      GTEST_SKIP() << why;
    if (!fs::exists(BuiltProgram("tests/export/webmap-answers/renderer.js")))
      GTEST_SKIP() << "built without the WebAssembly renderer";
  }

  PageRun Drive(const std::string& map, const std::vector<std::string>& steps) {
    PageRun seen =
        driver_.Drive(BuiltProgram("tests/export/" + map), steps, kWidth, kHeight, temp_.path());
    EXPECT_TRUE(seen.errors.empty()) << seen.errors[0];
    EXPECT_TRUE(seen.failed.empty()) << seen.failed[0];
    return seen;
  }

  std::string Value(const PageRun& seen, int step) {
    const auto found = seen.values.find(step);
    return found == seen.values.end() ? "" : JsonWords(found->second);
  }

  TempDir temp_;
  PageDriver driver_;
};

TEST_F(WebmapAnswers, AKeyIsFoundFromItsChestAndTheChestFromItsKey) {
  const std::vector<std::string> steps = {
      "{\"open\":\"#6/1540/1540/roofs\"}",         // 0
      kReady,                                      // 1
      "{\"type\":\"gems\",\"into\":\"#search\"}",  // 2: the plural of "a gem"
      TextOf("#search-summary"),                   // 3
      TextOf("#search-results .vantrel-group"),    // 4
      Click("#search-results .vantrel-hit"),       // 5: the gems, in a bag in a chest
      TextOf("#details .vantrel-held"),            // 6
      // 7: the tile's list: the gems, and what they are in, outermost first
      Eval("var li = Array.from(document.querySelectorAll('#tile-list li')).filter(function (e) "
           "{ return / gems$/.test(e.querySelector('.vantrel-name').textContent); })[0]; "
           "var path = []; for (; li; li = li.parentNode.closest('li')) "
           "path.unshift(li.querySelector('.vantrel-name').textContent); path.join(' > ')"),
      // 8: the chest's card
      Eval("Array.from(document.querySelectorAll('#tile-list > li')).filter(function (li) { "
           "return li.querySelector('.vantrel-keys'); })[0].querySelector('.vantrel-name')"
           ".click()"),
      TextOf("#details .vantrel-card h3"),                      // 9
      TextOf("#links"),                                         // 10
      Eval(kCard),                                              // 11
      Click("#links button"),                                   // 12: to the key
      TextOf("#details .vantrel-card h3"),                      // 13
      TextOf("#links"),                                         // 14
      Click("#links button"),                                   // 15: and back to the chest
      Eval(kCard),                                              // 16
      Click("#search-csv"),                                     // 17: the gems' list as CSV
      Eval("window.vantrelLastCsv.split('\\r\\n').join('|')"),  // 18
  };
  // The new game: the gems lie in the shop's locked chest.
  const PageRun seen = Drive("webmap-answers-new", steps);
  EXPECT_NE(Value(seen, 3).find(" found in "), std::string::npos) << Value(seen, 3);
  EXPECT_EQ(Value(seen, 4).rfind("a gem \u2014 ", 0), 0u) << Value(seen, 4);
  EXPECT_EQ(Value(seen, 6).rfind("in a bag, in a chest at ", 0), 0u) << Value(seen, 6);
  EXPECT_EQ(Value(seen, 7).rfind("a chest > a bag > ", 0), 0u) << Value(seen, 7);
  EXPECT_EQ(Value(seen, 9), "a chest");
  EXPECT_EQ(Value(seen, 10).rfind("a key ", 0), 0u) << Value(seen, 10);
  EXPECT_EQ(Value(seen, 13), "a key");
  EXPECT_NE(Value(seen, 14).find("a chest "), std::string::npos) << Value(seen, 14);
  // From the key back to the very chest: the same card in the address.
  EXPECT_NE(Value(seen, 11), "");
  EXPECT_EQ(Value(seen, 11), Value(seen, 16));
  // The page's CSV is the one objects writes of the same things.
  const ProgramRun listed =
      RunVantrelTool({"objects", BuiltProgram("run/demo"), "--name", "gems", "--format", "csv"});
  std::string expected = listed.out;
  for (std::size_t at = expected.find("\r\n"); at != std::string::npos;
       at = expected.find("\r\n", at))
    expected.replace(at, 2, "|");
  const std::string csv = Value(seen, 18);
  EXPECT_EQ(csv, expected);
  const std::string summary = Value(seen, 3);  // "8 found in 1 name"
  EXPECT_EQ(std::to_string(std::count(csv.begin(), csv.end(), '|') - 1),
            summary.substr(0, summary.find(' ')));  // a line a hit
}

// A map that draws no game objects still tells of them.
TEST_F(WebmapAnswers, AMapWithoutTheGamesObjectsAnswersToo) {
  const PageRun seen = Drive(
      "webmap-drawn", {"{\"open\":\"#6/2500/330/roofs\"}", kReady,
                       "{\"type\":\"gems\",\"into\":\"#search\"}", TextOf("#search-summary")});
  EXPECT_EQ(seen.statuses.size(), 0u) << seen.statuses.begin()->second;
  EXPECT_NE(Value(seen, 3).find(" found in "), std::string::npos) << Value(seen, 3);
}

TEST_F(WebmapAnswers, AnEggsDestinationIsOneClickAway) {
  const std::vector<std::string> steps = {
      "{\"open\":\"#6/2500/330/roofs?layers=eggs\"}",  // 0
      kReady,                                          // 1
      Eval("window.vantrelMarks.eggs.length / 6"),     // 2
      // 3: a click on the teleport egg drawn on the map
      Eval("var e = window.vantrelMarks.eggs; for (var i = 0; i < e.length; i += 6) if (e[i + 4] "
           "=== 7) { window.VantrelMap.map.fire('click', { latlng: L.latLng(e[i + 2] + 0.5, e[i + "
           "1] + 0.5) }); break; }"),
      // 4: where its words say it sends the party
      Eval("var m = /^teleport: to ([0-9]+),([0-9]+) / .exec(document.querySelector("
           "'#details .vantrel-card .vantrel-egg').textContent); m ? m[1] + ', ' + m[2] : ''"),
      Click("#egg-destination"),  // 5
      TextOf("#details h2"),      // 6
  };
  const PageRun seen = Drive("webmap-answers", steps);
  EXPECT_GT(std::stoi(seen.values.at(2)), 10);  // eggs of every kind
  ASSERT_NE(Value(seen, 4), "");
  EXPECT_EQ(Value(seen, 6), "Tile " + Value(seen, 4));
}

TEST_F(WebmapAnswers, PeopleStandWhereTheirDayPutsThemAtEachHour) {
  // Where the page puts Marta, and the place her day gives for the hour.
  const std::string marta =
      "window.vantrelPeopleAt().then(function (people) { var m = people.filter(function (p) { "
      "return p.name === 'Marta'; })[0]; return m.x + ',' + m.y + ' ' + m.activity; })";
  // An event of the map where Marta is drawn in front: a click, or the
  // pointer over her.
  const auto at_marta = [](const std::string& event) {
    return Eval(
        "window.vantrelPeopleAt().then(function (people) { var m = people.filter("
        "function (p) { return p.name === 'Marta'; })[0]; var spots = []; "
        "for (var dy = -3; dy < 1; dy += 0.25) for (var dx = -0.5; dx < 1; dx += 0.25) "
        "spots.push(L.latLng(m.y + dy, m.x + dx)); return (function next(k) { "
        "return window.vantrelPickDrawn(spots[k].lat, spots[k].lng).then(function (drawn) { "
        "if (!drawn.length || drawn[0].person !== m.index) return k + 1 < spots.length ? "
        "next(k + 1) : null; window.VantrelMap.map.fire('" +
        event + "', { latlng: spots[k] }); }); })(0); })");
  };
  // Her day's periods, "hour x,y activity" each, one a line.
  const std::string day =
      "Array.from(document.querySelectorAll('.vantrel-daytable tbody tr')).map(function (r) { "
      "var c = r.querySelectorAll('td'); return parseInt(c[0].textContent) + ' ' + "
      "c[2].textContent.replace(' ', '') + ' ' + c[1].textContent; }).join('\\n')";
  const std::vector<std::string> steps = {
      // The roofs cut: Marta, indoors, is drawn, and so pointed at.
      "{\"open\":\"#6/2500/330/lift4?layers=people&h=0\"}",  // 0
      kReady,                                                // 1
      Eval(marta),                                           // 2
      Eval("Array.from(document.querySelectorAll('.vantrel-periods button')).filter(function (b) "
           "{ return b.textContent === '12'; })[0].click()"),  // 3
      Eval(marta),                                             // 4
      at_marta("click"),                                       // 5
      Eval(day),                                               // 6
      Click("#show-route"),                                    // 7
      Eval("window.vantrelRoute.length"),                      // 8
      Click("#hour-now"),                                      // 9
      "{\"eval\":\"location.hash\"}",                          // 10
      // 11: the slider dragged through the day: each person marked once
      Eval("var h = document.querySelector('#hour'); for (var i = 0; i < 24; ++i) { h.value = i; "
           "h.dispatchEvent(new Event('input')); }"),
      Eval("window.vantrelPeopleAt().then(function (people) { return window.vantrelMarks.people"
           ".length / 6 + ' ' + people.length; })"),  // 12
      at_marta("mousemove"),                          // 13: her name, over her
      Eval("new Promise(function (done) { var n = 0, t = setInterval(function () { var h = "
           "document.querySelector('.vantrel-hover'); if ((h && h.innerText) || ++n > 40) { "
           "clearInterval(t); done(h ? h.innerText : ''); } }, 50); })"),  // 14
      // 15: her route's places, each with its hour
      Eval("Array.from(document.querySelectorAll('.vantrel-route-hour')).map(function (t) { "
           "return t.textContent; }).join('|')"),
      "{\"press\":\"Escape\"}",                                         // 16: the route goes
      Eval("document.querySelectorAll('.vantrel-route-hour').length"),  // 17
      "{\"eval\":\"location.hash\"}",                                   // 18
      Click(".vantrel-period-hour"),                                    // 19: her first period
      TextOf("#hour-words"),                                            // 20
  };
  const PageRun seen = Drive("webmap-answers", steps);
  const std::string at0 = Value(seen, 2), at12 = Value(seen, 4), table = Value(seen, 6);
  EXPECT_NE(at0, at12);
  // Each is the place of the day's last period to begin by then, or before
  // the first, of the evening before.
  const auto place_at = [&](int hour) {
    std::string by_then, evening;
    std::istringstream lines(table);
    for (std::string line; std::getline(lines, line);) {
      const std::string place = line.substr(line.find(' ') + 1);
      evening = place;
      if (std::stoi(line) <= hour)
        by_then = place;
    }
    return by_then.empty() ? evening : by_then;
  };
  const std::string expected0 = place_at(0), expected12 = place_at(12);
  EXPECT_EQ(at0, expected0) << table;
  EXPECT_EQ(at12, expected12) << table;
  EXPECT_GT(std::stoi(seen.values.at(8)), 1);
  EXPECT_NE(Value(seen, 10).find("h=now"), std::string::npos) << Value(seen, 10);
  const std::string marks = Value(seen, 12);
  EXPECT_EQ(marks.substr(0, marks.find(' ')), marks.substr(marks.find(' ') + 1)) << marks;
  EXPECT_EQ(Value(seen, 14).rfind("Marta", 0), 0u) << Value(seen, 14);
  // Her places two tiles apart at most, four screen pixels a tile: one label.
  EXPECT_EQ(Value(seen, 15), "6:00 Tend shop, 18:00 Eat, 21:00 Sleep");
  EXPECT_EQ(seen.values.at(17), "0");
  EXPECT_EQ(Value(seen, 18).find("who="), std::string::npos) << Value(seen, 18);
  EXPECT_EQ(Value(seen, 20), "6:00, in the morning");
}

// People are drawn by the map's renderer among the world's objects: Marta
// at her counter at noon stands under the shop's roof, hidden by it until
// the roofs are cut, as the furniture around her is. A click over her picks
// the roof; with the cut, her; the pointer over the roof names nobody. A
// guard in front of the square's paving, and Marta in bed in front of her
// shop's wall, are picked before them. The page's pixels are map --people's.
TEST_F(WebmapAnswers, PeopleAreDrawnInTheWorldsOrderAndPickedSo) {
  const auto shot = [&](const std::string& name) {
    return "{\"shot\":\"" + temp_.File(name) + "\"}";
  };
  // Her tile is at the middle of the window, 1:1, (640, 400) its centre; her
  // head 16 pixels above it, over the counter she stands at.
  const std::string click =
      Eval("window.VantrelMap.map.fire('click', { latlng: L.latLng(327.4, 2492.3) })");
  const std::string garrick =
      Eval("window.VantrelMap.map.fire('click', { latlng: L.latLng(335.5, 2509.25) })");
  const std::string in_bed =
      Eval("window.VantrelMap.map.fire('click', { latlng: L.latLng(326, 2492) })");
  const std::vector<std::string> steps = {
      "{\"open\":\"#7/2492.5/329.5/roofs?layers=people&h=12\"}",  // 0
      kReady,                                                     // 1
      shot("roofs-people.png"),                                   // 2
      "{\"select\":\"#roofs\",\"value\":4}",                      // 3
      shot("cut-people.png"),                                     // 4
      Click("#layer-people"),                                     // 5: people hidden
      shot("cut.png"),                                            // 6
      "{\"select\":\"#roofs\",\"value\":16}",                     // 7
      shot("roofs.png"),                                          // 8
      Click("#layer-people"),                                     // 9: shown again
      click,                                                      // 10
      TextOf("#details .vantrel-card h3"),                        // 11
      "{\"move\":[638,383]}",                                     // 12: the pointer over her
      "{\"pause\":300}",                                          // 13
      Eval("(document.querySelector('.vantrel-hover') || {}).innerText || ''"),  // 14
      "{\"select\":\"#roofs\",\"value\":4}",                                     // 15
      click,                                                                     // 16
      TextOf("#details .vantrel-card h3"),                                       // 17
      TextOf("#drawn-behind"),                                                   // 18
      "{\"move\":[638,382]}",                                                    // 19
      "{\"pause\":300}",                                                         // 20
      Eval("(document.querySelector('.vantrel-hover') || {}).innerText || ''"),  // 21
      // Garrick at noon on the square, in front of what it is paved with
      garrick,                              // 22
      TextOf("#details .vantrel-card h3"),  // 23
      TextOf("#drawn-behind"),              // 24
      // Marta in bed at midnight, in front of the shop's north wall
      "{\"select\":\"#hour\",\"value\":0}",  // 25
      in_bed,                                // 26
      TextOf("#details .vantrel-card h3"),   // 27
      TextOf("#drawn-behind"),               // 28
      Click("#layer-people"),                // 29: people hidden, picked no more
      garrick,                               // 30
      TextOf("#details .vantrel-card h3"),   // 31
      in_bed,                                // 32
      TextOf("#details .vantrel-card h3"),   // 33
  };
  const PageRun seen = Drive("webmap-answers", steps);
  // Around her picture (12 x 26 pixels up and left of her tile's south-east
  // pixel, (643, 403) on the screen).
  const auto around_her = [&](const std::string& name) {
    const std::vector<std::uint8_t> rgb = ShotPixels(temp_.File(name), kWidth, kHeight);
    std::vector<std::uint8_t> part;
    for (int y = 372; y < 408; ++y)
      part.insert(part.end(), rgb.begin() + (static_cast<std::size_t>(y) * kWidth + 624) * 3,
                  rgb.begin() + (static_cast<std::size_t>(y) * kWidth + 652) * 3);
    return part;
  };
  // The page's pixels with the people, 200 x 200 about her, are those of
  // map --people at the hour: world pixel (19300 + x, 2236 + y) at (x, y).
  const ProgramRun map =
      RunProgram({BuiltProgram("tools/vantrel-tool"), "map", BuiltProgram("run/demo"),
                  "--game-objects", BuiltProgram("run/demo/GAMEDAT"), "-o", temp_.File("map.png"),
                  "--quiet", "--region", "2480,317,25,25", "--roofs", "4", "--people", "12"});
  ASSERT_EQ(map.status, 0) << map.err;
  DecodedPng drawn;
  std::string error;
  ASSERT_TRUE(DecodePngFile(temp_.File("map.png"), &drawn, &error)) << error;
  std::vector<std::uint8_t> expected, shown;
  const std::vector<std::uint8_t> page = ShotPixels(temp_.File("cut-people.png"), kWidth, kHeight);
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 200; ++x) {
      const std::uint8_t index = drawn.pixels[static_cast<std::size_t>(y) * 200 + x];
      expected.insert(expected.end(), &drawn.palette_rgb[3 * index],
                      &drawn.palette_rgb[3 * index] + 3);
      const std::uint8_t* at = &page[(static_cast<std::size_t>(300 + y) * kWidth + 540 + x) * 3];
      shown.insert(shown.end(), at, at + 3);
    }
  }
  EXPECT_EQ(FirstPixelDifference(shown, expected, 200, 3), "");
  EXPECT_TRUE(around_her("roofs-people.png") == around_her("roofs.png")) << "seen through the roof";
  EXPECT_FALSE(around_her("cut-people.png") == around_her("cut.png")) << "not drawn with the cut";
  EXPECT_EQ(Value(seen, 11), "a roof");
  EXPECT_EQ(Value(seen, 14), "");
  EXPECT_EQ(Value(seen, 17), "Marta");
  EXPECT_NE(Value(seen, 18).find("a bed at "), std::string::npos) << Value(seen, 18);
  EXPECT_EQ(Value(seen, 21).rfind("Marta", 0), 0u) << Value(seen, 21);
  EXPECT_EQ(Value(seen, 23), "Garrick");
  EXPECT_NE(Value(seen, 24).find("shape 191 at 2509, 336"), std::string::npos) << Value(seen, 24);
  EXPECT_EQ(Value(seen, 27), "Marta");
  EXPECT_NE(Value(seen, 28).find("a wall at 2492, 326"), std::string::npos) << Value(seen, 28);
  EXPECT_EQ(Value(seen, 31), "shape 191");
  EXPECT_EQ(Value(seen, 33), "a wall");
}

// A person's day as a route: the labels of its hours never overlap, however
// near its places lie; those of places a few screen pixels apart share one.
TEST_F(WebmapAnswers, ARoutesHourLabelsNeverOverlap) {
  const std::string labels = Eval(
      "Array.from(document.querySelectorAll('.vantrel-route-hour')).map(function (t) { var r = "
      "t.getBoundingClientRect(); return [t.textContent, r.left, r.top, r.right, r.bottom]"
      ".join(';'); }).join('|')");
  const auto zoom = [](int z) {
    return Eval("window.VantrelMap.map.setZoom(" + std::to_string(z) + ", { animate: false })");
  };
  const PageRun seen =
      Drive("webmap-answers", {"{\"open\":\"#6/2492/329/lift4?layers=people&h=12&who=1\"}", kReady,
                               labels, zoom(8), labels, zoom(9), labels, zoom(10), labels});
  for (int step : {2, 4, 6, 8}) {
    SCOPED_TRACE("step " + std::to_string(step));
    struct Label {
      std::string words;
      double left, top, right, bottom;
    };
    std::vector<Label> shown;
    std::multiset<std::string> periods;
    std::istringstream all(Value(seen, step));
    for (std::string one; std::getline(all, one, '|');) {
      Label label;
      std::istringstream fields(one);
      std::getline(fields, label.words, ';');
      char semicolon = 0;
      fields >> label.left >> semicolon >> label.top >> semicolon >> label.right >> semicolon >>
          label.bottom;
      shown.push_back(label);
      std::istringstream words(label.words);
      for (std::string period; std::getline(words, period, ',');)
        periods.insert(period.substr(period.find_first_not_of(' ')));
    }
    EXPECT_EQ(periods, (std::multiset<std::string>{"6:00 Tend shop", "18:00 Eat", "21:00 Sleep"}));
    for (std::size_t a = 0; a < shown.size(); ++a) {
      for (std::size_t b = a + 1; b < shown.size(); ++b) {
        const Label &p = shown[a], &q = shown[b];
        EXPECT_TRUE(p.right <= q.left || q.right <= p.left || p.bottom <= q.top ||
                    q.bottom <= p.top)
            << p.words << " over " << q.words;
      }
    }
  }
  EXPECT_EQ(Value(seen, 2).find('|'), std::string::npos) << "one label four pixels a tile";
  EXPECT_NE(Value(seen, 8).find('|'), std::string::npos) << "one label 128 pixels a tile";
}

// The game is in the title; at an hour the party's companion, the dead, the
// one not in the world and the one a script runs are not placed, and the
// card says why; the one who waits stands where she is.
TEST_F(WebmapAnswers, TheGameKeepsSomeOffTheirDayAndTheCardSaysWhy) {
  const std::vector<std::string> steps = {
      "{\"open\":\"#6/2500/330/roofs?layers=people&h=21&sel=2502,328&card=p17\"}",  // 0
      kReady,                                                                       // 1
      "{\"eval\":\"document.title\"}",                                              // 2
      Eval("window.vantrelPeopleAt().then(function (people) { return people.map(function (p) "
           "{ return p.name; }).join(','); })"),  // 3
      Eval("new Promise(function (done) { var t = setInterval(function () { if "
           "(document.querySelector('#at-hour-why')) { clearInterval(t); done(true); } }, 50); "
           "})"),              // 4
      TextOf("#at-hour-why"),  // 5
      // 6: the people drawn, by index (the demo's Rowan is 17, Old Tam 18, Nobody 19,
      // Hild 20, Seer 21)
      Eval("Array.from(window.vantrelMarks.people || []).filter(function (v, i) { return i % 6 "
           "=== 0; }).join(',')"),
  };
  const PageRun seen = Drive("webmap-answers", steps);
  EXPECT_NE(Value(seen, 2).find("Ultima VII"), std::string::npos) << Value(seen, 2);
  const std::string shown = "," + Value(seen, 3) + ",";
  for (const char* off : {",Rowan,", ",Old Tam,", ",Nobody,", ",Seer,"})
    EXPECT_EQ(shown.find(off), std::string::npos) << off << " in " << shown;
  EXPECT_NE(shown.find(",Hild,"), std::string::npos) << shown;
  EXPECT_EQ(Value(seen, 5), "At 21:00: with the party");
  const std::string drawn = "," + Value(seen, 6) + ",";
  for (const char* off : {",17,", ",18,", ",19,", ",21,"})
    EXPECT_EQ(drawn.find(off), std::string::npos) << off << " drawn: " << drawn;
  EXPECT_NE(drawn.find(",20,"), std::string::npos) << drawn;
}

// The demo's save lists its changes (kDemoChanges); the new game none.
TEST_F(WebmapAnswers, ASavedGameListsWhatItChangedAndTheNewGameDoesNot) {
  const std::vector<std::string> steps = {
      "{\"open\":\"#6/2500/330/roofs?layers=changes\"}",  // 0
      kReady,                                             // 1
      TextOf("#changes"),                                 // 2
      // 3: the box of the save's layer, as the visitor sees it
      Eval("getComputedStyle(document.querySelector('#layer-changes').parentNode).display"),
  };
  const PageRun saved = Drive("webmap-answers", steps);
  EXPECT_EQ(Value(saved, 2), kDemoChanges);
  EXPECT_NE(Value(saved, 3), "none");
  const PageRun fresh = Drive("webmap-answers-new", steps);
  EXPECT_EQ(Value(fresh, 2), "");
  EXPECT_EQ(Value(fresh, 3), "none");
}

// A click picks what is drawn under the pointer, front to back as the map
// draws it: over a house, its roof, then what lies under the roof; with the
// roofs cut, what stands inside.
TEST_F(WebmapAnswers, AClickPicksWhatIsDrawnUnderThePointer) {
  const std::string click =
      Eval("window.VantrelMap.map.fire('click', { latlng: L.latLng(326.5, 2490.5) })");
  const PageRun seen =
      Drive("webmap-answers-new",
            {"{\"open\":\"#7/2490.5/326.5/roofs\"}", kReady, click,
             TextOf("#details .vantrel-card h3"), TextOf("#drawn-behind"), TextOf("#details h2"),
             "{\"select\":\"#roofs\",\"value\":4}", click, TextOf("#details .vantrel-card h3"),
             // 9: the game's objects hidden: drawn and picked without them
             Click("#layer-objects"), click, TextOf("#details .vantrel-card h3"),
             "{\"eval\":\"location.hash\"}"});
  EXPECT_EQ(Value(seen, 3), "a roof");
  EXPECT_NE(Value(seen, 4).find("a wall at "), std::string::npos) << Value(seen, 4);
  EXPECT_NE(Value(seen, 5), "Tile 2490, 326");  // the roof's own tile, not the pointer's
  EXPECT_EQ(Value(seen, 8), "a bed");           // a game object, inside
  EXPECT_NE(Value(seen, 11), "a bed");
  EXPECT_NE(Value(seen, 12).find("noobjects"), std::string::npos) << Value(seen, 12);
}

// What the chunks draw themselves (a mountain's piece, of the terrain)
// is picked too, from the drawing workers, which hold it.
TEST_F(WebmapAnswers, AClickPicksTheTerrainToo) {
  const PageRun seen = Drive(
      "webmap-answers-new",
      {"{\"open\":\"#8/20/1440/roofs\"}", kReady,
       Eval("window.VantrelMap.map.fire('click', { latlng: L.latLng(1440.4, 20.4) })"),
       TextOf("#terrain-card h3"), TextOf("#terrain-card .vantrel-facts"), TextOf("#details h2")});
  EXPECT_EQ(Value(seen, 3), "mountain");
  EXPECT_NE(Value(seen, 4).find("of the terrain"), std::string::npos) << Value(seen, 4);
  EXPECT_EQ(Value(seen, 5), "Tile 23, 1445");  // the piece's own tile
}

// A click where nothing but the ground is names the ground as the game's
// texts name its tile's shape: water, grass, deep water.
TEST_F(WebmapAnswers, AnEmptyTileNamesItsGround) {
  const struct {
    double x, y;
    const char* ground;
  } cases[] = {{1548.5, 464.5, "water (1:5)"},
               {1622.5, 546.5, "grass (4:7)"},
               {2140.5, 1120.5, "deep water (0:6)"}};
  std::vector<std::string> steps = {"{\"open\":\"#8/1548/464/roofs\"}", kReady};
  for (const auto& c : cases) {
    steps.push_back(Eval("window.VantrelMap.map.fire('click', { latlng: L.latLng(" +
                         std::to_string(c.y) + ", " + std::to_string(c.x) + ") })"));
    // The name comes from two workers: wait for it.
    steps.push_back(
        Eval("new Promise(function (done) { var n = 0; var t = setInterval(function () { var g = "
             "document.querySelector('#ground'); if ((g && /:/.test(g.textContent)) || ++n > 60) "
             "{ clearInterval(t); done(g ? g.textContent : ''); } }, 50); })"));
  }
  const PageRun seen = Drive("webmap-answers-new", steps);
  for (std::size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(Value(seen, static_cast<int>(3 + 2 * i)),
              std::string("Nothing but the ground: ") + cases[i].ground + ".")
        << cases[i].x << ", " << cases[i].y;
}

// The search box goes to a place as guides give it: a tile, in hex too, or
// the sextant's reading; what is no place is searched for as words.
TEST_F(WebmapAnswers, TheSearchGoesToATileOrASextantsReading) {
  struct Case {
    const char* typed;
    const char* tile;  // the details' heading, "" for a search of words
  };
  const Case cases[] = {
      {"2495, 332", "Tile 2495, 332"},         {"0x9bf 0x14c", "Tile 2495, 332"},
      {"hex 09bf, 014c", "Tile 2495, 332"},    {"80N 156E", "Tile 2498, 329"},
      {"80 north 156 east", "Tile 2498, 329"}, {"3072, 5", ""},
  };
  std::vector<std::string> steps = {"{\"open\":\"#6/1500/1500/roofs\"}", kReady};
  for (const Case& c : cases) {
    steps.push_back(Eval("var b = document.querySelector('#search'); b.value = '" +
                         std::string(c.typed) +
                         "'; b.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter' }))"));
    steps.push_back(
        Eval("document.querySelector('#search-summary').textContent + '|' + "
             "document.querySelector('#details h2').textContent"));
  }
  const PageRun seen = Drive("webmap-answers-new", steps);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const std::string shown = Value(seen, static_cast<int>(3 + 2 * i));
    if (cases[i].tile[0] != '\0')
      EXPECT_EQ(shown.substr(shown.find('|') + 1), cases[i].tile) << cases[i].typed;
    else
      EXPECT_EQ(shown.rfind("Nothing found|", 0), 0u) << cases[i].typed << ": " << shown;
  }
}

// A link's card that is not of its tile on this map (made on another): the
// tile is shown alone, and the address forgets the card.
TEST_F(WebmapAnswers, ACardOfAnotherTileIsNotShown) {
  const PageRun seen = Drive(
      "webmap-answers-new",
      {"{\"open\":\"#7/2495.5/332.5/roofs?sel=2495,332&card=p1\"}", kReady, TextOf("#details h2"),
       TextOf("#details .vantrel-card h3"), TextOf("#card-refused"), Eval(kCard)});
  EXPECT_EQ(Value(seen, 2), "Tile 2495, 332");
  EXPECT_EQ(Value(seen, 3), "");
  EXPECT_NE(Value(seen, 4), "");
  EXPECT_EQ(Value(seen, 5), "");
}

// The demo world in Exult's layout (a ZIP INITGAME.DAT, a ZIP saved game):
// its map with the save, its map with the new game's objects, and the empty
// page given the folder and the save as one file, served and from disk,
// all answer; the save's changes are the original layout's, in its words,
// and objects finds the bag and the coins where the page says they went.
TEST_F(WebmapAnswers, ExultsArchivesAnswerToo) {
  const std::string game = temp_.File("exult");
  ASSERT_EQ(RunVantrelTool({"demo-world", game, "--layout", "exult"}).status, 0);
  const std::string saved = temp_.File("saved"), fresh = temp_.File("fresh");
  const std::string empty = BuiltProgram("tests/export/webmap-empty");
  ASSERT_EQ(RunVantrelTool(
                {"webmap", game, "-o", saved, "--quiet", "--game-objects", game + "/exult00bg.sav"})
                .status,
            0);
  // The new game's objects by default, from the ZIP INITGAME.DAT.
  ASSERT_EQ(RunVantrelTool({"webmap", game, "-o", fresh, "--quiet"}).status, 0);
  const std::vector<std::string> ask = {
      kReady,
      "{\"type\":\"gems\",\"into\":\"#search\"}",
      TextOf("#search-summary"),
      "{\"open\":\"#7/2495.5/332.5/roofs?sel=2495,332&layers=changes\"}",
      kReady,
      TextOf("#tile-list"),
      TextOf("#hour-words"),
      Eval("var r = document.querySelector('#layer-notes')"
           ".closest('label'); r.hidden ? 'hidden' : "
           "r.innerText.trim()"),
      TextOf("#changes")};
  const char* const kOpen = "{\"open\":\"#6/2500/330/roofs?layers=changes\"}";
  struct Case {
    const char* what;
    std::string map;
    std::vector<std::string> first;
    bool served;
  };
  const Case cases[] = {
      {"the save's map", saved, {kOpen}, true},
      {"the new game's map", fresh, {kOpen}, false},
      {"the empty page",
       empty,
       {kOpen, "{\"choose\":\"#game-folder\",\"folder\":\"" + game + "\"}", kReady,
        "{\"choose\":\"#save-file\",\"folder\":\"" + game + "/exult00bg.sav\"}"},
       false},
  };
  for (const Case& c : cases) {
    std::vector<std::string> steps = c.first;
    steps.insert(steps.end(), ask.begin(), ask.end());
    const PageRun seen = driver_.Drive(c.map, steps, kWidth, kHeight, temp_.path(), c.served);
    EXPECT_TRUE(seen.errors.empty()) << c.what << ": " << seen.errors[0];
    EXPECT_TRUE(seen.statuses.empty()) << c.what << ": " << seen.statuses.begin()->second;
    const int at = static_cast<int>(c.first.size());
    EXPECT_NE(Value(seen, at + 2).find(" found in "), std::string::npos)
        << c.what << ": " << Value(seen, at + 2);
    EXPECT_NE(Value(seen, at + 5).find("a chest"), std::string::npos)
        << c.what << ": " << Value(seen, at + 5);
    // The save's clock and notebook, from its ZIP archive as from a folder.
    const bool saved_game = c.map != fresh;
    EXPECT_EQ(
        Value(seen, at + 6).rfind(saved_game ? "Now: day 2, 9:20" : "Where the game starts", 0), 0u)
        << c.what << ": " << Value(seen, at + 6);
    EXPECT_EQ(Value(seen, at + 7), saved_game ? "Notebook notes (3)" : "hidden") << c.what;
    EXPECT_EQ(Value(seen, at + 8), saved_game ? kDemoChanges : "") << c.what;
  }

  // objects on the save and on the new game: the bag and the coins where
  // the changes say they are now and were.
  const std::string save = game + "/exult00bg.sav";
  const struct {
    std::string save;
    const char* name;
    const char* near;
    std::vector<std::string> rows;  // each within a row of objects' CSV
  } listed[] = {
      {save, "bag", "2500,320,15", {",\"in a chest at 2493,311\","}},
      {"", "bag", "2500,320,15", {",\"in a chest at 2495,332\","}},
      {save,
       "gold coins",
       "2505,329,3",
       {"\n6 gold coins,190,0,,6,,2504,329,", "\n34 gold coins,190,0,,34,,2507,329,"}},
      {"", "gold coins", "2505,329,3", {"\n40 gold coins,190,0,,40,,2504,329,"}},
  };
  for (const auto& l : listed) {
    std::vector<std::string> command = {"objects", game,   "--near",   l.near,
                                        "--name",  l.name, "--format", "csv"};
    if (!l.save.empty())
      command.insert(command.end(), {"--game-objects", l.save});
    const ProgramRun run = RunVantrelTool(command);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string out = "\n" + run.out;
    for (const std::string& row : l.rows)
      EXPECT_NE(out.find(row), std::string::npos) << l.name << " in " << l.save << ":\n" << out;
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n') - 2, static_cast<long>(l.rows.size()))
        << l.name << " in " << l.save << ":\n"
        << out;
  }
}

TEST_F(WebmapAnswers, ACopiedLinkBringsBackTheViewAndAllThatIsChosen) {
  const std::string what =
      "[document.querySelector('#search').value, document.querySelector('#hour-words')"
      ".textContent, document.querySelector('#details h2').textContent, "
      "document.querySelector('#details .vantrel-card h3').textContent, "
      "document.querySelector('#layer-eggs').checked, document.querySelector('#roofs').value, "
      "document.querySelector('#palette').value].join('|')";
  std::vector<std::string> steps = {
      "{\"open\":\"#6/2500/330/roofs\"}",          // 0
      kReady,                                      // 1
      "{\"type\":\"coin\",\"into\":\"#search\"}",  // 2
      "{\"press\":\"Enter\"}",                     // 3
      Click("#search-results .vantrel-hit"),       // 4
      Click("#layer-eggs"),                        // 5
      Eval("document.querySelector('#hour').value = 9; "
           "document.querySelector('#hour').dispatchEvent(new Event('input'))"),  // 6
      "{\"select\":\"#roofs\",\"value\":4}",                                      // 7
      "{\"select\":\"#palette\",\"value\":2}",                                    // 8
      Eval(what),                                                                 // 9
      "{\"copy\":true}",                                                          // 10
  };
  const PageRun first = Drive("webmap-answers", steps);
  const std::string link = first.clipboards.at(10);
  const std::size_t hash = link.find('#');
  ASSERT_NE(hash, std::string::npos) << link;
  const PageRun again =
      Drive("webmap-answers", {"{\"open\":\"" + link.substr(hash) + "\"}", kReady, Eval(what)});
  EXPECT_EQ(Value(again, 2), Value(first, 9)) << link;
  EXPECT_NE(Value(first, 9).find("coin|9:00"), std::string::npos) << Value(first, 9);
}

// North of latitude 0 (tile row 1134) and west of longitude 0 (column 933)
// the sextant reads north and west, whole tenths of tiles cut towards zero.
TEST_F(WebmapAnswers, TheReadoutGivesTheSextantsReading) {
  const PageRun seen =
      Drive("webmap-answers", {"{\"open\":\"#7/900.5/1100.5/roofs\"}", "{\"move\":[640,400]}",
                               "{\"open\":\"#7/953.5/1154.5/roofs\"}", "{\"move\":[640,400]}"});
  const std::string north_west = seen.readouts.count(1) ? seen.readouts.at(1) : "";
  const std::string south_east = seen.readouts.count(3) ? seen.readouts.at(3) : "";
  EXPECT_NE(north_west.find("Tile 900, 1100 "), std::string::npos) << north_west;
  EXPECT_NE(north_west.find("\nSextant 3 North 3 West"), std::string::npos) << north_west;
  EXPECT_NE(south_east.find("\nSextant 2 South 2 East"), std::string::npos) << south_east;
}

// What signs and books say: the "Texts" layer marks them, the search finds
// their words, and a card draws a page in its font beside its plain letters.
TEST_F(WebmapAnswers, ASignsCardDrawsWhatItSaysInItsRunes) {
  // The canvases of the card's texts that are drawn: "width x height" each.
  const std::string drawn =
      "Array.from(document.querySelectorAll('#texts canvas')).filter(function (c) { return "
      "!c.hidden; }).map(function (c) { return c.width + 'x' + c.height; }).join(' ')";
  const std::vector<std::string> steps = {
      "{\"open\":\"#6/2503/331/roofs?layers=texts\"}",                 // 0
      kReady,                                                          // 1
      Eval("document.querySelectorAll('.vantrel-text-mark').length"),  // 2
      "{\"type\":\"ferryman\",\"into\":\"#search\"}",                  // 3: words of a scroll
      TextOf("#search-results .vantrel-group"),                        // 4
      Click("#search-results .vantrel-hit"),                           // 5
      TextOf("#texts"),                                                // 6
      Click(".leaflet-marker-icon[title=\"a sign\"]"),                 // 7: a town's sign
      TextOf("#details .vantrel-card h3"),                             // 8
      TextOf("#texts"),                                                // 9
      Eval(drawn),                                                     // 10
      // 11: the runes drawn, not the ground alone: pixels of more than one colour
      Eval("var c = document.querySelector('#texts canvas'); var d = c.getContext('2d')"
           ".getImageData(0, 0, c.width, c.height).data; var seen = {}; for (var i = 0; i < "
           "d.length; i += 4) seen[d[i] + ',' + d[i + 1] + ',' + d[i + 2]] = 1; "
           "Object.keys(seen).length"),
      "{\"shot\":\"sign-card.png\",\"controls\":true}",  // 12
  };
  const PageRun seen = Drive("webmap-answers", steps);
  EXPECT_GE(std::stoi(seen.values.at(2)), 6);  // the first town's on screen
  EXPECT_EQ(Value(seen, 4).rfind("a scroll", 0), 0u) << Value(seen, 4);
  EXPECT_NE(Value(seen, 6).find("The ferry runs from dawn until dusk."), std::string::npos)
      << Value(seen, 6);
  EXPECT_EQ(Value(seen, 8), "a sign");
  EXPECT_NE(Value(seen, 9).find("Sign, in runes (gump 49, font 1)"), std::string::npos)
      << Value(seen, 9);
  EXPECT_NE(Value(seen, 9).find("\nWELCOME TO\n"), std::string::npos) << Value(seen, 9);
  EXPECT_NE(Value(seen, 10), "") << "no page drawn";
  EXPECT_GE(std::stoi(seen.values.at(11)), 2);
}

// At the desk the panel lies whole in the window; on a phone (390 x 844)
// the panels are one sheet along the bottom that leaves the map two thirds
// of the screen, and the readout of the place touched stands in sight.
TEST_F(WebmapAnswers, ReadableOnAPhoneAndAtTheDesk) {
  const std::string fits =
      "var r = document.querySelector('#answers').getBoundingClientRect(); "
      "(r.left >= 0 && r.right <= window.innerWidth && r.top >= 0 && r.bottom <= "
      "window.innerHeight && r.width >= 200) + ' ' + Math.round(r.width)";
  const std::string sheet =
      "var s = document.querySelector('.leaflet-top.leaflet-right').getBoundingClientRect(); "
      "var a = document.querySelector('#answers').getBoundingClientRect(); "
      "var o = document.querySelector('#readout').getBoundingClientRect(); "
      "[s.top >= window.innerHeight * 2 / 3 - 1, a.left >= 0 && a.right <= window.innerWidth, "
      "o.top >= 0 && o.bottom <= s.top && o.width > 0].join(' ')";
  const PageRun seen = Drive("webmap-answers", {
                                                   "{\"open\":\"#6/2500/330/roofs\"}",
                                                   kReady,
                                                   Eval(fits),
                                                   "{\"window\":[390,844,true]}",
                                                   "{\"tap\":[195,300]}",
                                                   Eval(sheet),
                                               });
  EXPECT_EQ(Value(seen, 2).rfind("true ", 0), 0u) << Value(seen, 2);
  EXPECT_EQ(Value(seen, 5), "true true true");
}

// A game whose key is named with markup: the page shows the markup as
// words, and none of it runs or becomes an element.
TEST_F(WebmapAnswers, NamesFromTheFilesAreShownAsText) {
  const fs::path game = temp_.File("game");
  fs::copy(BuiltProgram("run/demo"), game, fs::copy_options::recursive);
  std::ifstream in(game / "STATIC/TEXT.FLX", std::ios::binary);
  const std::string flex((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  in.close();
  std::vector<std::string> names;
  std::string error;
  ASSERT_TRUE(ReadShapeNames(reinterpret_cast<const std::uint8_t*>(flex.data()), flex.size(),
                             &names, &error))
      << error;
  // No slash: one would part the name into its forms.
  const std::string markup = "<img src=x onerror=\"window.vantrelRan=1\"><b>key";
  // Bytes outside printable ASCII are shown one way in the page, its panel,
  // its CSV and the tools' listings: a control byte and one of 0x80 and more.
  names.at(641) = markup + "\x01\xE9";
  const std::string shown = markup + "\\x01\\xe9";
  std::ofstream(game / "STATIC/TEXT.FLX", std::ios::binary) << FlexArchive("names", names);
  const std::string map = temp_.File("map");
  const ProgramRun written = RunVantrelTool({"webmap", game.string(), "-o", map, "--quiet"});
  ASSERT_EQ(written.status, 0) << written.err;
  const PageRun seen = driver_.Drive(
      map,
      {"{\"open\":\"#6/2500/330/roofs\"}", kReady, "{\"type\":\"onerror\",\"into\":\"#search\"}",
       TextOf("#search-results .vantrel-group"), Click("#search-results .vantrel-hit"),
       TextOf("#details .vantrel-card h3"),
       Eval("String(document.querySelectorAll('#answers img, #answers b').length) + ' ' + "
            "String(window.vantrelRan)"),
       Click("#search-csv"), Eval("window.vantrelLastCsv.split('\\r\\n').join('|')")},
      kWidth, kHeight, temp_.path());
  EXPECT_TRUE(seen.errors.empty()) << seen.errors[0];
  EXPECT_EQ(Value(seen, 3).rfind(shown + " \u2014 ", 0), 0u) << Value(seen, 3);
  EXPECT_EQ(Value(seen, 5), shown);
  EXPECT_EQ(Value(seen, 6), "0 undefined");
  ProgramRun listed = RunVantrelTool(
      {"objects", game.string(), "--game-objects", "--name", "onerror", "--format", "csv"});
  for (std::size_t at = listed.out.find("\r\n"); at != std::string::npos;
       at = listed.out.find("\r\n", at))
    listed.out.replace(at, 2, "|");
  EXPECT_EQ(Value(seen, 8), listed.out);
  EXPECT_NE(listed.out.find(shown.substr(shown.find("key"))), std::string::npos) << listed.out;
}

// A finger on a phone: a period's button touched sets the hour (where the
// first run found it), a tile touched shows what lies there.
TEST_F(WebmapAnswers, WorksByTouch) {
  // The sheet scrolled to the button, as a finger would, then its place.
  const std::string scrolled = Eval(
      "Array.from(document.querySelectorAll('.vantrel-periods button')).filter(function "
      "(b) { return b.textContent === '12'; })[0].scrollIntoView({ block: 'center' })");
  const std::string twelve =
      "var b = Array.from(document.querySelectorAll('.vantrel-periods button')).filter(function "
      "(b) { return b.textContent === '12'; })[0].getBoundingClientRect(); "
      "[Math.round(b.x + b.width / 2), Math.round(b.y + b.height / 2)]";
  const PageRun first = Drive(
      "webmap-answers", {"{\"window\":[390,780,true]}", "{\"open\":\"#7/2495.5/332.5/roofs\"}",
                         kReady, scrolled, Eval(twelve)});
  const std::string button = first.values.count(4) ? first.values.at(4) : "[0,0]";
  const PageRun seen = Drive("webmap-answers",
                             {"{\"window\":[390,780,true]}", "{\"open\":\"#7/2495.5/332.5/roofs\"}",
                              kReady, scrolled, "{\"tap\":" + button + "}", TextOf("#hour-words"),
                              "{\"tap\":[195,220]}", TextOf("#details h2")});
  EXPECT_EQ(Value(seen, 5), "12:00, in the afternoon");
  EXPECT_EQ(Value(seen, 7).rfind("Tile ", 0), 0u) << Value(seen, 7);
}

// The hour slider starts at the saved game's clock, its now, and the Now
// button comes back to it; the new game's map says what it shows. The
// save's notebook is a layer: a mark at each note, its words and game time
// on hover and in its card, found by its words, its text shown as text.
TEST_F(WebmapAnswers, TheSavesClockIsNowAndItsNotebookALayer) {
  const std::string slider =
      "var h = document.querySelector('#hour'); [h.value, h.classList.contains('vantrel-no-hour'), "
      "document.querySelector('#hour-words').textContent].join('|')";
  const std::string hover =
      "var m = Object.values(window.VantrelMap.map._layers).filter(function (l) { return l "
      "instanceof "
      "L.CircleMarker && l.getTooltip(); }); m.forEach(function (l) { l.openTooltip(); }); "
      "m.length + '|' + Array.from(document.querySelectorAll('.vantrel-note-tip')).map(function "
      "(t) "
      "{ return t.textContent; }).sort().join('|')";
  const PageRun seen = Drive(
      "webmap-answers",
      {
          "{\"open\":\"#6/2500/330/roofs\"}",                                       // 0
          kReady,                                                                   // 1
          Eval(slider),                                                             // 2
          "{\"select\":\"#hour\",\"value\":15}",                                    // 3
          Eval(slider),                                                             // 4
          Click("#hour-now"),                                                       // 5
          Eval(slider),                                                             // 6
          "{\"eval\":\"location.hash\"}",                                           // 7
          TextOf("label[for=layer-notes], #layer-notes + span"),                    // 8
          Click("#layer-notes"),                                                    // 9
          Eval(hover),                                                              // 10
          "{\"type\":\"marta\",\"into\":\"#notes-find\"}",                          // 11
          TextOf("#notes-summary"),                                                 // 12
          "{\"type\":\" luck\",\"into\":\"#notes-find\"}",                          // 13
          TextOf("#notes-list"),                                                    // 14
          Click("#notes-list .vantrel-note"),                                       // 15
          TextOf("#note-card"),                                                     // 16
          Eval("document.querySelectorAll('#answers b, #answers script').length"),  // 17
          "{\"eval\":\"location.hash\"}",                                           // 18
          "{\"window\":[390,844,true]}",  // 19: a phone's, the page loaded again from its link
          TextOf("#note-card"),           // 20
      });
  EXPECT_EQ(Value(seen, 2),
            "9|false|Now: day 2, 9:20, late in the morning (the saved game's clock)");
  EXPECT_EQ(Value(seen, 4), "15|false|15:00, late in the afternoon");
  EXPECT_EQ(Value(seen, 6), Value(seen, 2));
  EXPECT_NE(Value(seen, 7).find("h=now"), std::string::npos) << Value(seen, 7);
  EXPECT_EQ(Value(seen, 8), "Notebook notes (3)");
  const std::string coins =
      "day 1, 17:45 at 2504, 329: 40 gold coins on the square: took 34 & "
      "left 6 \"for luck\". <Don't tell Marta>";
  EXPECT_EQ(Value(seen, 10),
            "3|day 0, 6:00 at 2507, 333: Arrived in town at dawn.|" + coins +
                "|day 2, 9:05 at 2492, 329: Marta's shop opens at nine. Her key opens the chest "
                "at the back.");
  EXPECT_EQ(Value(seen, 12), "2 of 3 notes");
  EXPECT_EQ(Value(seen, 14), coins);
  EXPECT_NE(Value(seen, 16).find("Written day 1, 17:45 at 2504, 329"), std::string::npos)
      << Value(seen, 16);
  EXPECT_NE(Value(seen, 16).find("<Don't tell Marta>"), std::string::npos) << Value(seen, 16);
  EXPECT_EQ(seen.values.at(17), "0");
  EXPECT_NE(Value(seen, 18).find("layers=notes"), std::string::npos) << Value(seen, 18);
  EXPECT_NE(Value(seen, 18).find("sel=2504,329&card=n1"), std::string::npos) << Value(seen, 18);
  EXPECT_EQ(Value(seen, 20), Value(seen, 16));

  // The search box finds notes by their words too, each a way to its card.
  const PageRun searched =
      Drive("webmap-answers", {"{\"open\":\"#6/2500/330/roofs\"}", kReady,
                               "{\"type\":\"LUCK coins\",\"into\":\"#search\"}",
                               "{\"press\":\"Enter\"}", TextOf("#search-results"),
                               Click("#search-results .vantrel-hit"), TextOf("#note-card")});
  EXPECT_NE(Value(searched, 4).find("a note at 2504, 329, 40 gold coins on the square"),
            std::string::npos)
      << Value(searched, 4);
  EXPECT_EQ(Value(searched, 6), Value(seen, 16));

  // Without a saved game: no clock and no notes, and the words say so.
  const PageRun fresh =
      Drive("webmap-answers-new", {"{\"open\":\"#6/2500/330/roofs\"}", kReady, Eval(slider),
                                   Eval("document.querySelector("
                                        "'#layer-notes').closest("
                                        "'label').hidden")});
  EXPECT_EQ(Value(fresh, 2),
            "12|true|Where the game starts everyone (no hour chosen, no saved game)");
  EXPECT_EQ(fresh.values.at(3), "true");
}

// A visitor's pins: dropped on the chosen tile with a note, kept in the
// address (a link brings them back, bounded however long it is), removed,
// written as CSV with the page's quoting and read back from it. A note is
// text: markup in it is shown, never run.
TEST_F(WebmapAnswers, PinsKeepToTheAddressAndToCsv) {
  const std::string list =
      "Array.from(document.querySelectorAll('#pins-list .vantrel-pin-go')).map(function (b) { "
      "return b.textContent; }).join('|')";
  const std::string markup = "<script>window.vantrelRan=1</script> chest & key";
  const PageRun seen = Drive(
      "webmap-answers",
      {
          "{\"open\":\"#7/2495.5/332.5/roofs?sel=2495,332\"}",     // 0
          kReady,                                                  // 1
          Click("#pins summary"),                                  // 2: the pins unfolded
          "{\"type\":\"" + markup + "\",\"into\":\"#pin-note\"}",  // 3
          Click("#pin-add"),                                       // 4
          "{\"type\":\"2504, 329\",\"into\":\"#search\"}",         // 5: another tile
          "{\"press\":\"Enter\"}",                                 // 6
          "{\"type\":\"=1+2 coins, \\\"quoted\\\"\",\"into\":\"#pin-note\"}",  // 7
          "{\"press\":\"Enter\"}",                                             // 8
          Eval(list),                                                          // 9
          Eval("[typeof window.vantrelRan, document.querySelectorAll('#pins script, #answers "
               "script').length, document.querySelectorAll('.vantrel-pin-icon').length].join(' ')"),
          Click("#pins-csv"),                                         // 11
          Eval("window.vantrelLastPinsCsv.replace(/\\r\\n/g, '|')"),  // 12
          "{\"eval\":\"location.hash\"}",                             // 13
      });
  EXPECT_EQ(Value(seen, 9), "2495, 332: " + markup + "|2504, 329: =1+2 coins, \"quoted\"");
  EXPECT_EQ(Value(seen, 10), "undefined 0 2");
  EXPECT_EQ(Value(seen, 12),
            "x,y,note|2495,332," + markup + "|2504,329,\"'=1+2 coins, \"\"quoted\"\"\"|");
  const std::string hash = Value(seen, 13);
  EXPECT_NE(hash.find("pins=2495,332,%3Cscript%3E"), std::string::npos) << hash;

  // The link again: its pins back; one removed; the CSV chosen in the file
  // box, as a visitor would, read back in with a row off the map and a note
  // cut to its length.
  const std::string choose_csv =
      "var t = 'x,y,note\\r\\n2495,332," + markup +
      "\\r\\n2504,329,\"\\'=1+2 coins, \"\"quoted\"\"\"\\r\\n9999,1,off the map\\r\\n100,200," +
      std::string(300, 'n') +
      "\\r\\n'; var d = new DataTransfer(); d.items.add(new File([t], 'pins.csv', { type: "
      "'text/csv' })); var f = document.querySelector('#pins-file'); f.files = d.files; "
      "f.dispatchEvent(new Event('change'))";
  const PageRun again =
      Drive("webmap-answers",
            {"{\"open\":\"" + hash + "\"}", kReady, Eval(list), Click(".vantrel-pin-remove"),
             Eval(list), "{\"eval\":\"location.hash\"}", Eval(choose_csv),
             Eval("new Promise(function (done) { var t = setInterval(function () { var s = "
                  "document.querySelector('#pins-said').textContent; if (s) { clearInterval(t); "
                  "done(s); } }, 50); })"),
             Eval(list)});
  EXPECT_EQ(Value(again, 2), Value(seen, 9));
  EXPECT_EQ(Value(again, 4), "2504, 329: =1+2 coins, \"quoted\"");
  EXPECT_EQ(Value(again, 5).find("pins=2495"), std::string::npos) << Value(again, 5);
  EXPECT_EQ(Value(again, 7), "3 pins read from pins.csv; 1 row that is no pin passed over.");
  EXPECT_EQ(Value(again, 8), "2504, 329: =1+2 coins, \"quoted\"|" + Value(seen, 9) +
                                 "|100, 200: " + std::string(120, 'n'));

  // A hostile address: far more pins than a page keeps, broken escapes and
  // places off the map are passed over.
  std::string many = "#6/2500/330/roofs?pins=1,1,%E0%A4%A;5000,1,x";
  for (int i = 0; i < 80; ++i)
    many += ";" + std::to_string(i) + ",7,n" + std::to_string(i);
  // On a phone's screen, the pins' list fits the sheet's width, under the
  // map's two thirds, the sheet scrolled to it as a finger would.
  const std::string fits =
      "var c = document.querySelector('.leaflet-top.leaflet-right'); c.scrollTop += "
      "document.querySelector('#pins').getBoundingClientRect().top - c.getBoundingClientRect()"
      ".top; var p = "
      "document.querySelector('#pins-list').getBoundingClientRect(); var s = "
      "document.querySelector('.leaflet-top.leaflet-right').getBoundingClientRect(); "
      "[p.left >= 0 && p.right <= window.innerWidth, p.top >= s.top && p.top < "
      "window.innerHeight, s.top >= window.innerHeight * 2 / 3 - 1].join(' ')";
  const PageRun hostile = Drive(
      "webmap-answers", {"{\"window\":[390,844,true]}", "{\"open\":\"" + many + "\"}", kReady,
                         Eval("document.querySelectorAll('#pins-list li').length"), Eval(fits)});
  EXPECT_EQ(hostile.values.at(3), "50");
  EXPECT_EQ(Value(hostile, 4), "true true true");
}

TEST_F(WebmapAnswers, ADamagedSaveIsRefusedWithAMessage) {
  // The demo's saved game with its people's file cut short.
  const fs::path save = temp_.File("GAMEDAT");
  fs::copy(BuiltProgram("run/demo/GAMEDAT"), save);
  fs::resize_file(save / "NPC.DAT", 300);
  const PageRun seen =
      Drive("webmap-empty",
            {"{\"open\":\"#6/2500/330/roofs\"}",
             "{\"choose\":\"#game-folder\",\"folder\":\"" + BuiltProgram("run/demo") + "\"}",
             "{\"choose\":\"#gamedat-folder\",\"folder\":\"" + save.string() + "\"}",
             Eval("new Promise(function (done) { var t = setInterval(function () { var s = "
                  "document.querySelector('#status'); if (/saved game/.test(s.textContent)) { "
                  "clearInterval(t); done(s.textContent); } }, 50); })")});
  EXPECT_NE(Value(seen, 3).find("The saved game cannot be shown: "), std::string::npos)
      << Value(seen, 3);
  EXPECT_NE(Value(seen, 3).find("NPC.DAT"), std::string::npos) << Value(seen, 3);
}

}  // namespace
