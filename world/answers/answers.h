// The questions a map asks of what is in the world (world/things.h): what
// lies at a tile, front to back; what a container or a person holds; where a
// search finds its words or shapes; where each person is at an hour; and what
// a saved game changed since the new game.
//
// A ThingsIndex is built once from a WorldThings and answers from it alone;
// both are only read afterwards.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "world/things.h"
#include "world/world.h"

namespace world {

struct ThingsIndex {
  std::vector<std::vector<int>> contents;  // by thing: the things directly inside it
  std::vector<std::vector<int>> carried;   // by person: what they hold at the top
  std::vector<int> top;                    // things on the ground (neither held nor carried)
};

ThingsIndex BuildThingsIndex(const WorldThings& world_things);

// The things on the ground whose footprint covers tile (x, y), the one seen
// in front first: higher tops first, then those nearer the viewer (further
// south-east), then later in the files (drawn over the earlier).
std::vector<int> ThingsAtTile(const WorldThings& world_things, const ThingsIndex& index, int x,
                              int y);

// The people who stand with their footprint over tile (x, y), "Now" as the
// saved or new game has them.
std::vector<int> PeopleAtTile(const WorldThings& world_things, int x, int y);

// Whether a card may stand under tile (x, y), as a link names them both: a
// person stands over it where the game has them or at hour by their day
// (-1: now); a thing lies over it, or what holds it at the top does, or the
// person who carries it stands there. Out of range is never there.
bool PersonIsAtTile(const WorldThings& world_things, int person, int x, int y, int hour);
bool ThingIsAtTile(const WorldThings& world_things, int thing, int x, int y, int hour);

// What a search matches (world/answers/query.h finds it). The query is
// trimmed; "#123" is shape 123, "123:4" shape 123 frame 4; any other text is
// matched, without regard to case and with every character standing for
// itself, as a part of the singular or the plural of a thing's name or of a
// person's name; and the words of the notes of the Avatar's notebook. An
// empty query matches nothing.
struct SearchHit {
  bool is_person = false;
  bool is_note = false;
  int index = 0;  // in things, people or notes
  int group = 0;  // in SearchResult::groups
};

struct SearchGroup {
  std::string name;  // the thing's name as one ("a gold coin"), or the person's
  int hits = 0;
  int quantity = 0;  // the sum of the hits' quantities
};

struct SearchResult {
  std::vector<SearchGroup> groups;  // in the order their first hit is found
  std::vector<SearchHit> hits;      // people first, then things in file order, then notes
};

SearchResult SearchThings(const WorldThings& world_things, const std::string& query);

// The world tile where a hit lies (a held thing's: that of what holds it).
void HitTile(const WorldThings& world_things, const SearchHit& hit, int* x, int* y);

// A CSV field (RFC 4180): quoted when it holds a comma, a quote or a line
// end, quotes doubled; a field a spreadsheet would take for a formula (=, +,
// -, @, a tab or a carriage return first) is written with a ' before it.
std::string CsvCell(const std::string& text);

// One CSV line of cells, each shown as ShownText shows it (world/answers/
// things_json.h) and written by CsvCell, ended by CRLF.
std::string CsvLine(const std::vector<std::string>& cells);

// The one CSV layout of things and people, for objects --format csv and the
// page's search alike: the columns, name, shape, frame, quality, quantity
// and flags (the quality byte as the shape's class means it), x, y, lift,
// superchunk (hex), chunk ("cx,cy"), held_by, what (what an egg does, a key
// opens or a lock needs; for a person, their number and state) and text (a
// sign's or a book's), and the cells of a thing's row (thing an index in
// world_things.things) and of a person's.
const std::vector<std::string>& ThingsCsvColumns();
std::vector<std::string> ThingCsvCells(const WorldThings& world_things, std::size_t thing);
std::vector<std::string> PersonCsvCells(const WorldThings& world_things, const Person& person);

// A note of the Avatar's notebook in that layout: name "a note" ("a note of
// the game's" for one the game wrote), x, y, superchunk and chunk, what
// ("written day 2, 9:05"), text; no shape, frame or lift.
std::vector<std::string> NoteCsvCells(const NotebookNote& note);

// A person's state in words, commas between: unused, dead, in party, asleep,
// met, zombie, petra, polymorphed, monster; "" for none.
std::string PersonStatus(const Person& person);

// The search's hits as CSV in that layout, a header first: the things in
// their files' order, then the people, as objects lists the same things.
std::string SearchCsv(const WorldThings& world_things, const SearchResult& result);

// Where a person is at hour (0 to 23) by their day, or, for hour -1 or a
// person without a day, where the game has them now. The game keeps some
// off their day: those not in the world and the dead have no place at any
// hour; the party's members go with the Avatar, and a day's period run by a
// script (activity 24, or Exult's scripted ones) goes where the script
// takes them, so at an hour they have no place either; one who waits
// (activity 15) stays where they are. why says which ("" when the day or
// the game's own place holds).
// activity is kNoActivity at an hour outside their day, and now for the
// Avatar and the party, whom the player leads. frame is the one they are
// drawn in: as the game has them now, or at a place of their day the
// standing frame facing as they were, as Exult puts one there who was
// elsewhere (a frame's bits 16 and 32 face it, its low four bits pose it).
constexpr int kNoActivity = -1;
struct PersonPlace {
  int x = 0, y = 0, lift = 0;
  int frame = 0;
  int activity = kNoActivity;
  bool scheduled = false;  // from the day, not the game's own place
  bool placed = true;      // false: no place at this hour
  std::string why;  // "not in the world", "dead", "with the party", "follows a script", "waits
                    // where they are"
};
PersonPlace PersonAt(const WorldThings& world_things, std::size_t person, int hour);

// Calls drawn(p, place) for each person p the map draws at hour (0 to 23;
// any other: now), in order: those of the main map, where PersonAt puts
// them; at an hour of the day, not those it gives no place (their card says
// why).
void EachPersonDrawn(const WorldThings& world_things, int hour,
                     const std::function<void(std::size_t, const PersonPlace&)>& drawn);

// What a saved game changed from the new game, as a player would tell it.
// Things alike in both (shape, frame, quality, quantity) at the same place
// are unchanged: on the ground at the same tile and lift, carried at the top
// by the same person (wherever they went), or inside containers of the same
// shapes held there. Of the rest, a thing of the new game and one of the save
// of the same shape and quality are the same thing: one whose container is
// the other's container is taken first, then one at the same place, then
// the first in file order. Its change is told by who held it: given (from
// one person to another), taken (by a person), put down (by a person), or
// else moved; changed when only its frame did. Piles of a quantity shape are
// matched by their counts: one at the same place with fewer, and piles
// elsewhere of just the difference, is a split; with more, and piles that
// made up the difference gone, a merge; only the count changed, recounted;
// equal counts elsewhere, moved. What is left is gone or new. What moved
// with its container is told by its container alone. Fixed objects never
// change.
struct Change {
  enum Kind {
    kMoved,
    kSplit,
    kMerged,
    kGiven,
    kTaken,
    kPutDown,
    kChanged,
    kRecounted,
    kGone,
    kNew
  } kind = kMoved;
  int before = -1;  // index in the new game's things (-1 when new)
  int after = -1;   // index in the save's things (-1 when gone)
  // A split's other piles in the save, a merge's other piles of the new game.
  std::vector<int> parts;
};
std::vector<Change> SaveChanges(const WorldThings& new_game, const WorldThings& saved);

// A change in words: "a key given by Marta (person 1) to Avatar (person 0)",
// "40 gold coins at 2504,329 split: 6 stay, 34 now at 2507,329".
std::string ChangeWords(const WorldThings& new_game, const WorldThings& saved,
                        const Change& change);

// Whether a saved game is one of this game: its people (when it has any) are
// at least the new game's, with the same names, the Avatar's aside. A save of
// the other game, or of another world, has other people.
bool SaveIsOfThisGame(const WorldThings& new_game, const WorldThings& saved);

// All that the page's answers hold: the shapes and palettes of the things'
// pictures, the new game's things and a saved game's, each with its index.
struct PageAnswers {
  World pictures;  // SHAPES.VGA and PALETTES.FLX alone
  WorldThings new_game;
  ThingsIndex new_index;
  bool has_save = false;
  WorldThings saved;
  ThingsIndex saved_index;
};

// Reads them as the page does, within one reading budget for them all, as
// one world's reading is on the command line: the new game of game_dir read
// as load says (its patch folder and map), and when load names a saved game,
// that too, which must be of this game. Answers true, or false with a
// message naming the file or what passed the budget.
bool LoadPageAnswers(const std::string& game_dir, const WorldLoadOptions& load,
                     PageAnswers* answers, std::string* error);

}  // namespace world
