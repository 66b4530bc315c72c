/*
 * Both exits switch to text mode first, then print, flush the console and leave through
 * ExitProgram; the order matters, as nothing after that last call runs.
 */
#include "common/fatal.h"

#include "platform/adapter.h"
#include "platform/console.h"
#include "platform/dosfs.h"
#include "platform/exit.h"

void FatalError(std::int32_t code, const char* message) {
  SetAdapterMode(3);
  ConsolePuts("FATAL ERROR (Corrupted Database)");
  ConsolePrint("File Error: %d, %s\n", static_cast<int>(code), message);
  DosDelete(kTempFileName);
  DosDelete(kDataTempFileName);
  ConsoleFlush();
  ExitProgram(-1);
}

void OutOfMemory(const char* what) {
  SetAdapterMode(3);
  ConsolePuts("memory allocation error");
  ConsolePrint("Involving: %s\n", what);
  ConsoleFlush();
  ExitProgram(1);
}
