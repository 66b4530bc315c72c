// The VL database read straight from its bytes by the file layout, without
// the library: what a well-formed file holds, for judging what the library
// wrote.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One record as it lies in the file.
struct StoredRecord {
  std::string name_field;  // the 13 bytes of the entry's name field
  std::uint8_t kind = 0;
  std::string data;
  std::string note;  // note_length bytes, its zero included

  bool operator==(const StoredRecord& other) const {
    return name_field == other.name_field && kind == other.kind && data == other.data &&
           note == other.note;
  }
};

struct StoredDatabase {
  std::string versions;  // the 11 bytes of magic and version numbers
  std::vector<StoredRecord> records;

  bool operator==(const StoredDatabase& other) const {
    return versions == other.versions && records == other.records;
  }
};

inline std::uint32_t StoredU32(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i)
    value = value << 8 | static_cast<std::uint8_t>(bytes[at + i]);
  return value;
}

// True when bytes are a database in the layout that readers rely on and
// writers keep: the magic, a major version above 0, every entry in the file
// with a zero-terminated, zero-padded name and a note of 1 byte or more, bodies contiguous in
// directory order from the end of the directory, the file ending with the
// last note. Fills database then.
inline bool ParseWellFormed(const std::string& bytes, StoredDatabase* database) {
  if (bytes.size() < 13 || bytes.compare(0, 9, "TorvikLib") != 0 || bytes[9] == 0)
    return false;
  const std::size_t count =
      static_cast<std::uint8_t>(bytes[11]) | static_cast<std::uint8_t>(bytes[12]) << 8;
  if (count > 65534 || bytes.size() < 13 + 27 * count)
    return false;
  database->versions = bytes.substr(0, 11);
  database->records.clear();
  std::uint64_t position = 13 + 27 * count + 1;  // 1-based, as the offsets are
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t at = 13 + 27 * i;
    StoredRecord record;
    record.name_field = bytes.substr(at, 13);
    const std::size_t name_end = record.name_field.find('\0');
    if (name_end == std::string::npos ||
        record.name_field.find_first_not_of('\0', name_end) != std::string::npos) {
      return false;  // a name is zero-terminated and zero-padded
    }
    record.kind = static_cast<std::uint8_t>(bytes[at + 13]);
    const std::uint32_t data_offset = StoredU32(bytes, at + 14);
    const std::uint32_t data_size = StoredU32(bytes, at + 18);
    const std::uint32_t note_offset = StoredU32(bytes, at + 22);
    const std::uint8_t note_length = static_cast<std::uint8_t>(bytes[at + 26]);
    if (data_offset != position || note_offset != std::uint64_t{data_offset} + data_size ||
        note_length == 0 || std::uint64_t{note_offset} - 1 + note_length > bytes.size()) {
      return false;
    }
    record.data = bytes.substr(data_offset - 1, data_size);
    record.note = bytes.substr(note_offset - 1, note_length);
    position = std::uint64_t{note_offset} + note_length;
    database->records.push_back(record);
  }
  return position - 1 == bytes.size();
}

// The bytes of a well-formed database holding records, after versions.
inline std::string StoredBytes(const StoredDatabase& database) {
  std::string file = database.versions;
  const std::size_t count = database.records.size();
  file.push_back(static_cast<char>(count & 0xFF));
  file.push_back(static_cast<char>(count >> 8));
  std::string bodies;
  std::uint32_t position = static_cast<std::uint32_t>(13 + 27 * count + 1);
  auto put32 = [&](std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
      file.push_back(static_cast<char>(value >> (8 * i)));
  };
  for (const StoredRecord& r : database.records) {
    file += r.name_field;
    file.push_back(static_cast<char>(r.kind));
    const std::uint32_t size = static_cast<std::uint32_t>(r.data.size());
    put32(position);
    put32(size);
    put32(position + size);
    file.push_back(static_cast<char>(r.note.size()));
    bodies += r.data + r.note;
    position += size + static_cast<std::uint32_t>(r.note.size());
  }
  return file + bodies;
}

// A record as the writers store it: the name lower-cased (ASCII letters) in a
// zero-filled field, the note with its zero.
inline StoredRecord RecordAsStored(const std::string& name, std::uint8_t kind,
                                   const std::string& data, const std::string& note) {
  StoredRecord record;
  record.name_field = std::string(13, '\0');
  for (std::size_t i = 0; i < name.size() && i < 12; ++i) {
    const char c = name[i];
    record.name_field[i] = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  }
  record.kind = kind;
  record.data = data;
  record.note = note + std::string(1, '\0');
  return record;
}
