/*
 * Gathers games from three sources in a fixed order, the own list, Exult's settings and the
 * installed demo, each appending Candidates to one vector. FindKnownGames then drops repeated
 * folders by canonical path, gives out short names and attaches the saved games. Problems are
 * collected as text and do not stop the search: a bad entry costs only itself, though Exult
 * settings that do not parse lose all their games. Adding and removing work on the raw lines of
 * the own list and write it back whole; nothing is cached between calls.
 */
#include "tools/known_games.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <map>
#include <system_error>

#include "base/data_folders.h"
#include "base/output_file.h"
#include "tools/commands.h"
#include "world/files/game_folder.h"
#include "world/files/game_identity.h"
#include "world/files/save_details.h"

using world::FindInFolder;
using world::FolderNames;
using world::Game;
using world::GameName;
using world::ListFolder;
using world::ReadWholeFile;

namespace {

// What a settings file can justify: a list of folders, Exult's settings.
constexpr std::uint64_t kLargestSettingsBytes = 1 << 20;

// The error_code overload does not throw: a path that is missing or cannot be examined counts as
// no folder.
bool IsFolder(const std::string& path) {
  std::error_code error;
  return !path.empty() && std::filesystem::is_directory(path, error);
}

std::string Lower(std::string text) {
  // std::tolower is undefined for negative values other than EOF, which a plain char above 127 may
  // be; hence the cast.
  for (char& c : text)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::string Trim(const std::string& text) {
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos)
    return "";
  // For " ab " first is 1 and the last index kept is 2, so the length is 2 - 1 + 1 = 2.
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// The folder called name inside folder, whatever its case; "" when none.
std::string SubFolder(const std::string& folder, const char* name) {
  FolderNames names;
  if (!ListFolder(folder, &names))
    return "";
  const std::string path = FindInFolder(names, name);
  return IsFolder(path) ? path : "";
}

// The title and the game's time of a saved game's file.
void ReadDetailsOf(SavedGame* save) {
  world::SaveDetails details;
  std::string error;
  // A read that fails after it got the title still counts, and what was read is kept. Without a
  // title the save keeps its defaults, "" and -1.
  if (!world::ReadSaveDetails(save->path, &details, &error) && details.title.empty())
    return;
  save->title = Printable(details.title);
  save->day = details.game_day;
  save->hour = details.game_hour;
  save->minute = details.game_minute;
}

// The number in name when it is PREFIX, digits, SUFFIX (any case); -1 if not.
int NumberIn(const std::string& name, const char* prefix, const char* suffix) {
  const std::string lower = Lower(name);
  const std::size_t p = std::strlen(prefix), s = std::strlen(suffix);
  // One to four digits may stand between the ends, so number cannot overflow. Only name is
  // lowered: prefix and suffix must come in lower case. "GAME07.U7" with "game" and ".u7" has size
  // 9, p 4 and s 3, and gives 7.
  if (lower.size() <= p + s || lower.size() > p + s + 4 || lower.compare(0, p, prefix) != 0 ||
      lower.compare(lower.size() - s, s, suffix) != 0)
    return -1;
  int number = 0;
  for (std::size_t i = p; i < lower.size() - s; ++i) {
    if (!std::isdigit(static_cast<unsigned char>(lower[i])))
      return -1;
    number = number * 10 + (lower[i] - '0');
  }
  return number;
}

// The saved games' files of folder: the game's own (GAMEnn.U7) and Exult's.
void AddSaveFiles(const std::string& folder, bool own, bool exults, bool details,
                  std::vector<SavedGame>* saves) {
  FolderNames names;
  if (folder.empty() || !ListFolder(folder, &names))
    return;
  for (const auto& [lower, spellings] : names.by_lower) {
    for (const std::string& name : spellings) {
      SavedGame save;
      const int game_number = own ? NumberIn(name, "game", ".u7") : -1;
      // -1 means no match, so max picks whichever suffix fitted: "exult03bg.sav" gives 3 and -1,
      // hence 3.
      const int exult_number =
          exults ? std::max(NumberIn(name, "exult", "bg.sav"), NumberIn(name, "exult", "si.sav"))
                 : -1;
      if (game_number < 0 && exult_number < 0)
        continue;
      save.number = std::max(game_number, exult_number);
      save.kind = exult_number >= 0 ? "Exult" : "the game's own";
      save.path = folder + "/" + name;
      std::error_code error;
      // A folder that happens to bear a saved game's name is passed over.
      if (!std::filesystem::is_regular_file(save.path, error))
        continue;
      if (details)
        ReadDetailsOf(&save);
      saves->push_back(save);
    }
  }
}

// The game that the folder's INITGAME.DAT names, "" for none known.
std::string GameOf(const std::string& folder) {
  Game game = Game::kUnknown;
  std::string error;
  // The error is dropped on purpose of the result: a game that cannot be told is still listed,
  // under its folder's name.
  if (!world::ReadGame(folder, &game, &error) || game == Game::kUnknown)
    return "";
  return GameName(game);
}

// The short name that commands take a game by.
std::string ShortGameName(const std::string& game) {
  // Matched exactly, so these titles must agree with what GameName returns. Any other gives "",
  // and FindKnownGames falls back on the folder's name.
  const std::pair<const char*, const char*> names[] = {{"Ultima VII", "bg"},
                                                       {"Forge of Virtue", "fov"},
                                                       {"Serpent Isle", "si"},
                                                       {"Silver Seed", "ss"}};
  for (const auto& [name, short_name] : names) {
    if (game == name)
      return short_name;
  }
  return "";
}

// A game folder is one that holds STATIC.
std::string NoGameFolderProblem(const std::string& folder) {
  // "" means that the folder qualifies. Testing the folder first lets the message tell a missing
  // folder from one without STATIC.
  if (!IsFolder(folder))
    return "'" + Printable(folder) + "' is no folder";
  if (SubFolder(folder, "STATIC").empty())
    return "'" + Printable(folder) + "' holds no STATIC folder: no game is installed there";
  return "";
}

// Resolves links, "." and ".." so that two spellings of one folder compare equal. The weak form
// accepts a path that no longer exists, which RemoveKnownGame relies on; on an error the path
// stays as given.
std::string Canonical(const std::string& path) {
  std::error_code error;
  const std::filesystem::path canonical = std::filesystem::weakly_canonical(path, error);
  return error ? path : canonical.string();
}

// A game as its source reports it. The game, name and saves inside KnownGame stay empty until
// FindKnownGames has dropped the repeats and fills them in.
struct Candidate {
  KnownGame game;
  std::string name;           // the name it is given whatever its game, if any
  std::string exult_saves;    // Exult's savegame folder for it, if any
  std::string exult_gamedat;  // Exult's GAMEDAT for it, if any
};

// The lines of the own list, numbered from 1; false when there is no file.
bool ReadLines(const std::string& file, std::vector<std::string>* lines,
               std::vector<std::string>* problems) {
  std::error_code exists_error;
  if (!std::filesystem::exists(file, exists_error))
    return false;
  std::vector<std::uint8_t> bytes;
  std::string error;
  // Unlike an absent file, one that is there but cannot be read is reported as well.
  if (!ReadWholeFile(file, kLargestSettingsBytes, &bytes, &error)) {
    problems->push_back(error);
    return false;
  }
  std::string line;
  for (const std::uint8_t byte : bytes) {
    if (byte == '\n') {
      lines->push_back(line);
      line.clear();
    } else {
      line += static_cast<char>(byte);
    }
  }
  // A last line without its line end counts too, while a final '\n' adds no empty line: "a\nb" and
  // "a\nb\n" both give two.
  if (!line.empty())
    lines->push_back(line);
  return true;
}

void ReadOwnList(std::vector<Candidate>* candidates, std::vector<std::string>* problems) {
  const std::string file = OwnGamesFile();
  std::vector<std::string> lines;
  if (file.empty() || !ReadLines(file, &lines, problems))
    return;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string folder = Trim(lines[i]);
    if (folder.empty() || folder[0] == '#')
      continue;
    // Skipped lines were counted too, so this is the line number an editor shows.
    const std::string where = file + ":" + std::to_string(i + 1);
    // A relative path would change its meaning with the folder the tool is started in.
    std::string problem = folder[0] != '/' ? "'" + Printable(folder) + "' is no absolute path"
                                           : NoGameFolderProblem(folder);
    if (!problem.empty()) {
      problems->push_back(where + ": " + problem + "; passed over");
      continue;
    }
    Candidate candidate;
    candidate.game.path = folder;
    candidate.game.origin = where;
    candidates->push_back(candidate);
  }
}

// Exult's settings as the values of their elements, "config/disk/game/
// serpentisle/path" to its text, each with the line it starts on. Its format
// is XML without attributes: elements, text, comments.
struct ExultValue {
  std::string text;
  int line = 0;
};

// Walks the text once with a stack of open elements, storing a value at each closing tag. It stops
// at the first fault with *problem and *problem_line set; *values may then be half filled and must
// not be used. When an element occurs twice, the later value replaces the earlier.
bool ParseExultSettings(const std::string& text, std::map<std::string, ExultValue>* values,
                        std::string* problem, int* problem_line) {
  std::vector<std::string> open;  // the elements open, outermost first
  std::vector<int> open_lines;
  std::string content;
  int line = 1;
  const auto path_of = [&open]() {
    std::string path;
    for (const std::string& name : open)
      path += (path.empty() ? "" : "/") + name;
    return path;
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Counts line ends outside tags and comments only; i jumps over those inside, which are
    // counted from tag below.
    if (text[i] == '\n')
      ++line;
    if (text[i] != '<') {
      content += text[i];
      continue;
    }
    // A comment may hold a '>' of its own, so it is searched for "-->" instead.
    const bool comment = text.compare(i, 4, "<!--") == 0;
    const std::size_t end = comment ? text.find("-->", i) : text.find('>', i);
    if (end == std::string::npos) {
      *problem = comment ? "a comment that never ends" : "a '<' without its '>'";
      *problem_line = line;
      return false;
    }
    std::string tag = text.substr(i + 1, end - i - 1);
    line += static_cast<int>(std::count(tag.begin(), tag.end(), '\n'));
    // Leaves i on the closing '>', for ++i to step over. In a comment end is the first '-' of
    // "-->", two bytes before it.
    i = end + (comment ? 2 : 0);
    // content is not cleared here, so the text before and after a comment joins into one value.
    if (comment || tag.empty() || tag[0] == '?' || tag[0] == '!')
      continue;
    if (tag.back() == '/')
      continue;  // an empty element holds no value
    if (tag[0] == '/') {
      const std::string name = Trim(tag.substr(1));
      if (open.empty() || open.back() != name) {
        *problem = "'</" + Printable(name) + ">' closes " +
                   (open.empty() ? std::string("nothing") : "'<" + Printable(open.back()) + ">'");
        *problem_line = line;
        return false;
      }
      (*values)[path_of()] = {Trim(content), open_lines.back()};
      // Popped only now, since the path and line stored above need the element still open.
      open.pop_back();
      open_lines.pop_back();
    } else {
      // With 16 elements open another is refused, which bounds the stack.
      if (open.size() >= 16) {
        *problem = "elements nested deeper than settings go";
        *problem_line = line;
        return false;
      }
      open.push_back(Trim(tag));
      open_lines.push_back(line);
    }
    // Starts afresh at each opening or closing tag, so a parent does not collect its children's
    // text, only what follows the last of them.
    content.clear();
  }
  if (!open.empty()) {
    *problem = "'<" + Printable(open.back()) + ">' is never closed";
    *problem_line = open_lines.back();
    return false;
  }
  return true;
}

// Goes through once, so decoded text is not decoded again: "&amp;lt;" becomes "&lt;", not "<".
// Unknown entities and a lone '&' are copied as they stand.
std::string DecodeEntities(const std::string& text) {
  static const std::pair<const char*, char> kEntities[] = {
      {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
  std::string decoded;
  for (std::size_t i = 0; i < text.size(); ++i) {
    bool replaced = false;
    for (const auto& [entity, c] : kEntities) {
      if (text.compare(i, std::strlen(entity), entity) == 0) {
        decoded += c;
        // Stops on the entity's last character, as ++i adds one more: for "&lt;" 3 here, then 1.
        i += std::strlen(entity) - 1;
        replaced = true;
        break;
      }
    }
    if (!replaced)
      decoded += text[i];
  }
  return decoded;
}

void ReadExultSettings(std::vector<Candidate>* candidates, std::vector<std::string>* problems) {
  const std::string home = base::HomeFolder();
  if (home.empty())
    return;
  const std::string file = home + "/.exult.cfg";
  std::vector<std::string> lines;
  if (!ReadLines(file, &lines, problems))
    return;
  std::string text;
  // Joined with '\n' again, so that the parser's line numbers are the file's.
  for (const std::string& line : lines)
    text += line + "\n";
  std::map<std::string, ExultValue> values;
  std::string problem;
  int problem_line = 0;
  if (!ParseExultSettings(text, &values, &problem, &problem_line)) {
    problems->push_back(file + ":" + std::to_string(problem_line) + ": " + problem +
                        "; its games are passed over");
    return;
  }
  const std::string games = "config/disk/game/";
  for (const auto& [key, value] : values) {
    // The size test keeps both ends from sharing a '/': "config/disk/game/path" has 21 characters,
    // fewer than 17 + 5, yet would pass the other two tests.
    if (key.compare(0, games.size(), games) != 0 || key.size() < games.size() + 5 ||
        key.compare(key.size() - 5, 5, "/path") != 0)
      continue;
    // "config/disk/game/serpentisle/path" has 33 characters, so the name is 33 - 17 - 5 = 11 long.
    // A '/' in it means a path nested deeper than a game's own.
    const std::string name = key.substr(games.size(), key.size() - games.size() - 5);
    if (name.find('/') != std::string::npos)
      continue;
    // The pointer stays valid because values does not change in this loop; nullptr tells an absent
    // setting from an empty one.
    const auto setting = [&](const char* what) -> const ExultValue* {
      const auto found = values.find(games + name + "/" + what);
      return found == values.end() ? nullptr : &found->second;
    };
    const std::string where = file + ":" + std::to_string(value.line);
    const std::string path = DecodeEntities(value.text);
    std::string game_problem = NoGameFolderProblem(path);
    // static_path is optional. Both sides are made canonical, so a link to the same folder passes,
    // and an earlier problem is kept rather than replaced.
    if (const ExultValue* statics = setting("static_path");
        game_problem.empty() && statics != nullptr &&
        Canonical(DecodeEntities(statics->text)) != Canonical(SubFolder(path, "STATIC")))
      game_problem = "the STATIC folder '" + Printable(DecodeEntities(statics->text)) +
                     "' is not the one in its path, which vantrel-tool reads";
    if (!game_problem.empty()) {
      problems->push_back(where + ": " + Printable(name) + ": " + game_problem + "; passed over");
      continue;
    }
    Candidate candidate;
    candidate.game.path = path;
    candidate.game.alias = name;
    candidate.game.origin = where;
    const auto folder_setting = [&](const char* what, const std::string& fallback) {
      const ExultValue* set = setting(what);
      // The fallback is for an absent setting only; one that is present but empty gives "".
      return set != nullptr ? DecodeEntities(set->text) : fallback;
    };
    const std::string save_home = home + "/.exult/" + name;
    candidate.exult_saves = folder_setting("savegame_path", save_home);
    candidate.exult_gamedat = folder_setting("gamedat_path", save_home + "/gamedat");
    const std::string patch = folder_setting("patch", "");
    // A patch or mods folder that is not there is left out without a problem, and the game is
    // kept.
    if (!patch.empty() && IsFolder(patch))
      candidate.game.patch = patch;
    const std::string mods = folder_setting("mods", "");
    if (!mods.empty() && IsFolder(mods))
      candidate.game.mods = mods;
    candidates->push_back(candidate);
  }
}

// The installed demo world, as the viewer finds it.
void AddInstalledDemo(std::vector<Candidate>* candidates) {
  const std::string demo = base::FindData("demo");
  // A missing demo is normal, so nothing is reported.
  if (demo.empty() || !NoGameFolderProblem(demo).empty())
    return;
  Candidate candidate;
  candidate.game.path = demo;
  candidate.game.origin = "installed";
  // Set here so that the demo is not named after the game its INITGAME.DAT tells.
  candidate.name = "demo";
  candidates->push_back(candidate);
}

}  // namespace

std::string OwnGamesFile() {
  const std::string folder = base::UserConfigFolder();
  // "" when there is no configuration folder; ReadOwnList and WriteOwnList test for it.
  return folder.empty() ? "" : folder + "/games";
}

std::vector<SavedGame> FindSavedGames(const std::string& game_folder,
                                      const std::string& exult_saves_folder,
                                      const std::string& exult_gamedat, bool details) {
  std::vector<SavedGame> saves;
  const std::string gamedat = SubFolder(game_folder, "GAMEDAT");
  for (const std::string& folder : {gamedat, exult_gamedat}) {
    if (IsFolder(folder)) {
      SavedGame save;
      save.path = folder;
      save.kind = folder == gamedat ? "GAMEDAT" : "Exult's GAMEDAT";
      saves.push_back(save);
    }
  }
  // Exult's saves are sought beside the game only when no folder is given for them; otherwise the
  // last call searches that folder instead.
  AddSaveFiles(game_folder, true, exult_saves_folder.empty(), details, &saves);
  if (!gamedat.empty())
    AddSaveFiles(gamedat, true, false, details, &saves);
  if (!exult_saves_folder.empty())
    AddSaveFiles(exult_saves_folder, false, true, details, &saves);
  // The GAMEDAT folders keep number -1 and so come first. Being stable, the sort leaves equal
  // numbers in the order searched: game folder, GAMEDAT, Exult's folder.
  std::stable_sort(saves.begin(), saves.end(),
                   [](const SavedGame& a, const SavedGame& b) { return a.number < b.number; });
  return saves;
}

std::vector<KnownGame> FindKnownGames(std::vector<std::string>* problems, bool details) {
  std::vector<Candidate> candidates;
  // The order decides which source wins: a folder named again by a later one is dropped below,
  // with the origin and name that came with it.
  ReadOwnList(&candidates, problems);
  ReadExultSettings(&candidates, problems);
  AddInstalledDemo(&candidates);
  std::vector<KnownGame> games;
  std::vector<std::string> seen;
  std::map<std::string, int> name_uses;
  for (Candidate& candidate : candidates) {
    // Used for comparing and for the fallback name; game.path keeps its source's spelling.
    const std::string canonical = Canonical(candidate.game.path);
    if (std::find(seen.begin(), seen.end(), canonical) != seen.end())
      continue;
    seen.push_back(canonical);
    KnownGame game = candidate.game;
    game.game = GameOf(game.path);
    std::string name = candidate.name.empty() ? ShortGameName(game.game) : candidate.name;
    if (name.empty())
      name = Lower(std::filesystem::path(canonical).filename().string());
    // A new name starts at 0, so its first use stays bare: three games called bg become bg, bg2
    // and bg3. The numbers follow the order of the candidates, so a change to the own list can
    // shift them.
    const int uses = ++name_uses[name];
    game.name = uses == 1 ? name : name + std::to_string(uses);
    game.saves = FindSavedGames(game.path, candidate.exult_saves, candidate.exult_gamedat, details);
    games.push_back(game);
  }
  return games;
}

namespace {

bool WriteOwnList(const std::vector<std::string>& lines, std::string* problem) {
  const std::string file = OwnGamesFile();
  if (file.empty()) {
    *problem = "no folder for the list of games: HOME and XDG_CONFIG_HOME are unset";
    return false;
  }
  std::error_code error;
  std::filesystem::create_directories(std::filesystem::path(file).parent_path(), error);
  // create_directories also returns false for a folder that is there already, so only error tells
  // of a failure.
  if (error) {
    *problem = "cannot make the folder of '" + file + "': " + error.message();
    return false;
  }
  std::string text;
  for (const std::string& line : lines)
    text += line + "\n";
  return base::WriteWholeFile(file, text.data(), text.size(), problem);
}

}  // namespace

bool AddKnownGame(const std::string& folder, std::string* problem) {
  *problem = NoGameFolderProblem(folder);
  if (!problem->empty())
    return false;
  const std::string path = Canonical(std::filesystem::absolute(folder).string());
  // With one folder a line, such a path would be read back as two entries.
  if (path.find('\n') != std::string::npos) {
    *problem = "'" + Printable(path) + "' holds a line end, which the list cannot";
    return false;
  }
  std::vector<std::string> lines, ignored;
  ReadLines(OwnGamesFile(), &lines, &ignored);
  for (const std::string& line : lines) {
    // Counts as success, and the file is not written.
    if (Trim(line) == path)
      return true;  // known already
  }
  lines.push_back(path);
  return WriteOwnList(lines, problem);
}

bool RemoveKnownGame(const std::string& folder, std::string* problem) {
  std::error_code error;
  const std::string path = Canonical(std::filesystem::absolute(folder, error).string());
  std::vector<std::string> lines, kept, ignored;
  ReadLines(OwnGamesFile(), &lines, &ignored);
  for (const std::string& line : lines) {
    const std::string entry = Trim(line);
    // An entry goes when it equals the folder as typed or its canonical path, so one written by
    // hand in another spelling can be removed by typing it the same way. The other lines are kept
    // untrimmed, comments included.
    if (entry != folder && entry != path)
      kept.push_back(line);
  }
  // Nothing matched, so the file is not rewritten.
  if (kept.size() == lines.size()) {
    *problem = "'" + Printable(folder) + "' is not in the list of games (" + OwnGamesFile() + ")";
    return false;
  }
  return WriteOwnList(kept, problem);
}
