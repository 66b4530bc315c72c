/*
 * Checks the decoder that turns raw terminal bytes into key codes and mouse reports. Each call
 * looks at the start of the buffer and answers with a kind, the codes or mouse fields, and the
 * number of bytes it used up, so a caller can go on from there. The hard part is ESC, which is a
 * key, the Alt prefix and the start of longer sequences; the paused flag, saying that no more
 * bytes are coming for now, settles the cases where the bytes alone cannot.
 */
#include "hosts/terminal_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TerminalInput Decode(const std::string& bytes, bool paused) {
  return DecodeTerminalInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(),
                             paused);
}

// Takes code_count entries only, so ignored input compares equal to an empty vector.
std::vector<int> Codes(const TerminalInput& input) {
  return std::vector<int>(input.codes, input.codes + input.code_count);
}

TEST(TerminalKeys, SequencesOfRealTerminalsGiveTheBiosCodes) {
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<int> codes;
  };
  // Terminals spell the same key differently, so Home, End, F1 and the arrows appear in several
  // forms that must agree. Modifiers inside a sequence are dropped: Ctrl+up is plain up. In
  // application keypad mode the final letter counts from 'p' for 0, so 'x', eight further on, is
  // '8'.
  const Case cases[] = {
      {"letter", "a", {'a'}},
      {"digit", "8", {'8'}},
      {"Enter", "\r", {13}},
      {"DEL as Backspace", "\x7f", {8}},
      {"up", "\x1b[A", {0, 72}},
      {"down", "\x1b[B", {0, 80}},
      {"right", "\x1b[C", {0, 77}},
      {"left", "\x1b[D", {0, 75}},
      {"up, application cursor mode", "\x1bOA", {0, 72}},
      {"left, application cursor mode", "\x1bOD", {0, 75}},
      {"Ctrl+up gives the plain key", "\x1b[1;5A", {0, 72}},
      {"keypad 5, Num Lock off", "\x1b[E", {0, 76}},
      {"Home (xterm)", "\x1b[H", {0, 71}},
      {"End (xterm)", "\x1b[F", {0, 79}},
      {"Home (vt)", "\x1b[1~", {0, 71}},
      {"End (rxvt)", "\x1b[8~", {0, 79}},
      {"Page Up", "\x1b[5~", {0, 73}},
      {"Page Down", "\x1b[6~", {0, 81}},
      {"Insert", "\x1b[2~", {0, 82}},
      {"Delete", "\x1b[3~", {0, 83}},
      {"F1 (xterm)", "\x1bOP", {0, 59}},
      {"F4 (xterm)", "\x1bOS", {0, 62}},
      {"F1 (rxvt)", "\x1b[11~", {0, 59}},
      {"F1 (Linux console)", "\x1b[[A", {0, 59}},
      {"F5 (Linux console)", "\x1b[[E", {0, 63}},
      {"F5", "\x1b[15~", {0, 63}},
      {"F6", "\x1b[17~", {0, 64}},
      {"F10", "\x1b[21~", {0, 68}},
      {"F11", "\x1b[23~", {0, 133}},
      {"F12", "\x1b[24~", {0, 134}},
      {"Shift+F2 gives F2", "\x1b[1;2Q", {0, 60}},
      {"keypad 8, application keypad", "\x1bOx", {'8'}},
      {"keypad 0, application keypad", "\x1bOp", {'0'}},
      {"keypad Enter, application keypad", "\x1bOM", {13}},
      {"Alt+x: ESC and x at once", "\x1bx", {0, 45}},
  };
  for (const Case& c : cases) {
    // The extra byte shows that decoding stops at the end of the sequence: for up, 3 of the 4
    // bytes are used and the "z" is left for the next call.
    const TerminalInput input = Decode(c.bytes + "z", false);  // more input behind it
    EXPECT_EQ(input.kind, TerminalInput::kKeys) << c.what;
    EXPECT_EQ(Codes(input), c.codes) << c.what;
    const std::size_t expected_length = c.codes == std::vector<int>{27} ? 1 : c.bytes.size();
    EXPECT_EQ(input.consumed, expected_length) << c.what;
  }
}

