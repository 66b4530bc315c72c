// The entry points that hand the web map what is in the world: the things
// and people of the new game (and of a saved game, with what it changed),
// asked about through world/answers/answers.h, each answer a JSON text that stays
// valid until the next call; and the pictures of single frames, drawn from
// the world's shapes and palettes alone (the map's chunks and objects are
// the drawing workers', not held here).
#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "render/render.h"
#include "render/render_order.h"
#include "render/text_picture.h"
#include "world/answers/answers_json.h"
#include "world/answers/things_json.h"
#include "world/files/save_details.h"
#include "world/fonts.h"
#include "world/things_files.h"
#include "world/world.h"

using render::FrontToBack;
using render::RenderOptions;
using render::RenderPaletteRgb;
using render::Sprite;
using world::ActivityName;
using world::ChangesJson;
using world::EachPersonDrawn;
using world::Egg;
using world::EggKind;
using world::EggKindName;
using world::EggsJson;
using world::GameName;
using world::HeldJson;
using world::HitTile;
using world::JsonString;
using world::kHiddenShapeClass;
using world::kLiftPixels;
using world::kNoActivity;
using world::kTransparentPixel;
using world::LoadPageAnswers;
using world::PageAnswers;
using world::PeopleAtHourJson;
using world::Person;
using world::PersonAt;
using world::PersonIsAtTile;
using world::PersonJson;
using world::PersonName;
using world::PersonPlace;
using world::SaveChanges;
using world::SearchCsv;
using world::SearchGroupsJson;
using world::SearchHit;
using world::SearchHitsJson;
using world::SearchResult;
using world::SearchThings;
using world::ShapeFrame;
using world::ShapeName;
using world::Thing;
using world::ThingIsAtTile;
using world::ThingJson;
using world::ThingsIndex;
using world::TileJson;
using world::World;
using world::WorldObject;
using world::WorldThings;

namespace {

struct LoadedAnswers {
  PageAnswers page;
  SearchResult search;
  std::vector<world::Font> fonts;  // FONTS.VGA, for what signs and books say
};

std::unique_ptr<LoadedAnswers> known;
std::string answer;                   // the last answer, kept for the caller to read
std::vector<std::uint8_t> text_rgba;  // the last text picture, kept for the caller to read

// What a text is shown on: a sign's wood, a gravestone's stone, a plaque's
// gold, a page's paper.
void Ground(const world::UsecodeText& text, std::uint8_t rgb[3]) {
  static const std::uint8_t kWood[3] = {156, 112, 66}, kStone[3] = {150, 150, 146},
                            kGold[3] = {214, 178, 84}, kPaper[3] = {236, 224, 190};
  const std::uint8_t* ground = kPaper;
  if (!text.book)
    ground = text.font == 3 ? kStone : text.font == 6 || text.font == 10 ? kGold : kWood;
  std::memcpy(rgb, ground, 3);
}

// What the page asks about: the save when there is one, else the new game.
const WorldThings& Shown() {
  return known->page.has_save ? known->page.saved : known->page.new_game;
}

const ThingsIndex& ShownIndex() {
  return known->page.has_save ? known->page.saved_index : known->page.new_index;
}

const char* Answer(std::string text) {
  answer = std::move(text);
  return answer.c_str();
}

}  // namespace

