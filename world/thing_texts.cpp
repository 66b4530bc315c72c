// The texts of the world's things: each shape's function run once for each
// frame and quality that things of the shape have.
#include <map>
#include <tuple>
#include <utility>

#include "world/things.h"
#include "world/usecode.h"

namespace world {

bool AddThingTexts(std::vector<std::uint8_t> usecode_bytes, UsecodeGame game, WorldThings* world,
                   std::string* error) {
  world->text_runs.clear();
  world->text_run_of.assign(world->things.size(), -1);
  Usecode usecode;
  if (!ReadUsecode(std::move(usecode_bytes), &usecode, error))
    return false;
  std::map<int, bool> shows_texts;
  std::map<std::tuple<int, int, int>, int> runs;
  for (std::size_t i = 0; i < world->things.size(); ++i) {
    const Thing& thing = world->things[i];
    if (thing.egg >= 0)
      continue;
    auto shows = shows_texts.find(thing.shape);
    if (shows == shows_texts.end())
      shows = shows_texts.emplace(thing.shape, ShapeShowsTexts(usecode, game, thing.shape)).first;
    if (!shows->second)
      continue;
    const auto key = std::make_tuple(thing.shape, thing.frame, thing.quality);
    auto run = runs.find(key);
    if (run == runs.end()) {
      world->text_runs.push_back(
          RunTextFunction(usecode, game, TextItem{thing.shape, thing.frame, thing.quality}));
      run = runs.emplace(key, static_cast<int>(world->text_runs.size()) - 1).first;
    }
    world->text_run_of[i] = run->second;
  }
  return true;
}

const UsecodeTextRun* TextsOf(const WorldThings& world, std::size_t thing) {
  if (thing >= world.text_run_of.size() || world.text_run_of[thing] < 0)
    return nullptr;
  const UsecodeTextRun& run = world.text_runs[static_cast<std::size_t>(world.text_run_of[thing])];
  return run.texts.empty() && run.fault.empty() ? nullptr : &run;
}

std::string TextOfThing(const WorldThings& world, std::size_t thing) {
  const UsecodeTextRun* run = TextsOf(world, thing);
  std::string joined;
  if (run == nullptr)
    return joined;
  for (const UsecodeText& text : run->texts)
    joined += (joined.empty() ? "" : " // ") + TextInOneLine(text);
  return joined;
}

}  // namespace world
