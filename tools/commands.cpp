/*
 * Ties the name of each subcommand to its summary line and the function that runs it, as plain
 * constant data.
 */
#include "tools/commands.h"

#include "tools/db_command.h"

// New entries go before the null one, because users of the header see an array of unknown size.
// The header's extern declaration also gives this const array external linkage.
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
    {"games", "list the game folders and saved games it knows; add and remove them",
     RunGamesCommand},
    {nullptr, nullptr, nullptr},
};
