/*
 * Cuts zero-ended texts out of a Flex archive and words them for a count. ReadTexts fills a list
 * by entry number, and ReadShapeNames asks it for the part that names shapes. ObjectName looks a
 * shape up in such a list, splits the stored form with NameFormsOf and lets WordedName choose
 * singular or plural.
 */
#include "world/names.h"

#include <algorithm>
#include <cstring>

#include "world/files/formats.h"
#include "world/readers.h"

namespace world {

bool ReadTexts(const std::uint8_t* bytes, std::size_t size_bytes, std::size_t first,
               std::size_t count, std::vector<std::string>* texts, std::string* error) {
  std::vector<FlexEntry> entries;
  if (!ReadFlexEntries(bytes, size_bytes, &entries, error))
    return false;
  // A first past the last entry makes end smaller than first: the list comes out empty and the
  // loop does not run, which is no error.
  const std::size_t end = std::min(entries.size(), first + count);
  texts->assign(end > first ? end - first : 0, std::string());
  for (std::size_t n = first; n < end; ++n) {
    const char* text = reinterpret_cast<const char*>(bytes + entries[n].offset);
    const std::size_t room = std::min<std::size_t>(entries[n].size, kLongestNameBytes);
    const void* stop = std::memchr(text, 0, room);
    (*texts)[n - first].assign(text, stop != nullptr ? static_cast<const char*>(stop) - text
                                                     : static_cast<std::ptrdiff_t>(room));
  }
  return true;
}

bool ReadShapeNames(const std::uint8_t* bytes, std::size_t size_bytes,
                    std::vector<std::string>* names, std::string* error) {
  return ReadTexts(bytes, size_bytes, 0, kShapeCount, names, error);
}

NameForms NameFormsOf(const std::string& stored) {
  if (stored.find('/') == std::string::npos)
    return {stored, stored};
  // For "a/gold coin//s" the parts are "a", "gold coin", "" and "s", giving "a gold coin" and
  // "gold coins".
  std::string parts[4];
  std::size_t part = 0;
  for (const char c : stored) {
    // Slashes after the third stay as characters of the last part, so part never leaves the array.
    if (c == '/' && part < 3)
      ++part;
    else
      parts[part] += c;
  }
  const std::string& prefix = parts[0];
  return {(prefix.empty() ? "" : prefix + " ") + parts[1] + parts[2], parts[1] + parts[3]};
}

std::string ObjectName(const std::vector<std::string>& names, int shape, int quantity) {
  const bool named = shape >= 0 && static_cast<std::size_t>(shape) < names.size() &&
                     !names[static_cast<std::size_t>(shape)].empty();
  if (!named)
    return "shape " + std::to_string(shape);
  return WordedName(NameFormsOf(names[static_cast<std::size_t>(shape)]), quantity);
}

std::string WordedName(const NameForms& forms, int quantity) {
  // Zero and negative quantities take the singular, without a number.
  return quantity > 1 ? std::to_string(quantity) + " " + forms.plural : forms.singular;
}

}  // namespace world