extern "C" {

// Loads the new game's things of the game under game_dir, and when save_dir
// is not "", the saved game's too, with the shapes and palettes their
// pictures are drawn from. Answers 1, or 0 with the reason in
// VantrelAnswersError().
EMSCRIPTEN_KEEPALIVE int VantrelLoadThings(const char* game_dir, const char* save_dir) {
  auto read = std::make_unique<LoadedAnswers>();
  known.reset();
  world::WorldLoadOptions load;
  load.save_path = save_dir;
  if (!LoadPageAnswers(game_dir, load, &read->page, &answer))
    return 0;
  // The texts are told in plain letters without their fonts.
  std::string ignored;
  if (!world::LoadFonts(game_dir, &read->fonts, &ignored))
    read->fonts.clear();
  known = std::move(read);
  return 1;
}

// What the saved game at path (a file or a GAMEDAT folder) says of itself,
// for the chooser's list: {"title", "saved": [year, month, day, hour,
// minute, second] or null, "played": [day, hour, minute] or null}, or
// {"error"} when it cannot be read.
EMSCRIPTEN_KEEPALIVE const char* VantrelSaveDetails(const char* path) {
  world::SaveDetails details;
  std::string error;
  if (!world::ReadSaveDetails(path, &details, &error) && details.title.empty())
    return Answer("{\"error\":" + JsonString(error) + "}");
  const auto numbers = [](std::initializer_list<int> values) {
    std::string out = "[";
    for (const int v : values)
      out += (out.size() > 1 ? "," : "") + std::to_string(v);
    return out + "]";
  };
  return Answer("{\"title\":" + JsonString(details.title) + ",\"saved\":" +
                (details.year > 0 ? numbers({details.year, details.month, details.day, details.hour,
                                             details.minute, details.second})
                                  : "null") +
                ",\"played\":" +
                (details.game_day >= 0
                     ? numbers({details.game_day, details.game_hour, details.game_minute})
                     : "null") +
                "}");
}

EMSCRIPTEN_KEEPALIVE const char* VantrelAnswersError() {
  return answer.c_str();
}

// The game the loaded things are of: "Serpent Isle" ... or "unknown".
EMSCRIPTEN_KEEPALIVE const char* VantrelGame() {
  return known ? GameName(known->page.new_game.game) : "";
}

EMSCRIPTEN_KEEPALIVE int VantrelHasSave() {
  return known && known->page.has_save ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE const char* VantrelAt(int x, int y) {
  if (!known)
    return Answer("null");
  return Answer(TileJson(Shown(), ShownIndex(), x, y));
}

EMSCRIPTEN_KEEPALIVE const char* VantrelThing(int thing) {
  if (!known || thing < 0 || static_cast<std::size_t>(thing) >= Shown().things.size())
    return Answer("null");
  return Answer(ThingJson(Shown(), ShownIndex(), thing));
}

EMSCRIPTEN_KEEPALIVE const char* VantrelPerson(int person, int hour) {
  if (!known || person < 0 || static_cast<std::size_t>(person) >= Shown().people.size())
    return Answer("null");
  return Answer(PersonJson(Shown(), ShownIndex(), person, hour));
}

// Whether the card of a thing (is_person 0) or person may stand under tile
// (x, y) at hour (-1: now): "true" or "false", so that a link made on another
// map opens no card it does not hold there.
EMSCRIPTEN_KEEPALIVE const char* VantrelCardAt(int is_person, int index, int x, int y, int hour) {
  if (!known)
    return Answer("false");
  const bool there = is_person != 0 ? PersonIsAtTile(Shown(), index, x, y, hour)
                                    : ThingIsAtTile(Shown(), index, x, y, hour);
  return Answer(there ? "true" : "false");
}

// Searches, keeps the result for VantrelSearchHits and VantrelSearchCsv, and
// answers its groups and total.
EMSCRIPTEN_KEEPALIVE const char* VantrelSearch(const char* query) {
  if (!known)
    return Answer("null");
  known->search = SearchThings(Shown(), query);
  return Answer(SearchGroupsJson(known->search));
}

EMSCRIPTEN_KEEPALIVE const char* VantrelSearchHits(int first, int count) {
  if (!known)
    return Answer("[]");
  return Answer(SearchHitsJson(Shown(), known->search, first, count));
}

EMSCRIPTEN_KEEPALIVE const char* VantrelSearchCsv() {
  if (!known)
    return Answer("");
  return Answer(SearchCsv(Shown(), known->search));
}

// The world tiles of every hit of the last search, x then y, into places
// (2 ints a hit, at most most_hits of them); answers how many were written.
EMSCRIPTEN_KEEPALIVE int VantrelSearchPlaces(std::int32_t* places, int most_hits) {
  if (!known)
    return 0;
  int n = 0;
  for (const SearchHit& hit : known->search.hits) {
    if (n >= most_hits)
      break;
    HitTile(Shown(), hit, &places[2 * n], &places[2 * n + 1]);
    ++n;
  }
  return n;
}

EMSCRIPTEN_KEEPALIVE int VantrelSearchCount() {
  return known ? static_cast<int>(known->search.hits.size()) : 0;
}

EMSCRIPTEN_KEEPALIVE const char* VantrelPeopleAt(int hour) {
  if (!known)
    return Answer("[]");
  return Answer(PeopleAtHourJson(Shown(), hour < -1 || hour > 23 ? -1 : hour));
}

// The next window of what thing holder holds, or person holder carries.
EMSCRIPTEN_KEEPALIVE const char* VantrelHeld(int is_person, int holder, int first) {
  if (!known)
    return Answer("[]");
  return Answer(HeldJson(Shown(), ShownIndex(), is_person != 0, holder, first));
}

// How many people are in the game (the most VantrelPeoplePlaces writes).
EMSCRIPTEN_KEEPALIVE int VantrelPeopleCount() {
  return known ? static_cast<int>(Shown().people.size()) : 0;
}

// Where each person in the game of the map is at hour (-1: now), as
// VantrelPeopleAt tells it, kPlaceInts ints each: index, x, y, lift, shape,
// frame; at most most of them. Answers how many were written. Numbers, not
// JSON, so that 131,070 people cost the page no parsing.
constexpr int kPlaceInts = 6;
EMSCRIPTEN_KEEPALIVE int VantrelPeoplePlaces(int hour, std::int32_t* out, int most) {
  if (!known)
    return 0;
  const WorldThings& world_things = Shown();
  int n = 0;
  EachPersonDrawn(world_things, hour, [&](std::size_t p, const PersonPlace& place) {
    if (n >= most)
      return;
    std::int32_t* at = out + static_cast<std::size_t>(n) * kPlaceInts;
    at[0] = static_cast<std::int32_t>(p);
    at[1] = place.x;
    at[2] = place.y;
    at[3] = place.lift;
    at[4] = world_things.people[p].shape;
    at[5] = place.frame;
    ++n;
  });
  return n;
}

EMSCRIPTEN_KEEPALIVE int VantrelThingsCount() {
  return known ? static_cast<int>(Shown().things.size()) : 0;
}

// Every egg on the ground, kPlaceInts ints each: index (in things), x, y,
// lift, kind (EggKind), distance; at most most. Answers how many.
EMSCRIPTEN_KEEPALIVE int VantrelEggPlaces(std::int32_t* out, int most) {
  if (!known)
    return 0;
  const WorldThings& world_things = Shown();
  int n = 0;
  for (std::size_t i = 0; i < world_things.things.size() && n < most; ++i) {
    const Thing& thing = world_things.things[i];
    if (thing.egg < 0 || thing.container >= 0 || thing.person >= 0)
      continue;
    const Egg& egg = world_things.eggs[static_cast<std::size_t>(thing.egg)];
    std::int32_t* at = out + static_cast<std::size_t>(n) * kPlaceInts;
    at[0] = static_cast<std::int32_t>(i);
    at[1] = thing.x;
    at[2] = thing.y;
    at[3] = thing.lift;
    at[4] = static_cast<std::int32_t>(egg.kind);
    at[5] = egg.distance_tiles;
    ++n;
  }
  return n;
}

// The names of the egg kinds by EggKind, as a JSON list.
EMSCRIPTEN_KEEPALIVE const char* VantrelEggKinds() {
  std::string out = "[";
  for (int k = 0; k <= static_cast<int>(EggKind::kIntermap); ++k)
    out += std::string(k ? "," : "") + "\"" + EggKindName(static_cast<EggKind>(k)) + "\"";
  return Answer(out + "]");
}

// A person's name and what they do at hour, for a pointer over them:
// {"name", "activity", "scheduled"}.
EMSCRIPTEN_KEEPALIVE const char* VantrelPersonLine(int person, int hour) {
  if (!known || person < 0 || static_cast<std::size_t>(person) >= Shown().people.size())
    return Answer("null");
  const WorldThings& world_things = Shown();
  const PersonPlace place =
      PersonAt(world_things, static_cast<std::size_t>(person), hour < -1 || hour > 23 ? -1 : hour);
  return Answer(
      "{\"name\":" +
      JsonString(PersonName(world_things, world_things.people[static_cast<std::size_t>(person)])) +
      ",\"activity\":" +
      JsonString(place.activity == kNoActivity ? "" : ActivityName(place.activity)) +
      ",\"scheduled\":" + (place.scheduled ? "true" : "false") + "}");
}

EMSCRIPTEN_KEEPALIVE const char* VantrelEggs() {
  if (!known)
    return Answer("[]");
  return Answer(EggsJson(Shown()));
}

EMSCRIPTEN_KEEPALIVE const char* VantrelTextMarks() {
  if (!known)
    return Answer("[]");
  return Answer(world::TextMarksJson(Shown()));
}

// The saved game's clock, its now: {"clock": {day, hour, minute, words} or
// null, "problem": why a GAMEWIN.DAT could not be read, or ""}. Without a
// saved game, no clock: the new game's start is no one's now.
EMSCRIPTEN_KEEPALIVE const char* VantrelClock() {
  if (!known || !known->page.has_save)
    return Answer("{\"clock\":null,\"problem\":\"\"}");
  return Answer("{\"clock\":" + world::ClockJson(Shown().clock) +
                ",\"problem\":" + JsonString(Shown().clock_problem) + "}");
}

// The notes of the Avatar's notebook (Exult's notebook.xml), as objects
// --kind notes lists them: {"notes": [...], "problem": why the notebook
// could not be read, or ""}.
EMSCRIPTEN_KEEPALIVE const char* VantrelNotes() {
  if (!known)
    return Answer("{\"notes\":[],\"problem\":\"\"}");
  std::string out = "{\"notes\":[";
  for (std::size_t n = 0; n < Shown().notes.size(); ++n) {
    if (n > 0)
      out += ',';
    world::AppendNoteJson(Shown(), n, &out);
  }
  return Answer(out + "],\"problem\":" + JsonString(Shown().notebook_problem) + "}");
}

EMSCRIPTEN_KEEPALIVE const char* VantrelChanges() {
  if (!known || !known->page.has_save)
    return Answer("[]");
  return Answer(ChangesJson(known->page.new_game, known->page.saved,
                            SaveChanges(known->page.new_game, known->page.saved)));
}

// What is drawn at world pixel (px, py), front to back, as the map draws it
// with objects from roof_lift up left out, game objects when game_objects,
// and when people, the people drawn at hour (-1: now): the things on the
// ground, the people, and the terrain objects the drawing workers found
// there (terrain_count of them from terrain, five ints each: shape, frame,
// tx, ty, lift, as VantrelPickTerrain answers them) whose picture holds an
// opaque pixel there, ordered as the renderer orders them
// (render/render_order.h), the one drawn last first. A JSON list of
// {"thing": index}, {"person": index} or {"terrain": its place in terrain},
// at most kMostPicked.
EMSCRIPTEN_KEEPALIVE const char* VantrelPick(int px, int py, int roof_lift, int game_objects,
                                             int people, int hour, const std::int32_t* terrain,
                                             int terrain_count) {
  if (!known)
    return Answer("[]");
  constexpr std::size_t kMostPicked = 32;
  constexpr int kMostTerrain = 64;
  const WorldThings& world_things = Shown();
  const World& pictures = known->page.pictures;
  std::vector<Sprite> sprites;
  std::vector<std::string> picked;
  // Ids in the renderer's order for objects the rules leave unordered: a
  // chunk's terrain, then its things, then the people.
  const auto pick = [&](const WorldObject& o, std::uint64_t id, std::string what) {
    Sprite s;
    if (o.lift >= roof_lift || !render::ObjectSpriteAt(pictures, o, px, py, &s))
      return;
    s.id = id;
    sprites.push_back(s);
    picked.push_back(std::move(what));
  };
  for (int k = 0; k < std::min(terrain_count, kMostTerrain); ++k) {
    const std::int32_t* t = terrain + static_cast<std::size_t>(k) * 5;
    WorldObject o;
    if (render::PlaceObject(pictures, world_things.infos, t[0], t[1], t[2], t[3], t[4], &o) &&
        o.shape_class != kHiddenShapeClass)
      pick(o, static_cast<std::uint64_t>(k), "{\"terrain\":" + std::to_string(k) + "}");
  }
  for (const int i : ShownIndex().top) {
    const Thing& thing = world_things.things[static_cast<std::size_t>(i)];
    // A picture reaches up and left of its place, never far right or down.
    const int hot_x = (thing.x + 1) * 8 - 1 - kLiftPixels * thing.lift;
    const int hot_y = (thing.y + 1) * 8 - 1 - kLiftPixels * thing.lift;
    if ((!thing.fixed && game_objects == 0) || px > hot_x + 64 || py > hot_y + 64 ||
        px < hot_x - 512 || py < hot_y - 512)
      continue;
    WorldObject o;
    if (render::PlaceObject(pictures, world_things.infos, thing.shape, thing.frame, thing.x,
                            thing.y, thing.lift, &o) &&
        o.shape_class != kHiddenShapeClass)
      pick(o, (std::uint64_t{1} << 32) | static_cast<std::uint32_t>(i),
           "{\"thing\":" + std::to_string(i) + "}");
  }
  if (people != 0) {
    EachPersonDrawn(world_things, hour, [&](std::size_t p, const PersonPlace& place) {
      WorldObject o;
      if (std::abs(place.x * 8 - px) < 512 && std::abs(place.y * 8 - py) < 512 &&
          render::PlaceObject(pictures, world_things.infos, world_things.people[p].shape,
                              place.frame, place.x, place.y, place.lift, &o))
        pick(o, (std::uint64_t{2} << 32) | p, "{\"person\":" + std::to_string(p) + "}");
    });
  }
  const std::vector<std::size_t> order = FrontToBack(sprites, kMostPicked);
  std::string out = "[";
  for (std::size_t n = 0; n < order.size(); ++n)
    out += (n > 0 ? "," : "") + picked[order[n]];
  return Answer(out + "]");
}

// What one thing of shape is called, as a JSON string: "a tree".
EMSCRIPTEN_KEEPALIVE const char* VantrelShapeName(int shape) {
  if (!known || shape < 0)
    return Answer("null");
  return Answer(JsonString(ShapeName(Shown(), shape, 1)));
}

// The size of the picture of shape:frame, width << 16 | height, or 0 when
// the world has no such frame.
EMSCRIPTEN_KEEPALIVE int VantrelFrameSize(int shape, int frame) {
  const World* world = known ? &known->page.pictures : nullptr;
  bool reflected = false;
  const ShapeFrame* picture = world ? FrameToDraw(*world, shape, frame, &reflected) : nullptr;
  if (picture == nullptr || picture->width_px <= 0 || picture->height_px <= 0)
    return 0;
  const int width = reflected ? picture->height_px : picture->width_px;
  const int height = reflected ? picture->width_px : picture->height_px;
  return width << 16 | height;
}

// The hot spot of the picture of shape:frame (the pixel drawn at an
// object's place), x << 16 | y, or 0 when the world has no such frame.
EMSCRIPTEN_KEEPALIVE int VantrelFrameHotSpot(int shape, int frame) {
  const World* world = known ? &known->page.pictures : nullptr;
  bool reflected = false;
  const ShapeFrame* picture = world ? FrameToDraw(*world, shape, frame, &reflected) : nullptr;
  if (picture == nullptr)
    return 0;
  return reflected ? picture->hot_y << 16 | picture->hot_x : picture->hot_x << 16 | picture->hot_y;
}

// Draws shape:frame in palette's colours into rgba (the size VantrelFrameSize
// gives, 4 bytes a pixel, clear where an object's frame has no pixel).
// Answers 1, or 0.
EMSCRIPTEN_KEEPALIVE int VantrelDrawFrame(int shape, int frame, int palette, std::uint8_t* rgba) {
  const World* world = known ? &known->page.pictures : nullptr;
  bool reflected = false;
  const ShapeFrame* picture = world ? FrameToDraw(*world, shape, frame, &reflected) : nullptr;
  RenderOptions options;
  options.palette = palette;
  base::Palette rgb;
  std::string why;
  if (picture == nullptr || !RenderPaletteRgb(*world, options, &rgb, &why))
    return 0;
  const bool encoded = world->shapes[static_cast<std::size_t>(shape)].encoded;
  const int width = reflected ? picture->height_px : picture->width_px;
  for (int y = 0; y < picture->height_px; ++y) {
    for (int x = 0; x < picture->width_px; ++x) {
      const std::uint8_t index =
          picture->pixels[static_cast<std::size_t>(y) * picture->width_px + x];
      std::uint8_t* out = rgba + 4 * (reflected ? static_cast<std::size_t>(x) * width + y
                                                : static_cast<std::size_t>(y) * width + x);
      if (encoded && index == kTransparentPixel) {
        std::memset(out, 0, 4);
        continue;
      }
      std::memcpy(out, &rgb[3 * index], 3);
      out[3] = 255;
    }
  }
  return 1;
}

// Draws page of text (in the order the thing's function showed them) in its
// font, in palette's colours on its ground, and keeps it for
// VantrelTextPixels (4 bytes a pixel). Answers its width << 16 | height, or 0
// when there is no such page or no font to draw it in.
EMSCRIPTEN_KEEPALIVE int VantrelTextPicture(int thing, int text, int page, int palette) {
  text_rgba.clear();
  if (!known || thing < 0 || static_cast<std::size_t>(thing) >= Shown().things.size())
    return 0;
  const world::UsecodeTextRun* run = world::TextsOf(Shown(), static_cast<std::size_t>(thing));
  if (run == nullptr || text < 0 || static_cast<std::size_t>(text) >= run->texts.size())
    return 0;
  const world::UsecodeText& shown = run->texts[static_cast<std::size_t>(text)];
  if (page < 0 || static_cast<std::size_t>(page) >= shown.pages.size() || shown.font < 0 ||
      static_cast<std::size_t>(shown.font) >= known->fonts.size() ||
      known->fonts[static_cast<std::size_t>(shown.font)].glyphs.frames.empty())
    return 0;
  RenderOptions options;
  options.palette = palette;
  base::Palette rgb;
  std::string why;
  if (!RenderPaletteRgb(known->page.pictures, options, &rgb, &why))
    return 0;
  constexpr int kPageWidthPx = 180;  // about a book's page in the game
  const render::TextPicture picture = render::DrawTextLines(
      known->fonts[static_cast<std::size_t>(shown.font)], world::FontLeadPx(shown.font),
      shown.pages[static_cast<std::size_t>(page)], !shown.book, shown.book ? kPageWidthPx : 0);
  std::uint8_t ground[3];
  Ground(shown, ground);
  text_rgba.resize(picture.pixels.size() * 4);
  for (std::size_t i = 0; i < picture.pixels.size(); ++i) {
    const std::uint8_t index = picture.pixels[i];
    std::memcpy(&text_rgba[4 * i], index == kTransparentPixel ? ground : &rgb[3 * index], 3);
    text_rgba[4 * i + 3] = 255;
  }
  return picture.width_px << 16 | picture.height_px;
}

EMSCRIPTEN_KEEPALIVE const std::uint8_t* VantrelTextPixels() {
  return text_rgba.data();
}

}  // extern "C"
