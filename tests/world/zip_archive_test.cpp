// The ZIP member reader: an archive as Exult writes its saved games read
// back, and the names it refuses. Damaged and lying archives are in the
// bad-input table of the programs (tests/reliability).
#include "world/files/zip_archive.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "world/writers/game_writers.h"

using world::ExultZipBytes;
using world::LooksLikeZip;
using world::MemberNameProblem;
using world::ReadZipMembers;
using world::ZipLimits;
using world::ZipMember;

namespace {

TEST(ReadZipMembers, ReadsExultsArchiveAfterItsTitle) {
  std::string big(300000, 'a');
  for (std::size_t i = 0; i < big.size(); i += 7)
    big[i] = static_cast<char>(i * 31);
  const std::vector<std::pair<std::string, std::string>> files = {
      {"identity", "DEMO\n"},
      {"u7ireg00", big},
      {"map01/u7ireg8f", std::string(3, '\0')},
      {"empty", ""}};
  const std::string bytes = ExultZipBytes("A saved game", files);
  ASSERT_EQ(bytes.substr(0, 13), std::string("A saved game\0", 13));
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  ASSERT_TRUE(LooksLikeZip(data, bytes.size()));
  std::vector<ZipMember> members;
  std::string error;
  ASSERT_TRUE(ReadZipMembers(data, bytes.size(), ZipLimits{}, &members, &error)) << error;
  ASSERT_EQ(members.size(), files.size());
  for (std::size_t m = 0; m < files.size(); ++m) {
    EXPECT_EQ(members[m].name, files[m].first);
    EXPECT_EQ(std::string(members[m].bytes.begin(), members[m].bytes.end()), files[m].second)
        << files[m].first;
  }
  ZipLimits tight;
  tight.largest_member_bytes = big.size() - 1;
  EXPECT_FALSE(ReadZipMembers(data, bytes.size(), tight, &members, &error));
  EXPECT_NE(error.find("'u7ireg00' of 300000 bytes"), std::string::npos) << error;
}

TEST(MemberNameProblem, AcceptsAFileOrAMapsFileAndNothingThatCouldLeadElsewhere) {
  struct Case {
    const char* name;
    bool accepted;
  };
  const Case cases[] = {
      {"NPC.DAT", true},
      {"u7ireg8f", true},
      {"map01/u7ireg00", true},
      {"", false},
      {"/etc/passwd", false},
      {"../u7ireg00", false},
      {"map01/../../x", false},
      {"./u7ireg00", false},
      {"a/b/c", false},
      {"map01/", false},
      {"map01//x", false},
      {"..", false},
      {"C:u7ireg00", false},
      {"map01\\u7ireg00", false},
      {"u7ireg\n00", false},
      {"a-name-of-sixty-five-characters-which-no-file-of-a-game-has-at-all", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MemberNameProblem(c.name).empty(), c.accepted) << "'" << c.name << "'";
}

}  // namespace
