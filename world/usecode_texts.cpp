/*
 * Runs the script of one item on a small stack machine, as if the item had just been used, and
 * gathers the texts of the signs and books it shows. RunTextFunction builds a Machine, which
 * enters the shape's function and steps through it until no frame is left; the frames share one
 * value stack, and the display and book intrinsics fill the result. Little of the game's state
 * exists here: flags, clocks and statics answer 0, and a text shown after a flag or clock was read
 * is marked as depending on it. Anything the machine can't follow, or that passes a limit, throws
 * a Stop, which becomes the run's fault while the texts found so far are kept. ShapeShowsTexts
 * looks through the code for such calls without running it, and the last functions put texts into
 * plain words.
 */
#include "world/usecode_texts.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <set>
#include <utility>

namespace world {

namespace {

// All frames share one stack, so this counts the values of every caller together.
constexpr std::size_t kMostStackValues = 1024;
// Also bounds the index an element may be stored at and the variables of one object.
constexpr std::size_t kMostArrayValues = 4096;
constexpr std::size_t kLongestTextBytes = 1u << 16;  // of one string or one book
// What one run's values may take, counted as they are pushed.
constexpr std::size_t kMostValueBytes = 64u << 20;
// Counts arguments and locals together, and caps the argument count that opcode 0xd3 takes from
// the stack.
constexpr int kMostLocals = 4096;
constexpr int kDoubleClick = 1;  // the event of using an item
// When this many different functions have been looked through without a find, ShapeShowsTexts
// answers false.
constexpr std::size_t kMostScannedFunctions = 64;

// The intrinsics this reader answers, by their numbers in each game.
struct Intrinsics {
  // The two tables below fill these fields by position, so a field added or moved here needs the
  // same change in both.
  int get_random, get_item_shape, get_item_frame, get_item_quality, display_runes, game_hour,
      game_minute, part_of_day, book_mode, get_timer, book_mode_ex;
};
constexpr Intrinsics kBlackGateIntrinsics = {0x00, 0x11, 0x12, 0x14, 0x32, 0x38,
                                             0x39, 0x3b, 0x55, 0x65, 0xc0};
constexpr Intrinsics kSerpentIsleIntrinsics = {0x00, 0x18, 0x1a, 0x1c, 0x3e, 0x45,
                                               0x46, 0x48, 0x6a, 0x7a, 0xcd};

// Any game but Serpent Isle takes Black Gate's numbers, kExultStudio too, although
// Machine::Intrinsic gives that one Serpent Isle's gumps.
const Intrinsics& IntrinsicsOf(UsecodeGame game) {
  return game == UsecodeGame::kSerpentIsle ? kSerpentIsleIntrinsics : kBlackGateIntrinsics;
}

// Bytes of operands after each opcode; -1 for no opcode.
int OperandBytes(int opcode) {
  // Step and ShapeShowsTexts both trust these lengths: they check that this many bytes remain,
  // then read operands without further checks. A case in Step must use up exactly the count given
  // here, or the next step starts in the middle of an instruction. Many opcodes have a form 0x80
  // higher with a 4-byte offset: 0x07 takes a 2-byte count and a 2-byte offset, 4 in all, and 0x87
  // takes 6.
  switch (opcode) {
    case 0x44:
    case 0xd4:
      return 1;
    case 0x04:
    case 0x05:
    case 0x06:
    case 0x12:
    case 0x1c:
    case 0x1d:
    case 0x1e:
    case 0x1f:
    case 0x21:
    case 0x24:
    case 0x26:
    case 0x2f:
    case 0x42:
    case 0x43:
    case 0x46:
    case 0x47:
    case 0x4c:
    case 0x50:
    case 0x51:
    case 0x52:
    case 0x54:
    case 0x55:
    case 0x56:
    case 0x58:
    case 0x5a:
    case 0x5b:
    case 0x5d:
    case 0x5e:
    case 0x61:
      return 2;
    case 0x38:
    case 0x39:
      return 3;
    case 0x07:
    case 0x31:
    case 0x4d:
    case 0x57:
    case 0x84:
    case 0x85:
    case 0x86:
    case 0x9c:
    case 0x9d:
    case 0x9f:
    case 0xa4:
    case 0xc7:
    case 0xe1:
      return 4;
    case 0x87:
    case 0xb1:
      return 6;
    case 0xcd:
      return 8;
    case 0x02:
    case 0x5c:
    case 0x5f:
      return 10;
    case 0x82:
    case 0xdc:
    case 0xdf:
      return 12;
    case 0x09:
    case 0x0a:
    case 0x0b:
    case 0x0c:
    case 0x0d:
    case 0x0e:
    case 0x0f:
    case 0x10:
    case 0x13:
    case 0x14:
    case 0x16:
    case 0x17:
    case 0x18:
    case 0x19:
    case 0x1a:
    case 0x22:
    case 0x25:
    case 0x2c:
    case 0x2d:
    case 0x2e:
    case 0x30:
    case 0x32:
    case 0x33:
    case 0x3e:
    case 0x3f:
    case 0x40:
    case 0x48:
    case 0x4a:
    case 0x4b:
    case 0x53:
    case 0x59:
    case 0x60:
    case 0x62:
    case 0xae:
    case 0xbf:
    case 0xc2:
    case 0xc3:
    case 0xd3:
      return 0;
    default:
      return -1;
  }
}

// A default Value is the integer 0, which fresh locals, missing parameters and the gaps in a grown
// array all hold.
struct Value {
  enum Kind : std::uint8_t { kInt, kString, kArray, kItem, kObject };
  Kind kind = kInt;
  // of kInt; of kItem 1 for the item clicked, 0 for another; of kObject
  // (an object of a class) its place among the run's objects
  long number = 0;
  std::string text;
  std::vector<Value> items;

