#include "world/ireg.h"

#include <cstring>

#include "platform/little_endian.h"
#include "world/game_folder.h"

namespace {

constexpr int kEndOfContainer = 1;  // 0 ends one too
constexpr int kSlotEntry = 2;
constexpr int kWholeLiftEscape = 253;
constexpr int kWideShapeEscape = 254;
constexpr int kSpecialEntry = 255;
constexpr int kSpecialEndMark = 2;
constexpr int kSpecialText = 4;
constexpr int kEggShapeClass = 7;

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
  return whole ? ((byte >> 4) | (byte & 15) << 4) : byte >> 4;
}

}  // namespace

bool ReadGameObjectList(const std::uint8_t* bytes, std::size_t size_bytes, std::size_t* at,
                        int open_containers, int container_of_top,
                        const std::vector<ShapeInfo>& infos, std::vector<GameObject>* objects,
                        std::string* error) {
  // The open containers, innermost last; containers of the list's own holder
  // stand below it as container_of_top.
  std::vector<int> open(static_cast<std::size_t>(open_containers), container_of_top);
  const int first_depth = open_containers;
  int last = -1;  // the object a special entry is about
  std::size_t p = *at;
  while (p < size_bytes) {
    const std::size_t start = p;
    int length = bytes[p++];
    if (length == 0 || length == kEndOfContainer) {
      if (open.empty())
        continue;
      open.pop_back();
      if (first_depth > 0 && open.empty()) {
        *at = p;
        return true;
      }
      continue;
    }
    if (length == kSlotEntry) {
      if (p + 2 > size_bytes)
        return Fail(error, "has a slot entry at byte %zu cut short", start);
      p += 2;
      continue;
    }
    if (length == kSpecialEntry) {
      if (p >= size_bytes)
        return Fail(error, "has a special entry at byte %zu cut short", start);
      const int type = bytes[p++];
      if (type == kSpecialEndMark)
        continue;
      if (p + 2 > size_bytes)
        return Fail(error, "has a special entry at byte %zu cut short", start);
      const std::size_t data_bytes = LoadLE16(bytes + p);
      p += 2;
      if (p + data_bytes > size_bytes) {
        return Fail(error, "has a special entry of %zu bytes at byte %zu, past its end (%zu bytes)",
                    data_bytes, start, size_bytes);
      }
      if (type == kSpecialText && last >= 0) {
        const char* text = reinterpret_cast<const char*>(bytes + p);
        const void* nul = std::memchr(text, 0, data_bytes);
        (*objects)[static_cast<std::size_t>(last)].text.assign(
            text, nul != nullptr ? static_cast<const char*>(nul) - text : data_bytes);
      }
      p += data_bytes;
      continue;
    }
    bool wide_shape = false, whole_lift = false;
    if (length == kWholeLiftEscape || length == kWideShapeEscape) {
      wide_shape = length == kWideShapeEscape;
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
    object.x = entry[0];
    object.y = entry[1];
    object.body_bytes = body_bytes;
    if (wide_shape) {
      object.shape = entry[2] | entry[3] << 8;
      object.frame = entry[4];
      object.body[0] = entry[0];
      object.body[1] = entry[1];
      std::memcpy(object.body.data() + 4, entry + 5, static_cast<std::size_t>(body_bytes - 4));
    } else {
      object.shape = entry[2] | (entry[3] & 3) << 8;
      object.frame = entry[3] >> 2;
      std::memcpy(object.body.data(), entry, static_cast<std::size_t>(body_bytes));
    }
    const std::uint8_t* b = object.body.data();
    const int shape_class = ShapeClassOf(object.shape, infos);
    const bool egg = shape_class == kEggShapeClass;
    bool holds_contents = false;
    if (body_bytes <= 10) {
      object.lift = LiftOf(b[4], whole_lift);
      object.quality = b[5];
    } else {
      object.lift = LiftOf(b[body_bytes == 13 && !egg ? 10 : 9], whole_lift);
      object.quality = b[7];
      holds_contents = !egg && (body_bytes == 12 || body_bytes == 13) &&
                       shape_class != kVirtueStoneShapeClass && (b[4] != 0 || b[5] != 0);
    }
    object.container = open.empty() ? -1 : open.back();
    object.depth = static_cast<int>(open.size()) - first_depth;
    objects->push_back(std::move(object));
    last = static_cast<int>(objects->size()) - 1;
    if (holds_contents)
      open.push_back(last);
  }
  if (open.size() > 0) {
    if (first_depth > 0 && open.size() == static_cast<std::size_t>(first_depth)) {
      return Fail(error, "ends inside the list that begins at byte %zu, which has no end mark",
                  *at);
    }
    const GameObject& innermost = (*objects)[static_cast<std::size_t>(open.back())];
    return Fail(error,
                "ends inside a container (shape %d at %d, %d), whose contents have no end mark",
                innermost.shape, innermost.x, innermost.y);
  }
  *at = p;
  return true;
}

bool ReadGameObjectFile(const std::uint8_t* bytes, std::size_t size_bytes,
                        const std::vector<ShapeInfo>& infos, std::vector<GameObject>* objects,
                        std::string* error) {
  std::size_t at = 0;
  return ReadGameObjectList(bytes, size_bytes, &at, 0, -1, infos, objects, error);
}

int GameObjectQuantity(const GameObject& object, const std::vector<ShapeInfo>& infos) {
  return ShapeClassOf(object.shape, infos) == kQuantityShapeClass ? object.quality & 0x7F : 1;
}
