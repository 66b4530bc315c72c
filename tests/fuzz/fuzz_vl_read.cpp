// Opens a fuzzed database and walks every record: name, kind and sizes, lookup
// by name, data, note and extraction; then the resource lookups over it.
#include <cstring>
#include <vector>

#include "gfx/bitmap.h"
#include "gfx/pcx.h"
#include "resdb/resource_file.h"
#include "resdb/vl_database.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/fuzz/fuzz_targets.h"

namespace {

// Entries past the end of the file all read alike; a few of them are enough.
std::uint32_t RecordsWorthWalking(std::size_t file_size) {
  const std::uint32_t in_file =
      file_size > 13 ? static_cast<std::uint32_t>((file_size - 13) / 27) : 0;
  const std::uint32_t count = VLRecordCount();
  return count < in_file + 2 ? count : in_file + 2;
}

void WalkRecords(std::size_t file_size) {
  const std::uint32_t walk = RecordsWorthWalking(file_size);
  for (std::uint32_t i = 0; i < walk; ++i) {
    const std::uint16_t index = static_cast<std::uint16_t>(i);
    char name[kVlNameBytes + 1] = {};
    const char* stored = VLRecordName(index);
    FUZZ_CHECK(std::memchr(stored, '\0', kVlNameBytes) != nullptr, "an unterminated name");
    std::strcpy(name, stored);
    (void)VLRecordKind(index);
    (void)VLNoteOffset(index);
    const std::uint32_t data_size = VLDataSize(index);
    const std::uint8_t note_length = VLNoteLength(index);

    // The first record of a name is found by it (when the name has no
    // capital letters, which lookup would lower).
    bool lower = true;
    for (const char* c = name; *c != '\0'; ++c)
      lower = lower && !(*c >= 'A' && *c <= 'Z');
    if (lower && name[0] != '\0') {
      char asked[kVlNameBytes + 1];
      std::strcpy(asked, name);
      const std::uint16_t found = VLFind(asked);
      FUZZ_CHECK(found <= index, "lookup missed a record");
      FUZZ_CHECK(std::strcmp(VLRecordName(found), name) == 0, "lookup found another name");
    }

    char note[256];
    std::memset(note, 'x', sizeof note);
    FUZZ_CHECK(VLReadNote(index, note) == note, "no note for a record");
    FUZZ_CHECK(std::memchr(note, '\0', note_length > 0 ? note_length : 1) != nullptr,
               "a note not ended inside its length");

    // A caller gives room for the record; one larger than the file cannot
    // be read whole anyway.
    if (data_size <= file_size) {
      std::vector<std::uint8_t> buffer(data_size + 1);
      FUZZ_CHECK(VLReadData(index, buffer.data()) == buffer.data(), "no data for a record");
    }
    const int extracted = VLExtract(index, "out.bin");
    FUZZ_CHECK(extracted == 1 || extracted == 2, "extraction of a record did nothing");
    if (extracted == 2) {
      FUZZ_CHECK(ReadFuzzFile("out.bin").size() == data_size, "an extracted file of another size");
    }
  }
  FUZZ_CHECK(VLExtract(static_cast<std::uint16_t>(VLRecordCount()), "none.bin") == 0,
             "extraction past the last record");
  FUZZ_CHECK(VLReadData(VLRecordCount(), nullptr) == nullptr, "data past the last record");
}

// The viewer's own lookups over the same database.
void LookUpResources() {
  char palette_name[] = "u7pal.pal";
  std::uint8_t palette[768];
  (void)LoadResource(palette_name, palette, sizeof palette);
  char pointer_name[] = "MP.PCX";
  const char* path = ResourcePath(pointer_name);
  if (path[0] != '\0') {
    Palette pointer_palette;
    FreeBitmap(LoadPcx(path, pointer_palette));
  }
  char table_name[] = "d7ozava.dat";
  if (std::FILE* table = OpenResource(table_name, "rb"))
    std::fclose(table);
  char extracted_name[] = "u7pal.pal";
  (void)ExtractResource(extracted_name, "copy.pal");
}

}  // namespace

int FuzzVlRead(const std::uint8_t* data, std::size_t size) {
  EnterFuzzDirectory();
  WriteFuzzFile("fuzz.tdb", std::string(reinterpret_cast<const char*>(data), size));
  const int status = RunSystem([&] {
    VLOpen("fuzz.tdb");
    WalkRecords(size);
    LookUpResources();
  });
  FUZZ_CHECK(status == kReturned || status == -1, "an end other than a fatal error");
  if (status == -1) {
    const std::string& output = FuzzHost().output();
    FUZZ_CHECK(output.find("File Error: 2, ") != std::string::npos, output);
  }
  FUZZ_CHECK(ReadFuzzFile("fuzz.tdb").size() == size, "reading changed the database");
  ResetSystemState();
  return 0;
}
