// The subcommands of vantrel-tool. Each takes the arguments after its name
// and answers the exit status: 0 done, 1 failed, 2 a usage error.
#pragma once

struct ToolCommand {
  const char* name;
  const char* summary;  // one line for the overview
  int (*run)(int argc, char** argv);
};

// The table of subcommands, ended by an entry whose name is null.
extern const ToolCommand kToolCommands[];
