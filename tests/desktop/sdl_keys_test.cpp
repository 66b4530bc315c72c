/*
 * Checks how SDL key events turn into keyboard codes, and which key press toggles full screen. The
 * fixture brings up SDL's video subsystem for each of its tests, and Press sends one key through
 * the event queue and returns the codes SdlKeyCodes gives for what comes out. A key gives no code,
 * one character code, or 0 followed by a second code. The toggle test hands over key structures
 * directly and so needs no fixture.
 */
#include "hosts/desktop/sdl_keys.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class SdlKeys : public ::testing::Test {
 protected:
  void SetUp() override {
    // The hint has to be set before the subsystem starts, since the driver is chosen then. The
    // dummy driver lets the test run without a display.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  }
  void TearDown() override { SDL_QuitSubSystem(SDL_INIT_VIDEO); }

  // The key goes through SDL's event queue, as a key pressed in the window.
  std::vector<int> Press(SDL_Keycode sym, Uint16 mod) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.state = SDL_PRESSED;
    event.key.keysym.sym = sym;
    // Both the keycode and its scancode are filled in, as in a real event, so the conversion may
    // look at either.
    event.key.keysym.scancode = SDL_GetScancodeFromKey(sym);
    event.key.keysym.mod = mod;
    SDL_Event received{};
    // Events left from starting the video subsystem or from an earlier case would otherwise be
    // mixed with this key.
    while (SDL_PollEvent(&received) != 0) {  // an empty queue first
    }
    EXPECT_EQ(SDL_PushEvent(&event), 1);
    while (SDL_PollEvent(&received) != 0) {
      if (received.type == SDL_KEYDOWN) {
        int codes[2] = {-1, -1};
        const int count = SdlKeyCodes(received.key.keysym, codes);
        // Only the first count entries are kept, so a count of 0 gives an empty vector, which is
        // what the cases that give nothing expect.
        return std::vector<int>(codes, codes + count);
      }
    }
    ADD_FAILURE() << "the key event did not come back";
    return {};
  }
};

TEST_F(SdlKeys, KeysGiveTheCodesOfAPcKeyboard) {
  struct Case {
    const char* what;
    SDL_Keycode sym;
    Uint16 mod;
    std::vector<int> codes;
  };
  // Num Lock matters for the keypad alone: keypad 4 is '4' with it and 0, 75 without, while the
  // left arrow stays 0, 75 with it on. Shift and Caps Lock cancel each other for a letter. Alt
  // takes precedence over Shift, so Alt+Shift+6 gives 0, 125 and not '^'.
  const Case cases[] = {
      {"letter", SDLK_q, KMOD_NONE, {'q'}},
      {"Shift+letter", SDLK_q, KMOD_LSHIFT, {'Q'}},
      {"Caps Lock letter", SDLK_v, KMOD_CAPS, {'V'}},
      {"Shift with Caps Lock", SDLK_v, KMOD_CAPS | KMOD_RSHIFT, {'v'}},
      {"Ctrl+C", SDLK_c, KMOD_LCTRL, {3}},
      {"digit row", SDLK_8, KMOD_NONE, {'8'}},
      {"digit row, Num Lock on", SDLK_2, KMOD_NUM, {'2'}},
      {"ESC", SDLK_ESCAPE, KMOD_NONE, {27}},
      {"Enter", SDLK_RETURN, KMOD_NONE, {13}},
      {"Backspace", SDLK_BACKSPACE, KMOD_NONE, {8}},
      {"Space", SDLK_SPACE, KMOD_NONE, {' '}},
      {"keypad 8, Num Lock on", SDLK_KP_8, KMOD_NUM, {'8'}},
      {"keypad 2, Num Lock on", SDLK_KP_2, KMOD_NUM, {'2'}},
      {"keypad 4, Num Lock on", SDLK_KP_4, KMOD_NUM, {'4'}},
      {"keypad 6, Num Lock on", SDLK_KP_6, KMOD_NUM, {'6'}},
      {"keypad 8, Num Lock off", SDLK_KP_8, KMOD_NONE, {0, 72}},
      {"keypad 2, Num Lock off", SDLK_KP_2, KMOD_NONE, {0, 80}},
      {"keypad 4, Num Lock off", SDLK_KP_4, KMOD_NONE, {0, 75}},
      {"keypad 6, Num Lock off", SDLK_KP_6, KMOD_NONE, {0, 77}},
      {"keypad 9, Num Lock off", SDLK_KP_9, KMOD_NONE, {0, 73}},
      {"keypad Enter", SDLK_KP_ENTER, KMOD_NONE, {13}},
      {"up", SDLK_UP, KMOD_NONE, {0, 72}},
      {"left, Num Lock on", SDLK_LEFT, KMOD_NUM, {0, 75}},
      {"Page Down", SDLK_PAGEDOWN, KMOD_NONE, {0, 81}},
      {"Home", SDLK_HOME, KMOD_NONE, {0, 71}},
      {"F1", SDLK_F1, KMOD_NONE, {0, 59}},
      {"F10", SDLK_F10, KMOD_NONE, {0, 68}},
      {"F11", SDLK_F11, KMOD_NONE, {0, 133}},
      {"Shift+8", SDLK_8, KMOD_LSHIFT, {'*'}},
      {"Shift+2", SDLK_2, KMOD_RSHIFT, {'@'}},
      {"Shift+4", SDLK_4, KMOD_LSHIFT | KMOD_NUM, {'$'}},
      {"Shift+6", SDLK_6, KMOD_LSHIFT, {'^'}},
      {"Shift+0", SDLK_0, KMOD_LSHIFT, {')'}},
      {"Alt+8", SDLK_8, KMOD_LALT, {0, 127}},
      {"Alt+2", SDLK_2, KMOD_RALT, {0, 121}},
      {"Alt+Shift+6", SDLK_6, KMOD_LALT | KMOD_LSHIFT, {0, 125}},
      {"Ctrl+8 gives nothing", SDLK_8, KMOD_LCTRL, {}},
      {"Ctrl+2", SDLK_2, KMOD_LCTRL, {0, 3}},
      {"Alt+x", SDLK_x, KMOD_LALT, {0, 45}},
      {"Alt+-", SDLK_MINUS, KMOD_LALT, {0, 130}},
      {"Shift alone", SDLK_LSHIFT, KMOD_LSHIFT, {}},
      {"Num Lock alone", SDLK_NUMLOCKCLEAR, KMOD_NONE, {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Press(c.sym, c.mod), c.codes) << c.what;
}

TEST(SdlKeysToggle, AltEnterTogglesFullScreenAndEnterAloneDoesNot) {
  SDL_Keysym key{};
  key.sym = SDLK_RETURN;
  key.mod = KMOD_LALT;
  EXPECT_TRUE(IsFullScreenToggle(key));
  key.mod = KMOD_NONE;
  EXPECT_FALSE(IsFullScreenToggle(key));
  // Alt alone is not enough; the key has to be Enter as well.
  key.sym = SDLK_a;
  key.mod = KMOD_RALT;
  EXPECT_FALSE(IsFullScreenToggle(key));
}

}  // namespace
