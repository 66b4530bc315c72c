#include "tools/commands.h"

#include "tools/db_command.h"

const ToolCommand kToolCommands[] = {
    {"db", "create, list, fill and empty a record database", RunDbCommand},
    {nullptr, nullptr, nullptr},
};
