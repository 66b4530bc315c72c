#include "hosts/terminal_keys.h"

namespace {

constexpr std::uint8_t kEsc = 27;

TerminalInput Keys(std::size_t consumed, int first, int second = -1) {
  TerminalInput input;
  input.kind = TerminalInput::kKeys;
  input.consumed = consumed;
  input.codes[0] = first;
  input.code_count = 1;
  if (second >= 0) {
    input.codes[1] = second;
    input.code_count = 2;
  }
  return input;
}

TerminalInput Extended(std::size_t consumed, int scan_code) {
  return Keys(consumed, 0, scan_code);
}

TerminalInput Ignored(std::size_t consumed) {
  TerminalInput input;
  input.kind = TerminalInput::kIgnored;
  input.consumed = consumed;
  return input;
}

TerminalInput NeedMore() {
  return TerminalInput{};
}

// Scan codes of the keys whose sequence ends in a letter (CSI or SS3 form).
int LetterScanCode(std::uint8_t final_byte) {
  switch (final_byte) {
    case 'A':
      return 72;  // up
    case 'B':
      return 80;  // down
    case 'C':
      return 77;  // right
    case 'D':
      return 75;  // left
    case 'E':
      return 76;  // keypad 5 with Num Lock off
    case 'H':
      return 71;  // Home
    case 'F':
      return 79;  // End
    case 'P':
      return 59;  // F1 to F4
    case 'Q':
      return 60;
    case 'R':
      return 61;
    case 'S':
      return 62;
    case 'Z':
      return 15;  // Shift+Tab
    default:
      return -1;
  }
}

// Scan codes of the "ESC [ n ~" keys, by n.
int TildeScanCode(int number) {
  switch (number) {
    case 1:
    case 7:
      return 71;  // Home
    case 2:
      return 82;  // Insert
    case 3:
      return 83;  // Delete
    case 4:
    case 8:
      return 79;  // End
    case 5:
      return 73;  // Page Up
    case 6:
      return 81;  // Page Down
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
      return 59 + (number - 11);  // F1 to F5
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
      return 64 + (number - 17);  // F6 to F10
    case 23:
      return 133;  // F11
    case 24:
      return 134;  // F12
    default:
      return -1;
  }
}

// SS3 keys of the keypad in application mode, as the characters they stand for.
int KeypadCharacter(std::uint8_t final_byte) {
  if (final_byte >= 'p' && final_byte <= 'y')
    return '0' + (final_byte - 'p');
  switch (final_byte) {
    case 'M':
      return 13;
    case 'j':
      return '*';
    case 'k':
      return '+';
    case 'l':
      return ',';
    case 'm':
      return '-';
    case 'n':
      return '.';
    case 'o':
      return '/';
    case 'X':
      return '=';
    default:
      return -1;
  }
}

// "ESC [ < b ; x ; y M" (press or motion) or "... m" (release); bytes
// starts after the '<'. Answers kNeedMore while the report is incomplete.
TerminalInput MouseReport(const std::uint8_t* bytes, std::size_t count, std::size_t offset) {
  int values[3] = {0, 0, 0};
  int index = 0;
  for (std::size_t i = offset; i < count; ++i) {
    const std::uint8_t c = bytes[i];
    if (c >= '0' && c <= '9') {
      if (values[index] < 100000)
        values[index] = values[index] * 10 + (c - '0');
    } else if (c == ';') {
      if (++index > 2)
        return Ignored(i + 1);
    } else if ((c == 'M' || c == 'm') && index == 2) {
      TerminalInput input;
      input.kind = TerminalInput::kMouse;
      input.consumed = i + 1;
      input.mouse_column = values[1];
      input.mouse_row = values[2];
      const int code = values[0];
      const bool motion = (code & 32) != 0;
      const int button = code & 3;
      if (!motion && button != 3 && (code & 64) == 0) {  // 64: the wheel
        input.mouse_button = button;
        input.mouse_pressed = c == 'M';
      }
      return input;
    } else {
      return Ignored(i + 1);
    }
  }
  return NeedMore();
}

// ESC and then at once an ordinary byte: Alt with that key. Alt+Space gives
// the space, as the BIOS does; a byte whose key has no Alt code gives nothing.
TerminalInput AltKey(std::uint8_t byte) {
  if (byte == ' ')
    return Keys(2, ' ');
  const int scan = AltScanCode(byte);
  return scan >= 0 ? Extended(2, scan) : Ignored(2);
}

}  // namespace

