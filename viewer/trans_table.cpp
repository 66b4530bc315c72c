#include "viewer/trans_table.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/fatal.h"
#include "common/viewer_state.h"
#include "platform/console.h"
#include "platform/dosfs.h"

// Each entry is the palette entry nearest to the blend target of its two
// colours. Rather than searching all 256 entries for each of the 32,896 pairs
// (the table is symmetric), the builder searches each distinct blend target
// once, and only among the entries that can be nearest to it: the targets are
// grouped into cells, boxes of target values, and each cell keeps the entries
// that can be nearest anywhere in its box. The entry chosen is the same as a
// search of all 256 would choose.

namespace {

constexpr int kWeights[3] = {30, 59, 11};  // red, green, blue

constexpr int kPairs = 256 * 257 / 2;  // i <= j
// Cells: at most 8 a side, each a box of side^3 target values, side a power of
// two (up to 32 for components up to 255).
constexpr int kCellsPerAxis = 8;
constexpr int kCells = kCellsPerAxis * kCellsPerAxis * kCellsPerAxis;
constexpr int kLongestSide = 256 / kCellsPerAxis;
constexpr int kBoxPoints = kLongestSide * kLongestSide * kLongestSide;
// Candidates are scanned in blocks of this many, so that the compiler
// vectorises the scan.
constexpr int kBlock = 8;

struct TableWork {
  // Per entry, weight x component, by axis.
  std::int32_t weighted[3][256];
  // The blend target of each pair (red << 16 | green << 8 | blue), and the
  // pairs sorted by cell: those of cell c are by_cell[cell_first[c]] onwards.
  std::uint32_t target[kPairs];
  std::uint16_t by_cell[kPairs];
  std::int32_t cell_first[kCells + 1];
  std::uint8_t chosen[kPairs];
  // Per axis and cell position along it, per entry: the least and greatest
  // squared weighted distance to the cell's range of target values.
  std::int32_t least_square[3][kCellsPerAxis][256];
  std::int32_t greatest_square[3][kCellsPerAxis][256];
  // The current cell's candidates, in entry order, padded to whole blocks with
  // copies of the last; per axis and offset in the cell, each candidate's
  // squared weighted distance to that target value.
  int candidate_count;
  std::uint8_t candidate[256];
  std::int32_t square[3][kLongestSide][256];
  // Per offset in a cell: the cell (plus one) whose target there was searched
  // last, and the entry chosen for it.
  std::uint16_t searched_in[kBoxPoints];
  std::uint8_t searched_choice[kBoxPoints];
};

// The blend of two components: 0.5 x b + 0.5 x a in single precision,
// truncated. Both halves and their sum are exact in a float, so this yields
// identical values to (a + b) / 2.
int Blend(int a, int b) {
  return (a + b) / 2;
}

// The distance of a weighted sum of squares: its square root, truncated.
// Sums stay below 2^31 (at most 292,742,550 for byte components).
std::int32_t Distance(std::int32_t sum) {
  return static_cast<std::int32_t>(std::sqrt(static_cast<double>(sum)));
}

// The least sum that is farther than distance: (distance + 1)^2. The root of a
// double is correctly rounded, so Distance(sum) <= distance exactly when sum
// is below it.
std::int32_t BeyondDistance(std::int32_t distance) {
  return (distance + 1) * (distance + 1);
}

int CellOf(std::uint32_t target, int shift) {
  const int red = static_cast<int>(target >> 16) >> shift;
  const int green = static_cast<int>((target >> 8) & 0xFF) >> shift;
  const int blue = static_cast<int>(target & 0xFF) >> shift;
  return (red * kCellsPerAxis + green) * kCellsPerAxis + blue;
}

void PrepareAxes(const Palette palette, int shift, TableWork* work) {
  const int side = 1 << shift;
  for (int axis = 0; axis < 3; ++axis) {
    for (int k = 0; k < 256; ++k)
      work->weighted[axis][k] = kWeights[axis] * palette[3 * k + axis];
    for (int position = 0; position < kCellsPerAxis; ++position) {
      const std::int32_t low = kWeights[axis] * (position << shift);
      const std::int32_t high = kWeights[axis] * ((position << shift) + side - 1);
      for (int k = 0; k < 256; ++k) {
        const std::int32_t value = work->weighted[axis][k];
        const std::int32_t outside = value < low ? low - value : (value > high ? value - high : 0);
        const std::int32_t farthest = value - low > high - value ? value - low : high - value;
        work->least_square[axis][position][k] = outside * outside;
        work->greatest_square[axis][position][k] = farthest * farthest;
      }
    }
  }
}

// Groups the pairs' blend targets by cell.
void SortTargets(const Palette palette, int shift, TableWork* work) {
  std::memset(work->cell_first, 0, sizeof work->cell_first);
  int pair = 0;
  for (int i = 0; i < 256; ++i) {
    for (int j = i; j < 256; ++j, ++pair) {
      const std::uint8_t* first = palette + 3 * i;
      const std::uint8_t* second = palette + 3 * j;
      const std::uint32_t target =
          static_cast<std::uint32_t>(Blend(first[0], second[0]) << 16 |
                                     Blend(first[1], second[1]) << 8 | Blend(first[2], second[2]));
      work->target[pair] = target;
      ++work->cell_first[CellOf(target, shift) + 1];
    }
  }
  for (int cell = 0; cell < kCells; ++cell)
    work->cell_first[cell + 1] += work->cell_first[cell];
  std::int32_t next[kCells];
  std::memcpy(next, work->cell_first, sizeof next);
  for (int p = 0; p < kPairs; ++p)
    work->by_cell[next[CellOf(work->target[p], shift)]++] = static_cast<std::uint16_t>(p);
}

// The candidates of the cell at (red, green, blue) in cell positions. Let U
// be the least over the entries of their greatest sum in the box: every target
// in it has an entry at most U away, so the entry chosen for it has a sum
// below BeyondDistance(Distance(U)), and an entry whose least sum in the box is
// not below that is never chosen there.
void ChooseCandidates(int red, int green, int blue, int shift, TableWork* work) {
  std::int32_t least[256];
  std::int32_t greatest[256];
  for (int k = 0; k < 256; ++k) {
    least[k] = work->least_square[0][red][k] + work->least_square[1][green][k] +
               work->least_square[2][blue][k];
    greatest[k] = work->greatest_square[0][red][k] + work->greatest_square[1][green][k] +
                  work->greatest_square[2][blue][k];
  }
  std::int32_t bound = greatest[0];
  for (int k = 1; k < 256; ++k)
    bound = greatest[k] < bound ? greatest[k] : bound;
  const std::int32_t beyond = BeyondDistance(Distance(bound));

  std::int32_t weighted[3][256];
  int count = 0;
  for (int k = 0; k < 256; ++k) {
    if (least[k] < beyond) {
      for (int axis = 0; axis < 3; ++axis)
        weighted[axis][count] = work->weighted[axis][k];
      work->candidate[count++] = static_cast<std::uint8_t>(k);
    }
  }
  // The entry with the least greatest sum is one, so count >= 1.
  for (const int last = count - 1; count % kBlock != 0; ++count) {
    for (int axis = 0; axis < 3; ++axis)
      weighted[axis][count] = weighted[axis][last];
    work->candidate[count] = work->candidate[last];
  }
  work->candidate_count = count;

  const int cell_position[3] = {red, green, blue};
  for (int axis = 0; axis < 3; ++axis) {
    for (int offset = 0; offset < 1 << shift; ++offset) {
      const std::int32_t value = kWeights[axis] * ((cell_position[axis] << shift) + offset);
      std::int32_t* square = work->square[axis][offset];
      for (int block = 0; block < count; block += kBlock) {
        for (int q = block; q < block + kBlock; ++q) {
          const std::int32_t difference = weighted[axis][q] - value;
          square[q] = difference * difference;
        }
      }
    }
  }
}

// The entry nearest to the target at these offsets in the current cell: the
// first candidate whose distance is the least.
std::uint8_t SearchCandidates(int red, int green, int blue, const TableWork& work) {
  const std::int32_t* red_square = work.square[0][red];
  const std::int32_t* green_square = work.square[1][green];
  const std::int32_t* blue_square = work.square[2][blue];
  std::int32_t sums[256];
  std::int32_t lane_least[kBlock];
  for (std::int32_t& least : lane_least)
    least = INT32_MAX;
  for (int block = 0; block < work.candidate_count; block += kBlock) {
    for (int lane = 0; lane < kBlock; ++lane) {
      const int q = block + lane;
      const std::int32_t sum = red_square[q] + green_square[q] + blue_square[q];
      sums[q] = sum;
      lane_least[lane] = sum < lane_least[lane] ? sum : lane_least[lane];
    }
  }
  std::int32_t least = lane_least[0];
  for (int lane = 1; lane < kBlock; ++lane)
    least = lane_least[lane] < least ? lane_least[lane] : least;
  const std::int32_t beyond = BeyondDistance(Distance(least));
  int q = 0;
  while (sums[q] >= beyond)
    ++q;
  return work.candidate[q];
}

void SearchTargets(const Palette palette, TableWork* work) {
  int most = 0;
  for (int e = 0; e < kPaletteBytes; ++e)
    most = palette[e] > most ? palette[e] : most;
  int shift = 0;
  while ((most >> shift) >= kCellsPerAxis)
    ++shift;
  const int mask = (1 << shift) - 1;

  PrepareAxes(palette, shift, work);
  SortTargets(palette, shift, work);
  std::memset(work->searched_in, 0, sizeof work->searched_in);
  for (int cell = 0; cell < kCells; ++cell) {
    const int first = work->cell_first[cell];
    const int end = work->cell_first[cell + 1];
    if (first == end)
      continue;
    ChooseCandidates(cell / (kCellsPerAxis * kCellsPerAxis), cell / kCellsPerAxis % kCellsPerAxis,
                     cell % kCellsPerAxis, shift, work);
    for (int t = first; t < end; ++t) {
      const int pair = work->by_cell[t];
      const std::uint32_t target = work->target[pair];
      const int red = static_cast<int>(target >> 16) & mask;
      const int green = static_cast<int>(target >> 8) & mask;
      const int blue = static_cast<int>(target) & mask;
      const int offset = (red << shift | green) << shift | blue;
      if (work->searched_in[offset] != cell + 1) {
        work->searched_in[offset] = static_cast<std::uint16_t>(cell + 1);
        work->searched_choice[offset] = SearchCandidates(red, green, blue, *work);
      }
      work->chosen[pair] = work->searched_choice[offset];
    }
  }
}

void PrintProgress(int colour) {
  ConsolePrint("Color %03hi", static_cast<short>(colour));
  ConsoleFlush();
}

}  // namespace

