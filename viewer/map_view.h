// The map view: loads the run, fills the screen with chunks of the world and
// scrolls it one chunk per keypad key (8, 2, 4, 6 with Num Lock on) until ESC.
#pragma once

// Returns only after ESC; fatal errors end the program from inside.
void LoadAndView();
