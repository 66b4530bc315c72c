// Memory of the emulated PC, as tests reset it.
#pragma once

#include "machine/boundary.h"

// Clears conventional memory below the VGA window and frees every DOS block;
// the window and the BIOS area belong to the adapter (ResetAdapter).
void ResetMemory();
