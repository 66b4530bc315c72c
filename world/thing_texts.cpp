// The texts of the world's things: each shape's function run once for each
// frame and quality that things of the shape have.
#include <map>
#include <tuple>
#include <utility>

#include "world/things.h"
#include "world/usecode.h"

namespace world {

void AddThingTexts(const Usecode& usecode, UsecodeGame game, WorldThings* world) {
  world->text_runs.clear();
  world->texts_note.clear();
  world->text_run_of.assign(world->things.size(), -1);
  long steps = 0;
  std::size_t text_bytes = 0;  // what the texts take, their lines' and the lines themselves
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
      if (steps >= kMostTextSteps || text_bytes >= kMostTextBytes) {
        world->texts_note =
            "the texts of signs and books took more than " +
            (steps >= kMostTextSteps ? std::to_string(kMostTextSteps) + " steps of their functions"
                                     : std::to_string(kMostTextBytes >> 20) + " MB") +
            ": those of some things were not run";
        continue;
      }
      world->text_runs.push_back(
          RunTextFunction(usecode, game, TextItem{thing.shape, thing.frame, thing.quality}));
      steps += world->text_runs.back().steps;
      for (const UsecodeText& text : world->text_runs.back().texts)
        for (const std::vector<std::string>& page : text.pages)
          for (const std::string& line : page)
            text_bytes += line.size() + sizeof(std::string);
      run = runs.emplace(key, static_cast<int>(world->text_runs.size()) - 1).first;
    }
    world->text_run_of[i] = run->second;
  }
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
