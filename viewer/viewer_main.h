// The program's entry and the order of a run.
#pragma once

#include <cstdint>

// Puts the display into 80 x 25 colour text mode and runs ViewerMain; answers
// the status the program ends with.
int ProgramEntry(int argc, char** argv);

// One run: the prompt for the game directory, then the stages of the run in
// their fixed order. The arguments change nothing.
std::int32_t ViewerMain(int argc, char** argv);

// Prints the prompt and reads the game directory into viewer.game_path. A line
// too long for the game's file names is refused and asked for again.
void ReadGamePath();

// Resets the mouse driver and limits the mouse to the screen.
void SetUpMouse();
