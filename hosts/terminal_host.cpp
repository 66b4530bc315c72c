/*
 * Serves the system from standard input and output through one shared StdioHost, with the calls
 * about modes and pictures doing nothing. Both reads flush the output first, so a prompt without a
 * newline is visible before the program waits.
 */
#include "hosts/terminal_host.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Standard input and output as they are; a key read takes the next byte of
// standard input, and ESC once the input has ended.
class StdioHost : public Host {
 public:
  void Write(const char* text, std::size_t size_bytes) override {
    std::fwrite(text, 1, size_bytes, stdout);
  }
  void Flush() override { std::fflush(stdout); }
  long ReadLine(char* buffer, std::size_t capacity) override {
    std::fflush(stdout);
    long length = 0;
    int c = std::getchar();
    if (c == EOF) {
      buffer[0] = '\0';
      return -1;
    }
    // An overlong line is read to its end and counted in full, though only what fits is stored, so
    // its rest does not turn up as the next line. A last line without a newline still counts as a
    // line; only an end of input before the first byte gives -1.
    for (; c != EOF && c != '\n'; c = std::getchar()) {
      if (static_cast<std::size_t>(length) + 1 < capacity)
        buffer[length] = static_cast<char>(c);
      ++length;
    }
    const std::size_t stored = static_cast<std::size_t>(length) + 1 < capacity
                                   ? static_cast<std::size_t>(length)
                                   : capacity - 1;
    if (stored > 0 && buffer[stored - 1] == '\r')
      buffer[stored - 1] = '\0';
    buffer[stored] = '\0';
    return length;
  }
  bool KeyWaiting() override { return true; }
  int ReadKey() override {
    std::fflush(stdout);
    const int c = std::getchar();
    return c == EOF ? 27 : c;
  }
  void ModeChanged() override {}
  void Refresh() override {}
  void TextScreenCleared() override {}
  [[noreturn]] void Exit(int status) override {
    std::fflush(stdout);
    std::exit(status & 0xFF);
  }
};

}  // namespace

Host& TerminalHost() {
  static StdioHost host;
  return host;
}
