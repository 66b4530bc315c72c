// Vantrel as one installs it: man pages that lint clean and name every
// option, completion that the shells load, an install into a fresh prefix
// with the user's folders of its own and a read-only current directory, and
// the Debian package unpacked and run.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// Runs the built and the installed programs as child processes and judges them by exit status,
// output and the files they leave behind. The man page test collects option names from the help
// texts with OptionsIn and looks each one up in the rendered page with FindOption. The two
// Installed tests make a tree, one by installing and one by unpacking a package, and hand its
// prefix to RunEveryCommand, whose commands build on each other's files and must keep their order.
// Shell passes a script to /bin/sh, with two minutes as its default limit.
ProgramRun Shell(const std::string& script, const std::vector<std::string>& environment = {},
                 int timeout_ms = 120000) {
  return RunProgram({"/bin/sh", "-c", script}, "", environment, timeout_ms);
}

// Text as a terminal shows it: mandoc's overstrikes for bold and underline
// taken out.
std::string PlainText(const std::string& text) {
  std::string plain;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // An overstrike is a character, a backspace and the character to show. This drops the first
    // two: the extra step passes the backspace, and the next round keeps what follows, so "_\bx"
    // becomes "x".
    if (i + 1 < text.size() && text[i + 1] == '\b')
      ++i;
    else
      plain += text[i];
  }
  return plain;
}

// A dash counts as a letter but a digit does not. The callers that must also refuse a digit before
// an option test for it themselves.
bool IsOptionLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}

// Where text names option as a word of its own (no letter or dash around
// it), from at; npos when nowhere.
std::size_t FindOption(const std::string& text, const std::string& option, std::size_t at = 0) {
  // A match inside a longer word is passed over and the search goes on one character later.
  // Looking for "-o" in "--only -o" skips the one at 1, which has a dash before it, and returns 7.
  for (at = text.find(option, at); at != std::string::npos; at = text.find(option, at + 1)) {
    const bool starts = at == 0 || !(IsOptionLetter(text[at - 1]) ||
                                     std::isdigit(static_cast<unsigned char>(text[at - 1])));
    const std::size_t end = at + option.size();
    if (starts && (end == text.size() || !IsOptionLetter(text[end])))
      return at;
  }
  return std::string::npos;
}

// The options a usage text names: -x and --long, without their values.
std::set<std::string> OptionsIn(const std::string& usage) {
  std::set<std::string> options;
  for (std::size_t i = 0; i < usage.size(); ++i) {
    // The start of the text counts as a space, so an option may stand there.
    const char before = i == 0 ? ' ' : usage[i - 1];
    // A dash within a word or a range does not start an option: "demo-world" and "2-3" give
    // nothing.
    if (usage[i] != '-' || IsOptionLetter(before) ||
        std::isdigit(static_cast<unsigned char>(before)) || before == '_')
      continue;
    std::size_t end = i + (i + 1 < usage.size() && usage[i + 1] == '-' ? 2 : 1);
    // A letter must follow the dashes, so a lone "-", a bare "--" and a negative number are passed
    // over.
    if (end >= usage.size() || !std::isalpha(static_cast<unsigned char>(usage[end])))
      continue;
    while (end < usage.size() && IsOptionLetter(usage[end]))
      ++end;
    options.insert(usage.substr(i, end - i));
    // The loop's own step then skips the character that ended the option. Nothing is lost by that,
    // as this character is not a dash and so cannot start the next option. From "[-o FILE]
    // [--grid=N]" come "-o" and "--grid".
    i = end;
  }
  return options;
}

std::string Page(const char* name) {
  return BuiltProgram(std::string("man/") + name);
}

