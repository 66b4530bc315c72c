/*
 * Maps each subcommand's name to the function that runs it, and holds the helpers the commands
 * share for output and exit status. Bytes from a file go through Printable before they are shown,
 * and CommandFailed turns a problem into a message and a status. FinishStandardOutput belongs
 * after the last print, since it judges the whole stream.
 */
#include "tools/commands.h"

#include <cstdio>

#include "tools/db_command.h"

// New commands go above the null entry, which is the only mark of the table's end.
const ToolCommand kToolCommands[] = {
    {"db", "create, list, fill and empty a record database", RunDbCommand},
    {"transtable", "build the transparency table of a palette file", RunTranstableCommand},
    {"resources", "build the viewer's database: palette, pointer, transparency table",
     RunResourcesCommand},
    {"map", "draw the world or a part of it into one PNG picture", RunMapCommand},
    {"demo-world", "write a synthetic game installation to look at", RunDemoWorld},
    {"webmap", "write the world as a zoomable map for the browser", RunWebmapCommand},
    {"objects", "list what the world holds: names, places, containers, keys, eggs",
     RunObjectsCommand},
    {"npcs", "list the world's people and their days", RunNpcsCommand},
    {nullptr, nullptr, nullptr},
};

std::string Printable(const std::string& bytes) {
  std::string shown;
  for (const char c : bytes) {
    const unsigned char byte = static_cast<unsigned char>(c);
    // Doubled, so that a backslash in the data cannot pass for the start of an escape.
    if (byte == '\\') {
      shown += "\\\\";
    } else if (byte < 0x20 || byte > 126) {
      // Room for four characters and the NUL: byte 0xE9 becomes \xe9.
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
  // ferror also catches a write that failed before this last flush.
  if (flushed && !std::ferror(stdout))
    return status;
  std::fprintf(stderr, "vantrel-tool: cannot write the standard output\n");
  return status == kExitDone ? kExitFailed : status;
}
