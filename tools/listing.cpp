/*
 * Prints rows that a callback makes one at a time, as an aligned table or as CSV, and turns a
 * format's word into its enum value. The table runs through the rows twice, for widths and then
 * for output; CSV needs no widths and takes one pass.
 */
#include "tools/listing.h"

#include <algorithm>

#include "tools/commands.h"
#include "world/answers/answers.h"

using world::CsvLine;

void PrintTable(const std::vector<std::string>& columns, std::size_t rows, const RowMaker& row,
                std::FILE* out) {
  std::vector<std::size_t> widths;
  for (const std::string& column : columns)
    widths.push_back(column.size());
  std::vector<std::string> cells;
  for (std::size_t r = 0; r < rows; ++r) {
    cells.clear();
    row(r, &cells);
    for (std::size_t c = 0; c < cells.size() && c < widths.size(); ++c)
      widths[c] = std::max(widths[c], Printable(cells[c]).size());
  }
  std::string line;
  const auto print_row = [&](const std::vector<std::string>& shown) {
    line.clear();
    for (std::size_t c = 0; c < shown.size() && c < widths.size(); ++c) {
      line += shown[c];
      // Two blanks part the columns. The subtraction is unsigned, so row must give the same cells
      // in both passes: a cell longer than measured would wrap it round.
      if (c + 1 < shown.size())
        line.append(widths[c] - shown[c].size() + 2, ' ');
    }
    // In a line of blanks alone the search gives npos, and npos + 1 is 0, so all of it goes.
    line.erase(line.find_last_not_of(' ') + 1);  // empty cells at the end leave no blanks
    line += '\n';
    std::fputs(line.c_str(), out);
  };
  print_row(columns);
  for (std::size_t r = 0; r < rows; ++r) {
    cells.clear();
    row(r, &cells);
    for (std::string& cell : cells)
      cell = Printable(cell);
    print_row(cells);
  }
}

void PrintCsv(const std::vector<std::string>& columns, std::size_t rows, const RowMaker& row,
              std::FILE* out) {
  const auto print_row = [&](const std::vector<std::string>& cells) {
    std::fputs(CsvLine(cells).c_str(), out);
  };
  print_row(columns);
  std::vector<std::string> cells;
  for (std::size_t r = 0; r < rows; ++r) {
    cells.clear();
    row(r, &cells);
    print_row(cells);
  }
}

// Case counts, and an unknown word leaves *format as it was.
bool ParseListingFormat(const std::string& word, ListingFormat* format) {
  if (word == "table")
    *format = ListingFormat::kTable;
  else if (word == "csv")
    *format = ListingFormat::kCsv;
  else if (word == "json")
    *format = ListingFormat::kJson;
  else
    return false;
  return true;
}
