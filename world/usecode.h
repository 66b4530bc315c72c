// USECODE, the game's compiled scripts: functions one after another, each a
// 16-bit id and 16-bit length (Exult's extended forms: 0xFFFF then a 16-bit
// id, or 0xFFFE then a 32-bit id, each with a 32-bit length), then its body:
// the length of its data (16 bits, 32 in the extended forms), the data (NUL-
// ended strings), the counts of its arguments and locals, its externals
// (16-bit function ids) and its code. Exult's compiler may write a symbol
// table first (0xFFFFFFFF, "UCSY"), which also says which function a shape
// past 1,023 runs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

namespace world {

struct UsecodeFunction {
  std::uint32_t id = 0;
  bool extended = false;  // a 32-bit data length
  // Where its body lies in Usecode::bytes.
  std::size_t body_offset = 0;
  std::size_t body_size = 0;
};

// A class the symbol table declares: its methods' functions, in order, and
// the count of variables an object of it holds.
struct UsecodeClass {
  std::vector<std::uint32_t> methods;
  int variables = 0;
};

struct Usecode {
  std::vector<std::uint8_t> bytes;
  std::vector<UsecodeFunction> functions;  // in the file's order
  // The function of each id: the last one the file holds, as the game takes it.
  std::unordered_map<std::uint32_t, std::size_t> by_id;
  bool has_symbol_table = false;
  std::map<int, std::uint32_t> shape_functions;  // the symbol table's, by shape
  // Each function the symbol table names: whether it is a shape's or an
  // object's (see IsObjectFunction).
  std::unordered_map<std::uint32_t, bool> table_object_functions;
  std::vector<UsecodeClass> classes;  // the symbol table's, by number
  // Of each function a later file replaced, the one it replaced, which the
  // new one may still call.
  std::unordered_map<std::uint32_t, std::size_t> originals;
};

// A function's body split into its parts; offsets in Usecode::bytes.
struct FunctionLayout {
  std::size_t data_offset = 0;
  std::size_t data_size = 0;
  int arguments = 0;
  int locals = 0;
  std::vector<std::uint16_t> externals;
  std::size_t code_offset = 0;
  std::size_t code_size = 0;
};

// Takes bytes (the file's whole contents). False with a sentence when they do
// not hold whole functions or a symbol table that can be read.
bool ReadUsecode(std::vector<std::uint8_t> bytes, Usecode* usecode, std::string* error);

// Adds the functions of another file (a patch folder's USECODE) over those
// read: a function of the same id takes the new file's place (the one it
// replaces stays its original), and the new file's symbol table, if it has
// one, replaces the old, as the game takes them. False with a sentence,
// leaving usecode as it was.
bool AddUsecode(std::vector<std::uint8_t> bytes, Usecode* usecode, std::string* error);

// The function a shape runs: its own number below 1,024; past it the symbol
// table's, or without a table 0x1000 + (shape - 1,024) as Exult numbers them.
// -1 when the table names none.
long ShapeFunctionId(const Usecode& usecode, int shape);

const UsecodeFunction* FindUsecodeFunction(const Usecode& usecode, std::uint32_t id);
// The function that the one of this id replaced; null when it replaced none.
const UsecodeFunction* FindOriginalUsecodeFunction(const Usecode& usecode, std::uint32_t id);

// A shape's or an object's function declares the item it runs for as an
// argument that its callers do not push. Which they are: the symbol table's
// kind, else (no table, or a function it does not name) an id below 0x800.
bool IsObjectFunction(const Usecode& usecode, std::uint32_t id);

// False with a sentence when the parts do not fit within the body.
bool ReadFunctionLayout(const Usecode& usecode, const UsecodeFunction& function,
                        FunctionLayout* layout, std::string* why);

}  // namespace world