// A terminal sends Alt with a key as ESC followed at once by the key: that is
// 0 and the key's Alt code, as the keyboard services give it, never ESC (which
// would end the view).
TEST(TerminalKeys, EscAndAnOrdinaryByteAtOnceAreAltWithTheKey) {
  struct Case {
    const char* what;
    std::string bytes;
    TerminalInput::Kind kind;
    std::vector<int> codes;
    std::size_t consumed;
  };
  // Where the key is itself a hexadecimal digit the literal is split, because "\x1ba" would be
  // read as one longer escape. Shift makes no difference to an Alt code, so Alt+8 and Alt+Shift+8
  // both give 0, 127. Alt+Space is a plain space. Two ESCs use up one byte only, leaving the
  // second to start the next key or sequence.
  const Case cases[] = {
      {"Alt+a",
       "\x1b"
       "a",
       TerminalInput::kKeys,
       {0, 30},
       2},
      {"Alt+Shift+a",
       "\x1b"
       "A",
       TerminalInput::kKeys,
       {0, 30},
       2},
      {"Alt+q", "\x1bq", TerminalInput::kKeys, {0, 16}, 2},
      {"Alt+m", "\x1bm", TerminalInput::kKeys, {0, 50}, 2},
      {"Alt+8",
       "\x1b"
       "8",
       TerminalInput::kKeys,
       {0, 127},
       2},
      {"Alt+1",
       "\x1b"
       "1",
       TerminalInput::kKeys,
       {0, 120},
       2},
      {"Alt+0",
       "\x1b"
       "0",
       TerminalInput::kKeys,
       {0, 129},
       2},
      {"Alt+Shift+8", "\x1b*", TerminalInput::kKeys, {0, 127}, 2},
      {"Alt+-", "\x1b-", TerminalInput::kKeys, {0, 130}, 2},
      {"Alt+=", "\x1b=", TerminalInput::kKeys, {0, 131}, 2},
      {"Alt+;", "\x1b;", TerminalInput::kKeys, {0, 39}, 2},
      {"Alt+/", "\x1b/", TerminalInput::kKeys, {0, 53}, 2},
      {"Alt+Backspace", "\x1b\x7f", TerminalInput::kKeys, {0, 14}, 2},
      {"Alt+Enter", "\x1b\r", TerminalInput::kKeys, {0, 28}, 2},
      {"Alt+Space", "\x1b ", TerminalInput::kKeys, {' '}, 2},
      {"ESC pressed twice", "\x1b\x1b", TerminalInput::kKeys, {27}, 1},
      {"Ctrl+Alt+a gives nothing", "\x1b\x01", TerminalInput::kIgnored, {}, 2},
  };
  for (const Case& c : cases) {
    // Two bytes are enough to decide these cases, so a pause must not change the answer.
    for (const bool paused : {false, true}) {
      const TerminalInput input = Decode(c.bytes, paused);
      EXPECT_EQ(input.kind, c.kind) << c.what;
      EXPECT_EQ(Codes(input), c.codes) << c.what;
      EXPECT_EQ(input.consumed, c.consumed) << c.what;
    }
  }
  // "ESC [" and "ESC O" begin sequences: Alt+[ and Alt+Shift+O once the input pauses.
  EXPECT_EQ(Decode("\x1b[", false).kind, TerminalInput::kNeedMore);
  // Here the pause decides: the same two bytes ask for more input above and become 0, 26 now.
  EXPECT_EQ(Codes(Decode("\x1b[", true)), (std::vector<int>{0, 26}));
  EXPECT_EQ(Codes(Decode("\x1bO", true)), (std::vector<int>{0, 24}));
  // A lone ESC is still ESC.
  EXPECT_EQ(Codes(Decode("\x1b", true)), std::vector<int>{27});
}