TEST(ManPages, LintCleanAndNameEveryOptionThatTheHelpNames) {
  if (!FileExists(Page("vantrel.1")))
    GTEST_SKIP() << "the man pages are not built (no scdoc)";
  for (const char* page : {"vantrel.1", "vantrel-tool.1"}) {
    const ProgramRun lint = RunProgram({"/usr/bin/mandoc", "-Tlint", Page(page)});
    EXPECT_EQ(lint.status, 0) << page << ":\n" << lint.out << lint.err;
    // Any message at all fails the test, even one that leaves the exit status at 0.
    EXPECT_EQ(lint.out + lint.err, "") << page;
  }
  const ProgramRun shown = RunProgram({"/usr/bin/mandoc", "-Tascii", Page("vantrel-tool.1")});
  ASSERT_EQ(shown.status, 0);
  // The overstrikes must go before the search, since they put backspaces between the letters of a
  // bold option and FindOption would not see it.
  const std::string text = PlainText(shown.out);
  std::string usages = RunVantrelTool("--help").out;
  for (const char* command : {"db", "transtable", "resources", "demo-world", "map", "webmap",
                              "objects", "npcs", "games"}) {
    const ProgramRun help = RunVantrelTool(std::string(command) + " --help");
    EXPECT_EQ(help.status, 0) << command;
    EXPECT_NE(text.find(command), std::string::npos) << command;
    usages += help.out;
  }
  for (const char* sub : {"create", "list", "add", "delete", "extract", "note"})
    usages += RunVantrelTool(std::string("db ") + sub + " --help").out;
  const std::set<std::string> options = OptionsIn(usages);
  // A guard for the loop below, which would pass without checking anything if the help were empty
  // or OptionsIn found no options.
  for (const char* named : {"--game-objects", "--by-name", "--user", "-o", "--kind"})
    EXPECT_EQ(options.count(named), 1u) << named << " is not read from the help";
  for (const std::string& option : options) {
    EXPECT_NE(FindOption(text, option), std::string::npos)
        << option << " is not in vantrel-tool(1)";
  }
}

TEST(Completion, EachShellLoadsItAndOffersTheCommandsAndTheirOptions) {
  const std::string dir = std::string(VANTREL_SOURCE_DIR) + "/completions";
  // Does by hand what bash does on Tab: COMP_WORDS holds the words typed and COMP_CWORD the index
  // of the one to complete, 1 for "ga" and 3 for "--ki". The answers are then read from COMPREPLY.
  const ProgramRun bash = RunProgram(
      {"/bin/bash", "-c",
       "source /usr/share/bash-completion/bash_completion && source " + dir +
           "/vantrel-tool.bash && COMP_WORDS=(vantrel-tool ga); COMP_CWORD=1; _vantrel_tool; "
           "echo \"${COMPREPLY[*]}\"; COMP_WORDS=(vantrel-tool objects demo --ki); "
           "COMP_CWORD=3; _vantrel_tool; echo \"${COMPREPLY[*]}\""});
  EXPECT_EQ(bash.status, 0) << bash.err;
  EXPECT_EQ(bash.out, "games\n--kind\n") << bash.err;
  // The -f option keeps the user's startup files out, and -D keeps compinit from writing a dump
  // file. The +X loads the function at once rather than on first use, so a file that does not load
  // fails here; _comps then shows which function serves the command.
  const ProgramRun zsh =
      RunProgram({"/usr/bin/zsh", "-fc",
                  "fpath=(" + dir +
                      " $fpath); autoload -Uz compinit; compinit -u -D; "
                      "autoload -Uz +X _vantrel-tool && print -r -- $_comps[vantrel-tool]"});
  EXPECT_EQ(zsh.status, 0) << zsh.err;
  EXPECT_EQ(zsh.out, "_vantrel-tool\n") << zsh.err;
  // With -n the shell parses the file without running it.
  EXPECT_EQ(RunProgram({"/usr/bin/zsh", "-n", dir + "/_vantrel-tool"}).status, 0);
  const ProgramRun fish = RunProgram(
      {"/usr/bin/fish", "--no-config", "-c",
       "source " + dir +
           "/vantrel-tool.fish; complete -C 'vantrel-tool web'; complete -C 'vantrel-tool map "
           "--gri'"});
  EXPECT_EQ(fish.status, 0) << fish.err;
  EXPECT_EQ(fish.out,
            "webmap\twrite the world as a map for the browser\n--grid\tthe grid on top\n");
}

