// Readers of single files, where a whole world would hide the case.
#include <gtest/gtest.h>

#include <string>

#include "world/readers.h"
#include "world/writers/game_writers.h"

using world::ChunkTile;
using world::ChunkTiles;
using world::FlexArchive;
using world::kXformTables;
using world::ReadChunksFile;
using world::ReadXformFile;
using world::XformFileBytes;
using world::XformTable;

namespace {

// The pointer goes into the string's own buffer, so the string must outlive the call and stay
// unchanged during it.
const std::uint8_t* Data(const std::string& bytes) {
  return reinterpret_cast<const std::uint8_t*>(bytes.data());
}

// Builds the same 17 tables as an archive and as plain bytes, and expects the reader to tell the
// forms apart by itself.
TEST(ReadXformFile, TheGamesArchiveOrTheTablesAlone) {
  std::vector<XformTable> tables(kXformTables);
  std::string flat;
  for (int t = 0; t < kXformTables; ++t) {
    // c ^ t makes each table different, so tables in a wrong order would show. In table 3 colour 0
    // becomes 3, which lets the identity expected for an empty entry be told from the table it
    // replaces.
    for (int c = 0; c < 256; ++c)
      tables[t][c] = static_cast<std::uint8_t>(c ^ t);
    flat.append(tables[t].begin(), tables[t].end());
  }
  std::vector<std::string> entries;
  for (const XformTable& table : tables)
    entries.emplace_back(table.begin(), table.end());
  entries[3].clear();  // an empty entry changes nothing
  // Copied after entry 3 was emptied, so it has that too; the case before it shows that this alone
  // is accepted, which leaves the 255-byte entry 5 as the reason for refusal.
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
  // The plain form must be exactly 17 * 256 = 4352 bytes; substr(1) leaves 4351.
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
    // For the refused cases this also checks that no tables were handed back.
    EXPECT_EQ(read, c.tables) << c.name;
  }
}

}  // namespace

namespace {

// U7CHUNKS in the extended layout: its header, then the patterns' cells.
std::string ExtendedChunks(int version, const std::vector<ChunkTile>& cells) {
  // exlt is a literal of its own because its e would otherwise be read as part of the last
  // hexadecimal escape.
  std::string bytes = std::string("\xFF\xFF\xFF\xFF", 4) + "exlt";
  bytes.push_back(static_cast<char>(version));
  bytes.push_back('\0');
  for (const ChunkTile& cell : cells) {
    bytes.push_back(static_cast<char>(cell.shape & 0xFF));
    bytes.push_back(static_cast<char>(cell.shape >> 8));
    bytes.push_back(static_cast<char>(cell.frame));
  }
  return bytes;
}

TEST(ReadChunksFile, TheExtendedLayoutHasSixteenBitShapesAndEightBitFrames) {
  // 512 cells make two patterns of 256.
  std::vector<ChunkTile> cells(512);
  // Shapes run through the 16-bit range and wrap: cell 500 gets 65500 and cell 501 gets 65631 -
  // 65536 = 95. Frames keep the low byte of t, so cell 300 has frame 44.
  for (std::size_t t = 0; t < cells.size(); ++t)
    cells[t] = ChunkTile{static_cast<std::uint16_t>(t * 131 % 65536), static_cast<std::uint8_t>(t)};
  // The largest shape and frame, which would come back changed if any bit were masked off or taken
  // as a sign.
  cells[5] = {0xFFFF, 0xFF};
  const std::string bytes = ExtendedChunks(0, cells);
  std::vector<ChunkTiles> chunks;
  std::string error;
  ASSERT_TRUE(ReadChunksFile(Data(bytes), bytes.size(), &chunks, &error)) << error;
  ASSERT_EQ(chunks.size(), 2u);
  for (std::size_t t = 0; t < cells.size(); ++t)
    EXPECT_EQ(chunks[t / 256][t % 256], cells[t]) << "cell " << t;

  struct Case {
    const char* name;
    std::string bytes;
    const char* says;
  };
  // The header is 10 bytes, so 10 bytes alone are a whole header without patterns and 9 are a
  // broken one. The last case has good cells, which leaves the version as the reason for refusal.
  const Case cases[] = {
      {"a cell short", bytes.substr(0, bytes.size() - 1), "not a whole number of 768-byte"},
      {"the header alone", bytes.substr(0, 10), "holds no chunk pattern"},
      {"the header cut short", bytes.substr(0, 9), "cut short in the header"},
      {"an unknown version", ExtendedChunks(1, cells), "version 1 of the extended layout"},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(ReadChunksFile(Data(c.bytes), c.bytes.size(), &chunks, &error)) << c.name;
    EXPECT_NE(error.find(c.says), std::string::npos) << c.name << ": " << error;
  }
}

}  // namespace
