#include "tools/commands.h"

#include "tools/db_command.h"

int RunTranstableCommand(int argc, char** argv);
int RunDemoWorld(int argc, char** argv);

const ToolCommand kToolCommands[] = {
    {"db", "create, list, fill and empty a record database", RunDbCommand},
    {"transtable", "build the transparency table of a palette file", RunTranstableCommand},
    {"demo-world", "write a synthetic game installation to look at", RunDemoWorld},
    {nullptr, nullptr, nullptr},
};
