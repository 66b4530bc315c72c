/*
 * Tests the PCX reader and writer byte for byte. The reading tests join a header, pixel data and a
 * palette trailer in memory, write them to a file in a temporary folder, load it and compare size,
 * pixels and palette. The writing tests encode bitmaps into memory and compare the bytes, or save
 * a file and load it again. An accepted load leaves its header behind for the next encoding, so
 * the writing tests use a fixture that resets that record. Load uses a relative file name, so a
 * test makes its TempDir first.
 */
#include "gfx/pcx.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace {

struct BitmapFree {
  void operator()(Bitmap* bitmap) const { FreeBitmap(bitmap); }
};
using BitmapPtr = std::unique_ptr<Bitmap, BitmapFree>;

// The defaults describe an accepted image of one pixel, because xmax and ymax are inclusive: the
// width is xmax - xmin + 1, here 0 - 0 + 1. A test sets just the fields it is about.
struct HeaderFields {
  int manufacturer = 10, version = 5, encoding = 1, bits_per_pixel = 8;
  int xmin = 0, ymin = 0, xmax = 0, ymax = 0;
  int bytes_per_line = 0;
};

// Low byte first: 300 is stored as 0x2C, 0x01. The string must already reach offset + 1.
void Put16(std::string& bytes, int offset, int value) {
  bytes[offset] = static_cast<char>(value & 0xFF);
  bytes[offset + 1] = static_cast<char>((value >> 8) & 0xFF);
}

std::string Header(const HeaderFields& f) {
  std::string bytes(kPcxHeaderBytes, '\0');
  bytes[0] = static_cast<char>(f.manufacturer);
  bytes[1] = static_cast<char>(f.version);
  bytes[2] = static_cast<char>(f.encoding);
  bytes[3] = static_cast<char>(f.bits_per_pixel);
  Put16(bytes, 4, f.xmin);
  Put16(bytes, 6, f.ymin);
  Put16(bytes, 8, f.xmax);
  Put16(bytes, 10, f.ymax);
  Put16(bytes, 66, f.bytes_per_line);
  return bytes;
}

std::string Bytes(std::initializer_list<int> values) {
  std::string bytes;
  for (int v : values)
    bytes += static_cast<char>(v);
  return bytes;
}

// Marker and 768 palette bytes, component c of entry i being (i + c) * 4 % 256.
std::string Trailer(int marker = 12) {
  std::string bytes(1, static_cast<char>(marker));
  for (int i = 0; i < 256; ++i) {
    for (int c = 0; c < 3; ++c)
      bytes += static_cast<char>((i + c) * 4 % 256);
  }
  return bytes;
}

std::vector<std::uint8_t> Pixels(const Bitmap* bitmap) {
  const std::uint8_t* p = BitmapPixels(bitmap);
  return std::vector<std::uint8_t>(p, p + BitmapWidth(bitmap) * BitmapHeight(bitmap));
}

// Writes the name in lower case and asks for it in upper case, so these loads also depend on names
// matching without regard to case. Palette is an array type, so the parameter is a pointer and the
// caller's own palette is filled.
BitmapPtr Load(const std::string& file_bytes, Palette palette) {
  WriteFileBytes("image.pcx", file_bytes);
  return BitmapPtr(LoadPcx("IMAGE.PCX", palette));
}

TEST(PcxRead, TheWindowGivesTheSizeWhateverBytesPerLineSays) {
  TempDir dir;
  struct Case {
    int xmin, ymin, xmax, ymax, bytes_per_line;
    int width, height;
  };
  const Case cases[] = {
      {0, 0, 15, 23, 3, 16, 24},
      {0, 0, 15, 23, 500, 16, 24},
      {100, 7, 102, 7, 0, 3, 1},
  };
  for (const Case& c : cases) {
    HeaderFields f;
    f.xmin = c.xmin, f.ymin = c.ymin, f.xmax = c.xmax, f.ymax = c.ymax;
    f.bytes_per_line = c.bytes_per_line;
    std::string data;
    // Staying below 192 keeps each byte a plain pixel; from 192 up it would be read as a run
    // count.
    for (int i = 0; i < c.width * c.height; ++i)
      data += static_cast<char>(i % 192);
    Palette palette;
    const BitmapPtr bitmap = Load(Header(f) + data + Trailer(), palette);
    ASSERT_NE(bitmap, nullptr) << c.xmin << "," << c.ymin << "," << c.xmax << "," << c.ymax;
    EXPECT_EQ(BitmapWidth(bitmap.get()), c.width);
    EXPECT_EQ(BitmapHeight(bitmap.get()), c.height);
    EXPECT_EQ(Pixels(bitmap.get()).back(), (c.width * c.height - 1) % 192);
    // The last palette byte: 257 * 4 = 1028, which is 4 modulo 256 and 1 after the shift. It is
    // right when the palette is read from directly behind the pixels, whatever bytes_per_line
    // claims.
    EXPECT_EQ(palette[3 * 255 + 2], (257 * 4 % 256) >> 2);
  }
}

