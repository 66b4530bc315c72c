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
using world::ReadStoredZipMembers;
using world::ReadZipMembers;
using world::ZipLimits;
using world::ZipMember;

namespace {

TEST(ReadZipMembers, ReadsExultsArchiveAfterItsTitle) {
  std::string big(300000, 'a');
  // Every seventh byte gets the low eight bits of i * 31, so i = 7 gives 217, or 0xD9. The member
  // thus mixes runs of one letter with changing bytes, some of them above 0x7F.
  for (std::size_t i = 0; i < big.size(); i += 7)
    big[i] = static_cast<char>(i * 31);
  // The three zero bytes are built by count, since a plain literal would end at its first zero.
  const std::vector<std::pair<std::string, std::string>> files = {
      {"identity", "DEMO\n"},
      {"u7ireg00", big},
      {"map01/u7ireg8f", std::string(3, '\0')},
      {"empty", ""}};
  const std::string bytes = ExultZipBytes("A saved game", files);
  // Twelve letters and the zero that ends the title. The explicit 13 keeps that zero in the
  // expected string.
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
  // One byte under the largest member: 299999 allowed against 300000. The five bytes of 'identity'
  // still fit, so the refusal has to name 'u7ireg00'.
  tight.largest_member_bytes = big.size() - 1;
  EXPECT_FALSE(ReadZipMembers(data, bytes.size(), tight, &members, &error));
  EXPECT_NE(error.find("'u7ireg00' of 300000 bytes"), std::string::npos) << error;
}

// An archive of stored members after an 80-byte title, as the page hands
// the browser's module one once it has inflated the members in place.
std::string StoredZip(const std::vector<std::pair<std::string, std::string>>& files) {
  // Lowest byte first, as ZIP stores its numbers: 0x04034B50 in four bytes becomes 50 4B 03 04,
  // the "PK" mark of a local header.
  const auto le = [](std::uint32_t v, int bytes) {
    std::string out;
    for (int i = 0; i < bytes; ++i)
      out += static_cast<char>((v >> (8 * i)) & 0xFF);
    return out;
  };
  // CRC-32 bit by bit. 0u - (c & 1) is all ones when the low bit is set and zero otherwise, so the
  // polynomial is mixed in only for a set bit. Without the cast to uint8_t, a negative char would
  // be sign-extended and disturb the upper bits.
  const auto crc = [](const std::string& data) {
    std::uint32_t c = 0xFFFFFFFFu;
    for (const char byte : data) {
      c ^= static_cast<std::uint8_t>(byte);
      for (int k = 0; k < 8; ++k)
        c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
    }
    return ~c;
  };
  std::string out(80, '\0'), directory;
  for (const auto& [name, data] : files) {
    const std::string sizes = le(crc(data), 4) + le(data.size(), 4) + le(data.size(), 4);
    // The 26 bytes that both headers share, from the version needed to the length of the extra
    // field. Method 0 means stored, which is why the packed and unpacked sizes are the same
    // number.
    const std::string common =
        le(20, 2) + le(0, 2) + le(0, 2) + le(0, 4) + sizes + le(name.size(), 2) + le(0, 2);
    // The directory entry must be built before the member is appended: out.size() is then still
    // the offset of its local header, 80 for the first. Offsets count from the start of the title.
    directory += le(0x02014B50u, 4) + le(20, 2) + common + le(0, 2) + le(0, 2) + le(0, 2) +
                 le(0, 4) + le(out.size(), 4) + name;
    out += le(0x04034B50u, 4) + common + name + data;
  }
  // The directory follows the last member directly, so out.size() is also where it begins.
  return out + directory + le(0x06054B50u, 4) + le(0, 4) + le(files.size(), 2) +
         le(files.size(), 2) + le(directory.size(), 4) + le(out.size(), 4) + le(0, 2);
}

// The page's reading of an archive is the tools' own: the same members, the
// same archives refused.
TEST(ReadStoredZipMembers, ReadsWhatReadZipMembersReads) {
  const std::vector<std::pair<std::string, std::string>> files = {
      {"identity", "DEMO\n"}, {"u7ireg00", std::string(5000, 'x') + "end"}, {"empty", ""}};
  std::string damaged = StoredZip(files);
  // Title, local header, the name "identity", then two bytes in: the M of "DEMO" becomes L. No
  // length changes, so only the checksum tells.
  damaged[80 + 30 + 8 + 2] ^= 1;  // a byte of the first member's data
  struct Case {
    const char* what;
    std::string bytes;
    bool read;          // by both readers
    const char* words;  // in the page's refusal
  };
  // Names differing only in case count as one, and the refusal quotes the later.
  const Case cases[] = {
      {"stored", StoredZip(files), true, ""},
      {"a byte changed", damaged, false, "'identity': its bytes do not match"},
      {"two members of one name", StoredZip({{"NPC.DAT", "a"}, {"npc.dat", "b"}}), false,
       "two members called 'npc.dat'"},
      {"a name leading out", StoredZip({{"../NPC.DAT", "a"}}), false, "leads out"},
  };
  for (const Case& c : cases) {
    const auto* data = reinterpret_cast<const std::uint8_t*>(c.bytes.data());
    std::vector<ZipMember> tools, page;
    std::string tools_error, page_error;
    EXPECT_EQ(ReadZipMembers(data, c.bytes.size(), ZipLimits{}, &tools, &tools_error), c.read)
        << c.what << ": " << tools_error;
    EXPECT_EQ(ReadStoredZipMembers(data, c.bytes.size(), ZipLimits{}, &page, &page_error), c.read)
        << c.what << ": " << page_error;
    // An empty c.words is found at position 0 even in an empty error, so the archive that is read
    // passes here too.
    EXPECT_NE(page_error.find(c.words), std::string::npos) << c.what << ": " << page_error;
    // Checked for refused archives as well: both readers must leave equally many members behind.
    ASSERT_EQ(page.size(), tools.size()) << c.what;
    for (std::size_t m = 0; m < page.size(); ++m) {
      EXPECT_EQ(page[m].name, tools[m].name) << c.what;
      EXPECT_EQ(page[m].bytes, tools[m].bytes) << c.what;
    }
  }
  // A member the page could not inflate is damaged.
  const std::string deflated = ExultZipBytes("A saved game", files);
  std::vector<ZipMember> members;
  std::string error;
  EXPECT_FALSE(ReadStoredZipMembers(reinterpret_cast<const std::uint8_t*>(deflated.data()),
                                    deflated.size(), ZipLimits{}, &members, &error));
  EXPECT_NE(error.find("'identity': it cannot be inflated"), std::string::npos) << error;
}

TEST(MemberNameProblem, AcceptsAFileOrAMapsFileAndNothingThatCouldLeadElsewhere) {
  struct Case {
    const char* name;
    bool accepted;
  };
  // A single folder before the file name is the deepest path accepted. Backslashes and colons are
  // refused too, since Windows takes them for separators and drives.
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
  // An empty answer means the name is accepted. The wording of a refusal is not compared.
  for (const Case& c : cases)
    EXPECT_EQ(MemberNameProblem(c.name).empty(), c.accepted) << "'" << c.name << "'";
}

}  // namespace
