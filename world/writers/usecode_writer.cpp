/*
 * Assembles usecode functions and writes them out as a file. The assembler appends opcodes and
 * operands to the code of a function it doesn't own, and strings to its data, so that function
 * must outlive it. Jumps are written with a blank operand and noted; once the labels are placed,
 * Finish fills the operands in, and it has to succeed before the function goes to
 * UsecodeFileBytes. That function copies code and data as they stand, behind an optional symbol
 * table and a header for each function.
 */
#include "world/writers/usecode_writer.h"

namespace world {

namespace {

// Writes the low bytes of the value, lowest first, and drops the rest. At most 4 bytes may be
// asked for, since a shift by 32 is undefined for this type.
void Put(std::string* out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i)
    *out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

}  // namespace

int UsecodeAssembler::NewLabel() {
  labels_.push_back(-1);
  return static_cast<int>(labels_.size()) - 1;
}

// A label marks the place where the next instruction will go. Placing it again before Finish moves
// it, for jumps already written too.
void UsecodeAssembler::Place(int label) {
  labels_[static_cast<std::size_t>(label)] = static_cast<long>(function_->code.size());
}

void UsecodeAssembler::Emit16(int value) {
  function_->code.push_back(static_cast<std::uint8_t>(value & 0xFF));
  function_->code.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
}

// The operand is where the string starts in the data, so it must be taken before the text is
// added. After "Hi" and its NUL, the next string starts at 3. Equal texts are stored again each
// time.
void UsecodeAssembler::PushString(const std::string& text) {
  function_->code.push_back(0x1d);
  Emit16(static_cast<int>(function_->data.size()));
  function_->data += text;
  function_->data += '\0';
}

void UsecodeAssembler::AddString(const std::string& text) {
  function_->code.push_back(0x1c);
  Emit16(static_cast<int>(function_->data.size()));
  function_->data += text;
  function_->data += '\0';
}

void UsecodeAssembler::PushInt(int value) {
  function_->code.push_back(0x1f);
  Emit16(value);
}

void UsecodeAssembler::PushItem() {
  function_->code.push_back(0x3e);
}

void UsecodeAssembler::PushEvent() {
  function_->code.push_back(0x48);
}

void UsecodeAssembler::PushFlag(int flag) {
  function_->code.push_back(0x42);
  Emit16(flag);
}

void UsecodeAssembler::PushLocal(int local) {
  function_->code.push_back(0x21);
  Emit16(local);
}

void UsecodeAssembler::PopLocal(int local) {
  function_->code.push_back(0x12);
  Emit16(local);
}

void UsecodeAssembler::MakeArray(int count) {
  function_->code.push_back(0x1e);
  Emit16(count);
}

void UsecodeAssembler::Say() {
  function_->code.push_back(0x33);
}

// The argument count is a single byte, unlike the 16-bit number before it.
void UsecodeAssembler::CallIntrinsic(int number, int arguments, bool keeps_answer) {
  function_->code.push_back(keeps_answer ? 0x38 : 0x39);
  Emit16(number);
  function_->code.push_back(static_cast<std::uint8_t>(arguments));
}

void UsecodeAssembler::Call(int external) {
  function_->code.push_back(0x24);
  Emit16(external);
}

void UsecodeAssembler::Compare(std::uint8_t opcode) {
  function_->code.push_back(opcode);
}

void UsecodeAssembler::JumpIfFalse(int label) {
  function_->code.push_back(0x05);
  // Noted after the opcode and before the blank operand, so the position is that of the operand's
  // first byte, which Finish overwrites.
  jumps_.emplace_back(function_->code.size(), label);
  Emit16(0);
}

void UsecodeAssembler::Jump(int label) {
  function_->code.push_back(0x06);
  jumps_.emplace_back(function_->code.size(), label);
  Emit16(0);
}

void UsecodeAssembler::Return() {
  function_->code.push_back(0x25);
}

void UsecodeAssembler::Raw(std::initializer_list<std::uint8_t> bytes) {
  function_->code.insert(function_->code.end(), bytes);
}

// Resolves the noted jumps. On failure they stay noted, so a missing label can be placed and
// Finish called again; operands already filled in are simply computed anew. On success they are
// forgotten but the labels remain, and more code may be added and finished.
bool UsecodeAssembler::Finish() {
  for (const auto& [at, label] : jumps_) {
    const long target = labels_[static_cast<std::size_t>(label)];
    // A jump counts from the end of its own operand.
    const long offset = target - static_cast<long>(at + 2);
    if (target < 0 || offset < -32768 || offset > 32767)
      return false;
    function_->code[at] = static_cast<std::uint8_t>(offset & 0xFF);
    function_->code[at + 1] = static_cast<std::uint8_t>((offset >> 8) & 0xFF);
  }
  jumps_.clear();
  return true;
}

std::string UsecodeFileBytes(const std::vector<UsecodeFunctionSource>& functions,
                             const std::vector<std::pair<int, std::uint32_t>>& shape_functions,
                             const std::vector<std::uint32_t>& plain_functions) {
  std::string out;
  // With both lists empty the file starts directly with the first function.
  if (!shape_functions.empty() || !plain_functions.empty()) {
    Put(&out, 0xFFFFFFFFu, 4);
    out += "YSCU";  // "UCSY" as a little-endian word
    // One count covers both kinds of entry. The kind after each name tells them apart, as a
    // shape's entry has 4 more bytes, for the shape.
    Put(&out, static_cast<std::uint32_t>(shape_functions.size() + plain_functions.size()), 4);
    Put(&out, 0, 4);  // the table's version
    for (const std::uint32_t function : plain_functions) {
      out += "function_" + std::to_string(function);
      out += '\0';
      Put(&out, 1, 2);  // a function defined here
      Put(&out, function, 4);
    }
    for (const auto& [shape, function] : shape_functions) {
      out += "shape_" + std::to_string(shape);
      out += '\0';
      Put(&out, 6, 2);  // a shape's function
      Put(&out, function, 4);
      Put(&out, static_cast<std::uint32_t>(shape), 4);
    }
  }
  for (const UsecodeFunctionSource& f : functions) {
    const bool extended = f.header != UsecodeHeader::kOriginal;
    // Built apart because its length goes before it. That length covers all from the data's own
    // length to the last byte of code: 3 bytes of data, no externals and 4 of code make 2 + 3 + 6
    // + 4 = 15, or 17 with an extended header.
    std::string body;
    Put(&body, static_cast<std::uint32_t>(f.data.size()), extended ? 4 : 2);
    body += f.data;
    Put(&body, static_cast<std::uint32_t>(f.arguments), 2);
    Put(&body, static_cast<std::uint32_t>(f.locals), 2);
    Put(&body, static_cast<std::uint32_t>(f.externals.size()), 2);
    for (const std::uint16_t external : f.externals)
      Put(&body, external, 2);
    body.append(f.code.begin(), f.code.end());
    switch (f.header) {
      case UsecodeHeader::kOriginal:
        Put(&out, f.id, 2);
        // Only 16 bits are kept here, so a body of 65536 bytes or more needs one of the other
        // headers.
        Put(&out, static_cast<std::uint32_t>(body.size()), 2);
        break;
      case UsecodeHeader::kExtended:
        Put(&out, 0xFFFF, 2);
        Put(&out, f.id, 2);
        Put(&out, static_cast<std::uint32_t>(body.size()), 4);
        break;
      case UsecodeHeader::kWideId:
        Put(&out, 0xFFFE, 2);
        Put(&out, f.id, 4);
        Put(&out, static_cast<std::uint32_t>(body.size()), 4);
        break;
    }
    out += body;
  }
  return out;
}

}  // namespace world
