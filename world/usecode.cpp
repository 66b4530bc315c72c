/*
 * Splits USECODE files into functions that can be looked up by id, and one function's body into
 * its data, externals and code. AddUsecode parses each file on its own through ReadUsecode, then
 * joins it to what earlier files gave, so the order of calls matters: a later file's function wins
 * over an earlier one of the same id. Functions hold offsets into the joined bytes, not copies,
 * and by_id and originals hold indices into functions. An optional symbol table at the front of a
 * file settles which function a high shape has and which functions belong to objects.
 */
#include "world/usecode.h"

#include <cstdio>
#include <utility>

namespace world {

namespace {

constexpr std::uint32_t kSymbolTableMagic = 0xFFFFFFFFu;
constexpr std::uint32_t kSymbolTableName = 0x55435359u;  // "UCSY", stored as "YSCU"
constexpr int kClassScope = 4;                           // Exult's kinds of symbol
constexpr int kShapeFunction = 6;
constexpr int kObjectFunction = 7;
constexpr int kDeepestScope = 8;  // classes hold methods, not further classes

// A cursor over bytes that never reads past their end.
struct Reader {
  const std::vector<std::uint8_t>& bytes;
  std::size_t at = 0;

  // Since at never passes the end, the subtraction cannot wrap; adding n to at instead could
  // overflow for a large n.
  bool Has(std::size_t n) const { return n <= bytes.size() - at; }
  // Little-endian, and unchecked: the caller asks Has for the bytes first.
  std::uint32_t Read(int n) {
    std::uint32_t value = 0;
    for (int i = 0; i < n; ++i)
      value |= static_cast<std::uint32_t>(bytes[at + static_cast<std::size_t>(i)]) << (8 * i);
    at += static_cast<std::size_t>(n);
    return value;
  }
};

// Reads one scope and, by recursion, the classes inside it. Only symbols at depth 0 are recorded,
// but nested ones must still be read in full, or the cursor would not stand at the next symbol. A
// huge count does no harm: each symbol takes at least 7 bytes, so the loop soon fails at the end
// of the file.
bool ReadScope(Reader* in, int depth, Usecode* usecode, std::string* error) {
  if (!in->Has(8)) {
    *error = "ends inside its symbol table";
    return false;
  }
  const std::uint32_t count = in->Read(4);
  in->Read(4);  // the table's version
  for (std::uint32_t i = 0; i < count; ++i) {
    std::size_t name_end = in->at;
    // The name is only stepped over; one of more than 256 bytes before its zero is refused.
    while (name_end < in->bytes.size() && in->bytes[name_end] != 0 && name_end - in->at < 256)
      ++name_end;
    if (name_end >= in->bytes.size() || in->bytes[name_end] != 0) {
      *error = "has a symbol table whose symbol " + std::to_string(i) + " has no ended name";
      return false;
    }
    in->at = name_end + 1;
    if (!in->Has(6)) {
      *error = "ends inside its symbol table";
      return false;
    }
    const int kind = static_cast<int>(in->Read(2));
    const std::uint32_t value = in->Read(4);
    if (depth == 0)
      usecode->table_object_functions[value] = kind == kShapeFunction || kind == kObjectFunction;
    if (kind == kClassScope) {
      // Bounds the recursion, so that a damaged file cannot exhaust the stack.
      if (depth >= kDeepestScope) {
        *error = "has a symbol table nested deeper than " + std::to_string(kDeepestScope);
        return false;
      }
      if (!ReadScope(in, depth + 1, usecode, error))
        return false;
      if (!in->Has(2)) {
        *error = "ends inside its symbol table";
        return false;
      }
      // A class's method list and variable count come after its nested scope, so they can be read
      // only once the recursion has returned.
      const std::size_t methods = in->Read(2);
      if (!in->Has(methods * 2 + 2)) {
        *error = "ends inside its symbol table";
        return false;
      }
      UsecodeClass a_class;
      for (std::size_t m = 0; m < methods; ++m)
        a_class.methods.push_back(in->Read(2));
      a_class.variables = static_cast<int>(in->Read(2));
      if (depth == 0)  // numbered in the order declared
        usecode->classes.push_back(std::move(a_class));
    } else if (kind == kShapeFunction) {
      if (!in->Has(4)) {
        *error = "ends inside its symbol table";
        return false;
      }
      const std::uint32_t shape = in->Read(4);
      // A shape number past 16 bits is passed over without an error.
      if (depth == 0 && shape <= 0xFFFFu)
        usecode->shape_functions[static_cast<int>(shape)] = value;
    }
  }
  return true;
}

}  // namespace

bool ReadUsecode(std::vector<std::uint8_t> bytes, Usecode* usecode, std::string* error) {
  Usecode read;
  read.bytes = std::move(bytes);
  Reader in{read.bytes};
  if (in.Has(8) && in.Read(4) == kSymbolTableMagic && in.Read(4) == kSymbolTableName) {
    read.has_symbol_table = true;
    if (!ReadScope(&in, 0, &read, error))
      return false;
  } else {
    // The test above may have moved the cursor by 4 or 8 bytes; without a symbol table the
    // functions start at byte 0.
    in.at = 0;
  }
  while (in.at < read.bytes.size()) {
    const std::size_t start = in.at;
    UsecodeFunction function;
    std::size_t length = 0;
    if (!in.Has(4)) {
      *error = "ends inside the header of a function at byte " + std::to_string(start);
      return false;
    }
    function.id = in.Read(2);
    // These two ids mark a longer header with a 32-bit length. For example, FF FF 50 01 10 00 00
    // 00 is function 0x150 with a body of 16 bytes; after FE FF the id takes 4 bytes too.
    if (function.id == 0xFFFE || function.id == 0xFFFF) {
      const bool wide_id = function.id == 0xFFFE;
      function.extended = true;
      if (!in.Has(wide_id ? 8 : 6)) {
        *error = "ends inside the header of a function at byte " + std::to_string(start);
        return false;
      }
      function.id = in.Read(wide_id ? 4 : 2);
      length = in.Read(4);
    } else {
      length = in.Read(2);
    }
    if (!in.Has(length)) {
      char id[16];
      std::snprintf(id, sizeof id, "0x%04x", static_cast<unsigned>(function.id));
      *error = "has a function (id " + std::string(id) + ") at byte " + std::to_string(start) +
               " longer than the file";
      return false;
    }
    function.body_offset = in.at;
    function.body_size = length;
    in.at += length;
    // The index is taken before the push, so it is that of the new function; of two with one id in
    // a file, the later is found.
    read.by_id[function.id] = read.functions.size();
    read.functions.push_back(function);
  }
  *usecode = std::move(read);
  return true;
}

bool AddUsecode(std::vector<std::uint8_t> bytes, Usecode* usecode, std::string* error) {
  Usecode more;
  // Parsed apart first, so a damaged file leaves usecode as it was.
  if (!ReadUsecode(std::move(bytes), &more, error))
    return false;
  const std::size_t shift = usecode->bytes.size();
  usecode->bytes.insert(usecode->bytes.end(), more.bytes.begin(), more.bytes.end());
  for (UsecodeFunction function : more.functions) {
    // Offsets counted from the file's start become offsets into the joined bytes: with 1000 bytes
    // already held, a body at 20 is now at 1020.
    function.body_offset += shift;
    const auto replaced = usecode->by_id.find(function.id);
    // A patch of a patch still reaches the first file's function.
    if (replaced != usecode->by_id.end() && usecode->originals.count(function.id) == 0)
      usecode->originals[function.id] = replaced->second;
    // If id 0x150 is at index 3 and two patches add it at 900 and 950, by_id ends at 950 while
    // originals stays at 3.
    usecode->by_id[function.id] = usecode->functions.size();
    usecode->functions.push_back(function);
  }
  // A newer table replaces the older one whole, without merging; a file that has none leaves the
  // older in force.
  if (more.has_symbol_table) {
    usecode->has_symbol_table = true;
    usecode->shape_functions = std::move(more.shape_functions);
    usecode->table_object_functions = std::move(more.table_object_functions);
    usecode->classes = std::move(more.classes);
  }
  return true;
}

long ShapeFunctionId(const Usecode& usecode, int shape) {
  if (shape < 0x400)
    return shape;
  // Without shape functions from a table, high shapes follow on from 0x1000: shape 0x401 has
  // function 0x1001. With them, a high shape not listed has none, told by -1.
  if (usecode.shape_functions.empty())
    return 0x1000 + (shape - 0x400);
  const auto found = usecode.shape_functions.find(shape);
  return found == usecode.shape_functions.end() ? -1 : static_cast<long>(found->second);
}

const UsecodeFunction* FindUsecodeFunction(const Usecode& usecode, std::uint32_t id) {
  const auto found = usecode.by_id.find(id);
  return found == usecode.by_id.end() ? nullptr : &usecode.functions[found->second];
}

const UsecodeFunction* FindOriginalUsecodeFunction(const Usecode& usecode, std::uint32_t id) {
  const auto found = usecode.originals.find(id);
  return found == usecode.originals.end() ? nullptr : &usecode.functions[found->second];
}

bool IsObjectFunction(const Usecode& usecode, std::uint32_t id) {
  const auto found = usecode.table_object_functions.find(id);
  // What the table says of an id goes before the rule that ids under 0x800 are objects'.
  return found == usecode.table_object_functions.end() ? id < 0x800 : found->second;
}

// The body holds the data's length, the data, three 16-bit counts, the externals and then code to
// its end. In a plain body of 20 bytes with 4 of data and 2 externals, that is 2 + 4 + 6 + 4,
// leaving 4 of code. Offsets in layout are into usecode.bytes, and layout is written only on
// success.
bool ReadFunctionLayout(const Usecode& usecode, const UsecodeFunction& function,
                        FunctionLayout* layout, std::string* why) {
  std::size_t at = function.body_offset;
  const std::size_t end = function.body_offset + function.body_size;
  const auto read = [&](int n) {
    std::uint32_t value = 0;
    for (int i = 0; i < n; ++i)
      value |= static_cast<std::uint32_t>(usecode.bytes[at++]) << (8 * i);
    return value;
  };
  const int length_bytes = function.extended ? 4 : 2;
  if (end - at < static_cast<std::size_t>(length_bytes)) {
    *why = "ends before the length of its data";
    return false;
  }
  FunctionLayout parts;
  parts.data_size = read(length_bytes);
  parts.data_offset = at;
  // The first comparison keeps the subtraction in the second from wrapping; the 6 bytes are the
  // counts of arguments, locals and externals.
  if (end - at < parts.data_size || end - at - parts.data_size < 6) {
    *why = "has data longer than itself";
    return false;
  }
  at += parts.data_size;
  parts.arguments = static_cast<int>(read(2));
  parts.locals = static_cast<int>(read(2));
  const std::size_t externals = read(2);
  if ((end - at) / 2 < externals) {
    *why = "has more externals than it holds";
    return false;
  }
  for (std::size_t i = 0; i < externals; ++i)
    parts.externals.push_back(static_cast<std::uint16_t>(read(2)));
  parts.code_offset = at;
  parts.code_size = end - at;
  *layout = std::move(parts);
  return true;
}

}  // namespace world