TEST(PcxRead, RefusedHeadersAnswerNullAndLeaveThePaletteAlone) {
  TempDir dir;
  struct Case {
    const char* name;
    std::string file;
  };
  HeaderFields good;
  good.xmax = 1;
  const std::string body = Bytes({1, 2}) + Trailer();
  auto with = [&](auto change) {
    HeaderFields f = good;
    change(f);
    return Header(f) + body;
  };
  // An end one below its start gives a size of 0, as in 4 - 5 + 1. The width of 32,768 is one more
  // than an int16_t holds.
  const Case cases[] = {
      {"manufacturer 11", with([](HeaderFields& f) { f.manufacturer = 11; })},
      {"1 bit per pixel", with([](HeaderFields& f) { f.bits_per_pixel = 1; })},
      {"header of 127 bytes", Header(good).substr(0, 127)},
      {"empty file", ""},
      {"xmax below xmin", with([](HeaderFields& f) { f.xmin = 5, f.xmax = 4; })},
      {"ymax below ymin", with([](HeaderFields& f) { f.ymin = 1; })},
      {"32,768 wide", with([](HeaderFields& f) { f.xmax = 32767; })},
      {"65,536 high", with([](HeaderFields& f) { f.ymin = 0, f.ymax = 65535; })},
  };
  for (const Case& c : cases) {
    Palette palette;
    // The trailer would give 0 for the first component and 1 for the last, so 42 in both places
    // shows that the refused load wrote neither.
    for (std::uint8_t& component : palette)
      component = 42;
    EXPECT_EQ(Load(c.file, palette), nullptr) << c.name;
    EXPECT_EQ(palette[0], 42) << c.name;
    EXPECT_EQ(palette[767], 42) << c.name;
  }
  Palette palette;
  EXPECT_EQ(LoadPcx("absent.pcx", palette), nullptr);

  // Version and encoding are not consulted.
  const BitmapPtr accepted =
      Load(with([](HeaderFields& f) { f.version = 0, f.encoding = 0; }), palette);
  ASSERT_NE(accepted, nullptr);
  EXPECT_EQ(Pixels(accepted.get()), (std::vector<std::uint8_t>{1, 2}));
}

TEST(PcxRead, RunsAreDecodedAndCutAtTheEndOfTheirRow) {
  TempDir dir;
  struct Case {
    const char* name;
    int width, height;
    std::string data;
    std::vector<std::uint8_t> pixels;
  };
  // A byte of 192 or more starts a run: its value less 192 is the count, and the next byte is the
  // pixel. So 192, 77 uses up two bytes and gives nothing, and 202, 9 asks for ten pixels; from
  // column 2 of 6 four of them fit, the other six are dropped and the 3 starts the next row.
  const Case cases[] = {
      {"192 gives no pixel, 193 one", 3, 1, Bytes({192, 77, 193, 200, 5, 191}), {200, 5, 191}},
      {"run of 10 at the last 4 pixels",
       6,
       2,
       Bytes({1, 2, 202, 9, 3, 4, 5, 6, 7, 8}),
       {1, 2, 9, 9, 9, 9, 3, 4, 5, 6, 7, 8}},
      {"run passing the last row", 2, 1, Bytes({1, 255, 9}), {1, 9}},
      {"runs of 63 and values of 192 up", 65, 1, Bytes({255, 192, 194, 255}),
       [] {
         std::vector<std::uint8_t> p(63, 192);
         p.push_back(255);
         p.push_back(255);
         return p;
       }()},
  };
  for (const Case& c : cases) {
    HeaderFields f;
    f.xmax = c.width - 1, f.ymax = c.height - 1;
    Palette palette;
    const BitmapPtr bitmap = Load(Header(f) + c.data + Trailer(), palette);
    ASSERT_NE(bitmap, nullptr) << c.name;
    EXPECT_EQ(Pixels(bitmap.get()), c.pixels) << c.name;
    EXPECT_EQ(palette[3], 4 >> 2) << c.name;  // the trailer starts where the rows end
  }
}

