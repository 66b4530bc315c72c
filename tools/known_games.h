// The game folders a user has, as vantrel-tool knows them: its own list
// (XDG_CONFIG_HOME/vantrel/games, one folder a line), the games of Exult's
// settings (~/.exult.cfg, read and never written) and the installed demo
// world; each with its game, told by INITGAME.DAT's IDENTITY, and its saved
// games. Settings that are damaged or name folders that are not there are
// reported by file and line and passed over.
#pragma once

#include <string>
#include <vector>

struct SavedGame {
  int number = -1;    // the number a command takes it by; -1 for a GAMEDAT folder
  std::string path;   // a GAMEDAT folder or a saved game's file
  std::string kind;   // "Exult", "the game's own", "GAMEDAT"
  std::string title;  // as the save names itself, "" when it does not
  int day = -1;       // the game's day and time when it was saved, if known
  int hour = -1;
  int minute = -1;
};

struct KnownGame {
  std::string name;    // what commands take it by: si, bg2, demo ...
  std::string alias;   // Exult's name of it (serpentisle ...), or ""
  std::string path;    // the game's folder, the one that holds STATIC
  std::string game;    // "Serpent Isle" ..., "" when IDENTITY names none
  std::string patch;   // its patch folder, when Exult's settings name another
  std::string mods;    // its mods folder, when Exult's settings name another
  std::string origin;  // where it is known from: "FILE:LINE", or "installed"
  std::vector<SavedGame> saves;
};

// Every known game, each folder once, and the problems met, one line each
// ("FILE:LINE: what"). The saved games' titles and times are read from their
// files only with details.
std::vector<KnownGame> FindKnownGames(std::vector<std::string>* problems, bool details = true);

// The settings file of vantrel-tool's own list.
std::string OwnGamesFile();

// Adds folder to (or removes it from) the own list, replacing the file whole.
// False with *problem when folder is no game folder (add), is not in the list
// (remove) or the file cannot be written.
bool AddKnownGame(const std::string& folder, std::string* problem);
bool RemoveKnownGame(const std::string& folder, std::string* problem);

// The saved games found for a game folder alone: its GAMEDAT, its own saved
// games (GAMEnn.U7) and Exult's beside it (exultNNbg.sav, exultNNsi.sav).
std::vector<SavedGame> FindSavedGames(const std::string& game_folder,
                                      const std::string& exult_saves_folder,
                                      const std::string& exult_gamedat, bool details = true);
