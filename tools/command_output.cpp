#include <cstdio>

#include "tools/commands.h"
#include "world/answers/things_json.h"

// Names and messages are shown as the page and the listings show them.
std::string Printable(const std::string& bytes) {
  return world::ShownText(bytes);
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
