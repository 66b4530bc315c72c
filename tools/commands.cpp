#include "tools/commands.h"

int RunDemoWorld(int argc, char** argv);

const ToolCommand kToolCommands[] = {
    {"demo-world", "write a synthetic game installation to look at", RunDemoWorld},
    {nullptr, nullptr, nullptr},
};