int AltScanCode(int character) {
  // Set 1 scan codes of the letter keys, a to z.
  static constexpr int kLetters[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                       49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
  // The keys of the punctuation, each as its two characters, and what Alt
  // with it gives; the digit row gives 120 (Alt+1) to 129 (Alt+0).
  struct Punctuation {
    char plain, shifted;
    int scan;
  };
  static constexpr Punctuation kPunctuation[] = {
      {'-', '_', 130}, {'=', '+', 131}, {'[', '{', 26}, {']', '}', 27},
      {';', ':', 39},  {'\'', '"', 40}, {'`', '~', 41}, {'\\', '|', 43},
      {',', '<', 51},  {'.', '>', 52},  {'/', '?', 53},
  };
  static constexpr char kShiftedDigits[] = "!@#$%^&*()";  // of 1 to 9, then 0
  if (character >= 'A' && character <= 'Z')
    character += 'a' - 'A';
  if (character >= 'a' && character <= 'z')
    return kLetters[character - 'a'];
  if (character >= '1' && character <= '9')
    return 120 + (character - '1');
  if (character == '0')
    return 129;
  for (int i = 0; i < 10; ++i) {
    if (character == kShiftedDigits[i])
      return 120 + i;
  }
  for (const Punctuation& key : kPunctuation) {
    if (character == key.plain || character == key.shifted)
      return key.scan;
  }
  switch (character) {
    case 8:
    case 127:
      return 14;  // Backspace
    case 9:
      return 165;  // Tab
    case 13:
      return 28;  // Enter
    default:
      return -1;
  }
}

TerminalInput DecodeTerminalInput(const std::uint8_t* bytes, std::size_t count, bool input_paused) {
  if (count == 0)
    return NeedMore();
  if (bytes[0] != kEsc)
    return Keys(1, bytes[0] == 127 ? 8 : bytes[0]);  // DEL is Backspace
  if (count == 1)
    return input_paused ? Keys(1, kEsc) : NeedMore();

  const TerminalInput lone_esc = Keys(1, kEsc);
  if (bytes[1] == kEsc)
    return lone_esc;      // ESC pressed twice
  if (bytes[1] == 'O') {  // SS3: one final byte
    if (count < 3)
      return input_paused ? AltKey('O') : NeedMore();
    const int scan = LetterScanCode(bytes[2]);
    if (scan >= 0)
      return Extended(3, scan);
    const int character = KeypadCharacter(bytes[2]);
    if (character >= 0)
      return Keys(3, character);
    return Ignored(3);
  }
  if (bytes[1] != '[')
    return AltKey(bytes[1]);

  if (count < 3)
    return input_paused ? AltKey('[') : NeedMore();
  if (bytes[2] == '<') {
    const TerminalInput report = MouseReport(bytes, count, 3);
    if (report.kind == TerminalInput::kNeedMore && input_paused)
      return Ignored(count);
    return report;
  }
  if (bytes[2] == '[') {  // the Linux console's F1 to F5: ESC [ [ A .. E
    if (count < 4)
      return input_paused ? lone_esc : NeedMore();
    if (bytes[3] >= 'A' && bytes[3] <= 'E')
      return Extended(4, 59 + (bytes[3] - 'A'));
    return Ignored(4);
  }

  // CSI: parameter bytes 0x30 to 0x3F, intermediates 0x20 to 0x2F, a final
  // byte 0x40 to 0x7E. Modifiers (ESC [ 1 ; 5 A) give the plain key.
  int first_number = 0;
  bool in_first = true;
  for (std::size_t i = 2; i < count; ++i) {
    const std::uint8_t c = bytes[i];
    if (c >= 0x30 && c <= 0x3F) {
      if (c >= '0' && c <= '9' && in_first) {
        if (first_number < 1000)
          first_number = first_number * 10 + (c - '0');
      } else {
        in_first = false;
      }
    } else if (c >= 0x20 && c <= 0x2F) {
      in_first = false;
    } else if (c >= 0x40 && c <= 0x7E) {
      const std::size_t used = i + 1;
      if (c == '~') {
        const int scan = TildeScanCode(first_number);
        return scan >= 0 ? Extended(used, scan) : Ignored(used);
      }
      const int scan = LetterScanCode(c);
      return scan >= 0 ? Extended(used, scan) : Ignored(used);
    } else {
      return lone_esc;  // not a sequence after all
    }
  }
  return input_paused ? lone_esc : NeedMore();
}
