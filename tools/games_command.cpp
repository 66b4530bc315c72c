// vantrel-tool games [add DIR | remove DIR]: the game folders it knows, with
// their game and their saved games.
#include <cstdio>
#include <string>
#include <vector>

#include "tools/commands.h"
#include "tools/known_games.h"

namespace {

void PrintUsage(std::FILE* out) {
  std::fprintf(out,
               "usage: vantrel-tool games\n"
               "       vantrel-tool games add DIR\n"
               "       vantrel-tool games remove DIR\n"
               "\n"
               "Lists the game folders that vantrel-tool knows, each with its name, its game\n"
               "(from INITGAME.DAT's IDENTITY) and its saved games: the folders of its own\n"
               "list ($XDG_CONFIG_HOME/vantrel/games, ~/.config/vantrel/games), the games of\n"
               "Exult's settings (~/.exult.cfg, read and never written) and the installed\n"
               "demo world. Every world command (map, webmap, objects, npcs) takes a known\n"
               "game by its name in place of GAME_DIR, and a saved game by its number with\n"
               "--game-objects N. Settings that are damaged or name folders that are not there\n"
               "are reported by file and line and passed over.\n"
               "\n"
               "  add DIR      add the game folder DIR (the one that holds STATIC) to the list\n"
               "  remove DIR   take DIR out of the list\n");
}

// Builds one line of the listing from left to right, leaving out what the save does not have. A
// save numbered 3, with a title, at day 2, 5:07, gives "3", three spaces, its kind, the title in
// quotes, ", day 2, 05:07", then a colon and its path.
std::string SaveLine(const SavedGame& save) {
  std::string line = save.number >= 0 ? std::to_string(save.number) : "-";
  // Pads the number, or the dash that stands for a negative one, to four columns so that the kinds
  // line up.
  line.resize(4, ' ');
  line += save.kind;
  if (!save.title.empty())
    line += " \"" + save.title + "\"";
  // A negative day means that the time is not known, and the line then goes without it.
  if (save.day >= 0) {
    char when[48];
    std::snprintf(when, sizeof when, ", day %d, %02d:%02d", save.day, save.hour, save.minute);
    line += when;
  }
  return line + ": " + Printable(save.path);
}

int List() {
  // Problems go to standard error and the list to standard output, so a redirected list holds only
  // games. They do not change the exit status.
  std::vector<std::string> problems;
  const std::vector<KnownGame> games = FindKnownGames(&problems);
  for (const std::string& problem : problems)
    std::fprintf(stderr, "vantrel-tool games: %s\n", problem.c_str());
  if (games.empty()) {
    std::printf("No game folders are known: add one with 'vantrel-tool games add DIR'.\n");
    return kExitDone;
  }
  for (const KnownGame& game : games) {
    std::printf("%s: %s in %s\n", game.name.c_str(),
                game.game.empty() ? "a game of unknown IDENTITY" : game.game.c_str(),
                Printable(game.path).c_str());
    // The joined alias text is a temporary that lives until the whole printf call ends, so its
    // c_str() must stay inside this statement.
    std::printf("    known from %s%s\n", Printable(game.origin).c_str(),
                game.alias.empty() ? "" : (", Exult's " + Printable(game.alias)).c_str());
    if (!game.patch.empty())
      std::printf("    patch folder %s\n", Printable(game.patch).c_str());
    if (!game.mods.empty())
      std::printf("    mods folder %s\n", Printable(game.mods).c_str());
    if (game.saves.empty())
      std::printf("    no saved games\n");
    for (const SavedGame& save : game.saves)
      std::printf("    %s\n", SaveLine(save).c_str());
  }
  return kExitDone;
}

}  // namespace

// Here argv starts after the command's own name, so argc is 0 for a plain "games", which lists.
int RunGamesCommand(int argc, char** argv) {
  const std::string first = argc > 0 ? argv[0] : "";
  if (first == "--help" || first == "-h") {
    PrintUsage(stdout);
    return kExitDone;
  }
  if (argc == 0)
    return List();
  // Takes exactly one folder that is not empty. "add" alone, "add A B" and "add ''" all fall
  // through to the usage error below.
  if ((first == "add" || first == "remove") && argc == 2 && argv[1][0] != '\0') {
    std::string problem;
    const bool done =
        first == "add" ? AddKnownGame(argv[1], &problem) : RemoveKnownGame(argv[1], &problem);
    if (!done)
      return CommandFailed("games", problem);
    std::printf("%s %s the list of games (%s).\n", first == "add" ? "Added" : "Removed",
                first == "add" ? "to" : "from", OwnGamesFile().c_str());
    return kExitDone;
  }
  // "games add" ends in "add needs one folder", "games list" in "unknown argument 'list'".
  const std::string problem = first == "add" || first == "remove"
                                  ? first + " needs one folder"
                                  : "unknown argument '" + Printable(first) + "'";
  std::fprintf(stderr, "vantrel-tool games: %s\n\n", problem.c_str());
  PrintUsage(stderr);
  return kExitUsage;
}
