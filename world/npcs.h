// The people of the game (NPC.DAT) and Exult's monsters of a saved game
// (MONSNPCS.DAT).
//
// NPC.DAT: two 16-bit counts (the people with usecode, then the rest), then
// each person, number 0 (the Avatar) first: a record of 117 bytes,
//   0, 1     x and y within the superchunk (chunk high nibble, tile low);
//   2-3      shape (bits 0-9) and frame (10-15);
//   4-5      bit 0 an inventory follows (in a new game: any bit), bit 1
//            scheduled usecode entries follow it, bit 3 a usecode function
//            name (16 bit shapes from byte 64 are kept only in saves);
//   6        superchunk; 7 the map (saves only);
//   8-9      the lift in the high 4 bits;
//   10       health (signed);
//   14-15    0 for a person who is not in the game;
//   16-17    bit 7 asleep, 11 in the party, 15 dead (saves only);
//   18       strength: bits 0-5 in Ultima VII (6-7 the Avatar's skin), bits
//            0-4 in Serpent Isle (5-6 the skin, 7 frozen);
//   20       bit 5 read, 6 in the tournament, 7 polymorphed;
//   21       bit 7 in Petra's body (Serpent Isle);
//   22       the activity now;
//   28       bit 0 met, 1 no spell casting, 2 a zombie (the Avatar always met
//            in the game's own files);
//   64-65    Exult's 16-bit shape (saves only, 0 for none);
//   78       after it, in saves with the function name, 1 length byte and
//            the name, and the rest of the record one place later for each;
//   101-116  the name, zero-padded;
// then, when it has one, the inventory as U7IREG entries ended by an end
// mark, and its scheduled usecode: 255 entries ended by 255, 2.
// MONSNPCS.DAT: a 16-bit count, then monsters in the same layout.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "world/ireg.h"

namespace world {

struct Person {
  int number = -1;  // in NPC.DAT; -1 for a monster of MONSNPCS.DAT
  std::string name;
  int shape = 0;
  int frame = 0;
  int x = 0;  // world tile, 0 to 3,071
  int y = 0;
  int lift = 0;
  int map = 0;
  int health = 0;
  int activity = 0;  // its schedule's activity now (world/schedules.h names them)
  bool unused = false;
  bool dead = false;
  bool in_party = false;
  bool asleep = false;
  int strength = 0;
  bool met = false;
  bool zombie = false;
  bool petra = false;
  bool polymorphed = false;
  bool tournament = false;
  bool read = false;
  bool frozen = false;  // Serpent Isle
  bool no_spell_casting = false;
  std::vector<GameObject> inventory;  // containers' indices within this list
};

// NPC.DAT. new_game: the file of INITGAME.DAT, whose flags the game sets only
// once it runs (some bits are left unread, as the game does); serpent_isle:
// of Serpent Isle, whose strength byte holds more. A person other than the
// Avatar whose health is below a third of their strength, negated, is dead,
// as the game has it. False with a sentence that follows the file's name,
// naming the person.
bool ReadPeopleFile(const std::uint8_t* bytes, std::size_t size_bytes, bool new_game,
                    const std::vector<ShapeInfo>& infos, std::vector<Person>* people,
                    std::string* error, bool serpent_isle = false);

// MONSNPCS.DAT.
bool ReadMonstersFile(const std::uint8_t* bytes, std::size_t size_bytes,
                      const std::vector<ShapeInfo>& infos, std::vector<Person>* monsters,
                      std::string* error, bool serpent_isle = false);

}  // namespace world
