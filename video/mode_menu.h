// The title banner, the block of VBE information and the video mode menu.
#pragma once

#include <cstdint>

#include "video/display.h"

// The choice table holds the request of each listed mode.
constexpr int kChoiceTableEntries = 20;

void ShowBanner();
// Blanks the text screen and puts the cursor at the top left (video BIOS).
void ClearTextScreen();
// The information block, then the menu; returns once a mode has been set.
void ShowVbeInfo();
// Shows the menu of the 8-bit modes of mode_list until one is set.
void ChooseVideoMode(const std::uint16_t* mode_list);
// Prints one mode's line and stores its request as entry count; answers count + 1.
int PrintModeLine(char letter, std::int32_t* table, int count, const ModeInfo& info,
                  std::uint16_t mode);
// Reads the key: quits, sets standard VGA or the mode of a table entry (true),
// or answers false when the key names no entry or the mode could not be used.
bool ReadModeChoice(const std::int32_t* table, int count);

// The letter of entry i: '0' to '9', then 'A' on.
char MenuLetter(int entry);

// Forgets a pending note about the last choice, for tests.
void ResetModeMenu();
