// The host: what stands in for the PC's screen, keyboard and the program's end.
//
// The emulated services of the machine (console, adapter, mouse driver, exit)
// pass what a person would see or do through exactly one installed Host. The
// desktop host puts it in a terminal and a window; the headless host records it
// for tests. A Host is installed before the system runs and stays installed
// until the program ends; the caller keeps ownership.
#pragma once

#include <cstddef>

#include "machine/boundary.h"

class Host {
 public:
  virtual ~Host() = default;

  // Console output: the bytes as the system printed them ("\n" ends a line).
  virtual void Write(const char* text, std::size_t size_bytes) = 0;
  virtual void Flush() = 0;

  // Reads one line of standard input into buffer without its line end and
  // zero-terminates it, storing at most capacity - 1 characters. Answers the
  // length of the whole line, which is capacity or more when it was cut, or
  // -1 at the end of input with nothing read. capacity is at least 1.
  virtual long ReadLine(char* buffer, std::size_t capacity) = 0;

  // The keyboard, as the BIOS gives it: KeyWaiting never blocks; ReadKey
  // blocks for the next code, 0 to 255. An extended key arrives as two
  // codes, 0 and then its scan code (up 72, down 80, left 75, right 77).
  virtual bool KeyWaiting() = 0;
  virtual int ReadKey() = 0;

  // The adapter changed its mode; AdapterPicture (machine/adapter.h) tells the new one.
  virtual void ModeChanged() = 0;
  // Video memory holds a finished picture: show it (or record it) now.
  virtual void Refresh() = 0;
  // The text screen was blanked and the cursor put at the top left.
  virtual void TextScreenCleared() = 0;

  // Ends the program with this status; 0 to 255 reach the shell, -1 as 255.
  [[noreturn]] virtual void Exit(int status) = 0;
};

// Installs the host through which every service speaks. Not owned.
void InstallHost(Host* host);
// The installed host. Calling a service with none installed is a programmer error.
Host& CurrentHost();