  static Value Int(long n) {
    Value v;
    v.number = n;
    return v;
  }
  static Value String(std::string s) {
    Value v;
    v.kind = kString;
    v.text = std::move(s);
    return v;
  }
  // An array is true as soon as it has an item, even if that item is 0, and a string is true
  // whatever its text.
  bool IsTrue() const {
    switch (kind) {
      case kInt:
        return number != 0;
      case kString:
        return true;
      case kArray:
        return !items.empty();
      case kItem:
      case kObject:
        return true;
    }
    return false;
  }
  // An array counts as its first item, so {7, 9} is 7; strings, items, objects and empty arrays
  // count as 0.
  long AsInt() const {
    return kind == kInt ? number : (kind == kArray && !items.empty() ? items[0].AsInt() : 0);
  }
  // The reference may point into this value, so copy it before the value is changed or goes away.
  const Value& First() const { return kind == kArray && !items.empty() ? items[0] : *this; }
  bool IsSelf() const { return First().kind == kItem && First().number == 1; }
  // Values of different kinds are never equal: the integer 0 differs from an empty array, and 7
  // from {7}. Arrays must match item by item, in order.
  bool operator==(const Value& o) const {
    if (kind != o.kind)
      return false;
    switch (kind) {
      case kInt:
      case kItem:
      case kObject:
        return number == o.number;
      case kString:
        return text == o.text;
      case kArray:
        return items == o.items;
    }
    return false;
  }
};

// An array speaks through its first item; items, objects and empty arrays give no text.
std::string TextOf(const Value& v) {
  if (v.kind == Value::kString)
    return v.text;
  if (v.kind == Value::kInt)
    return std::to_string(v.number);
  if (v.kind == Value::kArray && !v.items.empty())
    return TextOf(v.items[0]);
  return "";
}

// One call in progress. stack_base is where the shared stack stood once the arguments were taken;
// Pop does not go below it and Leave cuts the stack back to it.
struct Frame {
  const UsecodeFunction* function = nullptr;
  FunctionLayout layout;
  std::size_t ip = 0;  // within the code
  std::size_t stack_base = 0;
  std::vector<Value> locals;
  int event = kDoubleClick;
  Value item;
  bool looping = false;  // a LOOP was just met: the next LOOPTOP begins it
};

// Thrown by Fail from any depth and caught in Run, so it does not reach the callers of this code.
struct Stop {
  std::string why;
};

class Machine {
 public:
  Machine(const Usecode& usecode, UsecodeGame game, const TextItem& item)
      : usecode_(usecode), game_(game), calls_(IntrinsicsOf(game)), item_(item) {}

  // Call it once for each machine, since it moves the result out at the end.
  UsecodeTextRun Run();

 private:
  const std::uint8_t* Code(const Frame& f) const {
    return usecode_.bytes.data() + f.layout.code_offset;
  }
  // The sentence follows the function and offset that Run puts before it, so it begins with a
  // verb, as in "jumps outside itself".
  [[noreturn]] void Fail(const std::string& why) { throw Stop{why}; }
  void Push(Value v) {
    if (stack_.size() >= kMostStackValues)
      Fail("overflows its stack of " + std::to_string(kMostStackValues) + " values");
    // Arrays hold no arrays (they are flattened as they are made), so a
    // value's size is its own and its items'.
    pushed_bytes_ += sizeof(Value) + v.text.size();
    for (const Value& item : v.items)
      pushed_bytes_ += sizeof(Value) + item.text.size();
    // The sum is not lowered when values are popped, so it bounds the copying of the whole run and
    // not just what is held at once. A loop that pushes and drops one text of 60,000 bytes ends
    // after about 1,100 passes.
    if (pushed_bytes_ > kMostValueBytes)
      Fail("handles more than " + std::to_string(kMostValueBytes >> 20) + " MB of values");
    stack_.push_back(std::move(v));
  }
  // Adds v to array, an array's items one by one (arrays hold no arrays),
  // within the most values an array may have.
  void AppendFlat(Value v, Value* array) {
    if (v.kind == Value::kArray) {
      for (Value& item : v.items)
        array->items.push_back(std::move(item));
    } else {
      array->items.push_back(std::move(v));
    }
    // Checking after the append is enough, because each of the two parts was already held to the
    // limit, so the excess stays small.
    if (array->items.size() > kMostArrayValues)
      Fail("builds an array of more than " + std::to_string(kMostArrayValues) + " values");
  }
  // Below its own frame's values a function finds 0, as the game answers.
  Value Pop() {
    if (stack_.size() <= frames_.back().stack_base)
      return Value::Int(0);
    Value v = std::move(stack_.back());
    stack_.pop_back();
    return v;
  }
  // Reads low byte first and moves ip past the operand. There is no bounds check here because Step
  // has already made sure the bytes exist. The bytes 254 and 255 give -2 when signed and 65,534
  // when not.
  long Operand(Frame& f, int bytes, bool is_signed) {
    const std::uint8_t* at = Code(f) + f.ip;
    std::uint32_t value = 0;
    for (int i = 0; i < bytes; ++i)
      value |= static_cast<std::uint32_t>(at[i]) << (8 * i);
    f.ip += static_cast<std::size_t>(bytes);
    if (!is_signed)
      return static_cast<long>(value);
    if (bytes == 2)
      return static_cast<std::int16_t>(value);
    if (bytes == 1)
      return static_cast<std::int8_t>(value);
    return static_cast<std::int32_t>(value);
  }
  // Arguments come first and the function's own locals after them: with 2 arguments and 3 locals,
  // indices 0 to 4 exist and 5 ends the run.
  Value& Local(Frame& f, long index) {
    if (index < 0 || index >= static_cast<long>(f.locals.size()))
      Fail("uses local " + std::to_string(index) + " of its " + std::to_string(f.locals.size()));
    return f.locals[static_cast<std::size_t>(index)];
  }
  // The offset counts from the end of the instruction, so callers read all operands before they
  // jump. A 3-byte jump at 10 with offset -3 goes from 13 back to 10.
  void Jump(Frame& f, long offset) {
    const long target = static_cast<long>(f.ip) + offset;
    if (target < 0 || target >= static_cast<long>(f.layout.code_size))
      Fail("jumps outside itself");
    f.ip = static_cast<std::size_t>(target);
  }
  std::string DataString(const Frame& f, long offset) {
    if (offset < 0 || static_cast<std::size_t>(offset) >= f.layout.data_size)
      Fail("reads past its data");
    const char* start =
        reinterpret_cast<const char*>(usecode_.bytes.data() + f.layout.data_offset) + offset;
    const std::size_t room = f.layout.data_size - static_cast<std::size_t>(offset);
    const std::size_t length = std::find(start, start + room, '\0') - start;
    // No NUL was found before the data ends, so the string would run on into the bytes after it.
    if (length == room)
      Fail("reads past its data");
    return std::string(start, length);
  }
  void Append(std::string* text, const std::string& more) {
    if (text->size() + more.size() > kLongestTextBytes)
      Fail("builds a text of more than " + std::to_string(kLongestTextBytes) + " bytes");
    *text += more;
  }
  // given: the count of arguments the caller pushed, -1 for an ordinary
  // call, which pushes all but an object function's item.
  void Enter(long id, const UsecodeFunction* function, Value item, int event, int given = -1);
  // Lookups that find nothing give a negative id; it becomes a null function here, which makes the
  // call do nothing.
  void Enter(long id, Value item, int event) {
    const UsecodeFunction* function =
        id < 0 ? nullptr : FindUsecodeFunction(usecode_, static_cast<std::uint32_t>(id));
    Enter(id, function, std::move(item), event);
  }
  // The item a called function runs for: the one given, or for no item
  // (0) the caller's own.
  static Value CalledItem(Value given, const Frame& caller) {
    // A number other than 0, a string or an object becomes an item that is not the clicked one, so
    // its shape, frame and quality read as 0.
    const Value& first = given.First();
    if (first.kind == Value::kItem)
      return first;
    if (first.kind == Value::kInt && first.number == 0)
      return caller.item;
    Value other;  // someone or something else
    other.kind = Value::kItem;
    return other;
  }
  void Leave(bool with_value, Value value);
  Value Intrinsic(int number, int count);
  void FinishBook();
  void Step();

