// Writers of a saved game's clock (GAMEWIN.DAT) and of the Avatar's notebook
// (Exult's notebook.xml) as Exult writes them and world/game_clock.h and
// world/notebook.h read them: for the demo world and test fixtures.
#pragma once

#include <string>
#include <vector>

#include "world/game_clock.h"
#include "world/notebook.h"

namespace world {

// GAMEWIN.DAT: the view's scroll (tile x, y), the day, hour and minute, then
// Exult's spell light, music track and its repeat, and four flags: 26 bytes.
std::string GameClockFileBytes(const GameClock& clock, int scroll_x, int scroll_y);

// notebook.xml, line by line as Exult's notebook writes it, the text's
// < > & " ' as entities.
std::string NotebookFileBytes(const std::vector<NotebookNote>& notes);

}  // namespace world
