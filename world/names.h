// The names of things as the game words them, from STATIC/TEXT.FLX: a Flex
// whose entry n is the name of shape n, ended by a zero byte (or by the
// entry's end, or after kLongestNameBytes: entries may share their bytes, and
// no name of the game is near as long). A name of the form "prefix/base/singular/plural" (the
// article and the endings) is worded "a gold coin" for one and "12 gold
// coins" for more; a name without slashes stands as it is, with the count
// before it for more than one. Only the first kShapeCount entries name
// shapes: those after them are other texts of the game.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace world {

constexpr std::size_t kLongestNameBytes = 255;

struct NameForms {
  std::string singular;  // with its article: "a gold coin"
  std::string plural;    // without the count: "gold coins"
};

// The shape names of TEXT.FLX, by shape number ("" where an entry is empty).
// False with a sentence that follows the file's name.
bool ReadShapeNames(const std::uint8_t* bytes, std::size_t size_bytes,
                    std::vector<std::string>* names, std::string* error);

// Entries first to first + count - 1 of TEXT.FLX as texts, as many of them
// as it has ("" where an entry is empty).
bool ReadTexts(const std::uint8_t* bytes, std::size_t size_bytes, std::size_t first,
               std::size_t count, std::vector<std::string>* texts, std::string* error);

// The forms of a name as stored. A name with slashes that lacks some of its
// four parts keeps the parts it has, the missing ones empty.
NameForms NameFormsOf(const std::string& stored);

// One thing, or quantity of them, of a name of these forms.
std::string WordedName(const NameForms& forms, int quantity);

// What the game calls quantity things of shape: "shape N" when it has no name.
std::string ObjectName(const std::vector<std::string>& names, int shape, int quantity);

}  // namespace world