  const Usecode& usecode_;
  UsecodeGame game_;
  const Intrinsics& calls_;
  TextItem item_;
  // An object of a class: held here so that its copies share it, as the game's do.
  struct Object {
    std::size_t class_number = 0;
    std::vector<Value> variables;
  };
  // A variable of the object a method runs for ("this", its last argument).
  Value* Member(Frame& f, long index) {
    // Null is an ordinary answer: reads then give 0, writes are dropped and loops are skipped.
    if (f.layout.arguments <= 0)
      return nullptr;
    const Value& self = f.locals[static_cast<std::size_t>(f.layout.arguments - 1)].First();
    if (self.kind != Value::kObject)
      return nullptr;
    std::vector<Value>& variables = objects_[static_cast<std::size_t>(self.number)].variables;
    return index >= 0 && index < static_cast<long>(variables.size())
               ? &variables[static_cast<std::size_t>(index)]
               : nullptr;
  }
  // The function of a class's method; -1 for none.
  long Method(std::size_t class_number, long method) const {
    if (class_number >= usecode_.classes.size())
      return -1;
    const std::vector<std::uint32_t>& methods = usecode_.classes[class_number].methods;
    return method >= 0 && method < static_cast<long>(methods.size())
               ? static_cast<long>(methods[static_cast<std::size_t>(method)])
               : -1;
  }

