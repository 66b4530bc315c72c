// What is in the world, for asking about it: every object of the fixed
// objects (U7IFIXnn), the game's objects (U7IREGnn) with the contents of
// containers to any depth, the people (NPC.DAT, MONSNPCS.DAT) with what they
// carry and their days (SCHEDULE.DAT), named as TEXT.FLX names them; eggs
// with what they do; keys with the doors and chests they open.
//
// Built from bytes, one file at a time (world/things_files.h reads a game's
// files into it); no threads, no files. Once built it is only read.
//
// A key is an object of shape kKeyShape (the key of both games); its quality
// is the lock it opens. A lock is a door or a container whose quality is not
// 0 (nor none): the keys of that quality open it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "world/eggs.h"
#include "world/files/game_identity.h"
#include "world/game_clock.h"
#include "world/names.h"
#include "world/notebook.h"
#include "world/npcs.h"
#include "world/schedules.h"
#include "world/usecode.h"
#include "world/usecode_texts.h"

namespace world {

constexpr int kKeyShape = 641;
// Serpent Isle's key ring: the keys on it (Exult's KEYRING.DAT in a saved
// game) open their locks from it.
constexpr int kKeyRingShape = 485;

// TEXT.FLX: the activities' names follow the names of items (0x500 on), at
// 0x600 + activity in Ultima VII and 0x686 + activity in Serpent Isle.
constexpr int kUltima7ActivityNames = 0x600;
constexpr int kSerpentIsleActivityNames = 0x686;
constexpr int kMostActivityNames = 64;

struct Thing {
  int shape = 0;
  int frame = 0;
  // The quality byte as its shape's class means it (world/ireg.h's
  // MeaningOfQuality): the quality, -1 for none; the count of a quantity
  // shape (1 for any other); the flags it holds.
  int quality = 0;
  int quantity = 1;
  bool counted = false;  // a quantity shape: quantity is its count
  bool okay_to_take = false;
  bool invisible = false;
  int quality_byte = 0;  // as stored
  int lift = 0;
  // The world tile of the object, or, when held, that of the object or
  // person that holds it at the top.
  int x = 0;
  int y = 0;
  int place_x = 0;  // its place inside its container
  int place_y = 0;
  int container = -1;  // the thing that holds it, -1 when none
  int outermost = -1;  // the container that holds it at the top, -1 when none
  int depth = 0;       // containers around it
  int person = -1;     // index in WorldThings::people of who carries it (at any depth), or -1
  int egg = -1;        // index in WorldThings::eggs
  bool fixed = false;  // of U7IFIXnn: part of the map, never moves
  bool is_key = false;
  bool is_lock = false;
  bool is_key_ring = false;  // a key ring of Serpent Isle while its keys are known
};

struct WorldThings {
  Game game = Game::kUnknown;               // read as Ultima VII when unknown
  std::vector<std::string> shape_names;     // TEXT.FLX by shape ("" none)
  std::vector<std::string> activity_names;  // TEXT.FLX by activity ("" none)
  std::vector<NameForms> name_forms;        // of each of shape_names
  std::vector<ShapeInfo> infos;             // TFA.DAT, kShapeCount of them
  std::vector<Thing> things;                // in the order the files hold them
  std::vector<Egg> eggs;
  std::vector<Person> people;  // NPC.DAT by number, then the monsters of MONSNPCS.DAT
  std::vector<std::vector<ScheduleEntry>> schedules;  // by index in people
  std::vector<std::vector<int>> carried;  // by index in people: what each carries at the top
  // Keys and locks by quality: indices in things.
  std::array<std::vector<int>, 256> keys_by_quality;
  std::array<std::vector<int>, 256> locks_by_quality;
  // The qualities of the keys on the key ring (KEYRING.DAT), in order; the
  // locks they open; the key rings among the things.
  std::vector<int> key_ring;
  std::vector<int> key_ring_locks;
  std::vector<int> key_rings;
  // What signs and books say (world/usecode_texts.h): one run for each shape,
  // frame and quality whose shape's function shows texts, and each thing's
  // run (-1 for none), by index in things.
  std::vector<UsecodeTextRun> text_runs;
  std::vector<int> text_run_of;
  // Why there are no texts, naming the file: USECODE missing or damaged.
  std::string texts_problem;
  // What the texts leave out, when they do: those past kMostTextSteps.
  std::string texts_note;
  // The game's clock when it was saved (GAMEWIN.DAT), and the notes of the
  // Avatar's notebook (Exult's notebook.xml); the rest of the world does not
  // need them: a damaged one is told in its problem, naming the file.
  GameClock clock;
  std::string clock_problem;
  std::vector<NotebookNote> notes;
  std::string notebook_problem;
};

// Runs the functions of usecode for world's things' texts, in game's
// numbering of the intrinsics, kMostTextSteps instructions and
// kMostTextBytes of texts in all: past them the rest are not run, which
// texts_note tells.
constexpr long kMostTextSteps = 50000000;
constexpr std::size_t kMostTextBytes = 64u << 20;
void AddThingTexts(const Usecode& usecode, UsecodeGame game, WorldThings* world_things);

// The thing's texts, null when it shows none.
const UsecodeTextRun* TextsOf(const WorldThings& world_things, std::size_t thing);
// Its texts in one line (world/usecode_texts.h's TextInOneLine), several
// joined with " // "; "" for none.
std::string TextOfThing(const WorldThings& world_things, std::size_t thing);

// Each answers true, or false with a sentence that follows the file's name.
// TEXT.FLX: the names of shapes and of activities, where world_things->game's
// TEXT.FLX has them.
bool AddShapeNames(const std::uint8_t* bytes, std::size_t size_bytes, WorldThings* world_things,
                   std::string* error);
bool AddFixedThings(const std::uint8_t* bytes, std::size_t size_bytes, int superchunk,
                    WorldThings* world_things, std::string* error);
bool AddGameThings(const std::uint8_t* bytes, std::size_t size_bytes, int superchunk,
                   WorldThings* world_things, std::string* error);
// NPC.DAT (new_game: that of INITGAME.DAT) and MONSNPCS.DAT: the people and
// what they carry. Schedules are joined by person number.
bool AddPeople(const std::uint8_t* bytes, std::size_t size_bytes, bool new_game,
               WorldThings* world_things, std::string* error);
bool AddMonsters(const std::uint8_t* bytes, std::size_t size_bytes, WorldThings* world_things,
                 std::string* error);
bool AddSchedules(const std::uint8_t* bytes, std::size_t size_bytes, WorldThings* world_things,
                  std::string* error);
// KEYRING.DAT: the 16-bit qualities of the keys on the ring (a last odd
// byte is no key). After the things, whose locks it finds.
void AddKeyRing(const std::uint8_t* bytes, std::size_t size_bytes, WorldThings* world_things);

// An activity's name in the game's own words (TEXT.FLX), else ours.
std::string ActivityName(const WorldThings& world_things, int activity);

// What a door's frame says (frame % 4): "shut", "open", "locked" or
// "magically locked"; "" for a thing that is not a door.
std::string DoorState(const WorldThings& world_things, const Thing& thing);

// What a thing is called as the game words it, with its quantity.
std::string ThingName(const WorldThings& world_things, const Thing& thing);
// What quantity things of shape are called ("shape N" without a name).
std::string ShapeName(const WorldThings& world_things, int shape, int quantity);
// A person's own name, or, without one, that of their shape.
std::string PersonName(const WorldThings& world_things, const Person& person);

// The flags a thing's quality byte holds, named: "okay to take", "invisible".
std::vector<std::string> QualityFlags(const Thing& thing);

// What TFA.DAT says of shape, the defaults for a shape past its end.
const ShapeInfo& InfoOf(const WorldThings& world_things, int shape);

// Where a thing is held, "" on the ground: "in a chest at 1034,567",
// "in a bag, in a chest at 1034,567", "carried by Dupre (person 4)". Past
// kMostHoldersTold containers, how many more and the outermost.
constexpr int kMostHoldersTold = 3;
std::string HeldBy(const WorldThings& world_things, const Thing& thing);

// What an egg does, in words: "monster: 3 x troll (shape 500, frame 0),
// party near, within 5 tiles, 100%, once".
std::string EggSummary(const WorldThings& world_things, const Egg& egg);

// What a person carries at the top of their inventory: "a key, 5 gold coins".
std::string CarriedBy(const WorldThings& world_things, std::size_t person);

// What a key opens or a lock needs: "opens a door at 1034,567; ...",
// "needs a key carried by Dupre (person 4)", or "" for neither; a door's
// state first ("locked, needs ..."); a key ring with the locks of its keys;
// a lock whose key is on the ring says so. At most kMostLinksTold are
// named, then how many more.
constexpr int kMostLinksTold = 6;
std::string KeysAndLocks(const WorldThings& world_things, const Thing& thing);

// The indices of the keys that open a lock, or the locks a key opens.
const std::vector<int>& MatchingKeysOrLocks(const WorldThings& world_things, const Thing& thing);

}  // namespace world