TEST(TerminalKeys, AnIncompleteSequenceWaitsUntilTheInputPauses) {
  // ESC followed by "[" alone is not in this list because after a pause it counts as Alt+[, not as
  // an ESC of its own.
  for (const std::string prefix : {"\x1b", "\x1b[1", "\x1b[1;5", "\x1b[["}) {
    const TerminalInput waiting = Decode(prefix, false);
    EXPECT_EQ(waiting.kind, TerminalInput::kNeedMore) << prefix.substr(1);
    // Nothing may be used up while waiting, since the whole prefix has to be decoded again once
    // more bytes arrive.
    EXPECT_EQ(waiting.consumed, 0u);
    // After a pause the ESC was a key of its own; the rest follows as keys.
    const TerminalInput paused = Decode(prefix, true);
    EXPECT_EQ(paused.kind, TerminalInput::kKeys) << prefix.substr(1);
    EXPECT_EQ(Codes(paused), std::vector<int>{27}) << prefix.substr(1);
    EXPECT_EQ(paused.consumed, 1u);
  }
  // With no bytes there is no key to report, pause or not.
  EXPECT_EQ(Decode("", true).kind, TerminalInput::kNeedMore);
}

TEST(TerminalKeys, UnknownSequencesAreSwallowedWhole) {
  struct Case {
    std::string bytes;
    std::size_t consumed;
  };
  // Each entry ends in an "x" that must survive. In the first, ESC, "[", "9", "9" and "~" make 5
  // bytes; using fewer would let the tail of an unknown sequence show up as typed keys.
  const Case cases[] = {
      {"\x1b[99~x", 5},    // no such key
      {"\x1b[?1;2cx", 7},  // a terminal's answer to an identification request
      {"\x1b[Ix", 3},      // focus in
      {"\x1bOzx", 3},
  };
  for (const Case& c : cases) {
    const TerminalInput input = Decode(c.bytes, false);
    EXPECT_EQ(input.kind, TerminalInput::kIgnored) << c.bytes.substr(1);
    EXPECT_EQ(input.consumed, c.consumed) << c.bytes.substr(1);
  }
}

TEST(TerminalKeys, MouseReportsGiveCellAndButton) {
  struct Case {
    std::string bytes;
    int column, row, button;
    bool pressed;
  };
  // A report holds button, column and row, then M for pressed or m for released. Cells count from
  // 1, so 1;1 is the top left. Motion without a button and the wheel both come back as button -1.
  const Case cases[] = {
      {"\x1b[<0;12;7M", 12, 7, 0, true},       // left pressed
      {"\x1b[<0;12;7m", 12, 7, 0, false},      // left released
      {"\x1b[<2;1;1M", 1, 1, 2, true},         // right pressed at the top left
      {"\x1b[<35;80;24M", 80, 24, -1, false},  // motion with no button
      {"\x1b[<64;5;6M", 5, 6, -1, false},      // wheel: no button
  };
  for (const Case& c : cases) {
    const TerminalInput input = Decode(c.bytes + "a", false);
    // Stops the test here, because the mouse fields mean nothing for another kind of input.
    ASSERT_EQ(input.kind, TerminalInput::kMouse) << c.bytes.substr(1);
    EXPECT_EQ(input.consumed, c.bytes.size());
    EXPECT_EQ(input.mouse_column, c.column);
    EXPECT_EQ(input.mouse_row, c.row);
    EXPECT_EQ(input.mouse_button, c.button) << c.bytes.substr(1);
    // With button -1 the pressed flag is not compared, so the false in those rows is only a
    // filler.
    if (c.button >= 0) {
      EXPECT_EQ(input.mouse_pressed, c.pressed) << c.bytes.substr(1);
    }
  }
  // Without the closing letter the report is incomplete, even though the column is already there.
  EXPECT_EQ(Decode("\x1b[<0;12", false).kind, TerminalInput::kNeedMore);
}

}  // namespace
