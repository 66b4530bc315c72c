#include "tools/commands.h"

int RunTranstableCommand(int argc, char** argv);

const ToolCommand kToolCommands[] = {
    {"transtable", "build the transparency table of a palette file", RunTranstableCommand},
    {nullptr, nullptr, nullptr},
};