TEST(PcxRead, ScanLinesLongerThanTheWidthRunIntoTheNextRows) {
  TempDir dir;
  HeaderFields f;
  f.xmax = 2, f.ymax = 1, f.bytes_per_line = 4;  // odd width padded to 4 by another writer
  Palette palette;
  // Six pixels are taken without regard to the padding: 1, 2, 3 and then 0, 4, 5. The 6 and the
  // last 0 are left over and push the palette two bytes off, so Trailer's own marker is read as a
  // component.
  const BitmapPtr bitmap = Load(Header(f) + Bytes({1, 2, 3, 0, 4, 5, 6, 0}) + Trailer(), palette);
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(Pixels(bitmap.get()), (std::vector<std::uint8_t>{1, 2, 3, 0, 4, 5}));
  // The marker is taken to be the 6, the palette starts at the last 0.
  EXPECT_EQ(palette[0], 0);
  EXPECT_EQ(palette[1], 12 >> 2);
  EXPECT_EQ(palette[2], 0);
}

TEST(PcxRead, TheTrailerIsDividedByFourAndItsMarkerSkipped) {
  TempDir dir;
  HeaderFields f;
  Palette palette;
  // The first 252 stands where the marker belongs; not being 12, it shows that the marker's value
  // is not checked. The 3 + 765 bytes after it make up the 768 of the palette. 0x80 must come out
  // as 128 >> 2 = 32, which a signed shift would not give.
  std::string trailer = Bytes({252, 252, 3, 4}) + std::string(765, '\x80');
  ASSERT_NE(Load(Header(f) + Bytes({7}) + trailer, palette), nullptr);
  EXPECT_EQ(palette[0], 63);
  EXPECT_EQ(palette[1], 0);
  EXPECT_EQ(palette[2], 1);
  EXPECT_EQ(palette[767], 32);
}

TEST(PcxRead, WhatTheFileLacksReads255) {
  TempDir dir;
  HeaderFields f;
  f.xmax = 69, f.ymax = 1;
  Palette palette;
  // One pixel, then the file ends: rows fill with 255, the palette too.
  BitmapPtr bitmap = Load(Header(f) + Bytes({7}), palette);
  ASSERT_NE(bitmap, nullptr);
  std::vector<std::uint8_t> expected(140, 255);
  expected[0] = 7;
  EXPECT_EQ(Pixels(bitmap.get()), expected);
  EXPECT_EQ(palette[0], 255);
  EXPECT_EQ(palette[767], 255);

  // The palette ends early.
  bitmap = Load(Header(f) + std::string(140, '\x01') + Trailer().substr(0, 4), palette);
  ASSERT_NE(bitmap, nullptr);
  // Four bytes of trailer are the marker and entry 0, stored as 0, 4, 8. The 8 becomes 2, and
  // entry 1 is missing.
  EXPECT_EQ(palette[2], 2);
  EXPECT_EQ(palette[3], 255);
}

// A window of a gigabyte in a file of a few bytes is refused; an image of
// that order whose file holds it, and a smaller one cut short, are read.
TEST(PcxRead, AHugeWindowIsTakenOnlyWhenItsFileCanHoldIt) {
  TempDir dir;
  // Rows of 2100 pixels as runs of 63 (33 runs and a run of 21): the densest
  // encoding there is.
  std::string dense_row;
  for (int i = 0; i < 33; ++i)
    dense_row += Bytes({192 + 63, 9});
  dense_row += Bytes({192 + 21, 9});
  struct Case {
    const char* what;
    int width, height;
    std::string data;
    bool taken;
  };
  // The file's length decides at 2100 x 2100, which is 4,410,000 pixels, but not at 2000 x 2000,
  // which is 4,000,000 and is taken from a single byte.
  const Case cases[] = {
      {"32767 x 32767 from 16 bytes", 32767, 32767, std::string(16, '\x05'), false},
      {"2100 x 2100 cut after one row", 2100, 2100, dense_row, false},
      {"2100 x 2100 whole", 2100, 2100,
       [&] {
         std::string all;
         for (int y = 0; y < 2100; ++y)
           all += dense_row;
         return all + Trailer();
       }(),
       true},
      {"2000 x 2000 cut after one byte", 2000, 2000, Bytes({7}), true},
  };
  for (const Case& c : cases) {
    HeaderFields f;
    f.xmax = c.width - 1, f.ymax = c.height - 1;
    Palette palette = {};
    BitmapPtr bitmap = Load(Header(f) + c.data, palette);
    EXPECT_EQ(bitmap != nullptr, c.taken) << c.what;
    if (bitmap != nullptr) {
      EXPECT_EQ(BitmapWidth(bitmap.get()), c.width) << c.what;
      // Pixel 3,999,999 is the last of the 2000 x 2000 image and lies inside the 2100 x 2100 one
      // too. The first has one byte of data, so this pixel is filled with 255; the second is 9
      // throughout.
      const std::uint8_t last = BitmapPixels(bitmap.get())[std::size_t{2000} * 2000 - 1];
      EXPECT_EQ(last, c.data.size() == 1 ? 255 : 9) << c.what;
    } else {
      EXPECT_EQ(palette[0], 0) << c.what;
    }
  }
}

