/*
 * Formats text and hands it to the current host, which also answers every read. The host is asked
 * for anew on each call, so none is remembered here.
 */
#include "platform/console.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include "machine/host.h"

void ConsolePrint(const char* format, ...) {
  char small[512];
  std::va_list args;
  va_start(args, format);
  // The first vsnprintf uses up args, so a second pass needs its own copy.
  std::va_list again;
  va_copy(again, args);
  const int length = std::vsnprintf(small, sizeof small, format, args);
  va_end(args);
  if (length < 0) {
    va_end(again);
    return;
  }
  // The length leaves out the closing null: 511 characters fit in small, 512 need the vector of
  // 513.
  if (static_cast<std::size_t>(length) < sizeof small) {
    CurrentHost().Write(small, static_cast<std::size_t>(length));
  } else {
    std::vector<char> large(static_cast<std::size_t>(length) + 1);
    std::vsnprintf(large.data(), large.size(), format, again);
    CurrentHost().Write(large.data(), static_cast<std::size_t>(length));
  }
  va_end(again);
}

void ConsolePuts(const char* text) {
  CurrentHost().Write(text, std::strlen(text));
  CurrentHost().Write("\n", 1);
}

void ConsoleFlush() {
  CurrentHost().Flush();
}

long ConsoleReadLine(char* buffer, std::size_t capacity) {
  return CurrentHost().ReadLine(buffer, capacity);
}

bool ConsoleKeyWaiting() {
  return CurrentHost().KeyWaiting();
}

int ConsoleReadKey() {
  return CurrentHost().ReadKey();
}
