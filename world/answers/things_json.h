// The things and people of world/things.h as JSON, for the objects and
// npcs commands and the web map. Text from the game's files is written as
// ShownText shows it, as the tools' tables and CSV and the page show it.
#pragma once

#include <string>

#include "world/things.h"

namespace world {

// A text of the game's files as it is shown everywhere (the page and its
// panel, the tools' tables, CSV and JSON): printable ASCII as it is, a
// backslash doubled, any other byte (a control byte, 0x80 and above) as
// \xNN in lower-case hex.
std::string ShownText(const std::string& bytes);

// text, as ShownText shows it, as a JSON string, quotes included.
std::string JsonString(const std::string& text);

// One thing as a JSON object: name, shape, frame, quality (null where its
// shape's class has none), quantity (of a quantity shape, else null), flags
// (the quality byte's: "okay to take", "invisible"), x, y,
// lift, superchunk ("0x1a"), chunk [cx, cy], held_by ("" on the ground),
// container and person (indices, or null), fixed, its place in what holds it,
// and when it is one, the
// egg, a door's state ("door": "locked"), and the keys or locks it matches
// (a key ring's: the locks of its keys): the first kMostLinksListed indices
// in things, and how many there are in all; when it shows texts, text (in
// one line) and texts: each one's lines by page as the game draws them,
// its gump and font, and whether it depends on a flag or the time.
constexpr std::size_t kMostLinksListed = 64;
void AppendThingJson(const WorldThings& world_things, const Thing& thing, std::string* out);

// The texts of a run as a JSON array (see AppendThingJson).
std::string TextsJson(const UsecodeTextRun& run);

// One person as a JSON object: number, name, shape, frame, x, y, lift, map,
// unused, dead, in_party, asleep, met, zombie, petra, polymorphed, strength, the day's periods
// (hour, activity, x, y, lift), what they carry at the top (indices in things), and at_hour when
// hour is 0 to 23: {activity, x, y, lift (null where the game gives them no
// place), frame (the one they are drawn in), scheduled, why} as
// world/answers/answers.h's PersonAt says.
void AppendPersonJson(const WorldThings& world_things, std::size_t person, int hour,
                      std::string* out);

// One note of the Avatar's notebook as a JSON object: index (in the
// notebook), day, hour, minute, time ("day 2, 9:05"), x, y, superchunk
// ("0x1a"), flag (null for the player's own), text.
void AppendNoteJson(const WorldThings& world_things, std::size_t note, std::string* out);

// The game's clock when it was saved, {day, hour, minute, words ("day 2,
// 9:20")}, or null when the game's files hold none.
std::string ClockJson(const GameClock& clock);

}  // namespace world
