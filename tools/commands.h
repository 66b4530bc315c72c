// The subcommands of vantrel-tool. Each takes the arguments after its name
// and answers the exit status: 0 done, 1 failed, 2 a usage error.
#pragma once

#include <string>

constexpr int kExitDone = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

struct ToolCommand {
  const char* name;
  const char* summary;  // one line for the overview
  int (*run)(int argc, char** argv);
};

// The table of subcommands, ended by an entry whose name is null.
extern const ToolCommand kToolCommands[];

// The commands of the table that have no header of their own (db: db_command.h).
int RunTranstableCommand(int argc, char** argv);
int RunResourcesCommand(int argc, char** argv);
int RunDemoWorld(int argc, char** argv);
int RunMapCommand(int argc, char** argv);
int RunWebmapCommand(int argc, char** argv);
int RunObjectsCommand(int argc, char** argv);
int RunNpcsCommand(int argc, char** argv);
int RunGamesCommand(int argc, char** argv);

// Bytes from a file (a record's name or note) as they may be shown on a
// terminal: control bytes, bytes above 126 and the backslash are written as
// \xHH and \\, so that nothing of them acts on the terminal and one line
// stays one line.
std::string Printable(const std::string& bytes);

// Tells on standard error why the command failed ("vantrel-tool COMMAND:
// problem") and answers kExitFailed.
int CommandFailed(const char* command, const std::string& problem);

// Ends what a command printed: the status, or 1 when standard output could not
// take all of it (a full disk, a closed pipe), which is then reported.
int FinishStandardOutput(int status);
