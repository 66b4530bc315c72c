#include "tools/commands.h"

const ToolCommand kToolCommands[] = {
    {nullptr, nullptr, nullptr},
};
