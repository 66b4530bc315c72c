#include "hosts/desktop/sdl_keys.h"

#include "hosts/terminal_keys.h"

namespace {

int One(int codes[2], int code) {
  codes[0] = code;
  return 1;
}

int Extended(int codes[2], int scan_code) {
  codes[0] = 0;
  codes[1] = scan_code;
  return 2;
}

// The keypad with Num Lock off: the keys printed below the digits.
int KeypadNavigation(SDL_Keycode sym) {
  switch (sym) {
    case SDLK_KP_7:
      return 71;  // Home
    case SDLK_KP_8:
      return 72;  // up
    case SDLK_KP_9:
      return 73;  // Page Up
    case SDLK_KP_4:
      return 75;  // left
    case SDLK_KP_5:
      return 76;
    case SDLK_KP_6:
      return 77;  // right
    case SDLK_KP_1:
      return 79;  // End
    case SDLK_KP_2:
      return 80;  // down
    case SDLK_KP_3:
      return 81;  // Page Down
    case SDLK_KP_0:
      return 82;  // Insert
    case SDLK_KP_PERIOD:
      return 83;  // Delete
    default:
      return -1;
  }
}

int KeypadDigit(SDL_Keycode sym) {
  switch (sym) {
    case SDLK_KP_0:
      return '0';
    case SDLK_KP_1:
      return '1';
    case SDLK_KP_2:
      return '2';
    case SDLK_KP_3:
      return '3';
    case SDLK_KP_4:
      return '4';
    case SDLK_KP_5:
      return '5';
    case SDLK_KP_6:
      return '6';
    case SDLK_KP_7:
      return '7';
    case SDLK_KP_8:
      return '8';
    case SDLK_KP_9:
      return '9';
    case SDLK_KP_PERIOD:
      return '.';
    default:
      return -1;
  }
}

int ExtendedScanCode(SDL_Keycode sym) {
  switch (sym) {
    case SDLK_UP:
      return 72;
    case SDLK_DOWN:
      return 80;
    case SDLK_LEFT:
      return 75;
    case SDLK_RIGHT:
      return 77;
    case SDLK_HOME:
      return 71;
    case SDLK_END:
      return 79;
    case SDLK_PAGEUP:
      return 73;
    case SDLK_PAGEDOWN:
      return 81;
    case SDLK_INSERT:
      return 82;
    case SDLK_DELETE:
      return 83;
    case SDLK_F11:
      return 133;
    case SDLK_F12:
      return 134;
    default:
      if (sym >= SDLK_F1 && sym <= SDLK_F10)
        return 59 + static_cast<int>(sym - SDLK_F1);
      return -1;
  }
}

// A key of the digit row (not the keypad), as a US PC keyboard gives it with
// the modifiers held: Shift+8 is '*', Alt+8 is 0 and its scan code, Ctrl
// gives a code only with 2 and 6.
int DigitRowKey(int codes[2], int digit, Uint16 mod) {
  static constexpr char kShifted[] = ")!@#$%^&*(";  // of 0 to 9
  if (mod & KMOD_ALT)
    return Extended(codes, AltScanCode(digit));
  if (mod & KMOD_CTRL) {
    if (digit == '2')
      return Extended(codes, 3);  // Ctrl+@: the NUL character
    if (digit == '6')
      return One(codes, 30);  // Ctrl+^
    return 0;
  }
  if (mod & KMOD_SHIFT)
    return One(codes, kShifted[digit - '0']);
  return One(codes, digit);
}

}  // namespace

int SdlKeyCodes(const SDL_Keysym& key, int codes[2]) {
  const SDL_Keycode sym = key.sym;
  const Uint16 mod = key.mod;

  if (KeypadDigit(sym) >= 0) {
    if (mod & KMOD_NUM)
      return One(codes, KeypadDigit(sym));
    return Extended(codes, KeypadNavigation(sym));
  }
  switch (sym) {
    case SDLK_KP_ENTER:
      return One(codes, 13);
    case SDLK_KP_PLUS:
      return One(codes, '+');
    case SDLK_KP_MINUS:
      return One(codes, '-');
    case SDLK_KP_MULTIPLY:
      return One(codes, '*');
    case SDLK_KP_DIVIDE:
      return One(codes, '/');
    case SDLK_BACKSPACE:
      return One(codes, 8);
    default:
      break;
  }
  const int scan = ExtendedScanCode(sym);
  if (scan >= 0)
    return Extended(codes, scan);

  if (sym >= SDLK_0 && sym <= SDLK_9)
    return DigitRowKey(codes, static_cast<int>(sym), mod);
  // Alt with a letter or a punctuation key gives 0 and the key's Alt code.
  if ((mod & KMOD_ALT) != 0 && sym > 0 && sym < 128 && AltScanCode(static_cast<int>(sym)) >= 0)
    return Extended(codes, AltScanCode(static_cast<int>(sym)));
  if (sym >= SDLK_a && sym <= SDLK_z) {
    const int letter = static_cast<int>(sym - SDLK_a);
    if (mod & KMOD_CTRL)
      return One(codes, letter + 1);  // Ctrl+A is 1
    const bool capital = ((mod & KMOD_SHIFT) != 0) != ((mod & KMOD_CAPS) != 0);
    return One(codes, (capital ? 'A' : 'a') + letter);
  }
  // ESC, Enter, Tab, Space, digits and punctuation: SDL's key code of these
  // is their character.
  if (sym > 0 && sym < 128)
    return One(codes, static_cast<int>(sym));
  return 0;
}

bool IsFullScreenToggle(const SDL_Keysym& key) {
  return (key.sym == SDLK_RETURN || key.sym == SDLK_KP_ENTER) && (key.mod & KMOD_ALT) != 0;
}
