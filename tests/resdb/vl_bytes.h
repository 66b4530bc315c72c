// Databases built byte by byte from the file layout, independently of the
// library.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A record as a test describes it; DatabaseBytes works out its offsets and lengths.
struct Record {
  std::string name;  // stored as given: lower case unless a test wants otherwise
  std::uint8_t kind;
  std::string data;
  std::string note;  // without its zero
};

// Low byte first, so 0x0102 is stored as 02 01; bits above the sixteenth are dropped.
inline void AppendU16(std::string* out, std::uint32_t value) {
  for (int i = 0; i < 2; ++i)
    out->push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}
inline void AppendU32(std::string* out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i)
    out->push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// One 27-byte directory entry.
inline std::string EntryBytes(const std::string& name, std::uint8_t kind, std::uint32_t data_offset,
                              std::uint32_t data_size, std::uint32_t note_offset,
                              std::uint8_t note_length) {
  // A longer name is cut to 13 bytes and a shorter one padded with zeros; exactly 13 characters
  // leave no terminating zero.
  std::string entry = name.substr(0, 13);
  entry.resize(13, '\0');
  entry.push_back(static_cast<char>(kind));
  AppendU32(&entry, data_offset);
  AppendU32(&entry, data_size);
  AppendU32(&entry, note_offset);
  entry.push_back(static_cast<char>(note_length));
  return entry;
}

// Gives 13 bytes: nine of magic, two of version, two of count. The count is not tied to the
// entries that follow, so a test can claim more than it writes.
inline std::string HeaderBytes(std::uint32_t count, std::uint8_t major = 1,
                               std::uint8_t minor = 0) {
  std::string header = "TorvikLib";
  header.push_back(static_cast<char>(major));
  header.push_back(static_cast<char>(minor));
  AppendU16(&header, count);
  return header;
}

// A well-formed database holding records in order.
inline std::string DatabaseBytes(const std::vector<Record>& records, std::uint8_t major = 1,
                                 std::uint8_t minor = 0) {
  std::string file = HeaderBytes(static_cast<std::uint32_t>(records.size()), major, minor);
  std::string bodies;
  // Offsets count from 1: with one record, 13 + 27 = 40 bytes come first and the body starts at
  // 41.
  std::uint32_t position = 13 + 27 * static_cast<std::uint32_t>(records.size()) + 1;
  for (const Record& r : records) {
    // Counts the zero and is stored in one byte, so a note of 254 characters is the longest that
    // fits.
    const std::uint32_t note_length = static_cast<std::uint32_t>(r.note.size() + 1);
    const std::uint32_t size = static_cast<std::uint32_t>(r.data.size());
    file += EntryBytes(r.name, r.kind, position, size, position + size,
                       static_cast<std::uint8_t>(note_length));
    bodies += r.data + r.note + std::string(1, '\0');
    position += size + note_length;
  }
  return file + bodies;
}
