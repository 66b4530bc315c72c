/*
 * Writes one thing, person, note, text run or clock as a JSON object, field by field. Field takes
 * its value as finished JSON, so strings pass through JsonString first, which in turn uses
 * ShownText to keep the output in printable ASCII. The Append functions add a complete object to
 * the caller's string and end it with '}', and callers that extend the object depend on that being
 * the last character. Relations to other things and people are written as indices, not nested
 * objects.
 */
#include "world/answers/things_json.h"

#include <cstdio>
#include <functional>

#include "world/answers/answers.h"

using base::SuperchunkOfTile;

namespace world {

namespace {

// first must be true for exactly the first field of an object, as it decides the comma. The name
// is written without escaping, so it has to be a plain literal.
void Field(const char* name, const std::string& json, bool first, std::string* out) {
  if (!first)
    *out += ',';
  *out += '"';
  *out += name;
  *out += "\":";
  *out += json;
}

std::string Number(int n) {
  return std::to_string(n);
}

std::string Bool(bool b) {
  return b ? "true" : "false";
}

// The superchunk of tile (x, y) as the readout writes it: "0x1a".
std::string SuperchunkJson(int x, int y) {
  // Even eight hex digits need only 13 bytes with the prefix, both quotes and the ending zero.
  char superchunk[16];
  std::snprintf(superchunk, sizeof superchunk, "\"0x%02x\"", SuperchunkOfTile(x, y));
  return superchunk;
}

// 0 is a real index, so a missing one is null and not a number.
std::string Index(int i) {
  return i >= 0 ? std::to_string(i) : "null";
}

void AppendEntryJson(const WorldThings& world_things, const ScheduleEntry& entry,
                     std::string* out) {
  *out += '{';
  // The period is a numbered part of the day and is told as the hour it begins: period 2 becomes 2
  // * kPeriodHours.
  Field("hour", Number(entry.period * kPeriodHours), true, out);
  Field("activity", JsonString(ActivityName(world_things, entry.activity)), false, out);
  Field("x", Number(entry.x), false, out);
  Field("y", Number(entry.y), false, out);
  Field("lift", Number(entry.lift), false, out);
  *out += '}';
}

}  // namespace

std::string ShownText(const std::string& bytes) {
  std::string shown;
  for (const char c : bytes) {
    // Without the unsigned cast a byte such as 0xe9 could be negative, and would fail the range
    // test as intended only by luck and print as more than two hex digits.
    const unsigned char byte = static_cast<unsigned char>(c);
    // The backslash is doubled so that a real one followed by "x0a" stays distinct from the escape
    // of byte 0x0a.
    if (byte == '\\') {
      shown += "\\\\";
    } else if (byte < 0x20 || byte > 126) {
      // Four characters and the ending zero.
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
      shown += escaped;
    } else {
      shown += c;
    }
  }
  return shown;
}

std::string JsonString(const std::string& text) {
  std::string json = "\"";
  for (const char c : ShownText(text)) {
    // ShownText's backslashes are escaped once more because JSON has no \x escape. Byte 0x0a
    // becomes \x0a there and \\x0a here, and a parser gives the reader the visible \x0a; one
    // backslash in the text ends up as four.
    if (c == '"' || c == '\\')
      json += '\\';
    json += c;
  }
  return json + "\"";
}

std::string TextsJson(const UsecodeTextRun& run) {
  std::string json = "[";
  for (const UsecodeText& text : run.texts) {
    // A length above 1 means that something follows the opening bracket, so a comma is due. The
    // other arrays here use the same test.
    if (json.size() > 1)
      json += ',';
    json += '{';
    Field("kind", JsonString(TextKindName(text)), true, &json);
    Field("gump", Number(text.gump), false, &json);
    Field("font", Number(text.font), false, &json);
    Field("runes", Bool(IsRunicFont(text.font)), false, &json);
    // An array of pages, each an array of lines, so an empty page still shows as [].
    std::string pages = "[";
    for (const std::vector<std::string>& page : text.pages) {
      if (pages.size() > 1)
        pages += ',';
      std::string lines = "[";
      for (const std::string& line : page)
        lines += (lines.size() > 1 ? "," : "") + JsonString(line);
      pages += lines + "]";
    }
    Field("pages", pages + "]", false, &json);
    Field("plain", JsonString(TextInOneLine(text)), false, &json);
    Field("depends_on_flag", Bool(text.depends_on_flag), false, &json);
    Field("depends_on_time", Bool(text.depends_on_time), false, &json);
    json += '}';
  }
  return json + "]";
}

void AppendThingJson(const WorldThings& world_things, const Thing& thing, std::string* out) {
  *out += '{';
  Field("name", JsonString(ThingName(world_things, thing)), true, out);
  Field("shape", Number(thing.shape), false, out);
  Field("frame", Number(thing.frame), false, out);
  // A negative quality means that the thing has none, and quantity is told only for counted
  // things; both keys are still written, as null.
  Field("quality", thing.quality >= 0 ? Number(thing.quality) : "null", false, out);
  Field("quantity", thing.counted ? Number(thing.quantity) : "null", false, out);
  std::string flags = "[";
  for (const std::string& flag : QualityFlags(thing))
    flags += (flags.size() > 1 ? "," : "") + JsonString(flag);
  Field("flags", flags + "]", false, out);
  Field("x", Number(thing.x), false, out);
  Field("y", Number(thing.y), false, out);
  Field("lift", Number(thing.lift), false, out);
  Field("superchunk", SuperchunkJson(thing.x, thing.y), false, out);
  // A chunk is 16 tiles wide and high: tile (35, 16) lies in chunk [2,1].
  Field("chunk", "[" + Number(thing.x / 16) + "," + Number(thing.y / 16) + "]", false, out);
  Field("held_by", JsonString(HeldBy(world_things, thing)), false, out);
  Field("container", Index(thing.container), false, out);
  Field("person", Index(thing.person), false, out);
  Field("fixed", Bool(thing.fixed), false, out);
  // place_x and place_y are told only for a thing inside a container or held by a person.
  if (thing.container >= 0 || thing.person >= 0)
    Field("place", "[" + Number(thing.place_x) + "," + Number(thing.place_y) + "]", false, out);
  if (thing.egg >= 0) {
    const Egg& egg = world_things.eggs[static_cast<std::size_t>(thing.egg)];
    Field("egg", JsonString(EggSummary(world_things, egg)), false, out);
    Field("egg_kind", JsonString(EggKindName(egg.kind)), false, out);
  }
  const std::string door = DoorState(world_things, thing);
  if (!door.empty())
    Field("door", JsonString(door), false, out);
  if (thing.is_key || thing.is_lock || thing.is_key_ring) {
    const std::vector<int>& matching = MatchingKeysOrLocks(world_things, thing);
    std::string list = "[";
    // The list stops at kMostLinksListed, while "matching" below gives the full number, so a
    // reader can see that it was cut.
    for (std::size_t i = 0; i < matching.size() && i < kMostLinksListed; ++i)
      list += (i > 0 ? "," : "") + Number(matching[i]);
    Field(thing.is_lock ? "needs" : "opens", list + "]", false, out);
    Field("matching", Number(static_cast<int>(matching.size())), false, out);
    Field("keys_and_locks", JsonString(KeysAndLocks(world_things, thing)), false, out);
  }
  // A thing of world_things.things may show texts; one made elsewhere shows none.
  const Thing* first = world_things.things.data();
  // The index is found from the address, so thing must refer to the element itself: a copy gets no
  // texts. std::less orders pointers even into unrelated arrays, which plain < does not promise.
  if (!world_things.things.empty() && !std::less<const Thing*>()(&thing, first) &&
      std::less<const Thing*>()(&thing, first + world_things.things.size())) {
    // Subtracting the pointers is defined only because the test above placed thing inside the
    // array.
    const std::size_t index = static_cast<std::size_t>(&thing - first);
    if (const UsecodeTextRun* run = TextsOf(world_things, index)) {
      Field("text", JsonString(TextOfThing(world_things, index)), false, out);
      Field("texts", TextsJson(*run), false, out);
      // The fault is told beside whatever texts the run has, not in place of them.
      if (!run->fault.empty())
        Field("text_fault", JsonString(run->fault), false, out);
    }
  }
  *out += '}';
}

void AppendPersonJson(const WorldThings& world_things, std::size_t index, int hour,
                      std::string* out) {
  const Person& person = world_things.people[index];
  *out += '{';
  Field("number", Number(person.number), true, out);
  Field("name", JsonString(PersonName(world_things, person)), false, out);
  Field("shape", Number(person.shape), false, out);
  Field("frame", Number(person.frame), false, out);
  Field("x", Number(person.x), false, out);
  Field("y", Number(person.y), false, out);
  Field("lift", Number(person.lift), false, out);
  Field("map", Number(person.map), false, out);
  Field("unused", Bool(person.unused), false, out);
  Field("dead", Bool(person.dead), false, out);
  Field("in_party", Bool(person.in_party), false, out);
  Field("asleep", Bool(person.asleep), false, out);
  Field("met", Bool(person.met), false, out);
  Field("zombie", Bool(person.zombie), false, out);
  Field("petra", Bool(person.petra), false, out);
  Field("polymorphed", Bool(person.polymorphed), false, out);
  Field("strength", Number(person.strength), false, out);
  // schedules and carried are read at the person's own index, so both must run parallel to people.
  const std::vector<ScheduleEntry>& schedule = world_things.schedules[index];
  std::string day = "[";
  for (const ScheduleEntry& entry : schedule) {
    if (day.size() > 1)
      day += ',';
    AppendEntryJson(world_things, entry, &day);
  }
  Field("day", day + "]", false, out);
  std::string carried = "[";
  for (const int thing : world_things.carried[index])
    carried += (carried.size() > 1 ? "," : "") + Number(thing);
  Field("carries", carried + "]", false, out);
  // A negative hour leaves out "at_hour" altogether.
  if (hour >= 0) {
    const PersonPlace place = PersonAt(world_things, index, hour);
    std::string at = "{";
    Field("activity", JsonString(ActivityName(world_things, place.activity)), true, &at);
    // Someone without a place gets null, since 0 would read as a real tile. activity, scheduled
    // and why are written either way.
    Field("x", place.placed ? Number(place.x) : "null", false, &at);
    Field("y", place.placed ? Number(place.y) : "null", false, &at);
    Field("lift", place.placed ? Number(place.lift) : "null", false, &at);
    Field("frame", place.placed ? Number(place.frame) : "null", false, &at);
    Field("scheduled", Bool(place.scheduled), false, &at);
    Field("why", JsonString(place.why), false, &at);
    Field("at_hour", at + "}", false, out);
  }
  *out += '}';
}

void AppendNoteJson(const WorldThings& world_things, std::size_t index, std::string* out) {
  const NotebookNote& note = world_things.notes[index];
  *out += '{';
  Field("index", Number(static_cast<int>(index)), true, out);
  Field("day", Number(note.day), false, out);
  Field("hour", Number(note.hour), false, out);
  Field("minute", Number(note.minute), false, out);
  Field("time", JsonString(NoteTime(note)), false, out);
  Field("x", Number(note.x), false, out);
  Field("y", Number(note.y), false, out);
  Field("superchunk", SuperchunkJson(note.x, note.y), false, out);
  // A negative flag is written as null.
  Field("flag", Index(note.flag), false, out);
  Field("text", JsonString(note.text), false, out);
  *out += '}';
}

std::string ClockJson(const GameClock& clock) {
  // An unknown clock is the bare word null, so the caller can put the result in as a value in both
  // cases.
  if (!clock.known)
    return "null";
  std::string out = "{";
  Field("day", Number(clock.day), true, &out);
  Field("hour", Number(clock.hour), false, &out);
  Field("minute", Number(clock.minute), false, &out);
  Field("words", JsonString(ClockWords(clock)), false, &out);
  return out + "}";
}

}  // namespace world
