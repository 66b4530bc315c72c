/*
 * Sends the libraries' console output to standard error while line and key input go to the
 * terminal host, and ignores the screen notifications. Exit runs the caller's hook on a negative
 * status, then flushes both streams and ends the process. The one static host outlives the install
 * call, and a later install replaces its hook.
 */
#include "tools/tool_host.h"

#include <cstdio>
#include <cstdlib>

#include "hosts/terminal_host.h"
#include "machine/host.h"
#include "tools/commands.h"

namespace {

class ToolHost : public Host {
 public:
  void (*on_fatal)() = nullptr;

  void Write(const char* text, std::size_t size_bytes) override {
    std::fwrite(text, 1, size_bytes, stderr);
  }
  void Flush() override { std::fflush(stderr); }
  long ReadLine(char* buffer, std::size_t capacity) override {
    return TerminalHost().ReadLine(buffer, capacity);
  }
  bool KeyWaiting() override { return TerminalHost().KeyWaiting(); }
  int ReadKey() override { return TerminalHost().ReadKey(); }
  void ModeChanged() override {}
  void Refresh() override {}
  void TextScreenCleared() override {}
  [[noreturn]] void Exit(int status) override {
    if (status < 0 && on_fatal != nullptr)
      on_fatal();
    std::fflush(stdout);
    std::fflush(stderr);
    // A negative status ends as kExitFailed; others keep their low eight bits, so 256 ends as 0.
    std::exit(status < 0 ? kExitFailed : status & 0xFF);
  }
};

}  // namespace

void InstallToolHost(void (*on_fatal)()) {
  static ToolHost host;
  host.on_fatal = on_fatal;
  InstallHost(&host);
}
