// Adds and deletes records in a fuzzed database. Whatever the file holds, no
// write may crash; and when the file was well formed, every write must leave
// a well-formed file that holds exactly the records it should, readable
// through the open library at once.
#include <cstring>
#include <string>

#include "resdb/vl_database.h"
#include "resdb/vl_write.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/fuzz/fuzz_targets.h"
#include "tests/fuzz/vl_reference.h"

namespace {

// A text of the input without zeros, of up to limit + 1 characters (one over
// the writers' limits, so that refusals are exercised too).
std::string TakeText(FuzzBytes* bytes, std::size_t limit) {
  std::string text = bytes->Take(bytes->Byte() % (limit + 2));
  for (char& c : text) {
    if (c == '\0')
      c = 'z';
  }
  return text;
}

// The records the library reads back match what is stored.
void CheckReadsBack(const StoredDatabase& expected) {
  FUZZ_CHECK(VLRecordCount() == expected.records.size(), "the count in memory");
  for (std::size_t i = 0; i < expected.records.size(); ++i) {
    const std::uint16_t index = static_cast<std::uint16_t>(i);
    const StoredRecord& record = expected.records[i];
    FUZZ_CHECK(std::memcmp(VLRecordName(index), record.name_field.c_str(),
                           std::strlen(record.name_field.c_str()) + 1) == 0,
               "a name read back");
    std::string data(record.data.size(), '\0');
    VLReadData(index, data.data());
    FUZZ_CHECK(data == record.data, "data read back");
  }
}

// One write, checked against the file before it.
void Write(FuzzBytes* bytes, std::size_t* step) {
  const std::uint8_t operation = bytes->Byte();
  StoredDatabase before;
  const bool well_formed = ParseWellFormed(ReadFuzzFile("fuzz.tdb"), &before);
  StoredDatabase expected = before;
  bool done = false;
  const int status = RunSystem([&] {
    const std::uint8_t kind = bytes->Byte();
    switch (operation % 3) {
      case 0: {
        const std::string name = TakeText(bytes, kVlLongestName);
        const std::string note = TakeText(bytes, kVlLongestNote);
        const std::string data = bytes->Take(bytes->U16() % 512);
        done = VLAdd(kind, name.c_str(), note.c_str(), data.data(),
                     static_cast<std::uint32_t>(data.size()));
        if (name.size() > kVlLongestName || note.size() > kVlLongestNote)
          FUZZ_CHECK(!done, "a record over the limits added");
        expected.records.push_back(RecordAsStored(name, kind, data, note));
        break;
      }
      case 1: {
        const std::string name = TakeText(bytes, kVlLongestName);
        const std::string data = bytes->Take(bytes->U16() % 512);
        const std::string source = "source" + std::to_string((*step)++);
        WriteFuzzFile(source, data);
        done = VLAddFile(kind, name.c_str(), "", source.c_str());
        expected.records.push_back(RecordAsStored(name, kind, data, ""));
        break;
      }
      default: {
        const std::uint16_t index = bytes->U16();
        done = VLDelete(index);
        if (index < expected.records.size())
          expected.records.erase(expected.records.begin() + index);
        else if (well_formed)
          FUZZ_CHECK(!done, "a record deleted that was not there");
        break;
      }
    }
  });
  // Nothing makes the file system fail here, so no write may end the program.
  FUZZ_CHECK(status == kReturned, FuzzHost().output());
  const std::string after_bytes = ReadFuzzFile("fuzz.tdb");
  if (!done) {
    if (well_formed) {
      StoredDatabase after;
      FUZZ_CHECK(ParseWellFormed(after_bytes, &after) && after == before,
                 "a refused write changed the database");
    }
    return;
  }
  if (well_formed) {
    StoredDatabase after;
    FUZZ_CHECK(ParseWellFormed(after_bytes, &after), "a write left a damaged database");
    FUZZ_CHECK(after == expected, "a write left other records than it should");
    CheckReadsBack(expected);
  }
}

}  // namespace

int FuzzVlWrite(const std::uint8_t* data, std::size_t size) {
  EnterFuzzDirectory();
  FuzzBytes bytes(data, size);
  const int writes = 1 + bytes.Byte() % 4;
  WriteFuzzFile("fuzz.tdb", bytes.Take(bytes.U16()));
  const int opened = RunSystem([] { VLOpen("fuzz.tdb"); });
  std::size_t step = 0;
  if (opened == kReturned) {
    for (int i = 0; i < writes; ++i)
      Write(&bytes, &step);
  }
  ResetSystemState();
  return 0;
}
