// The boundary of the system: the four subsystems' folders, the room below
// them that they share (common/) and the services of platform/ include the
// C++ standard library, each other and nothing else: no SDL, chafa, termios,
// unistd or other POSIX header, no header of the machine's controls, the
// hosts, the tools or the modern libraries; and none of those folders includes
// one that stands above or beside it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace {

const char* const kSystemFolders[] = {"viewer", "resdb", "gfx", "video", "common", "platform"};

// The C++17 standard library, less what reaches past the DOS file layer to the
// host's files or runs more than the system's one thread.
const std::set<std::string>& StandardHeaders() {
  static const std::set<std::string> headers = [] {
    std::istringstream names(
        "algorithm any array bitset cassert cctype cerrno cfenv cfloat charconv cinttypes "
        "climits clocale cmath complex csetjmp csignal cstdarg cstddef cstdint cstdio "
        "cstdlib cstring ctime cuchar cwchar cwctype deque exception forward_list functional "
        "initializer_list iomanip ios iosfwd istream iterator limits list locale map memory "
        "memory_resource new numeric optional ostream queue random ratio regex set sstream "
        "stack stdexcept streambuf string string_view system_error tuple type_traits "
        "typeindex typeinfo unordered_map unordered_set utility valarray variant vector");
    std::set<std::string> set;
    for (std::string name; names >> name;)
      set.insert(name);
    return set;
  }();
  return headers;
}

// The header an include line names, with its opening < or ", or "" for a
// line that includes nothing.
std::string IncludedName(const std::string& line) {
  std::size_t at = line.find_first_not_of(" \t");
  if (at == std::string::npos || line[at] != '#')
    return "";
  at = line.find_first_not_of(" \t", at + 1);
  if (at == std::string::npos || line.compare(at, 7, "include") != 0)
    return "";
  at = line.find_first_not_of(" \t", at + 7);
  if (at == std::string::npos || (line[at] != '<' && line[at] != '"'))
    return "";
  const std::size_t end = line.find(line[at] == '<' ? '>' : '"', at + 1);
  return end == std::string::npos ? "" : line.substr(at, end - at);
}

// What is wrong with one line of a system file: "" when it includes nothing
// or what it may.
std::string IncludeProblem(const std::string& line) {
  const std::string included = IncludedName(line);
  if (included.empty())
    return "";
  const std::string name = included.substr(1);
  if (included[0] == '<')
    return StandardHeaders().count(name) != 0 ? "" : "includes <" + name + ">";
  for (const char* folder : kSystemFolders) {
    if (name.rfind(std::string(folder) + "/", 0) == 0)
      return "";
  }
  return "includes \"" + name + "\"";
}

// How high each system folder stands: a folder includes its own headers and
// those of folders below it, never one above or beside it.
int Storey(const std::string& folder) {
  struct Room {
    const char* folder;
    int storey;
  };
  static const Room rooms[] = {{"platform", 0}, {"gfx", 1},   {"common", 2},
                               {"resdb", 3},    {"video", 3}, {"viewer", 4}};
  for (const Room& room : rooms) {
    if (folder == room.folder)
      return room.storey;
  }
  return -1;
}

// What is wrong with one line of a file in folder: "" unless it includes a
// system header from above or beside folder.
std::string LayerProblem(const std::string& folder, const std::string& line) {
  const std::string included = IncludedName(line);
  if (included.empty() || included[0] != '"')
    return "";
  const std::string name = included.substr(1);
  const std::string other = name.substr(0, name.find('/'));
  if (other == folder || Storey(other) < 0 || Storey(other) < Storey(folder))
    return "";
  return "includes \"" + name + "\", which stands above or beside " + folder + "/";
}

TEST(SystemBoundary, AnIncludeIsRefusedUnlessItIsTheStandardLibraryOrTheSystemItself) {
  struct Case {
    const char* line;
    bool refused;
  };
  const Case cases[] = {
      {"#include <cstdint>", false},
      {"#include \"platform/dosfs.h\"", false},
      {"#include \"common/viewer_state.h\"  // the state", false},
      {"int x = 1;  // #include <unistd.h> in a comment that starts the line later", false},
      {"#include <unistd.h>", true},
      {"  #  include <termios.h>", true},
      {"#include\t<sys/mman.h>", true},
      {"#include <sys/stat.h>", true},
      {"#include <SDL.h>", true},
      {"#include <SDL2/SDL.h>", true},
      {"#include <chafa.h>", true},
      {"#include <stdio.h>", true},
      {"#include <filesystem>", true},
      {"#include <thread>", true},
      {"#include \"SDL.h\"", true},
      {"#include \"machine/host.h\"", true},
      {"#include \"hosts/headless_host.h\"", true},
      {"#include \"world/world.h\"", true},
      {"#include \"base/world_geometry.h\"", true},
      {"#include \"tools/commands.h\"", true},
      {"#include \"dosfs.h\"", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(!IncludeProblem(c.line).empty(), c.refused) << c.line;
}

TEST(SystemBoundary, NoIncludeRunsBackUpOrAcross) {
  struct Case {
    const char* folder;
    const char* line;
    bool refused;
  };
  const Case cases[] = {
      {"resdb", "#include \"common/fatal.h\"", false},
      {"video", "#include \"common/viewer_state.h\"", false},
      {"common", "#include \"gfx/bitmap.h\"", false},
      {"viewer", "#include \"video/display_init.h\"", false},
      {"viewer", "#include \"viewer/chunks.h\"", false},
      {"gfx", "#include <cstdint>", false},
      {"resdb", "#include \"viewer/fatal.h\"", true},
      {"video", "#include \"viewer/viewer_state.h\"", true},
      {"video", "#include \"resdb/vl_database.h\"", true},
      {"gfx", "#include \"common/viewer_state.h\"", true},
      {"platform", "#include \"gfx/bitmap.h\"", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(!LayerProblem(c.folder, c.line).empty(), c.refused) << c.folder << ": " << c.line;
}

TEST(SystemBoundary, HoldsForEveryFileOfTheSystemFolders) {
  int files = 0;
  for (const char* folder : kSystemFolders) {
    const std::filesystem::path root = std::filesystem::path(VANTREL_SOURCE_DIR) / folder;
    ASSERT_TRUE(std::filesystem::is_directory(root)) << root;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
      const std::string extension = entry.path().extension().string();
      if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".h"))
        continue;
      ++files;
      std::ifstream in(entry.path());
      std::string line;
      for (int number = 1; std::getline(in, line); ++number) {
        std::string problem = IncludeProblem(line);
        if (problem.empty())
          problem = LayerProblem(folder, line);
        EXPECT_TRUE(problem.empty()) << entry.path().lexically_relative(VANTREL_SOURCE_DIR).string()
                                     << ":" << number << " " << problem;
      }
    }
  }
  EXPECT_GT(files, 0) << "no system files found under " << VANTREL_SOURCE_DIR;
}

}  // namespace