  std::vector<Frame> frames_;
  std::vector<Value> stack_;
  // Nothing is removed during a run, so the number in a kObject value stays valid even after the
  // frame that made it has left.
  std::vector<Object> objects_;
  std::size_t pushed_bytes_ = 0;
  // Belongs to the machine and not to a frame, so one function can build a string that another one
  // says.
  std::string said_;  // the string being built for SAY
  bool in_book_ = false;
  UsecodeText book_;
  std::string book_text_;
  // Once set, these stay set for the rest of the run. A text shown later is marked even if the
  // value read had no part in it.
  bool read_flag_ = false, read_time_ = false;
  UsecodeTextRun run_;
};

// Checks the call against the limits, then moves the arguments from the caller's stack into the
// first locals of a new frame. The function's code starts with the next Step.
void Machine::Enter(long id, const UsecodeFunction* function, Value item, int event, int given) {
  if (function == nullptr)
    return;  // as the game does, a missing function is no call
  // Looks at the whole chain of callers, so a function that comes back to itself through others
  // also ends the run. Functions are compared by address and not by id, which lets a replacement
  // call the original that shares its id.
  for (const Frame& f : frames_) {
    if (f.function == function)
      Fail("calls itself");
  }
  if (frames_.size() >= static_cast<std::size_t>(kDeepestUsecodeCall))
    Fail("calls deeper than " + std::to_string(kDeepestUsecodeCall) + " functions");
  Frame frame;
  frame.function = function;
  std::string why;
  if (!ReadFunctionLayout(usecode_, *function, &frame.layout, &why)) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%04x", static_cast<unsigned>(id));
    Fail("calls function " + std::string(hex) + ", which " + why);
  }
  const int count = frame.layout.arguments + frame.layout.locals;
  // Must come before the resize, which would otherwise reserve whatever count the function
  // declares.
  if (count > kMostLocals)
    Fail("calls a function of more than " + std::to_string(kMostLocals) + " locals");
  frame.locals.resize(static_cast<std::size_t>(count));
  // For a function with 2 arguments, an ordinary call takes 2 values off the stack. If it is an
  // object function the call takes 1, and its last argument stays 0. A call that says it pushed 3
  // takes 3 and drops the one pushed last.
  int pushed = frame.layout.arguments;
  if (given >= 0)
    pushed = std::max(pushed, given);
  else if (IsObjectFunction(usecode_, static_cast<std::uint32_t>(id)))
    pushed = std::max(pushed - 1, 0);  // its item is not on the stack
  // The arguments were pushed first to last; those past its own are lost.
  for (int i = pushed - 1; i >= 0; --i) {
    // The first function has no caller, and Pop needs a frame to know its limit, so its arguments
    // are 0.
    Value v = frames_.empty() ? Value::Int(0) : Pop();
    if (i < frame.layout.arguments)
      frame.locals[static_cast<std::size_t>(i)] = std::move(v);
  }
  // Set only after the arguments are gone, so that Leave keeps the caller's remaining values and
  // nothing else.
  frame.stack_base = stack_.size();
  frame.item = std::move(item);
  frame.event = event;
  // This may move the frames in memory: a Frame reference taken before Enter, such as Step's f,
  // must not be used after it.
  frames_.push_back(std::move(frame));
}

void Machine::Leave(bool with_value, Value value) {
  // Drops whatever the function left behind before its answer is pushed, so the answer lands right
  // above the caller's own values. The first function's answer has no caller to go to and is lost.
  stack_.resize(frames_.back().stack_base);
  frames_.pop_back();
  if (with_value && !frames_.empty())
    Push(std::move(value));
}

// Closes the open book, if there is one, and splits its text into pages. It does nothing without
// an open book, so it can be called before each new text and at the end of a run.
void Machine::FinishBook() {
  if (!in_book_)
    return;
  in_book_ = false;
  std::vector<std::string> page;
  std::string line;
  const auto end_page = [&] {
    if (!line.empty())
      page.push_back(line);
    line.clear();
    while (!page.empty() && page.back().empty())
      page.pop_back();
    if (!page.empty())
      book_.pages.push_back(page);
    page.clear();
  };
  // '~' ends a line and '*' ends a page. Blank lines are dropped at the top and bottom of a page
  // but kept between lines: "~One~~Two~*Three" gives one page of "One", "" and "Two" and another
  // of "Three".
  for (const char c : book_text_) {
    if (c == '*') {
      end_page();
    } else if (c == '~') {
      if (!line.empty() || !page.empty())
        page.push_back(line);
      line.clear();
    } else if (c != '\0') {
      line += c;
    }
  }
  end_page();
  book_text_.clear();
  // A book that was opened but never given any words is not reported.
  if (!book_.pages.empty())
    run_.texts.push_back(book_);
}

Value Machine::Intrinsic(int number, int count) {
  // The value pushed last is popped first, so it is parms[0].
  std::vector<Value> parms;
  for (int i = 0; i < count; ++i)
    parms.push_back(Pop());
  // Pads with zeros so that the code below can read three parameters whatever the script passed.
  // count keeps the true number.
  parms.resize(std::max<std::size_t>(parms.size(), 3));
  const bool serpent = game_ == UsecodeGame::kSerpentIsle;
  // kExultStudio gets Serpent Isle's gump numbers but not its special fonts, which ask for
  // serpent.
  const bool serpent_gumps = game_ != UsecodeGame::kBlackGate;
  if (number == calls_.display_runes) {
    // An open book is finished first, so that the texts stay in the order they were shown.
    FinishBook();
    UsecodeText sign;
    sign.gump = static_cast<int>(parms[0].AsInt());
    // The gold sign of each game is embossed and the gravestone has its own
    // runes; Serpent Isle's gump 49 is the gold sign in serpentine letters.
    const int gold = serpent_gumps ? 46 : 51, grave = serpent_gumps ? 45 : 50;
    // In Black Gate gump 51 gives font 6 and gump 50 font 3. With Serpent Isle's gumps those two
    // numbers mean nothing special and both give font 1.
    sign.font = sign.gump == gold ? 6 : sign.gump == grave ? 3 : 1;
    if (serpent && sign.gump == 49)
      sign.font = 10;
    std::vector<std::string> lines;
    const Value& text = parms[1];
    if (text.kind == Value::kArray) {
      // An entry that is not a string becomes an empty line, so the lines after it keep their
      // places.
      for (const Value& line : text.items)
        lines.push_back(line.kind == Value::kString ? line.text : "");
    } else {
      lines.push_back(text.kind == Value::kString ? text.text : "");
    }
    sign.pages.push_back(lines);
    sign.depends_on_flag = read_flag_;
    sign.depends_on_time = read_time_;
    run_.texts.push_back(sign);
    return Value::Int(0);
  }
  if (number == calls_.book_mode || number == calls_.book_mode_ex) {
    FinishBook();
    in_book_ = true;
    // Starts from an empty book, as the last one's pages and marks would otherwise carry over. Its
    // words arrive later, with each SAY.
    book_ = UsecodeText{};
    book_.book = true;
    if (number == calls_.book_mode) {
      // The game picks the gump and font by the item's shape.
      const int shape = parms[0].IsSelf() ? item_.shape : -1;
      // For any item but the clicked one the shape is -1, which matches none of these and gives a
      // plain book.
      book_.scroll = shape == 797 || (serpent && shape == 707);
      book_.font = serpent && (shape == 705 || shape == 707) ? 8 : 4;
      book_.gump = book_.scroll ? (serpent_gumps ? 49 : 55) : (serpent_gumps ? 27 : 32);
    } else {
      book_.scroll = parms[0].AsInt() != 0;
      book_.font = static_cast<int>(parms[1].AsInt());
      // Tests count because a missing third parameter was padded with 0, which would pass for gump
      // 0. A missing or negative gump falls back to the usual one for a scroll or a book.
      const long gump = count >= 3 ? parms[2].AsInt() : -1;
      book_.gump = gump >= 0      ? static_cast<int>(gump)
                   : book_.scroll ? (serpent_gumps ? 49 : 55)
                                  : (serpent_gumps ? 27 : 32);
    }
    return Value::Int(0);
  }
  if (number == calls_.get_item_quality || number == calls_.get_item_shape ||
      number == calls_.get_item_frame) {
    // Only the clicked item's details are known.
    if (!parms[0].IsSelf())
      return Value::Int(0);
    return Value::Int(number == calls_.get_item_quality ? item_.quality
                      : number == calls_.get_item_shape ? item_.shape
                                                        : item_.frame);
  }
  if (number == calls_.game_hour || number == calls_.game_minute || number == calls_.part_of_day ||
      number == calls_.get_timer) {
    // Every clock and timer reads 0, so a script that chooses by the hour shows what it shows at
    // hour 0.
    read_time_ = true;
    return Value::Int(0);
  }
  // A fixed answer makes two runs for the same item take the same path.
  if (number == calls_.get_random)
    return Value::Int(1);
  // Every other intrinsic has no effect beyond taking its parameters off the stack, and answers 0.
  return Value::Int(0);
}

void Machine::Step() {
  Frame& f = frames_.back();
  // Reaching the end of the code does not return; a function has to leave through an instruction.
  if (f.ip >= f.layout.code_size)
    Fail("runs past its end");
  const int opcode = Code(f)[f.ip];
  const int operands = OperandBytes(opcode);
  if (operands < 0) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "0x%02x", static_cast<unsigned>(opcode));
    Fail("has no instruction " + std::string(hex));
  }
  // Everything Operand reads below relies on this check. It subtracts from the size instead of
  // adding to ip, and cannot go below 0 because ip is within the code.
  if (f.layout.code_size - f.ip - 1 < static_cast<std::size_t>(operands))
    Fail("ends inside an instruction");
  ++f.ip;
  const bool wide = opcode >= 0x80;
  const int offset_bytes = wide ? 4 : 2;
  switch (opcode) {
    case 0x04:
    case 0x84:  // the conversation has no answers to choose
      Jump(f, Operand(f, offset_bytes, true));
      break;
    case 0x05:
    case 0x85: {
      // The offset is read even when no jump follows, since reading it is what moves ip to the
      // next instruction.
      const long offset = Operand(f, offset_bytes, true);
      if (!Pop().IsTrue())
        Jump(f, offset);
      break;
    }
    case 0x06:
    case 0x86:
      Jump(f, Operand(f, offset_bytes, true));
      break;
    case 0x07:
    case 0x87: {  // no answer was chosen, so none matches
      const long count = Operand(f, 2, false);
      const long offset = Operand(f, offset_bytes, true);
      for (long i = 0; i < count; ++i)
        Pop();
      Jump(f, offset);
      break;
    }
    case 0x09: {
      // b was pushed last and so comes off first. One string is enough to make this a joining of
      // texts: "Page " and then 3 give "Page 3".
      const Value b = Pop(), a = Pop();
      if (a.kind == Value::kString || b.kind == Value::kString) {
        std::string sum = TextOf(a);
        Append(&sum, TextOf(b));
        Push(Value::String(std::move(sum)));
      } else {
        Push(Value::Int(a.AsInt() + b.AsInt()));
      }
      break;
    }
    case 0x0a:
    case 0x0b:
    case 0x0c:
    case 0x0d: {
      const long b = Pop().AsInt(), a = Pop().AsInt();
      // Stays 0 when the divisor is 0. Otherwise 7 and 2 give 3 and remainder 1, and -7 and 2 give
      // -3 and remainder -1.
      long r = 0;
      if (opcode == 0x0a)
        r = a - b;
      else if (opcode == 0x0c)
        r = a * b;
      else if (b != 0)
        r = opcode == 0x0b ? a / b : a % b;
      Push(Value::Int(r));
      break;
    }
    case 0x0e:
    case 0x0f: {
      // Both values are popped before they are tested, so the stack comes out the same whatever
      // the first one was.
      const bool b = Pop().IsTrue(), a = Pop().IsTrue();
      Push(Value::Int(opcode == 0x0e ? (a && b) : (a || b)));
      break;
    }
    case 0x10:
      Push(Value::Int(!Pop().IsTrue()));
      break;
    case 0x12: {
      const long index = Operand(f, 2, false);
      Value v = Pop();
      Local(f, index) = std::move(v);
      break;
    }
    case 0x13:
    case 0x14:
      Push(Value::Int(opcode == 0x13));
      break;
    case 0x16:
    case 0x17:
    case 0x18:
    case 0x19: {
      // Order is by number only: an array compares by its first item and any string counts as 0.
      const long b = Pop().AsInt(), a = Pop().AsInt();
      const bool r = opcode == 0x16   ? a > b
                     : opcode == 0x17 ? a < b
                     : opcode == 0x18 ? a >= b
                                      : a <= b;
      Push(Value::Int(r));
      break;
    }
    case 0x1a:
    case 0x22: {
      const Value b = Pop(), a = Pop();
      // For 0x1a the right side is false, so the answer is 1 exactly when the values differ; for
      // 0x22 it is 1 when they are equal.
      Push(Value::Int((a == b) == (opcode == 0x22)));
      break;
    }
    case 0x1c:
    case 0x9c:
      // The short form's offset is unsigned and reaches 65,535. The long one is signed, and a
      // negative offset fails in DataString.
      Append(&said_, DataString(f, Operand(f, wide ? 4 : 2, wide)));
      break;
    case 0x1d:
    case 0x9d:
      Push(Value::String(DataString(f, Operand(f, wide ? 4 : 2, wide))));
      break;
    case 0x1e: {  // the value pushed last is the array's first
      const long count = Operand(f, 2, false);
      Value array;
      array.kind = Value::kArray;
      // Arrays among the values are spread out: 3 pushed first and {1, 2} after it make {1, 2, 3}.
      for (long i = 0; i < count; ++i)
        AppendFlat(Pop(), &array);
      Push(std::move(array));
      break;
    }
    case 0x1f:
    case 0x9f:
      Push(Value::Int(Operand(f, offset_bytes, true)));
      break;
    case 0x21: {
      const long index = Operand(f, 2, false);
      Push(Local(f, index));
      break;
    }
    case 0x24:
    case 0xa4: {
      const long index = Operand(f, offset_bytes, false);
      // The short form holds a place in the function's table of externals, the long form the id
      // itself.
      long id = index;
      if (!wide) {
        if (index >= static_cast<long>(f.layout.externals.size()))
          Fail("calls external " + std::to_string(index) + " of its " +
               std::to_string(f.layout.externals.size()));
        id = f.layout.externals[static_cast<std::size_t>(index)];
      }
      Enter(id, f.item, f.event);
      break;
    }
    case 0x47:
    case 0xc7: {
      Value item = CalledItem(Pop(), f);
      const long id = Operand(f, offset_bytes, false);
      Enter(id, std::move(item), f.event);
      break;
    }
    case 0x52: {  // the function that this id's replaced
      Value item = CalledItem(Pop(), f);
      const long id = Operand(f, 2, false);
      // Looks up the original and passes it along with the id, because Enter's lookup by id alone
      // would find the replacement again.
      Enter(id, FindOriginalUsecodeFunction(usecode_, static_cast<std::uint32_t>(id)),
            std::move(item), f.event);
      break;
    }
    case 0x53:
    case 0xd3:
    case 0xd4: {  // the function's id on the stack, above the item
      const long id = Pop().AsInt();
      Value item = CalledItem(Pop(), f);
      // 0x53 gives no count, so Enter takes exactly the arguments declared, without leaving one
      // out for an object function. 0xd4 has the count in its operand and 0xd3 has it on the stack
      // below the item, where it is clamped before it is narrowed to an int.
      int given = 0;
      if (opcode == 0xd4)
        given = static_cast<int>(Operand(f, 1, false));
      else if (opcode == 0xd3)
        given = static_cast<int>(std::clamp<long>(Pop().AsInt(), 0, kMostLocals));
      Enter(id, id < 0 ? nullptr : FindUsecodeFunction(usecode_, static_cast<std::uint32_t>(id)),
            std::move(item), f.event, given);
      break;
    }
    case 0x25:
    case 0x2c:
    case 0x3f:
    case 0xbf:
      if (opcode == 0xbf)
        Pop();
      if (opcode == 0x3f || opcode == 0xbf) {  // an abort ends every call
        // With no frames left, Run's loop ends as after a normal return, with no fault and the
        // texts kept.
        while (!frames_.empty())
          Leave(false, Value());
      } else {
        Leave(false, Value());
      }
      break;
    case 0x2d: {
      // Has to be popped before Leave, which clears this frame's part of the stack.
      Value v = Pop();
      Leave(true, std::move(v));
      break;
    }
    case 0x32:
      // Hands the caller a 0, where 0x25 and 0x2c hand it nothing.
      Leave(true, Value::Int(0));
      break;
    case 0x26:
    case 0x5a:
    case 0x5d: {  // 1-based
      const long index = Operand(f, 2, false);
      const long at = Pop().AsInt() - 1;
      const Value* member = opcode == 0x5d ? Member(f, index) : nullptr;
      const Value array = opcode == 0x26      ? Local(f, index)
                          : member != nullptr ? *member
                                              : Value::Int(0);
      // A single value acts as an array of one: index 1 gives the value itself, and any other
      // index gives 0, as does an index outside a real array.
      if (at < 0 || (array.kind == Value::kArray && at >= static_cast<long>(array.items.size())))
        Push(Value::Int(0));
      else if (array.kind == Value::kArray)
        Push(array.items[static_cast<std::size_t>(at)]);
      else
        Push(at == 0 ? array : Value::Int(0));
      break;
    }
    case 0x2e:
    case 0xae:
      f.looping = true;
      break;
    case 0x02:
    case 0x82:
    case 0x5c:
    case 0xdc:
    case 0x5f:
    case 0xdf: {
      const long counter = Operand(f, 2, false), total = Operand(f, 2, false),
                 current = Operand(f, 2, false), array_local = Operand(f, 2, false);
      const long offset = Operand(f, offset_bytes, true);
      // Cleared before the early jumps below, so that a skipped loop does not leave the mark for
      // the next LOOPTOP.
      const bool begins = f.looping;
      f.looping = false;
      // Masking off 0x80 lets the short and long forms share these tests.
      const Value* member = (opcode & 0x7f) == 0x5f ? Member(f, array_local) : nullptr;
      if ((opcode & 0x7f) != 0x02 && member == nullptr) {  // statics hold nothing here
        Jump(f, offset);
        break;
      }
      // A copy, because the writes to the counter, total and current locals below may name the
      // array's own local.
      const Value array = member != nullptr ? *member : Local(f, array_local);
      // Looping over 0 makes no pass at all, while any other single value gets one.
      if (begins && array.kind == Value::kInt && array.number == 0) {
        Jump(f, offset);
        break;
      }
      const long count = array.kind == Value::kArray ? static_cast<long>(array.items.size()) : 1;
      if (begins)
        Local(f, counter) = Value::Int(0);
      // Set again on every pass, so a loop sees an array that grows or shrinks while it runs.
      Local(f, total) = Value::Int(count);
      // Over {5, 8} the first pass sets current to 5 and the counter to 1, the second sets 8 and
      // 2, and the third finds 2 not below the count of 2 and jumps out.
      const long next = Local(f, counter).AsInt();
      if (next < 0 || next >= count) {
        Jump(f, offset);
      } else {
        Local(f, current) =
            array.kind == Value::kArray ? array.items[static_cast<std::size_t>(next)] : array;
        Local(f, counter) = Value::Int(next + 1);
      }
      break;
    }
    case 0x2f: {
      const Value& v = Local(f, Operand(f, 2, false));
      // A negative number adds nothing to what is said; 0 is said as "0".
      if (v.kind != Value::kInt || v.number >= 0)
        Append(&said_, TextOf(v));
      break;
    }
    case 0x30: {
      const Value array = Pop();
      const Value v = Pop().First();
      // Comparing the whole value first covers a right side that is a single value and has no
      // items to search.
      bool found = array == v;
      for (const Value& item : array.items)
        found = found || item == v;
      Push(Value::Int(found));
      break;
    }
    case 0x31:
    case 0xb1:
      // The offset is read only to step over it; the jump is never taken.
      Operand(f, 2, false);
      Operand(f, offset_bytes, true);
      break;
    case 0x33:  // in a book, what is said is the book's
      if (in_book_) {
        if (book_text_.size() + said_.size() > kLongestTextBytes)
          Fail("builds a text of more than " + std::to_string(kLongestTextBytes) + " bytes");
        book_text_ += said_;
        // Marked at each SAY, so a flag or clock read after the book's last words does not mark
        // the book.
        book_.depends_on_flag = book_.depends_on_flag || read_flag_;
        book_.depends_on_time = book_.depends_on_time || read_time_;
      }
      said_.clear();
      break;
    case 0x38:
    case 0x39: {
      const int number = static_cast<int>(Operand(f, 2, false));
      const int count = static_cast<int>(Operand(f, 1, false));
      Value answer = Intrinsic(number, count);
      // 0x39 makes the same call but leaves no answer, so pushing here for both would unbalance
      // the stack.
      if (opcode == 0x38)
        Push(std::move(answer));
      break;
    }
    case 0x3e:
      Push(f.item);
      break;
    case 0x40:
    case 0x62:
      break;
    case 0x42:
    case 0xc2:
      if (opcode == 0x42)
        Operand(f, 2, false);
      else
        Pop();
      // Every flag reads as 0, and texts shown from here on are marked.
      read_flag_ = true;
      Push(Value::Int(0));
      break;
    case 0x43:
    case 0xc3:
      if (opcode == 0x43)
        Operand(f, 2, false);
      else
        Pop();
      // The new value is dropped, so a flag the script has just set still reads 0 afterwards.
      Pop();
      break;
    case 0x44:
      Push(Value::Int(Operand(f, 1, false)));
      break;
    case 0x46:
    case 0x5b:
    case 0x5e: {
      const long index = Operand(f, 2, false);
      const long at = Pop().AsInt() - 1;
      Value v = Pop();
      // 0x5b is left with null: its index and value have been popped by now, and nothing is
      // stored.
      Value* held = opcode == 0x46 ? &Local(f, index) : opcode == 0x5e ? Member(f, index) : nullptr;
      if (held == nullptr || at < 0)
        break;
      // Checked before the resize, which would otherwise grow the array to whatever index the
      // script names.
      if (at >= static_cast<long>(kMostArrayValues))
        Fail("builds an array of more than " + std::to_string(kMostArrayValues) + " values");
      Value& array = *held;
      // A single value becomes the first item and a 0 becomes an empty array. Storing 9 at index 3
      // of a local that holds 7 gives {7, 0, 9}.
      if (array.kind != Value::kArray) {
        Value was = std::move(array);
        array = Value();
        array.kind = Value::kArray;
        if (!(was.kind == Value::kInt && was.number == 0))
          array.items.push_back(std::move(was));
      }
      if (array.items.size() <= static_cast<std::size_t>(at))
        array.items.resize(static_cast<std::size_t>(at) + 1);
      // An element is one value: an array's first stands for it.
      array.items[static_cast<std::size_t>(at)] = Value(v.First());
      break;
    }
    case 0x48:
      Push(Value::Int(f.event));
      break;
    case 0x4a: {
      Value v = Pop();
      Value array = Pop();
      if (array.kind != Value::kArray) {
        // Unlike a store by index, this keeps a 0: adding 5 to 0 gives {0, 5}.
        Value was = std::move(array);
        array = Value();
        array.kind = Value::kArray;
        array.items.push_back(std::move(was));
      }
      AppendFlat(std::move(v), &array);
      Push(std::move(array));
      break;
    }
    case 0x4b:
      // Changes the event for this function and the calls it makes afterwards, not for its caller.
      f.event = static_cast<int>(Pop().AsInt());
      break;
    case 0x4c:
    case 0x4d:
    case 0xcd:
    case 0x61:
    case 0xe1:
      f.ip += static_cast<std::size_t>(operands);
      break;
    case 0x50:
      Operand(f, 2, false);
      Push(Value::Int(0));
      break;
    case 0x51:
      Operand(f, 2, false);
      Pop();
      break;
    case 0x54: {
      const Value* member = Member(f, Operand(f, 2, false));
      Push(member != nullptr ? *member : Value::Int(0));
      break;
    }
    case 0x55: {
      Value* member = Member(f, Operand(f, 2, false));
      // Popped even when there is no member to store it in, which keeps the stack balanced.
      Value v = Pop();
      if (member != nullptr)
        *member = std::move(v);
      break;
    }
    case 0x58: {  // its variables from the stack, the first popped first
      const std::size_t number = static_cast<std::size_t>(Operand(f, 2, false));
      // The 0 stands where the object would be; a later 0x56 on it finds no method and drops it.
      if (number >= usecode_.classes.size()) {
        Push(Value::Int(0));
        break;
      }
      const int variables = usecode_.classes[number].variables;
      if (variables > static_cast<int>(kMostArrayValues))
        Fail("creates an object of more than " + std::to_string(kMostArrayValues) + " variables");
      // Objects last until the end of the run, so their size goes into the same total that Push
      // counts.
      pushed_bytes_ += sizeof(Object) + sizeof(Value) * static_cast<std::size_t>(variables);
      if (pushed_bytes_ > kMostValueBytes)
        Fail("handles more than " + std::to_string(kMostValueBytes >> 20) + " MB of values");
      Object object;
      object.class_number = number;
      for (int i = 0; i < variables; ++i)
        object.variables.push_back(Pop());
      objects_.push_back(std::move(object));
      Value v;
      v.kind = Value::kObject;
      v.number = static_cast<long>(objects_.size() - 1);
      Push(std::move(v));
      break;
    }
    case 0x59:
      // Only the reference goes; the object stays in objects_, where other values may still name
      // it.
      Pop();
      break;
    case 0x56:
    case 0x57: {  // the object stays on the stack: it is the method's last argument
      const long method = Operand(f, 2, false);
      // 0x57 names the class in its operand. 0x56 takes it from the object on top of the stack,
      // which it looks at without popping, since Enter is to take it as an argument.
      long id = -1;
      if (opcode == 0x57) {
        id = Method(static_cast<std::size_t>(Operand(f, 2, false)), method);
      } else if (stack_.size() > f.stack_base && stack_.back().First().kind == Value::kObject) {
        id = Method(objects_[static_cast<std::size_t>(stack_.back().First().number)].class_number,
                    method);
      }
      // With no method to take it, the value that stands for the object is removed here.
      if (id < 0)
        Pop();
      else
        Enter(id, f.item, f.event);
      break;
    }
    case 0x60:
      Push(Value::String(""));
      break;
    // Catches an opcode that was given a length in OperandBytes but no case above.
    default: {
      char hex[8];
      std::snprintf(hex, sizeof hex, "0x%02x", static_cast<unsigned>(opcode));
      Fail("uses instruction " + std::string(hex) + ", which this reader does not follow");
    }
  }
}

