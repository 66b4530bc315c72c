// The texts of the world's things: each shape's function run once for each
// frame and quality that things of the shape have.
#include <map>
#include <tuple>
#include <utility>

#include "world/things.h"
#include "world/usecode.h"

namespace world {

// Starts afresh on each call, so it must follow the adding of things: text_run_of is parallel to
// things and holds an index into text_runs, or -1 for no run.
void AddThingTexts(const Usecode& usecode, UsecodeGame game, WorldThings* world_things) {
  world_things->text_runs.clear();
  world_things->texts_note.clear();
  world_things->text_run_of.assign(world_things->things.size(), -1);
  long steps = 0;
  std::size_t text_bytes = 0;  // what the texts take, their lines' and the lines themselves
  // Both maps save work: one asks about each shape once, the other lets things alike in shape,
  // frame and quality share a run.
  std::map<int, bool> shows_texts;
  std::map<std::tuple<int, int, int>, int> runs;
  for (std::size_t i = 0; i < world_things->things.size(); ++i) {
    const Thing& thing = world_things->things[i];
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
      // Tested before a run, so the last one may pass the limit. The loop goes on afterwards,
      // because later things can still share a run already made.
      if (steps >= kMostTextSteps || text_bytes >= kMostTextBytes) {
        world_things->texts_note =
            "the texts of signs and books took more than " +
            (steps >= kMostTextSteps ? std::to_string(kMostTextSteps) + " steps of their functions"
                                     : std::to_string(kMostTextBytes >> 20) + " MB") +
            ": those of some things were not run";
        continue;
      }
      world_things->text_runs.push_back(
          RunTextFunction(usecode, game, TextItem{thing.shape, thing.frame, thing.quality}));
      // Counted from the finished run; the bytes are an estimate, each line's characters plus its
      // string object.
      steps += world_things->text_runs.back().steps;
      for (const UsecodeText& text : world_things->text_runs.back().texts)
        for (const std::vector<std::string>& page : text.pages)
          for (const std::string& line : page)
            text_bytes += line.size() + sizeof(std::string);
      run = runs.emplace(key, static_cast<int>(world_things->text_runs.size()) - 1).first;
    }
    world_things->text_run_of[i] = run->second;
  }
}

// Null for an index out of range, a thing without a run, or a run that gave neither texts nor a
// fault. A run with just a fault is returned, so callers can report it.
const UsecodeTextRun* TextsOf(const WorldThings& world_things, std::size_t thing) {
  if (thing >= world_things.text_run_of.size() || world_things.text_run_of[thing] < 0)
    return nullptr;
  const UsecodeTextRun& run =
      world_things.text_runs[static_cast<std::size_t>(world_things.text_run_of[thing])];
  return run.texts.empty() && run.fault.empty() ? nullptr : &run;
}

// Texts are joined by " // "; a run that has only a fault gives an empty string.
std::string TextOfThing(const WorldThings& world_things, std::size_t thing) {
  const UsecodeTextRun* run = TextsOf(world_things, thing);
  std::string joined;
  if (run == nullptr)
    return joined;
  for (const UsecodeText& text : run->texts)
    joined += (joined.empty() ? "" : " // ") + TextInOneLine(text);
  return joined;
}

}  // namespace world
