// Rows of text as the objects and npcs commands print them: an aligned
// table, or CSV as RFC 4180 says (a header row, fields with commas, quotes or
// line ends quoted, quotes doubled, lines ended by CRLF). Cells are bytes
// from the game's files: both show them through Printable.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

struct Listing {
  std::vector<std::string> columns;
  std::vector<std::vector<std::string>> rows;  // each as many cells as columns
};

void PrintTable(const Listing& listing, std::FILE* out);
void PrintCsv(const Listing& listing, std::FILE* out);

// The output formats, from --format's word; false for another word.
enum class ListingFormat { kTable, kCsv, kJson };
bool ParseListingFormat(const std::string& word, ListingFormat* format);
