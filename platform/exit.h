// The one way the program ends: every exit path, normal or fatal, passes here.
#pragma once

// Ends the program with status (as MS-DOS's exit: -1 reaches the shell as 255).
// Does not return; under the headless host it unwinds to the test that ran the
// program (see headless_host.h).
[[noreturn]] void ExitProgram(int status);