// Every file under folder, as paths relative to it.
std::set<std::string> FilesUnder(const std::string& folder) {
  std::set<std::string> files;
  std::error_code error;
  // With an error code given, a folder that is missing or cannot be opened yields the end
  // iterator, and so an empty set instead of an exception.
  for (auto it = fs::recursive_directory_iterator(folder, error);
       it != fs::recursive_directory_iterator(); ++it) {
    // Folders are not listed, so a tree of nothing but empty folders counts as empty. The check
    // after the uninstall relies on this.
    if (!it->is_directory())
      files.insert(fs::relative(it->path(), folder).string());
  }
  return files;
}

// Runs every command of an installed tree (its bin/ under prefix) as a user
// with a fresh home would, from a current directory it may not write.
void RunEveryCommand(const TempDir& dir, const std::string& prefix) {
  const std::string home = dir.File("home"), out = dir.File("out"), here = dir.File("here");
  fs::create_directories(home);
  fs::create_directories(out);
  // Made accessible to its owner alone, as the XDG specification demands of a runtime directory.
  fs::create_directories(dir.File("run"));
  ::chmod(dir.File("run").c_str(), 0700);
  // Loses its write permission, so a command that writes to its current directory should fail. The
  // permission does not bind root, which is why the folder is also checked for files at the end.
  fs::create_directories(here);
  ::chmod(here.c_str(), 0555);
  // The tree's own bin comes first in PATH, so its programs are found before any installed on the
  // machine. XDG_DATA_DIRS names a folder that is not created here, which keeps the machine's
  // shared data out.
  const std::vector<std::string> environment = {
      "HOME=" + home,
      "XDG_CONFIG_HOME=" + home + "/.config",
      "XDG_DATA_HOME=" + home + "/.local/share",
      "XDG_DATA_DIRS=" + dir.File("no-data"),
      "XDG_RUNTIME_DIR=" + dir.File("run"),
      "PATH=" + prefix + "/bin:/usr/bin:/bin",
      "DISPLAY",
      "WAYLAND_DISPLAY",
      "SDL_VIDEODRIVER",

  };
  const auto run = [&](const std::string& script) {
    return Shell("cd " + here + " && " + script, environment);
  };
  // As the README shows it: the prompt answered from a pipe (in a build with
  // the desktop host, which makes the viewer).
  const bool with_viewer = IsBuilt(ViewerProgram());
  if (with_viewer) {
    const ProgramRun viewer = run("printf 'demo\\nv666' | vantrel");
    EXPECT_EQ(viewer.status, 0) << viewer.out << viewer.err;
    EXPECT_NE(viewer.out.find("Which video mode to use?"), std::string::npos) << viewer.out;
    EXPECT_TRUE(FilesUnder(dir.File("run")).empty());
  }
  const ProgramRun games = run("vantrel-tool games");
  EXPECT_EQ(games.status, 0) << games.err;
  EXPECT_NE(games.out.find("demo: "), std::string::npos) << games.out;
  // The order matters. The db commands read a database in the home that started out empty, so
  // resources --user goes before them; transtable reads the palette that db extract wrote, and
  // games add takes the folder that demo-world made.
  std::vector<std::string> commands = {
      "vantrel-tool --help",
      "vantrel-tool --version",
      "vantrel-tool map demo -o " + out + "/world.png --scale 32 --quiet",
      "vantrel-tool objects demo --kind keys",
      "vantrel-tool npcs demo --at 12",
      "vantrel-tool resources --user --quiet",
      "vantrel-tool db list " + home + "/.local/share/vantrel/vantrel.tdb",
      "vantrel-tool db extract " + home +
          "/.local/share/vantrel/vantrel.tdb u7pal.pal --by-name -o " + out + "/u7pal.pal",
      "vantrel-tool transtable " + out + "/u7pal.pal " + out + "/table.dat",
      "vantrel-tool demo-world " + out + "/demo-copy",
      "vantrel-tool games add " + out + "/demo-copy"};
#ifdef VANTREL_INSTALLS_WEB_PAGE
  // A build with the web map's renderer (which the empty page needs too).
  commands.push_back("vantrel-tool webmap demo -o " + out + "/map --quiet");
#endif
  for (const std::string& command : commands) {
    // A failure is reported and the remaining commands still run, so one test run can show several
    // broken commands.
    const ProgramRun ran = run(command);
    EXPECT_EQ(ran.status, 0) << command << ":\n" << ran.out << ran.err;
  }
  EXPECT_TRUE(FileExists(out + "/world.png"));
#ifdef VANTREL_INSTALLS_WEB_PAGE
  EXPECT_TRUE(FileExists(out + "/map/index.html"));
#endif
  // The viewer reads the user's database now, and still writes nothing here.
  if (with_viewer) {
    const ProgramRun again = run("printf 'demo\\nv' | vantrel");
    EXPECT_EQ(again.status, 0) << again.err;
  }
  EXPECT_TRUE(FilesUnder(here).empty());
  EXPECT_TRUE(FilesUnder(dir.File("run")).empty());
}

