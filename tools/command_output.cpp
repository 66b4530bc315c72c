#include <cstdio>

#include "tools/commands.h"

std::string Printable(const std::string& bytes) {
  std::string shown;
  for (const char c : bytes) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if (byte == '\\') {
      shown += "\\\\";
    } else if (byte < 0x20 || byte > 126) {
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
      shown += escaped;
    } else {
      shown += c;
    }
  }
  return shown;
}

int CommandFailed(const char* command, const std::string& problem) {
  std::fprintf(stderr, "vantrel-tool %s: %s\n", command, problem.c_str());
  return kExitFailed;
}

int FinishStandardOutput(int status) {
  const bool flushed = std::fflush(stdout) == 0;
  if (flushed && !std::ferror(stdout))
    return status;
  std::fprintf(stderr, "vantrel-tool: cannot write the standard output\n");
  return status == kExitDone ? kExitFailed : status;
}