UsecodeTextRun Machine::Run() {
  const long id = ShapeFunctionId(usecode_, item_.shape);
  std::size_t ip_of_fault = 0;
  const UsecodeFunction* at_fault = nullptr;
  try {
    Value self;
    self.kind = Value::kItem;
    self.number = 1;
    // When the shape has no function no frame is made, the loop does not start, and the result has
    // neither texts nor a fault.
    Enter(id, self, kDoubleClick);
    for (; !frames_.empty(); ++run_.steps) {
      // Ends scripts that would loop for ever, such as one waiting for a flag that reads 0 here.
      if (run_.steps >= kMostUsecodeSteps)
        Fail("runs more than " + std::to_string(kMostUsecodeSteps) + " steps");
      // Noted before the step, which may move ip or change the frames, so a fault names the start
      // of the instruction that failed. For a refused call, that is the caller's instruction.
      at_fault = frames_.back().function;
      ip_of_fault = frames_.back().ip;
      Step();
    }
  } catch (const Stop& stop) {
    char where[64];
    std::snprintf(
        where, sizeof where, "function 0x%04x at offset 0x%04zx: ",
        at_fault != nullptr ? static_cast<unsigned>(at_fault->id) : static_cast<unsigned>(id),
        ip_of_fault);
    // If the very first call fails no step was taken, so the shape's own function id is shown,
    // with offset 0.
    run_.fault = where + stop.why;
  }
  // Runs after a fault too, so a book that was still open keeps the words said before it.
  FinishBook();
  return std::move(run_);
}

}  // namespace

