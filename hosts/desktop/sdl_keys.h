// A key pressed in the window as the codes a PC keyboard BIOS gives for it.
#pragma once

#include <SDL.h>

// Stores the codes of the key into codes and answers how many there are: one
// for a character, two (0 and the scan code) for an extended key, none for a
// key that gives no code on its own (Shift, Ctrl, Num Lock ...). Letters follow
// Shift and Caps Lock; the digit row follows Shift, Ctrl and Alt as on a US
// keyboard (Shift+8 is '*', Alt+8 is 0 and 127); Alt with a letter or a
// punctuation key gives 0 and its Alt code; keypad digits are digits with Num
// Lock on and the extended arrow and paging keys with it off.
int SdlKeyCodes(const SDL_Keysym& key, int codes[2]);

// Alt+Enter, which toggles full screen.
bool IsFullScreenToggle(const SDL_Keysym& key);
