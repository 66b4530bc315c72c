// The game's movable objects as U7IREGnn and NPC.DAT hold them: every entry
// of every kind that the game and Exult write, read into one flat list in
// file order in which each object names its container.
//
// An entry is a length byte and that many bytes of body:
//   0 or 1         ends the innermost open container (passed over outside one);
//   2, then 2 bytes the slot of the next object in its container;
//   255, type ...  a special entry about the object before it: a type, a
//                  16-bit length and that many bytes; of the types (1 a saved
//                  script, 3 attributes, 4 a text: a usecode egg's function,
//                  and any other) only the text is kept (NPC.DAT's scheduled
//                  usecode, which world/npcs.h reads, also has a bare 255, 2);
//   253, length    an object whose lift byte is whole (lift above 15);
//   254, length    an object with a 16-bit shape and an 8-bit frame in bytes
//                  2 to 4, its other bytes one place later than usual;
//   6, 10, 12, 13, 14 or 18 an object (other lengths are passed over whole).
// Bytes 0 and 1 of a body are x and y: within the superchunk (chunk in the
// high nibble, tile in the low one), or inside a container its place there.
// Bytes 2 and 3 hold the shape (10 bits) and frame (6 bits). The lift is the
// high nibble of byte 4 (6 and 10 bytes), byte 10 (13 bytes) or byte 9 (the
// rest); the quality is byte 5 (6 and 10 bytes) or byte 7. A 12- or 13-byte
// object whose bytes 4 and 5 are not both 0 has its contents after it; an
// egg (shape class 7) never does.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "world/files/formats.h"

namespace world {

constexpr std::size_t kIregBodyMost = 18;

struct GameObject {
  int shape = 0;
  int frame = 0;
  int lift = 0;
  int x = 0;  // tile within the superchunk, 0 to 255 (chunk x 16 + tile); in a container its place
  int y = 0;
  int quality = 0;     // the byte as stored (MeaningOfQuality says what it means)
  int container = -1;  // index of the object that holds it in the same list, -1 for none
  int depth = 0;       // containers around it within the list (its holder not counted)
  int body_bytes = 6;  // 6, 10, 12, 13, 14 or 18 (after an Exult shape escape, one less)
  // The body with Exult's wide shape and frame taken out: bytes 4 on are
  // where the game's own layout has them.
  std::array<std::uint8_t, kIregBodyMost> body{};
  std::string text;  // a special text entry after it: a usecode egg's function name
};

// Hands each object of a list of entries from bytes[*at] to take, in file
// order: a whole U7IREG file when open_containers is 0 (it must end outside
// any container), or an NPC's inventory when it is 1 (it ends at the end mark
// that closes the NPC, and *at is left after it). An object's container is
// its index counted from the list's first object (-1 at the top of the
// list). infos gives the shape classes (a shape past them has the
// defaults). False with a sentence that follows the file's name, naming the
// byte; the objects handed over until then stand.
using GameObjectTaker = std::function<void(GameObject&& object)>;
bool VisitGameObjectList(const std::uint8_t* bytes, std::size_t size_bytes, std::size_t* at,
                         int open_containers, const std::vector<ShapeInfo>& infos,
                         const GameObjectTaker& take, std::string* error);

// The same, the objects appended to objects (which should start empty, for
// the container indices to count from its start).
bool ReadGameObjectList(const std::uint8_t* bytes, std::size_t size_bytes, std::size_t* at,
                        int open_containers, const std::vector<ShapeInfo>& infos,
                        std::vector<GameObject>* objects, std::string* error);

// Reads a whole U7IREGnn file.
bool ReadGameObjectFile(const std::uint8_t* bytes, std::size_t size_bytes,
                        const std::vector<ShapeInfo>& infos, std::vector<GameObject>* objects,
                        std::string* error);

// What an object's quality byte means for its shape's class, as the game
// reads it: of a quantity shape (class 3) its low 7 bits are the count (0
// counting as 1) and, in a 6- or 10-byte body, bit 7 says it is okay to
// take; of a shape whose byte is flags (quality flags, class 5) bit 0 says
// invisible and bit 3 okay to take; a spell book (8) and a barge (9) have no
// quality; every other class keeps the byte as its quality (keys and locks
// among them).
struct QualityMeaning {
  int quality = -1;   // -1: none
  int quantity = -1;  // of a quantity shape, else -1
  bool okay_to_take = false;
  bool invisible = false;
};
QualityMeaning MeaningOfQuality(const GameObject& object, const std::vector<ShapeInfo>& infos);

// The count of a quantity shape, else 1.
int GameObjectQuantity(const GameObject& object, const std::vector<ShapeInfo>& infos);

}  // namespace world
