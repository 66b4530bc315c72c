// The terminal the program was started from, for the desktop host: raw key
// reading on it, and putting it back as it was on every way out (the normal
// end, a fatal error, a signal).
#pragma once

// Whether fd is a terminal.
bool TerminalIsInteractive(int fd);

// Keys unechoed and unbuffered on terminal fd; Ctrl+C and the other signal
// keys still work. The terminal's first state is kept for TerminalRestore.
// Installs the restoring handlers on first use.
void TerminalEnterRaw(int fd);
bool TerminalIsRaw();
// Back to the terminal's first line mode (for reading a line), screen untouched.
void TerminalLeaveRaw();

// Text written to the terminal when it is restored, for a screen the host took
// over (alternate screen, hidden cursor, mouse reports); nullptr for none.
// Kept by pointer: it must stay valid until it is replaced.
void TerminalSetScreenRestore(int output_fd, const char* sequence);

// Puts the terminal back as it was found and writes the screen-restoring text,
// once. Safe to call at any time, also from a signal handler.
void TerminalRestore();

// The terminal's size in character cells and, where it tells, in pixels (0 if not).
bool TerminalSize(int fd, int* columns, int* rows, int* width_px, int* height_px);