// The writer starts from a header record that outlives a test and is replaced by an accepted load.
// Resetting it before a test shuts out what earlier reading tests left, and resetting it
// afterwards keeps this test's record from the next.
class PcxWrite : public ::testing::Test {
 protected:
  void SetUp() override { ResetPcxHeader(); }
  void TearDown() override { ResetPcxHeader(); }

  // The bytes EncodePcx gives, "" when it fails.
  static std::string Encoded(const Bitmap* bitmap, const Palette palette) {
    std::vector<std::uint8_t> bytes;
    ByteSink sink = MemorySink(&bytes);
    if (!EncodePcx(bitmap, palette, &sink))
      return "";
    return std::string(bytes.begin(), bytes.end());
  }
};

TEST_F(PcxWrite, AFreshEightByEightBitmapGives913Bytes) {
  const BitmapPtr bitmap(NewBitmap(8, 8));
  Palette palette;
  for (int i = 0; i < kPaletteBytes; ++i)
    palette[i] = static_cast<std::uint8_t>(i % 64);
  const std::string file = Encoded(bitmap.get(), palette);
  // Header, 8 rows of 2 bytes, marker and palette: 128 + 16 + 1 + 768 = 913.
  ASSERT_EQ(file.size(), 913u);

  std::string header(kPcxHeaderBytes, '\0');
  header[0] = 10, header[1] = 5, header[2] = 1, header[3] = 8;
  Put16(header, 8, 7);
  Put16(header, 10, 7);
  Put16(header, 12, 75);
  Put16(header, 14, 75);
  header[64] = 19, header[65] = 1;
  Put16(header, 66, 8);
  EXPECT_EQ(file.substr(0, 128), header);
  std::string rows;
  // A row of eight zeros is one run, 192 + 8 = 200 and then the value. It is not split, because
  // the byte after each row is 0 as well.
  for (int y = 0; y < 8; ++y)
    rows += Bytes({200, 0});
  EXPECT_EQ(file.substr(128, 16), rows);
  EXPECT_EQ(file[144], 12);
  for (int i = 0; i < kPaletteBytes; ++i) {
    ASSERT_EQ(static_cast<std::uint8_t>(file[145 + i]), (i % 64) * 4) << i;
  }
}

TEST_F(PcxWrite, RunsCompareTheLastPixelWithTheByteAfterTheRow) {
  struct Case {
    const char* name;
    int width, height;
    std::vector<std::uint8_t> pixels;  // with the extra byte after the last row
    std::string data;
  };
  // A run counts the pixels that equal their successor. In the first case seven zeros do, giving
  // 199, 0, but the eighth is followed by the 1 of the next row and goes out alone. With 5, 5, 5,
  // 5, 6 the count is three for the same reason. Three 9s before an extra 9 all match and stay one
  // run.
  const Case cases[] = {
      {"zero row before a non-zero row",
       8,
       2,
       {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 0},
       Bytes({199, 0, 0, 199, 1, 1})},
      {"stretch of four then another", 5, 1, {5, 5, 5, 5, 6, 0}, Bytes({195, 5, 5, 6})},
      {"run meets the extra byte", 3, 1, {9, 9, 9, 9}, Bytes({195, 9})},
      {"values of 192 up go as runs of one",
       3,
       1,
       {192, 7, 255, 0},
       Bytes({193, 192, 7, 193, 255})},
      {"runs stop at 63", 70, 1, std::vector<std::uint8_t>(71, 4), Bytes({255, 4, 199, 4})},
  };
  for (const Case& c : cases) {
    const BitmapPtr bitmap(
        NewBitmap(static_cast<std::int16_t>(c.width), static_cast<std::int16_t>(c.height)));
    // Copies one byte more than width * height: the extra byte after the last row decides how that
    // row's last pixel is coded.
    std::copy(c.pixels.begin(), c.pixels.end(), BitmapPixels(bitmap.get()));
    Palette palette = {};
    const std::string file = Encoded(bitmap.get(), palette);
    ASSERT_GE(file.size(), 128u + 769u) << c.name;
    EXPECT_EQ(file.substr(128, file.size() - 128 - 769), c.data) << c.name;
  }
}

