// A writer of USECODE (world/usecode.h) and a small assembler of the few
// instructions that signs and books need, for the demo world and tests.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace world {

enum class UsecodeHeader {
  kOriginal,  // 16-bit id and length
  kExtended,  // 0xFFFF, 16-bit id, 32-bit length (and a 32-bit data length)
  kWideId,    // 0xFFFE, 32-bit id, 32-bit length (and a 32-bit data length)
};

// One function as it is written: the assembler fills the data and the code.
struct UsecodeFunctionSource {
  std::uint32_t id = 0;
  UsecodeHeader header = UsecodeHeader::kOriginal;
  int arguments = 0;
  int locals = 0;
  std::vector<std::uint16_t> externals;
  std::string data;  // NUL-ended strings
  std::vector<std::uint8_t> code;
};

// Instructions appended to a function's code. Jumps go to labels, which are
// placed before or after them; Finish resolves them.
class UsecodeAssembler {
 public:
  explicit UsecodeAssembler(UsecodeFunctionSource* function) : function_(function) {}

  int NewLabel();
  void Place(int label);

  void PushString(const std::string& text);  // the string, added to the data
  void PushInt(int value);                   // 16 bits
  void PushItem();                           // the item the function runs for
  void PushEvent();
  void PushFlag(int flag);
  void PushLocal(int local);
  void PopLocal(int local);
  void MakeArray(int count);                // of the last count values pushed, the last one first
  void AddString(const std::string& text);  // to the text that Say shows
  void Say();
  void CallIntrinsic(int number, int arguments, bool keeps_answer);
  void Call(int external);            // an index in the function's externals
  void Compare(std::uint8_t opcode);  // 0x22 equal, 0x1a not, 0x16 greater ...
  void JumpIfFalse(int label);
  void Jump(int label);
  void Return();
  void Raw(std::initializer_list<std::uint8_t> bytes);

  // False when a label is used and never placed or a jump does not reach.
  bool Finish();

 private:
  void Emit16(int value);
  UsecodeFunctionSource* function_;
  std::vector<long> labels_;                        // code offsets, -1 unplaced
  std::vector<std::pair<std::size_t, int>> jumps_;  // operand offset, label
};

// USECODE's bytes: a symbol table first when shape_functions or
// plain_functions is not empty (each shape and the function it runs; the ids
// of functions that are neither a shape's nor an object's), then the
// functions in order.
std::string UsecodeFileBytes(const std::vector<UsecodeFunctionSource>& functions,
                             const std::vector<std::pair<int, std::uint32_t>>& shape_functions = {},
                             const std::vector<std::uint32_t>& plain_functions = {});

}  // namespace world