TEST(Installed, AFreshPrefixRunsEveryCommandAndUninstallsWithoutATrace) {
  TempDir dir;
  const std::string prefix = dir.File("prefix");
  const std::string build = BuiltProgram("");
  const ProgramRun install =
      RunProgram({"/usr/bin/cmake", "--install", build, "--prefix", prefix}, "", {}, 120000);
  ASSERT_EQ(install.status, 0) << install.out << install.err;
  for (const char* file :
       {"bin/vantrel-tool", "share/vantrel/vantrel.tdb", "share/doc/vantrel/README.md",
        "share/bash-completion/completions/vantrel-tool",
        "share/zsh/vendor-completions/_vantrel-tool", "share/zsh/site-functions/_vantrel-tool",
        "share/fish/vendor_completions.d/vantrel-tool.fish", "share/man/man1/vantrel.1",
        "share/man/man1/vantrel-tool.1"})
    EXPECT_TRUE(FileExists(prefix + "/" + file)) << file;
#ifdef VANTREL_INSTALLS_WEB_PAGE
  EXPECT_TRUE(FileExists(prefix + "/share/vantrel/web/index.html"));
#endif
  // Goes before the uninstall, so that a file which a command writes into the prefix shows up as a
  // trace. The home and the outputs lie beside the prefix, not in it.
  RunEveryCommand(dir, prefix);
  // CMake lists each file it installed in this manifest, one path to a line, and removing those is
  // the whole uninstall. It is read after the install above, which writes it anew.
  std::ifstream manifest(build + "/install_manifest.txt");
  for (std::string line; std::getline(manifest, line);)
    fs::remove(line);
  // Also fails when the manifest could not be opened, since nothing would have been removed then.
  EXPECT_EQ(FilesUnder(prefix), std::set<std::string>());
}

TEST(Installed, TheDebianPackageUnpackedRunsEveryCommand) {
  TempDir dir;
  const std::string build = BuiltProgram("");
  // The package goes to the temporary folder through -B, and packing gets five minutes instead of
  // the two that the install has.
  const ProgramRun pack = RunProgram({"/usr/bin/cpack", "-G", "DEB", "-B", dir.File("package"),
                                      "--config", build + "/CPackConfig.cmake"},
                                     "", {}, 300000);
  ASSERT_EQ(pack.status, 0) << pack.out << pack.err;
  std::string deb;
  for (const auto& entry : fs::directory_iterator(dir.File("package")))
    if (entry.path().extension() == ".deb")
      deb = entry.path().string();
  // Stops here when no package was found, as every step below needs its path.
  ASSERT_FALSE(deb.empty());
  const ProgramRun depends = RunProgram({"/usr/bin/dpkg-deb", "-f", deb, "Depends"});
  EXPECT_NE(depends.out.find("libsdl2"), std::string::npos) << depends.out;
  EXPECT_NE(depends.out.find("libc6"), std::string::npos) << depends.out;
  // Only unpacks the files: no package scripts run and nothing is registered, so no root rights
  // are needed, but the libraries it depends on must already be on the machine.
  ASSERT_EQ(RunProgram({"/usr/bin/dpkg-deb", "-x", deb, dir.File("root")}).status, 0);
  // The package's files lie under usr, so that folder is the prefix and not the root of the
  // unpacked tree.
  RunEveryCommand(dir, dir.File("root/usr"));
}

}  // namespace
