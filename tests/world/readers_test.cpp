// Readers of single files, where a whole world would hide the case.
#include <gtest/gtest.h>

#include <string>

#include "world/game_files.h"
#include "world/readers.h"

namespace {

const std::uint8_t* Data(const std::string& bytes) {
  return reinterpret_cast<const std::uint8_t*>(bytes.data());
}

TEST(ReadXformFile, TheGamesArchiveOrTheTablesAlone) {
  std::vector<XformTable> tables(kXformTables);
  std::string flat;
  for (int t = 0; t < kXformTables; ++t) {
    for (int c = 0; c < 256; ++c)
      tables[t][c] = static_cast<std::uint8_t>(c ^ t);
    flat.append(tables[t].begin(), tables[t].end());
  }
  std::vector<std::string> entries;
  for (const XformTable& table : tables)
    entries.emplace_back(table.begin(), table.end());
  entries[3].clear();  // an empty entry changes nothing
  std::vector<std::string> short_entry = entries;
  short_entry[5].resize(255);
  std::vector<XformTable> with_identity = tables;
  for (int c = 0; c < 256; ++c)
    with_identity[3][c] = static_cast<std::uint8_t>(c);

  struct Case {
    const char* name;
    std::string bytes;
    std::vector<XformTable> tables;  // empty: refused
  };
  const Case cases[] = {
      {"archive", XformFileBytes(tables), tables},
      {"archive with an empty entry", FlexArchive("x", entries), with_identity},
      {"tables alone", flat, tables},
      {"tables alone, one byte short", flat.substr(1), {}},
      {"archive of 16 tables", FlexArchive("x", {entries.begin(), entries.end() - 1}), {}},
      {"archive with a short table", FlexArchive("x", short_entry), {}},
  };
  for (const Case& c : cases) {
    std::vector<XformTable> read;
    std::string error;
    const bool ok = ReadXformFile(Data(c.bytes), c.bytes.size(), &read, &error);
    EXPECT_EQ(ok, !c.tables.empty()) << c.name << ": " << error;
    EXPECT_EQ(read, c.tables) << c.name;
  }
}

}  // namespace
