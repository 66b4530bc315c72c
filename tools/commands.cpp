#include "tools/commands.h"

#include "tools/db_command.h"

int RunTranstableCommand(int argc, char** argv);
int RunDemoWorld(int argc, char** argv);
int RunResourcesCommand(int argc, char** argv);
int RunWebmapCommand(int argc, char** argv);

const ToolCommand kToolCommands[] = {
    {"db", "create, list, fill and empty a record database", RunDbCommand},
    {"transtable", "build the transparency table of a palette file", RunTranstableCommand},
    {"resources", "build the viewer's database: palette, pointer, transparency table",
     RunResourcesCommand},
    {"demo-world", "write a synthetic game installation to look at", RunDemoWorld},
    {"webmap", "write the world as a zoomable map for the browser", RunWebmapCommand},
    {nullptr, nullptr, nullptr},
};
