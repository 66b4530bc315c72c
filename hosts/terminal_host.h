// The terminal host: standard input and output as they are, no graphics.
// For programs that print and read but show no picture (vantrel-tool).
#pragma once

#include "machine/host.h"

// Install it once, before the system runs.
Host& TerminalHost();