// Only the start of the name counts, in capitals or not, and any name not known here is taken as
// Black Gate.
UsecodeGame UsecodeGameOfIdentity(const std::string& identity) {
  std::string upper;
  for (const char c : identity)
    upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (upper.rfind("SERPENT", 0) == 0 || upper.rfind("SILVER", 0) == 0)
    return UsecodeGame::kSerpentIsle;
  return upper.rfind("DEVEL GAME", 0) == 0 ? UsecodeGame::kExultStudio : UsecodeGame::kBlackGate;
}

// Follows the calls whose target can be read from the code and looks for one that shows a sign or
// opens a book. True means that such a call stands in the code, not that a run reaches it. Calls
// that take their function id from the stack (0x53, 0xd3 and 0xd4) are not followed.
bool ShapeShowsTexts(const Usecode& usecode, UsecodeGame game, int shape) {
  const Intrinsics& calls = IntrinsicsOf(game);
  const auto by_id = [&](long id) {
    return id < 0 ? nullptr : FindUsecodeFunction(usecode, static_cast<std::uint32_t>(id));
  };
  std::vector<const UsecodeFunction*> to_scan = {by_id(ShapeFunctionId(usecode, shape))};
  std::set<const UsecodeFunction*> scanned;
  while (!to_scan.empty() && scanned.size() < kMostScannedFunctions) {
    const UsecodeFunction* function = to_scan.back();
    to_scan.pop_back();
    // Skips ids that have no function and functions already seen, so functions that call each
    // other do not keep the loop going.
    if (function == nullptr || !scanned.insert(function).second)
      continue;
    FunctionLayout layout;
    std::string why;
    if (!ReadFunctionLayout(usecode, *function, &layout, &why))
      continue;
    const std::uint8_t* code = usecode.bytes.data() + layout.code_offset;
    for (std::size_t at = 0; at < layout.code_size;) {
      const int opcode = code[at];
      const int operands = OperandBytes(opcode);
      // Without a known length the next instruction can't be found, so the rest of this function
      // is passed over; functions already queued are still scanned.
      if (operands < 0 || layout.code_size - at - 1 < static_cast<std::size_t>(operands))
        break;
      // Reads 16 bits, low byte first, i bytes into the operands: the bytes 12 and 1 give 268.
      // word(2) is used only for opcodes with 4 bytes of operands.
      const auto word = [&](std::size_t i) { return code[at + 1 + i] | (code[at + 2 + i] << 8); };
      if (opcode == 0x38 || opcode == 0x39) {
        const int number = word(0);
        if (number == calls.display_runes || number == calls.book_mode ||
            number == calls.book_mode_ex)
          return true;
      } else if (opcode == 0x24 && static_cast<std::size_t>(word(0)) < layout.externals.size()) {
        to_scan.push_back(by_id(layout.externals[static_cast<std::size_t>(word(0))]));
      } else if (opcode == 0x47) {
        to_scan.push_back(by_id(word(0)));
      } else if (opcode == 0x56 || opcode == 0x57) {
        // Which class a method's object has is known only when run: any
        // class's method of that number.
        for (std::size_t c = 0; c < usecode.classes.size(); ++c) {
          // 0x57 holds its class number in the second word, so only that class is looked at.
          if (opcode == 0x57 && c != static_cast<std::size_t>(word(2)))
            continue;
          const std::vector<std::uint32_t>& methods = usecode.classes[c].methods;
          if (static_cast<std::size_t>(word(0)) < methods.size())
            to_scan.push_back(by_id(methods[static_cast<std::size_t>(word(0))]));
        }
      } else if (opcode == 0x52) {
        to_scan.push_back(
            FindOriginalUsecodeFunction(usecode, static_cast<std::uint32_t>(word(0))));
      } else if (opcode == 0xa4 || opcode == 0xc7) {
        // Puts a 32-bit id together from its two halves, the low one first.
        to_scan.push_back(by_id(static_cast<long>(static_cast<std::uint32_t>(word(0)) |
                                                  (static_cast<std::uint32_t>(word(2)) << 16))));
      }
      at += 1 + static_cast<std::size_t>(operands);
    }
  }
  return false;
}

