// A transparency table built from a fuzzed palette: symmetric, and each entry
// of the rows the input names the one the plain search over all 256 colours
// gives. Input: the palette's 768 bytes (a shorter input repeated to fill
// them, which makes many equal colours), then the rows to check.
#include <vector>

#include "tests/fuzz/fuzz_support.h"
#include "tests/fuzz/fuzz_targets.h"
#include "tests/support/trans_table_reference.h"
#include "viewer/trans_table.h"

int FuzzTransTable(const std::uint8_t* data, std::size_t size) {
  Palette palette = {};
  for (std::size_t e = 0; size > 0 && e < sizeof palette; ++e)
    palette[e] = data[e % size];
  std::vector<std::uint8_t> table(65536);
  FillTransTable(palette, table.data(), nullptr);

  for (int i = 0; i < 256; ++i) {
    for (int j = i + 1; j < 256; ++j)
      FUZZ_CHECK(table[256 * i + j] == table[256 * j + i], "an asymmetric table");
  }
  // A whole row costs as much as 256 entries of the plain search; the first
  // and last rows always, and up to six more that the input names.
  std::vector<int> rows = {0, 255};
  for (std::size_t r = sizeof palette; r < size && rows.size() < 8; ++r)
    rows.push_back(data[r]);
  for (int i : rows) {
    for (int j = 0; j < 256; ++j) {
      FUZZ_CHECK(table[256 * i + j] == StraightforwardTransEntry(palette, i, j),
                 "entry " + std::to_string(i) + ", " + std::to_string(j) +
                     " differs from the plain search");
    }
  }
  return 0;
}
