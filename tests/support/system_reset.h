// Every program-wide record of the system back to its start, for tests that
// run the viewer more than once in one process.
#pragma once

#include "machine/adapter.h"

// The viewer's state (its memory released), the database library (its file
// closed), the drawing target and clip window, the PCX header, the display
// layer, DOS memory, the DAC, the mouse driver and the counted write steps of
// the file system; then card is put in the machine, powered on in text mode.
void ResetSystemForTest(const VbeCard& card = DefaultVbeCard());

// A machine whose video BIOS knows no VBE: the viewer advises and goes to
// standard VGA.
VbeCard NoVbeCard();
