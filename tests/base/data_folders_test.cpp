// Where an installed Vantrel looks for its data and the user's files: the
// XDG Base Directory rules, beside the program first.
#include "base/data_folders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Sets (or, for null, removes) an environment variable for one scope.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name))
      old_ = old, had_ = true;
    if (value != nullptr)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~ScopedVariable() {
    if (had_)
      setenv(name_, old_.c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  const char* name_;
  std::string old_;
  bool had_ = false;
};

TEST(DataFolders, BesideTheProgramThenTheUsersThenTheSystemsEachOnce) {
  const std::string beside =
      std::filesystem::path(base::ProgramFolder() + "/../share/vantrel").lexically_normal();
  struct Case {
    const char* home;
    const char* data_home;
    const char* data_dirs;
    std::vector<std::string> expected;  // after the folder beside the program
  };
  const Case cases[] = {
      {"/h",
       nullptr,
       nullptr,
       {"/h/.local/share/vantrel", "/usr/local/share/vantrel", "/usr/share/vantrel"}},
      {"/h", "/d", "/x:/y", {"/d/vantrel", "/x/vantrel", "/y/vantrel"}},
      // Relative and empty entries are passed over, as XDG has it.
      {"/h", "relative", "rel::/y:/y", {"/h/.local/share/vantrel", "/y/vantrel"}},
      {"/h", "", "", {"/h/.local/share/vantrel", "/usr/local/share/vantrel", "/usr/share/vantrel"}},
      {nullptr, nullptr, "/x", {"/x/vantrel"}},
  };
  for (const Case& c : cases) {
    ScopedVariable home("HOME", c.home);
    ScopedVariable data_home("XDG_DATA_HOME", c.data_home);
    ScopedVariable data_dirs("XDG_DATA_DIRS", c.data_dirs);
    std::vector<std::string> expected = {beside};
    expected.insert(expected.end(), c.expected.begin(), c.expected.end());
    EXPECT_EQ(base::DataFolders(), expected) << (c.data_home ? c.data_home : "(unset)") << " "
                                             << (c.data_dirs ? c.data_dirs : "(unset)");
  }
}

TEST(DataFolders, TheUsersFoldersFollowXdgOrHome) {
  {
    ScopedVariable home("HOME", "/h");
    ScopedVariable config("XDG_CONFIG_HOME", nullptr);
    ScopedVariable data("XDG_DATA_HOME", "not/absolute");
    EXPECT_EQ(base::UserConfigFolder(), "/h/.config/vantrel");
    EXPECT_EQ(base::UserDataFolder(), "/h/.local/share/vantrel");
  }
  ScopedVariable home("HOME", nullptr);
  ScopedVariable config("XDG_CONFIG_HOME", "/c");
  ScopedVariable data("XDG_DATA_HOME", nullptr);
  EXPECT_EQ(base::UserConfigFolder(), "/c/vantrel");
  EXPECT_EQ(base::UserDataFolder(), "");
}

}  // namespace