// Each call gets a new machine, so flags read, objects made and books opened in one run do not
// reach the next.
UsecodeTextRun RunTextFunction(const Usecode& usecode, UsecodeGame game, const TextItem& item) {
  return Machine(usecode, game, item).Run();
}

bool IsRunicFont(int font) {
  return font == 1 || font == 3 || font == 6;
}

// In the runic fonts some characters stand for a pair of letters and '|' for a space, so "(E|KI*"
// becomes "THE KING". Other letters are put in capitals, and lines in other fonts are returned
// unchanged.
std::string PlainLetters(const std::string& line, int font) {
  if (!IsRunicFont(font))
    return line;
  std::string plain;
  for (const char c : line) {
    switch (c) {
      case '(':
        plain += "TH";
        break;
      case ')':
        plain += "EE";
        break;
      case '*':
        plain += "NG";
        break;
      case '+':
        plain += "EA";
        break;
      case ',':
        plain += "ST";
        break;
      case '|':
        plain += ' ';
        break;
      default:
        plain += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
  }
  return plain;
}

const char* TextKindName(const UsecodeText& text) {
  if (text.book)
    return text.scroll ? "scroll" : "book";
  // Signs are told apart by the font that the display call chose from the gump, 10 being the
  // serpentine gold sign.
  return text.font == 3 ? "gravestone" : text.font == 6 || text.font == 10 ? "plaque" : "sign";
}

// Lines are joined by " / " and pages by " // ": a page of "A" and "B" followed by a page of "C"
// gives "A / B // C".
std::string TextInOneLine(const UsecodeText& text) {
  std::string joined;
  for (std::size_t p = 0; p < text.pages.size(); ++p) {
    if (p > 0)
      joined += " // ";
    for (std::size_t l = 0; l < text.pages[p].size(); ++l) {
      if (l > 0)
        joined += " / ";
      joined += PlainLetters(text.pages[p][l], text.font);
    }
  }
  return joined;
}

}  // namespace world
