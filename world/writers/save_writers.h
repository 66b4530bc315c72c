// Writers of a saved game's clock (GAMEWIN.DAT), of the Avatar's notebook
// (Exult's notebook.xml) and of what Exult's saves say of themselves
// (saveinfo.dat), as Exult writes them and world/game_clock.h,
// world/notebook.h and world/files/save_details.h read them: for the demo
// world and test fixtures.
#pragma once

#include <string>
#include <vector>

#include "world/game_clock.h"
#include "world/notebook.h"
#include "world/writers/people_writers.h"

namespace world {

// GAMEWIN.DAT: the view's scroll (tile x, y), the day, hour and minute, then
// Exult's spell light, music track and its repeat, and four flags: 26 bytes.
std::string GameClockFileBytes(const GameClock& clock, int scroll_x, int scroll_y);

// notebook.xml, line by line as Exult's notebook writes it, the text's
// < > & " ' as entities.
std::string NotebookFileBytes(const std::vector<NotebookNote>& notes);

// When a game was saved, by the saving machine's clock.
struct SavedAt {
  int year = 0, month = 1, day = 1, hour = 0, minute = 0, second = 0;
};

// saveinfo.dat: 64 bytes of when it was saved (the real minute, hour, day,
// month, 16-bit year; the game's minute, hour, 16-bit day; the 16-bit
// number of saves, the party's size, a spare byte, the real second, zeros),
// then 64 bytes for each of the party (a name of 18 bytes, the 16-bit shape,
// experience and two words of flags, food, strength and six more
// attributes, the 16-bit health and shape file, zeros). Of each person the
// name, shape, strength and health are written, the rest zero.
std::string SaveInfoFileBytes(const SavedAt& saved_at, const GameClock& clock, int save_count,
                              const std::vector<PersonRecord>& party);

}  // namespace world
