/*
 * Turns the body bytes of an egg object into an Egg, and gives the words for its kind and
 * criteria. DecodeEgg splits the packed word at byte 4, reads the probability and the data words,
 * then lets the kind choose which fields the data fills. Fields of other kinds keep their -1.
 */
#include "world/eggs.h"

using base::kSuperchunksAcross;
using base::kSuperchunkTiles;

namespace world {

namespace {

// Ultima VII's teleport egg of this shape and frame is a path egg.
constexpr int kPathLikeShape = 275;
constexpr int kPathLikeFrame = 6;

int Word(const GameObject& object, int at) {
  return object.body[static_cast<std::size_t>(at)] | object.body[static_cast<std::size_t>(at) + 1]
                                                         << 8;
}

}  // namespace

Egg DecodeEgg(const GameObject& object) {
  Egg egg;
  // Keeps the reads below, up to byte 11, inside the body; a shorter one gives the defaults.
  if (object.body_bytes < 12)
    return egg;
  // For example 0x8C27 is kind 7, criteria 2, distance 3, auto-reset.
  const int type = Word(object, 4);
  egg.kind = static_cast<EggKind>(type & 15);
  // Kinds 12 to 15 have no enumerator, and would index past the names in EggKindName.
  if (type % 16 > static_cast<int>(EggKind::kIntermap))
    egg.kind = EggKind::kNone;
  // Must come before the switch, so that the quality becomes path_number and not target_egg.
  if (egg.kind == EggKind::kTeleport && object.shape == kPathLikeShape &&
      object.frame == kPathLikeFrame)
    egg.kind = EggKind::kPath;
  egg.criteria = (type >> 4) & 7;
  egg.night_only = (type >> 7) & 1;
  egg.once = (type >> 8) & 1;
  egg.hatched = (type >> 9) & 1;
  egg.distance_tiles = (type >> 10) & 31;
  egg.auto_reset = (type >> 15) & 1;
  // The game takes a party-near egg that resets for an avatar-near one.
  constexpr int kPartyNear = 1, kAvatarNear = 2;
  if (egg.criteria == kPartyNear && egg.auto_reset)
    egg.criteria = kAvatarNear;
  egg.probability = object.body[6];
  egg.data1 = Word(object, 7);
  egg.data2 = Word(object, 10);
  egg.data3 = object.body_bytes >= 14 ? Word(object, 12) : 0;
  const int quality = egg.data1 & 0xFF;
  switch (egg.kind) {
    case EggKind::kMonster:
      egg.monster_count = (egg.data1 & 0xFF) >> 2;
      // Without data 3, data 2 of 0x0A05 is shape 517, frame 2.
      egg.monster_shape = egg.data3 > 0 ? egg.data3 : egg.data2 & 1023;
      egg.monster_frame = egg.data3 > 0 ? egg.data2 & 0xFF : egg.data2 >> 10;
      break;
    case EggKind::kTeleport:
    case EggKind::kIntermap: {
      const int superchunk = egg.data1 >> 8;
      if (egg.kind == EggKind::kIntermap)
        egg.target_map = quality;
      // An intermap egg's quality is its map, so 255 means nothing special there.
      if (egg.kind == EggKind::kTeleport && quality != 255) {
        egg.target_egg = quality;
        break;
      }
      // Superchunks are numbered row by row: with 12 across, 0x1a is column 2, row 2.
      egg.target_x = superchunk % kSuperchunksAcross * kSuperchunkTiles + (egg.data2 & 0xFF);
      egg.target_y = superchunk / kSuperchunksAcross * kSuperchunkTiles + (egg.data2 >> 8);
      egg.target_lift = egg.data3 & 0xFF;
      break;
    }
    case EggKind::kUsecode:
      egg.function = egg.data2;
      egg.function_name = object.text;
      break;
    case EggKind::kPath:
      egg.path_number = quality;
      break;
    default:
      break;
  }
  return egg;
}

// The names must stay in the order of EggKind's values, which index them.
const char* EggKindName(EggKind kind) {
  static const char* const kNames[] = {"egg",     "monster", "jukebox", "sound effect",
                                       "voice",   "usecode", "missile", "teleport",
                                       "weather", "path",    "button",  "intermap"};
  return kNames[static_cast<int>(kind)];
}

const char* EggCriteriaName(int criteria) {
  static const char* const kNames[] = {"cached in",    "party near",     "avatar near",
                                       "avatar far",   "avatar footpad", "party footpad",
                                       "something on", "external"};
  return kNames[criteria & 7];
}

}  // namespace world