void FillTransTable(const Palette palette, std::uint8_t* table, void (*progress)(int colour)) {
  TableWork* work = static_cast<TableWork*>(std::malloc(sizeof(TableWork)));
  if (work == nullptr)
    OutOfMemory("Trans");
  SearchTargets(palette, work);
  // Row i is whole once its entries from i on are stored.
  int pair = 0;
  for (int i = 0; i < 256; ++i) {
    for (int j = i; j < 256; ++j, ++pair) {
      table[256 * i + j] = work->chosen[pair];
      table[256 * j + i] = work->chosen[pair];
    }
    if (progress != nullptr)
      progress(i);
  }
  std::free(work);
}
bool BuildTransTable(const Palette palette, const char* path) {
  if (viewer.trans_table == nullptr) {
    viewer.trans_table = static_cast<std::uint8_t*>(std::malloc(kTransTableBytes));
    if (viewer.trans_table == nullptr)
      OutOfMemory("Trans");
  }
  ConsolePrint("Making transparency table...");
  ConsoleFlush();
  FillTransTable(palette, viewer.trans_table, PrintProgress);

  std::FILE* file = DosOpen(path, "wb");
  if (file == nullptr)
    return false;
  const bool written =
      std::fwrite(viewer.trans_table, 1, kTransTableBytes, file) == kTransTableBytes;
  const bool closed = std::fclose(file) == 0;
  return written && closed;
}
