// The console: standard output and the keyboard, as a DOS program has them.
#pragma once

#include <cstddef>

// printf to standard output. Formats of C's printf, the "h" size included.
void ConsolePrint(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Writes text and a line end, as C's puts.
void ConsolePuts(const char* text);
void ConsoleFlush();

// Reads one line of standard input into buffer (capacity >= 1 bytes), without
// its line end, zero-terminated and cut to capacity - 1 characters. Answers
// the length of the whole line (capacity or more means it was cut), or -1 at
// the end of input with nothing read.
long ConsoleReadLine(char* buffer, std::size_t capacity);

// Whether a key is waiting (never blocks), as kbhit.
bool ConsoleKeyWaiting();
// Reads one key without echo, as getch: a code 0 to 255; an extended key
// gives 0 first and its scan code at the next call.
int ConsoleReadKey();
