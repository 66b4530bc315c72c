// The entry points that hand the web map what is in the world: the things
// and people of the new game (and of a saved game, with what it changed),
// asked about through world/answers/answers.h, each answer a JSON text that stays
// valid until the next call; and the pictures of single frames, drawn from
// the world's shapes and palettes alone (the map's chunks and objects are
// the drawing workers', not held here).
#include <emscripten/emscripten.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "render/render.h"
#include "world/answers/answers_json.h"
#include "world/things_files.h"
#include "world/world.h"

using render::RenderOptions;
using render::RenderPaletteRgb;
using world::ChangesJson;
using world::EggsJson;
using world::kTransparentPixel;
using world::LoadPageAnswers;
using world::PageAnswers;
using world::PeopleAtHourJson;
using world::Person;
using world::PersonJson;
using world::SaveChanges;
using world::SearchCsv;
using world::SearchGroupsJson;
using world::SearchHit;
using world::SearchHitsJson;
using world::SearchResult;
using world::SearchThings;
using world::ShapeFrame;
using world::Thing;
using world::ThingJson;
using world::ThingsIndex;
using world::TileJson;
using world::World;
using world::WorldThings;

namespace {

struct LoadedAnswers {
  PageAnswers page;
  SearchResult search;
};

std::unique_ptr<LoadedAnswers> known;
std::string answer;  // the last answer, kept for the caller to read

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
  known = std::move(read);
  return 1;
}

EMSCRIPTEN_KEEPALIVE const char* VantrelAnswersError() {
  return answer.c_str();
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
    const WorldThings& world = Shown();
    if (hit.is_person) {
      const Person& person = world.people[static_cast<std::size_t>(hit.index)];
      places[2 * n] = person.x;
      places[2 * n + 1] = person.y;
    } else {
      const Thing& thing = world.things[static_cast<std::size_t>(hit.index)];
      places[2 * n] = thing.x;
      places[2 * n + 1] = thing.y;
    }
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

EMSCRIPTEN_KEEPALIVE const char* VantrelEggs() {
  if (!known)
    return Answer("[]");
  return Answer(EggsJson(Shown()));
}

EMSCRIPTEN_KEEPALIVE const char* VantrelChanges() {
  if (!known || !known->page.has_save)
    return Answer("[]");
  return Answer(ChangesJson(known->page.new_game, known->page.saved,
                            SaveChanges(known->page.new_game, known->page.saved)));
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

}  // extern "C"
