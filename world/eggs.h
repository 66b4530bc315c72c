// Eggs: the hidden objects (shape class 7) that make something happen when
// the party comes near, as their 12- and 14-byte U7IREG bodies hold them:
//   bytes 4-5  bits 0-3 the kind, 4-6 the criteria, 7 night only, 8 once,
//              9 hatched, 10-14 the trigger distance, 15 auto-reset;
//   byte 6     the probability, 1 to 100;
//   bytes 7-8  data 1 (its low byte is the egg's quality);
//   bytes 10-11 data 2; bytes 12-13 data 3 (14-byte bodies, Exult's).
// What each kind does with its data: a monster egg makes (data 1 bits 2-7)
// of shape data 2 bits 0-9, frame bits 10-15 (or shape data 3, frame data 2
// low byte, when data 3 is set); a teleport egg sends the party to the path
// egg numbered by its quality, or with quality 255 to the tile (data 2 low
// byte, high byte) of superchunk data 1 high byte at lift data 3; an
// intermap egg does that on map data 1 low byte; a usecode egg calls
// function data 2 (or the one its text entry names); a path egg is a point
// numbered by its quality.
#pragma once

#include <string>

#include "world/ireg.h"

namespace world {

enum class EggKind {
  kNone = 0,  // a 6- or 10-byte egg, or kind 0: nothing known
  kMonster = 1,
  kJukebox = 2,
  kSoundEffect = 3,
  kVoice = 4,
  kUsecode = 5,
  kMissile = 6,
  kTeleport = 7,
  kWeather = 8,
  kPath = 9,
  kButton = 10,
  kIntermap = 11,
};

struct Egg {
  EggKind kind = EggKind::kNone;
  int criteria = 0;  // see EggCriteriaName
  int probability = 0;
  int distance_tiles = 0;
  bool night_only = false;
  bool once = false;
  bool hatched = false;
  bool auto_reset = false;
  int data1 = 0, data2 = 0, data3 = 0;
  // What it does, by kind (-1 where the kind has none):
  int monster_shape = -1, monster_frame = -1, monster_count = -1;  // kMonster
  int target_x = -1, target_y = -1, target_lift = -1;  // kTeleport, kIntermap: a tile ...
  int target_egg = -1;                                 // ... or the path egg of this number
  int target_map = -1;                                 // kIntermap
  int function = -1;                                   // kUsecode
  std::string function_name;                           // kUsecode, Exult's text entry
  int path_number = -1;                                // kPath
};

// The egg of an object whose shape is of class 7.
Egg DecodeEgg(const GameObject& object);

// "monster", "teleport" ... ("egg" for kNone).
const char* EggKindName(EggKind kind);
// "party near", "avatar footpad" ...
const char* EggCriteriaName(int criteria);

}  // namespace world
