#include "tools/listing.h"

#include <algorithm>

#include "tools/commands.h"

namespace {

std::string CsvField(const std::string& cell) {
  const std::string shown = Printable(cell);
  if (shown.find_first_of(",\"\r\n") == std::string::npos)
    return shown;
  std::string quoted = "\"";
  for (const char c : shown) {
    if (c == '"')
      quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

}  // namespace

void PrintTable(const Listing& listing, std::FILE* out) {
  std::vector<std::size_t> widths;
  for (const std::string& column : listing.columns)
    widths.push_back(column.size());
  std::vector<std::vector<std::string>> shown;
  shown.reserve(listing.rows.size());
  for (const std::vector<std::string>& row : listing.rows) {
    shown.emplace_back();
    for (std::size_t c = 0; c < row.size(); ++c) {
      shown.back().push_back(Printable(row[c]));
      widths[c] = std::max(widths[c], shown.back().back().size());
    }
  }
  const auto print_row = [&](const std::vector<std::string>& cells) {
    std::string line;
    for (std::size_t c = 0; c < cells.size(); ++c) {
      line += cells[c];
      if (c + 1 < cells.size())
        line.append(widths[c] - cells[c].size() + 2, ' ');
    }
    line += '\n';
    std::fputs(line.c_str(), out);
  };
  print_row(listing.columns);
  for (const std::vector<std::string>& row : shown)
    print_row(row);
}

void PrintCsv(const Listing& listing, std::FILE* out) {
  const auto print_row = [&](const std::vector<std::string>& cells) {
    std::string line;
    for (std::size_t c = 0; c < cells.size(); ++c)
      line += (c > 0 ? "," : "") + CsvField(cells[c]);
    line += "\r\n";
    std::fputs(line.c_str(), out);
  };
  print_row(listing.columns);
  for (const std::vector<std::string>& row : listing.rows)
    print_row(row);
}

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
