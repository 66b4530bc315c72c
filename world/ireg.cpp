#include "world/ireg.h"

#include <cstring>

#include "platform/little_endian.h"
#include "world/files/game_folder.h"

using base::Fail;

namespace world {

namespace {

// A shape past the table gets class 0; a negative one does too, as the cast makes it huge.
int ShapeClassOf(int shape, const std::vector<ShapeInfo>& infos) {
  return static_cast<std::size_t>(shape) < infos.size()
             ? infos[static_cast<std::size_t>(shape)].shape_class
             : 0;
}

bool IsObjectLength(int length) {
  return length == 6 || length == 10 || length == 12 || length == 13 || length == 14 ||
         length == 18;
}

// The lift byte: its high nibble, or the whole byte with its nibbles swapped
// after the escape that widens it.
int LiftOf(std::uint8_t byte, bool whole) {
  // Byte 0x25 gives lift 2 by its high nibble, or 0x52 = 82 when whole.
  return whole ? ((byte >> 4) | (byte & 15) << 4) : byte >> 4;
}

// Reads the special entry whose marker is at start (*p past it) and moves
// *p past it; a text for pending, when there is one, becomes its text.
bool ReadSpecialEntry(const std::uint8_t* bytes, std::size_t size_bytes, std::size_t start,
                      std::size_t* p, GameObject* pending, std::string* error) {
  if (*p >= size_bytes)
    return Fail(error, "has a special entry at byte %zu cut short", start);
  const int type = bytes[(*p)++];
  if (*p + 2 > size_bytes)
    return Fail(error, "has a special entry at byte %zu cut short", start);
  const std::size_t data_bytes = LoadLE16(bytes + *p);
  *p += 2;
  if (*p + data_bytes > size_bytes) {
    return Fail(error, "has a special entry of %zu bytes at byte %zu, past its end (%zu bytes)",
                data_bytes, start, size_bytes);
  }
  if (type == kIregSpecialText && pending != nullptr) {
    const char* text = reinterpret_cast<const char*>(bytes + *p);
    const void* nul = std::memchr(text, 0, data_bytes);
    pending->text.assign(text, nul != nullptr ? static_cast<const char*>(nul) - text
                                              : static_cast<std::ptrdiff_t>(data_bytes));
  }
  *p += data_bytes;
  return true;
}

// Fills *object's place, shape, lift, quality and body from an entry of
// body_bytes (one more with wide_shape); answers whether it is a container
// whose contents follow it.
bool DecodeObjectEntry(const std::uint8_t* entry, int body_bytes, bool wide_shape, bool whole_lift,
                       const std::vector<ShapeInfo>& infos, GameObject* object) {
  object->x = entry[0];
  object->y = entry[1];
  object->body_bytes = body_bytes;
  if (wide_shape) {
    object->shape = entry[2] | entry[3] << 8;
    object->frame = entry[4];
    object->body[0] = entry[0];
    object->body[1] = entry[1];
    std::memcpy(object->body.data() + 4, entry + 5, static_cast<std::size_t>(body_bytes - 4));
  } else {
    object->shape = RecordShape(LoadLE16(entry + 2));
    object->frame = RecordFrame(LoadLE16(entry + 2));
    std::memcpy(object->body.data(), entry, static_cast<std::size_t>(body_bytes));
  }
  const std::uint8_t* b = object->body.data();
  const int shape_class = ShapeClassOf(object->shape, infos);
  const bool egg = shape_class == kHiddenShapeClass;
  if (body_bytes <= 10) {
    object->lift = LiftOf(b[4], whole_lift);
    object->quality = b[5];
    return false;
  }
  object->lift = LiftOf(b[body_bytes == 13 && !egg ? 10 : 9], whole_lift);
  object->quality = b[7];
  return !egg && (body_bytes == 12 || body_bytes == 13) && shape_class != kVirtueStoneShapeClass &&
         (b[4] != 0 || b[5] != 0);
}

// A container whose contents follow it in the list.
struct OpenContainer {
  int index, shape, x, y;
};

// The list that begins at byte list_start ended with containers still open:
// the first first_depth of them its holder's, the list's own end mark missing.
bool FailUnclosed(const std::vector<OpenContainer>& open, std::size_t first_depth,
                  std::size_t list_start, std::string* error) {
  if (first_depth > 0 && open.size() == first_depth) {
    return Fail(error, "ends inside the list that begins at byte %zu, which has no end mark",
                list_start);
  }
  return Fail(error,
              "ends inside a container (shape %d at %d, %d), whose contents have no end mark",
              open.back().shape, open.back().x, open.back().y);
}

}  // namespace

bool VisitGameObjectList(const std::uint8_t* bytes, std::size_t size_bytes, std::size_t* at,
                         int open_containers, const std::vector<ShapeInfo>& infos,
                         const GameObjectTaker& take, std::string* error) {
  // The open containers, innermost last; those of the list's own holder
  // (open_containers of them) have no index in the list.
  std::vector<OpenContainer> open(static_cast<std::size_t>(open_containers),
                                  OpenContainer{-1, 0, 0, 0});
  const std::size_t first_depth = open.size();
  // The last object read waits for the special entries that follow it.
  GameObject pending;
  bool has_pending = false;
  int count = 0;
  const auto hand_over = [&]() {
    if (has_pending)
      take(std::move(pending));
    has_pending = false;
  };
  std::size_t p = *at;
  while (p < size_bytes) {
    const std::size_t start = p;
    int length = bytes[p++];
    if (length == kIregSpecialEntry) {
      if (!ReadSpecialEntry(bytes, size_bytes, start, &p, has_pending ? &pending : nullptr, error))
        return false;
      continue;
    }
    hand_over();
    if (length == kIregEndMark || length == kIregContentsEnd) {
      if (open.empty())
        continue;
      open.pop_back();
      if (first_depth > 0 && open.empty()) {
        *at = p;
        return true;
      }
      continue;
    }
    if (length == kIregSlotEntry) {
      if (p + 2 > size_bytes)
        return Fail(error, "has a slot entry at byte %zu cut short", start);
      p += 2;
      continue;
    }
    bool wide_shape = false, whole_lift = false;
    if (length == kIregLiftEscape || length == kIregShapeEscape) {
      wide_shape = length == kIregShapeEscape;
      whole_lift = true;
      if (p >= size_bytes)
        return Fail(error, "has an escape at byte %zu without the entry it begins", start);
      length = bytes[p++];
    }
    if (p + static_cast<std::size_t>(length) > size_bytes) {
      return Fail(error, "has a %d-byte record at byte %zu, past its end (%zu bytes)", length,
                  start, size_bytes);
    }
    const std::uint8_t* entry = bytes + p;
    p += static_cast<std::size_t>(length);
    const int body_bytes = length - (wide_shape ? 1 : 0);
    if (!IsObjectLength(body_bytes))
      continue;  // not an object that the game knows: passed over whole, as it does
    GameObject object;
    const bool holds_contents =
        DecodeObjectEntry(entry, body_bytes, wide_shape, whole_lift, infos, &object);
    object.container = open.empty() ? -1 : open.back().index;
    object.depth = static_cast<int>(open.size() - first_depth);
    if (holds_contents)
      open.push_back(OpenContainer{count, object.shape, object.x, object.y});
    ++count;
    pending = std::move(object);
    has_pending = true;
  }
  hand_over();
  if (open.size() > 0)
    return FailUnclosed(open, first_depth, *at, error);
  *at = p;
  return true;
}

bool ReadGameObjectList(const std::uint8_t* bytes, std::size_t size_bytes, std::size_t* at,
                        int open_containers, const std::vector<ShapeInfo>& infos,
                        std::vector<GameObject>* objects, std::string* error) {
  return VisitGameObjectList(
      bytes, size_bytes, at, open_containers, infos,
      [&](GameObject&& object) { objects->push_back(std::move(object)); }, error);
}

bool ReadGameObjectFile(const std::uint8_t* bytes, std::size_t size_bytes,
                        const std::vector<ShapeInfo>& infos, std::vector<GameObject>* objects,
                        std::string* error) {
  std::size_t at = 0;
  return ReadGameObjectList(bytes, size_bytes, &at, 0, infos, objects, error);
}

QualityMeaning MeaningOfQuality(const GameObject& object, const std::vector<ShapeInfo>& infos) {
  QualityMeaning meaning;
  const int byte = object.quality & 0xFF;
  switch (ShapeClassOf(object.shape, infos)) {
    case kQuantityShapeClass:
      meaning.quantity = (byte & 0x7F) != 0 ? byte & 0x7F : 1;
      meaning.okay_to_take = object.body_bytes <= 10 && (byte & 0x80) != 0;
      break;
    case kQualityFlagsShapeClass:
      meaning.invisible = (byte & 1) != 0;
      meaning.okay_to_take = (byte & 8) != 0;
      break;
    case kSpellbookShapeClass:
    case kBargeShapeClass:
      break;
    default:
      meaning.quality = byte;
  }
  return meaning;
}

int GameObjectQuantity(const GameObject& object, const std::vector<ShapeInfo>& infos) {
  const int quantity = MeaningOfQuality(object, infos).quantity;
  return quantity > 0 ? quantity : 1;
}

}  // namespace world
