// vantrel-tool db: creates, lists, fills and empties VL databases.
#pragma once

int RunDbCommand(int argc, char** argv);
