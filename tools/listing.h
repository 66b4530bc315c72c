// Rows of text as the objects and npcs commands print them: an aligned
// table, or CSV as RFC 4180 says (a header row, fields with commas, quotes or
// line ends quoted, quotes doubled, lines ended by CRLF; a cell a
// spreadsheet would take for a formula gets a ' before it). Cells are bytes
// from the game's files: both show them through Printable.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

// The cells of row r (as many as there are columns), into *cells. A table
// asks for each row twice, once to measure its columns and once to print
// them, so that no listing is held whole however long it is.
using RowMaker = std::function<void(std::size_t row, std::vector<std::string>* cells)>;

void PrintTable(const std::vector<std::string>& columns, std::size_t rows, const RowMaker& row,
                std::FILE* out);
void PrintCsv(const std::vector<std::string>& columns, std::size_t rows, const RowMaker& row,
              std::FILE* out);

// The output formats, from --format's word; false for another word.
enum class ListingFormat { kTable, kCsv, kJson };
bool ParseListingFormat(const std::string& word, ListingFormat* format);