TEST_F(PcxWrite, AnOddAsymmetricImageComesBackWhole) {
  // 67 x 5, so that runs are cut at 63 and at every row's end; an "F" of
  // distinct values, high colours and a long stretch that crosses rows.
  const int width = 67, height = 5;
  const BitmapPtr bitmap(NewBitmap(width, height));
  std::uint8_t* p = BitmapPixels(bitmap.get());
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      std::uint8_t v = 30;
      if (x == 1)
        v = static_cast<std::uint8_t>(200 + y);
      if (y == 0 && x < 40)
        v = 250;
      if (y == 2 && x < 20)
        v = 192;
      // A step of 37 makes neighbours differ, so this row has no long runs, and many of its values
      // are 192 or more.
      if (y == 4)
        v = static_cast<std::uint8_t>(x * 37);
      p[y * width + x] = v;
    }
  }
  Palette palette;
  for (int i = 0; i < kPaletteBytes; ++i)
    palette[i] = static_cast<std::uint8_t>((i * 11) % 64);
  TempDir dir;
  ASSERT_EQ(SavePcx("round.pcx", bitmap.get(), palette), 0);
  EXPECT_EQ(ReadFileBytes(dir.File("round.pcx")), Encoded(bitmap.get(), palette));

  Palette read_back = {};
  const BitmapPtr loaded(LoadPcx("round.pcx", read_back));
  ASSERT_NE(loaded, nullptr);
  ASSERT_EQ(BitmapWidth(loaded.get()), width);
  ASSERT_EQ(BitmapHeight(loaded.get()), height);
  const std::vector<std::uint8_t> expected(p, p + width * height);
  const std::vector<std::uint8_t> actual = Pixels(loaded.get());
  for (int i = 0; i < width * height; ++i) {
    ASSERT_EQ(actual[i], expected[i]) << "pixel (" << i % width << ", " << i / width << ")";
  }
  EXPECT_EQ(std::string(reinterpret_cast<char*>(read_back), kPaletteBytes),
            std::string(reinterpret_cast<char*>(palette), kPaletteBytes));
}

TEST_F(PcxWrite, TheLastHeaderAcceptedIsWrittenAgain) {
  TempDir dir;  // the images read come from files
  HeaderFields f;
  f.version = 3, f.xmax = 1;
  Palette palette;
  ASSERT_NE(Load(Header(f) + Bytes({1, 2}) + Trailer(), palette), nullptr);
  f.version = 4, f.bits_per_pixel = 1;  // refused: leaves the record alone
  ASSERT_EQ(Load(Header(f) + Bytes({1, 2}) + Trailer(), palette), nullptr);

  // Differs in both directions from the 2 x 1 image read, so a window copied from the record would
  // show.
  const BitmapPtr bitmap(NewBitmap(3, 2));
  const std::string file = Encoded(bitmap.get(), palette);
  ASSERT_FALSE(file.empty());
  EXPECT_EQ(file[1], 3);  // version of the last image read
  EXPECT_EQ(file[3], 8);
  EXPECT_EQ(file[8], 2);  // the window and bytes per line are the bitmap's
  EXPECT_EQ(file[10], 1);
  EXPECT_EQ(file[66], 3);
  EXPECT_EQ(file[12], 0);  // not the template's 75: the read file had 0
}

TEST_F(PcxWrite, ASinkOrFileThatCannotTakeTheBytesIsAFailure) {
  const BitmapPtr bitmap(NewBitmap(4, 4));
  Palette palette = {};
  ByteSink refusing;
  refusing.put = [](void*, const std::uint8_t*, std::size_t) { return false; };
  EXPECT_FALSE(EncodePcx(bitmap.get(), palette, &refusing));
  TempDir dir;
  EXPECT_EQ(SavePcx("no such dir\\out.pcx", bitmap.get(), palette), 1);
  // A device whose writes fail for want of space, so the save cannot succeed whether it is stopped
  // at opening or at writing.
  EXPECT_EQ(SavePcx("/dev/full", bitmap.get(), palette), 1);
}

}  // namespace
