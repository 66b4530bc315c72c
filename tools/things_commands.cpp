// vantrel-tool objects and npcs: what the world holds, and its people with
// their days, as a table, CSV or JSON, from world/things.h.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tools/commands.h"
#include "tools/listing.h"
#include "tools/world_options.h"
#include "world/answers/answers.h"
#include "world/answers/query.h"
#include "world/answers/things_json.h"
#include "world/things_files.h"
#include "world/world.h"

using base::kWorldTiles;
using base::SuperchunkOfTile;
using world::ActivityName;
using world::AppendNoteJson;
using world::AppendPersonJson;
using world::AppendThingJson;
using world::CarriedBy;
using world::EggSummary;
using world::FindNotes;
using world::FindPeople;
using world::FindThings;
using world::GameName;
using world::HeldBy;
using world::KeysAndLocks;
using world::kKindPeople;
using world::kPeriodHours;
using world::LoadWorldThings;
using world::Person;
using world::PersonAt;
using world::PersonName;
using world::PersonPlace;
using world::PersonStatus;
using world::QualityFlags;
using world::ScheduleEntry;
using world::TextOfThing;
using world::Thing;
using world::ThingKindOf;
using world::ThingName;
using world::ThingQuery;
using world::WorldThings;

namespace {

// The text is itself the format string of fprintf, so a percent sign added to it must be written
// twice. The kinds and the limits told here are typed again in the messages of TakeListingOption,
// so a change to one of them belongs in both places.
void PrintObjectsUsage(std::FILE* out) {
  std::fprintf(out,
               "usage: vantrel-tool objects GAME_DIR [--game-objects SAVE] [--name TEXT]\n"
               "                            [--shape N[:FRAME]] [--region X,Y,W,H | --near X,Y,R]\n"
               "                            [--kind KIND[,KIND...]] [--text WORDS]\n"
               "                            [--format table|csv|json]\n"
               "                            [--patch DIR | --mod NAME] [--map N]\n"
               "\n"
               "Lists every object of the game installed in GAME_DIR that matches, wherever it\n"
               "is: on the ground, inside a container, carried by someone. Each with its name as\n"
               "the game words it (and its quantity), shape:frame, quality and quantity as the\n"
               "shape's class means its quality byte (a quantity shape's count, the flags of a\n"
               "shape whose byte is flags, none for a spell book), tile x and y (0 to\n"
               "3071), lift, superchunk (hex, as U7IFIXnn names it) and chunk, where it is held,\n"
               "what an egg does, a key opens or a lock needs, and what a sign, plaque,\n"
               "gravestone, book or scroll says (its shape's function in STATIC/USECODE run\n"
               "for a double-click: lines joined with \" / \", pages with \" // \", runes in\n"
               "plain letters; JSON keeps each text's lines, gump and font).\n"
               "\n"
               "  --game-objects SAVE  the objects of a saved game (a GAMEDAT folder, a saved\n"
               "                       game of Exult or of the game itself) instead of those\n"
               "                       the game starts with (STATIC/INITGAME.DAT)\n"
               "  --patch DIR, --mod NAME, --map N\n"
               "                       the patch folder and the map, as for vantrel-tool map\n"
               "  --name TEXT          a part of the name, singular or plural, any case\n"
               "  --shape N[:FRAME]    shape N (0 to 65535), and that frame\n"
               "  --region X,Y,W,H     a rectangle of tiles (it may wrap past the world's edge)\n"
               "  --near X,Y,R         within R tiles of tile X,Y\n"
               "  --kind KIND          eggs, containers, keys, locks, quantities, fixed, game,\n"
               "                       carried, npcs (the people themselves) or notes (the\n"
               "                       Avatar's notebook in an Exult save: where and when each\n"
               "                       was written, its text); several with commas\n"
               "  --text WORDS         things whose text holds every one of the words, any case\n"
               "  --format FORMAT      table (default), csv (RFC 4180, a header row) or json\n"
               "\n"
               "A thing held is at the tile of what holds it at the top. A key's quality is the\n"
               "lock it opens: a door or container of that quality.\n");
}

// It lists fewer options than the usage of objects because TakeListingOption, with people_only
// set, takes no --shape, --region, --near, --kind or --text, while only npcs has --at.
void PrintNpcsUsage(std::FILE* out) {
  std::fprintf(out,
               "usage: vantrel-tool npcs GAME_DIR [--game-objects SAVE] [--name TEXT]\n"
               "                         [--at HOUR] [--format table|csv|json]\n"
               "                         [--patch DIR | --mod NAME]\n"
               "\n"
               "Lists the people of the game installed in GAME_DIR (NPC.DAT, and Exult's\n"
               "MONSNPCS.DAT in a saved game): number, name, shape:frame, place, whether they\n"
               "are unused, dead, in the party or asleep, what they carry, and their day from\n"
               "SCHEDULE.DAT: when each period begins, what they do and where. A saved game's\n"
               "clock (its GAMEWIN.DAT) is told above the table (\"saved at: day 2, 9:20\").\n"
               "\n"
               "  --game-objects SAVE  the people of a saved game (a GAMEDAT folder, a saved\n"
               "                       game of Exult or of the game itself)\n"
               "  --patch DIR, --mod NAME\n"
               "                       the patch folder, as for vantrel-tool map\n"
               "  --name TEXT          a part of the name, any case\n"
               "  --at HOUR            where each one is, what they do and the frame they\n"
               "                       are drawn in at HOUR (0 to 23, or now: the hour of\n"
               "                       the saved game's clock);\n"
               "                       of those the game keeps off their day, why: not in\n"
               "                       the world, dead, with the party, follows a script\n"
               "  --format FORMAT      table (default), csv (RFC 4180, a header row) or json\n");
}

// What the command line asked for, filled by Prepare. An hour of -1 means that no hour was given;
// with at_now it stays -1 until RunNpcs has the saved game's clock, which is known only after
// loading.
struct Arguments {
  WorldCommandOptions files;  // the game, its saved game, patch folder and map
  ListingFormat format = ListingFormat::kTable;
  ThingQuery query;
  int hour = -1;
  bool at_now = false;  // --at now: the saved game's hour
};

// "A,B,..." into count numbers each within [low, high].
bool ParseNumbers(const std::string& text, int count, long low, long high, long* out,
                  char separator = ',') {
  // Cuts text at each separator and hands the pieces to ParseNumber one by one. "10,20,5" with
  // count 3 gives the pieces "10", "20" and "5". out needs room for count numbers, and on failure
  // those before the bad piece have already been written, so callers use it only after true.
  std::size_t start = 0;
  for (int i = 0; i < count; ++i) {
    const std::size_t end = i + 1 < count ? text.find(separator, start) : std::string::npos;
    // Every number but the last must be followed by a separator. For the last one end is npos by
    // construction, so the two sides differ and the test passes; with "10,20" and count 3 the
    // second number finds no comma, both sides are true and the text is refused.
    if ((i + 1 < count) == (end == std::string::npos))
      return false;
    // The last piece runs to the end of the text, so a separator too many is not dropped: "1,2,3"
    // with count 2 hands "2,3" to ParseNumber as one piece.
    if (!ParseNumber(text.substr(start, end == std::string::npos ? end : end - start), low, high,
                     &out[i]))
      return false;
    // After the last number end is npos and this sum wraps round to 0, which does no harm because
    // the loop ends there.
    start = end + 1;
  }
  return true;
}

// Takes the option at argv[*i] when it is one of objects' own (npcs' when
// people_only), moving *i past its value: false when it is none, else true
// with *problem set when it is misused.
bool TakeListingOption(int argc, char** argv, int* i, bool people_only, Arguments* a,
                       std::string* problem) {
  // The value is looked up before the option is known, and is "" when the option stands last, so
  // the branches may examine it freely; has_value tells a missing value from an empty one. Options
  // that belong to the other command fall through to the final else, as unknown ones do.
  const std::string arg = argv[*i];
  const bool has_value = *i + 1 < argc;
  const std::string value = has_value ? argv[*i + 1] : "";
  // Four slots are enough for the longest list, X,Y,W,H. They start unset, so each branch reads
  // them only after its parse has succeeded, which the order of the || operands ensures.
  long v[4];
  // The answer is true even for a misuse: the option was recognized, and false would tell the
  // caller that it is somebody else's. *i is left on the option then.
  const auto fail = [&](const std::string& why) {
    *problem = why;
    return true;
  };
  const auto needs = [&](const char* what) { return fail(arg + " needs " + what); };
  if (arg == "--name") {
    if (!has_value || value.empty())
      return needs("a part of a name");
    a->query.name = value;
  } else if (!people_only && arg == "--text") {
    if (!has_value || value.find_first_not_of(' ') == std::string::npos)
      return needs("words that a sign or book says");
    a->query.text = value;
  } else if (arg == "--format") {
    if (!has_value || !ParseListingFormat(value, &a->format))
      return needs("table, csv or json");
  } else if (people_only && arg == "--at") {
    // Each --at sets both at_now and hour, so the last one given wins: "--at now --at 5" ends with
    // at_now false and hour 5, "--at 5 --at now" with at_now true and hour -1.
    a->at_now = value == "now";
    if (!has_value || (!a->at_now && !ParseNumber(value, 0, 23, v)))
      return needs("an hour from 0 to 23, or now");
    a->hour = a->at_now ? -1 : static_cast<int>(v[0]);
  } else if (!people_only && arg == "--shape") {
    // Both numbers of N:FRAME go through ParseNumbers with the one range of a shape, so the lower
    // limit of the frame is tested separately: "150:3" gives shape 150 and frame 3, while
    // "150:300" parses but is refused.
    const bool with_frame = value.find(':') != std::string::npos;
    if (!has_value ||
        !(with_frame ? ParseNumbers(value, 2, 0, 65535, v, ':')
                     : ParseNumber(value, 0, 65535, v)) ||
        (with_frame && v[1] > 255))
      return needs("N or N:FRAME, N from 0 to 65535, FRAME from 0 to 255");
    a->query.shape = static_cast<int>(v[0]);
    // Storing -1 when no frame is given also clears the frame of an earlier --shape on the same
    // command line.
    a->query.frame = with_frame ? static_cast<int>(v[1]) : -1;
  } else if (!people_only && arg == "--region") {
    // The shared range includes kWorldTiles itself because a width or height may span the whole
    // world; X and Y are then held below it. X + W is not limited: "3000,0,200,100" passes, and
    // its rectangle goes on past the edge at 3072.
    if (!has_value || !ParseNumbers(value, 4, 0, kWorldTiles, v) || v[0] >= kWorldTiles ||
        v[1] >= kWorldTiles || v[2] < 1 || v[3] < 1)
      return needs("X,Y,W,H in tiles: X and Y from 0 to 3071, W and H from 1 to 3072");
    // --near makes the same test the other way round, so the pair is refused in whichever order
    // the two come. Repeating --region alone is allowed, and the last one counts.
    if (a->query.near)
      return fail("--near and --region: name one place");
    a->query.in_region = true;
    a->query.region_x = static_cast<int>(v[0]);
    a->query.region_y = static_cast<int>(v[1]);
    a->query.region_width = static_cast<int>(v[2]);
    a->query.region_height = static_cast<int>(v[3]);
  } else if (!people_only && arg == "--near") {
    // R shares the range of the coordinates but may reach kWorldTiles, and 0 is accepted too.
    if (!has_value || !ParseNumbers(value, 3, 0, kWorldTiles, v) || v[0] >= kWorldTiles ||
        v[1] >= kWorldTiles)
      return needs("X,Y,R in tiles: X and Y from 0 to 3071, R from 0 to 3072");
    if (a->query.in_region)
      return fail("--region and --near: name one place");
    a->query.near = true;
    a->query.near_x = static_cast<int>(v[0]);
    a->query.near_y = static_cast<int>(v[1]);
    a->query.near_tiles = static_cast<int>(v[2]);
  } else if (!people_only && arg == "--kind") {
    if (!has_value)
      return needs(
          "a kind: eggs, containers, keys, locks, quantities, fixed, game, carried, npcs, notes");
    // Takes the words between the commas in turn. After a comma at the very end start equals the
    // length of value, for which substr still gives an empty word instead of throwing, and that
    // word goes to ThingKindOf like the others.
    std::size_t start = 0;
    for (;;) {
      const std::size_t comma = value.find(',', start);
      const std::string word =
          value.substr(start, comma == std::string::npos ? comma : comma - start);
      const unsigned kind = ThingKindOf(word);
      if (kind == 0)
        return fail("--kind: '" + Printable(word) +
                    "' is not one of eggs, containers, keys, locks, quantities, fixed, game, "
                    "carried, npcs, notes");
      // Kinds are bits and are added to what is there, so "--kind eggs,keys" and "--kind eggs
      // --kind keys" ask for the same, and a word given twice changes nothing.
      a->query.kinds |= kind;
      if (comma == std::string::npos)
        break;
      start = comma + 1;
    }
  } else {
    // Not an option of this command: *i and *problem are untouched, so the caller can still try
    // the argument itself.
    return false;
  }
  // Each option above takes exactly one value, so this single step serves them all. It leaves *i
  // on the value, not on the argument after it.
  ++*i;
  return true;
}

// Parses and loads: true to go on, else false with *status the one to end
// with (kExitDone once --help has shown the usage).
bool Prepare(const char* command, void (*usage)(std::FILE*), int argc, char** argv,
             bool people_only, Arguments* arguments, WorldThings* world_things, int* status) {
  // The steps build on one another: parsing fills arguments->files, ResolveKnownGame may alter
  // them, and LoadWorldThings reads the result. Messages go to standard error throughout, which
  // keeps a CSV or JSON listing on standard output whole.
  WorldCommandSpec spec;
  spec.command = command;
  spec.print_usage = usage;
  spec.draws = false;
  // The lambda holds the pointer to the caller's Arguments, so the options it takes land there
  // directly, next to the files that ParseWorldCommandToRun fills.
  spec.take_own = [people_only, arguments](int count, char** args, int* i, std::string* problem) {
    return TakeListingOption(count, args, i, people_only, arguments, problem);
  };
  if (!ParseWorldCommandToRun(spec, argc, argv, &arguments->files, status))
    return false;
  std::string error;
  // This has to come before the load, which takes both the game folder and its load options from
  // arguments->files.
  if (!ResolveKnownGame(&arguments->files, &error)) {
    *status = CommandFailed(command, error);
    return false;
  }
  if (!LoadWorldThings(arguments->files.game_dir, WorldLoadOptionsOf(arguments->files),
                       world_things, &error, nullptr, people_only)) {
    std::fprintf(stderr, "vantrel-tool %s: %s\n", command, Printable(error).c_str());
    *status = kExitFailed;
    return false;
  }
  // npcs passes over both checks on texts: it has no --text option, and its listing has no column
  // for them.
  if (!people_only && !world_things->texts_problem.empty()) {
    // Only a search by text needs the texts; otherwise their absence is told.
    if (!arguments->query.text.empty()) {
      std::fprintf(stderr, "vantrel-tool %s: %s\n", command,
                   Printable(world_things->texts_problem).c_str());
      *status = kExitFailed;
      return false;
    }
    std::fprintf(stderr, "vantrel-tool %s: note: %s\n", command,
                 Printable(world_things->texts_problem).c_str());
  }
  if (!people_only && !world_things->texts_note.empty())
    std::fprintf(stderr, "vantrel-tool %s: note: %s\n", command,
                 Printable(world_things->texts_note).c_str());
  return true;
}

// At least two digits, with a zero in front when needed: 10 becomes "0a".
std::string Hex(int superchunk) {
  char text[8];
  std::snprintf(text, sizeof text, "%02x", superchunk);
  return text;
}

std::string Place(int x, int y) {
  return std::to_string(x) + "," + std::to_string(y);
}

std::string Clock(int hour) {
  return std::to_string(hour) + ":00";
}

// One entry of the schedule after another, in the order they are stored, joined with "; ". The
// hour comes from the number of the period: if a period lasts 3 hours, period 3 begins at "9:00".
// An empty schedule gives an empty cell.
std::string Day(const WorldThings& world_things, const std::vector<ScheduleEntry>& schedule) {
  std::string day;
  for (const ScheduleEntry& entry : schedule) {
    day += (day.empty() ? "" : "; ") + Clock(entry.period * kPeriodHours) + " " +
           ActivityName(world_things, entry.activity) + " at " + Place(entry.x, entry.y);
  }
  return day;
}

// The game, and when with_clock the saved game's clock, above a table (a
// CSV file keeps to its rows).
void PrintListing(const WorldThings& world_things, const std::vector<std::string>& columns,
                  std::size_t rows, const RowMaker& row, ListingFormat format,
                  bool with_clock = false) {
  // CSV returns before the heading lines, since a line above the header row would be read as data.
  // with_clock therefore has no effect on it.
  if (format == ListingFormat::kCsv) {
    PrintCsv(columns, rows, row, stdout);
    return;
  }
  std::printf("game: %s\n", GameName(world_things.game));
  if (with_clock && world_things.clock.known)
    std::printf("saved at: %s\n", world::ClockWords(world_things.clock).c_str());
  PrintTable(columns, rows, row, stdout);
}

// A fragment, not a whole object: the caller writes the opening brace, and the comma at its end
// means that another member must follow. The name is put between the quotes as it is, so it must
// hold nothing that JSON has to escape.
std::string GameJson(const WorldThings& world_things) {
  return std::string("\"game\":\"") + GameName(world_things.game) + "\",";
}

// Tells, once each, why the run of a listed thing's function was stopped: its
// other texts, and everything else, are still listed.
void NoteTextFaults(const WorldThings& world_things, const std::vector<int>& things) {
  // One mark for each run, not for each thing, because several things can share a run. Three
  // listed signs with the same faulty run give one note, which names the shape, frame and quality
  // of the first of them.
  std::vector<char> told(world_things.text_runs.size(), 0);
  for (const int index : things) {
    // text_run_of is either empty, when no thing has a run, or indexed like things. A negative
    // entry marks a thing without one and must be ruled out before it is used as an index.
    const int run = world_things.text_run_of.empty()
                        ? -1
                        : world_things.text_run_of[static_cast<std::size_t>(index)];
    if (run < 0 || told[static_cast<std::size_t>(run)] ||
        world_things.text_runs[static_cast<std::size_t>(run)].fault.empty())
      continue;
    told[static_cast<std::size_t>(run)] = 1;
    const Thing& thing = world_things.things[static_cast<std::size_t>(index)];
    std::fprintf(
        stderr,
        "vantrel-tool objects: note: the text of shape %d (frame %d, quality %d) stopped: %s\n",
        thing.shape, thing.frame, thing.quality,
        Printable(world_things.text_runs[static_cast<std::size_t>(run)].fault).c_str());
  }
}

// The things and people found, and the key ring, as one JSON object.
void PrintObjectsJson(const WorldThings& world_things, const std::vector<int>& things,
                      const std::vector<int>& people, const std::vector<int>& notes,
                      bool with_notes) {
  std::string json = "{" + GameJson(world_things) + "\"objects\":[";
  for (std::size_t i = 0; i < things.size(); ++i) {
    json += i > 0 ? ",\n" : "\n";
    AppendThingJson(world_things, world_things.things[static_cast<std::size_t>(things[i])], &json);
    // Writes out what has gathered once it passes 1 MiB, so that a long listing is not held in
    // memory whole. The cut may fall anywhere: the commas depend on i, not on json being empty,
    // and fputs adds no line break of its own.
    if (json.size() > (1u << 20)) {
      std::fputs(json.c_str(), stdout);
      json.clear();
    }
  }
  json += "],\n\"key_ring\":[";
  for (std::size_t k = 0; k < world_things.key_ring.size(); ++k)
    json += (k > 0 ? "," : "") + std::to_string(world_things.key_ring[k]);
  json += "],\n\"people\":[";
  for (std::size_t i = 0; i < people.size(); ++i) {
    json += i > 0 ? ",\n" : "\n";
    // The hour -1 stands for no hour asked, as in Arguments; objects has no --at.
    AppendPersonJson(world_things, static_cast<std::size_t>(people[i]), -1, &json);
  }
  json += "]";
  // The member is there whenever --kind asked for notes, even as an empty list, and is left out
  // otherwise.
  if (with_notes) {
    json += ",\n\"notes\":[";
    for (std::size_t i = 0; i < notes.size(); ++i) {
      json += i > 0 ? ",\n" : "\n";
      AppendNoteJson(world_things, static_cast<std::size_t>(notes[i]), &json);
    }
    json += "]";
  }
  json += "}\n";
  std::fputs(json.c_str(), stdout);
}

void PrintObjectsCsv(const WorldThings& world_things, const std::vector<int>& things,
                     const std::vector<int>& people, const std::vector<int>& notes) {
  // The one layout the page's search writes too.
  PrintCsv(
      world::ThingsCsvColumns(), things.size() + people.size() + notes.size(),
      [&](std::size_t r, std::vector<std::string>* row) {
        // The rows number the three lists end to end. With 5 things, 2 people and 1 note, rows 0
        // to 4 are things, 5 and 6 people, and 7 the note, whose index is 7 - 5 - 2 = 0.
        if (r < things.size())
          *row = world::ThingCsvCells(world_things, static_cast<std::size_t>(things[r]));
        else if (r < things.size() + people.size())
          *row = world::PersonCsvCells(
              world_things,
              world_things.people[static_cast<std::size_t>(people[r - things.size()])]);
        else
          *row = world::NoteCsvCells(
              world_things
                  .notes[static_cast<std::size_t>(notes[r - things.size() - people.size()])]);
      },
      stdout);
}

// A row each: its name, shape, quality, place, holder and what it does.
void PrintObjectsTable(const WorldThings& world_things, const std::vector<int>& things,
                       const std::vector<int>& people, const std::vector<int>& notes) {
  // The quality byte as the shape's class means it: a quality, a quantity,
  // or flags (in the quality's place).
  struct Quality {
    // An empty string means that the thing has no such value and leaves its cell blank.
    std::string quality, quantity, flags;
  };
  // put and the row of a note fill their cells by position, so a column added or moved here must
  // be added or moved in both.
  std::vector<std::string> columns = {"name", "shape:frame", "quality", "quantity", "x",   "y",
                                      "lift", "superchunk",  "chunk",   "held by",  "what"};
  // The text column only when something listed says something.
  const bool with_text = !notes.empty() || std::any_of(things.begin(), things.end(), [&](int i) {
    // The answer settles the width of the whole table: once the column is there each row must have
    // a cell for it, which is why people get an empty one below.
    return world::TextsOf(world_things, static_cast<std::size_t>(i)) != nullptr;
  });
  if (with_text)
    columns.push_back("text");
  const auto put = [&](std::vector<std::string>* row, const std::string& name, int shape, int frame,
                       const Quality& quality, int x, int y, int lift, std::string held,
                       std::string what) {
    row->push_back(name);
    row->push_back(std::to_string(shape) + ":" + std::to_string(frame));
    // Flags show only when there is no quality, so a thing with both would show its quality alone.
    row->push_back(quality.quality.empty() ? quality.flags : quality.quality);
    row->push_back(quality.quantity);
    row->push_back(std::to_string(x));
    row->push_back(std::to_string(y));
    row->push_back(std::to_string(lift));
    row->push_back(Hex(SuperchunkOfTile(x, y)));
    // A chunk is 16 tiles wide and high: tile 1041,2203 lies in chunk 65,137.
    row->push_back(std::to_string(x / 16) + "," + std::to_string(y / 16));
    row->push_back(std::move(held));
    row->push_back(std::move(what));
  };
  const auto quality_of = [](const Thing& thing) {
    Quality q;
    // A negative quality means none. Zero is a real quality and is shown as "0".
    if (thing.quality >= 0)
      q.quality = std::to_string(thing.quality);
    if (thing.counted)
      q.quantity = std::to_string(thing.quantity);
    for (const std::string& flag : QualityFlags(thing))
      q.flags += (q.flags.empty() ? "" : ", ") + flag;
    return q;
  };
  const auto make_row = [&](std::size_t r, std::vector<std::string>* row) {
    if (r < things.size()) {
      const Thing& thing = world_things.things[static_cast<std::size_t>(things[r])];
      // thing.egg is an index into eggs, or negative for a thing that is no egg; the last column
      // then tells of keys and locks instead.
      put(row, ThingName(world_things, thing), thing.shape, thing.frame, quality_of(thing), thing.x,
          thing.y, thing.lift, HeldBy(world_things, thing),
          thing.egg >= 0
              ? EggSummary(world_things, world_things.eggs[static_cast<std::size_t>(thing.egg)])
              : KeysAndLocks(world_things, thing));
      if (with_text)
        row->push_back(TextOfThing(world_things, static_cast<std::size_t>(things[r])));
      return;
    }
    // Notes come last in the numbering but are tested before people, so that whatever passes this
    // point is an index within people. The eleven cells of a note match the eleven fixed columns
    // and are picked by their position in NoteCsvCells, so a change to that layout must be
    // followed here.
    if (r >= things.size() + people.size()) {
      // A note: its place and when it was written, no shape.
      const std::vector<std::string> cells = world::NoteCsvCells(
          world_things.notes[static_cast<std::size_t>(notes[r - things.size() - people.size()])]);
      *row = {cells[0], "", "", "", cells[6], cells[7], "", cells[9], cells[10], "", cells[12]};
      // Needs no test of with_text: a note in the list is enough to have made it true.
      row->push_back(cells[13]);
      return;
    }
    const Person& person = world_things.people[static_cast<std::size_t>(people[r - things.size()])];
    const std::string who =
        person.number >= 0 ? "person " + std::to_string(person.number) : "a monster";
    const std::string flags = PersonStatus(person);
    put(row, PersonName(world_things, person), person.shape, person.frame, Quality{}, person.x,
        person.y, person.lift, "", who + (flags.empty() ? "" : " (" + flags + ")"));
    if (with_text)
      row->push_back("");
  };
  PrintListing(world_things, columns, things.size() + people.size() + notes.size(), make_row,
               ListingFormat::kTable);
}

int RunObjects(int argc, char** argv) {
  Arguments a;
  WorldThings world_things;
  int status = kExitDone;
  if (!Prepare("objects", PrintObjectsUsage, argc, argv, false, &a, &world_things, &status))
    return status;
  const std::vector<int> things = FindThings(world_things, a.query);
  // A search by text leaves people out altogether, where they would otherwise be listed although
  // no text of theirs was matched.
  const std::vector<int> people =
      a.query.text.empty() ? FindPeople(world_things, a.query) : std::vector<int>{};
  const bool with_notes = (a.query.kinds & world::kKindNotes) != 0;
  const std::vector<int> notes = FindNotes(world_things, a.query);
  // FindThings gives indices into world_things.things, which both this and the printers look up. A
  // search that finds nothing still ends with kExitDone and an empty listing.
  NoteTextFaults(world_things, things);
  if (with_notes && !world_things.notebook_problem.empty())
    std::fprintf(stderr, "vantrel-tool objects: note: %s\n",
                 Printable(world_things.notebook_problem).c_str());
  if (a.format == ListingFormat::kJson)
    PrintObjectsJson(world_things, things, people, notes, with_notes);
  else if (a.format == ListingFormat::kCsv)
    PrintObjectsCsv(world_things, things, people, notes);
  else
    PrintObjectsTable(world_things, things, people, notes);
  return kExitDone;
}

int RunNpcs(int argc, char** argv) {
  Arguments a;
  WorldThings world_things;
  int status = kExitDone;
  if (!Prepare("npcs", PrintNpcsUsage, argc, argv, true, &a, &world_things, &status))
    return status;
  if (!world_things.clock_problem.empty())
    std::fprintf(stderr, "vantrel-tool npcs: note: %s\n",
                 Printable(world_things.clock_problem).c_str());
  // From here on a.hour alone decides: 0 or more asks where people are at that hour, and -1 asks
  // for their whole day.
  if (a.at_now) {
    // Now is the saved game's hour: where its clock stood when it was saved.
    if (!world_things.clock.known)
      return CommandFailed("npcs",
                           "--at now needs a saved game that holds its clock (GAMEWIN.DAT)");
    a.hour = world_things.clock.hour;
  }
  // Set outright, not added, since npcs takes no --kind that could have put anything there.
  a.query.kinds = kKindPeople;
  const std::vector<int> people = FindPeople(world_things, a.query);
  if (a.format == ListingFormat::kJson) {
    std::string json = "{" + GameJson(world_things) +
                       "\"clock\":" + world::ClockJson(world_things.clock) + ",\"people\":[";
    for (std::size_t i = 0; i < people.size(); ++i) {
      json += i > 0 ? ",\n" : "\n";
      AppendPersonJson(world_things, static_cast<std::size_t>(people[i]), a.hour, &json);
    }
    json += "]}\n";
    std::fputs(json.c_str(), stdout);
    return kExitDone;
  }
  const bool csv = a.format == ListingFormat::kCsv;
  std::vector<std::string> columns = {"number", "name"};
  if (csv)
    columns.insert(columns.end(), {"shape", "frame"});
  else
    columns.push_back("shape:frame");
  columns.insert(columns.end(), {"x", "y", "lift", "status", "carries"});
  // A table may repeat the titles x, y and frame, as the "at 9:00: doing" before them tells which
  // hour they belong to. CSV names them at_x, at_y and at_frame, so that no two columns of its
  // header are alike.
  if (a.hour >= 0) {
    const std::string at = "at " + Clock(a.hour) + ": ";
    columns.insert(columns.end(), {csv ? "activity" : at + "doing", csv ? "at_x" : "x",
                                   csv ? "at_y" : "y", csv ? "at_frame" : "frame"});
    if (csv)
      columns.push_back("why");
  } else {
    columns.push_back("day");
  }
  const auto make_row = [&](std::size_t r, std::vector<std::string>* row) {
    // people holds indices, not persons, and the same index serves world_things.people and
    // world_things.schedules, which run in parallel.
    const std::size_t index = static_cast<std::size_t>(people[r]);
    const Person& person = world_things.people[index];
    const std::vector<ScheduleEntry>& schedule = world_things.schedules[index];
    row->push_back(person.number >= 0 ? std::to_string(person.number) : "");
    row->push_back(PersonName(world_things, person));
    if (csv) {
      row->push_back(std::to_string(person.shape));
      row->push_back(std::to_string(person.frame));
    } else {
      row->push_back(std::to_string(person.shape) + ":" + std::to_string(person.frame));
    }
    row->insert(row->end(),
                {std::to_string(person.x), std::to_string(person.y), std::to_string(person.lift),
                 PersonStatus(person), CarriedBy(world_things, index)});
    if (a.hour >= 0) {
      const PersonPlace place = PersonAt(world_things, index, a.hour);
      const std::string doing = ActivityName(world_things, place.activity);
      // The first cell reads as (csv || placed) ? ... : why. CSV gives the activity alone, as the
      // reason has its own column. A table gives "activity, reason" for someone placed, or the
      // activity alone without a reason, and only the reason for someone who is not placed. The
      // place and frame stay blank in both formats when there is none.
      row->insert(
          row->end(),
          {csv || place.placed ? doing + (csv || place.why.empty() ? "" : ", " + place.why)
                               : place.why,
           place.placed ? std::to_string(place.x) : "", place.placed ? std::to_string(place.y) : "",
           place.placed ? std::to_string(place.frame) : ""});
      if (csv)
        row->push_back(place.why);
    } else {
      row->push_back(Day(world_things, schedule));
    }
  };
  // The rows made above depend on csv and a.hour in the same way as the columns, so each cell
  // falls under its own title; a new column needs its cell at the same place in make_row.
  PrintListing(world_things, columns, people.size(), make_row, a.format, true);
  return kExitDone;
}

}  // namespace

int RunObjectsCommand(int argc, char** argv) {
  return RunObjects(argc, argv);
}

int RunNpcsCommand(int argc, char** argv) {
  return RunNpcs(argc, argv);
}
