// The PNG writer, read back by libpng and checked by pngcheck: every filter
// across strip edges, odd sizes, one and many threads, the bounded queue of
// strips, and the failures of a source, a sink and a format.
#include "base/png_writer.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <set>
#include <thread>

#include "tests/export/png_decode.h"
#include "tests/support/temp_dir.h"

using base::EncodePng;
using base::PlanPngStrips;
using base::PngColour;
using base::PngFilter;
using base::PngFormat;
using base::PngRowBytes;
using base::PngRowSource;
using base::PngSink;
using base::PngStripOptions;
using base::PngStripPlan;
using base::WritePngFile;
using base::WritePngStrips;

namespace {

// Pixels without symmetry, distinct per channel, with smooth runs and jumps
// so that every filter has something to predict and something to miss.
std::uint8_t PatternByte(int x, int y, int channel) {
  // Blocks of 5 by 3 pixels where the block numbers add up to a multiple of 4 hold a plain ramp,
  // in which Sub and Up see constant steps of 7 and 13. At x 5, y 9 the sum is 1 + 3, so channel 0
  // is 35 + 117 = 152 and channel 1 is 253. The cast keeps the low eight bits of larger values.
  if ((x / 5 + y / 3) % 4 == 0)
    return static_cast<std::uint8_t>(x * 7 + y * 13 + channel * 101);
  // The divisor runs from 1 to 7 and so is never zero. It changes from one row to the next, which
  // makes the row above a poor guide to this one.
  return static_cast<std::uint8_t>((x * x + 3 * y + 50 * channel) / (1 + (y % 7)));
}

// The expected picture, packed without gaps between rows, with one byte a pixel for a palette and
// three for RGB. It must go through the same PatternByte coordinates as PatternSource, because
// ExpectPattern compares what was drawn by strips with this.
std::vector<std::uint8_t> PatternImage(const PngFormat& format) {
  const int bpp = format.colour == PngColour::kPalette ? 1 : 3;
  std::vector<std::uint8_t> pixels;
  for (int y = 0; y < format.height_px; ++y)
    for (int x = 0; x < format.width_px; ++x)
      for (int c = 0; c < bpp; ++c)
        pixels.push_back(PatternByte(x, y, c));
  return pixels;
}

// Gives the same picture strip by strip. The format is captured by value, so the source stays
// valid after the caller's argument is gone. It changes no state of its own, so several workers
// can draw different strips through it at once.
PngRowSource PatternSource(const PngFormat& format) {
  return [format](int first_row, int rows, std::uint8_t* out, std::size_t stride, std::string*) {
    const int bpp = format.colour == PngColour::kPalette ? 1 : 3;
    // y counts from the top of the strip, so the pattern is asked for first_row + y while the
    // output offset uses y alone. Rows are placed by stride, which the caller chooses.
    for (int y = 0; y < rows; ++y)
      for (int x = 0; x < format.width_px; ++x)
        for (int c = 0; c < bpp; ++c)
          out[static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x * bpp + c)] =
              PatternByte(x, first_row + y, c);
    return true;
  };
}

// 256 entries of three bytes, 768 in all. Entry 10 is 10, 245 and 114, the last being 370 less
// 256. Red equals the index, so no two entries are alike and a shifted palette shows up in the
// comparison.
std::vector<std::uint8_t> Palette() {
  std::vector<std::uint8_t> rgb;
  for (int i = 0; i < 256; ++i) {
    rgb.push_back(static_cast<std::uint8_t>(i));
    rgb.push_back(static_cast<std::uint8_t>(255 - i));
    rgb.push_back(static_cast<std::uint8_t>(i * 37));
  }
  return rgb;
}

// Appends each write to out, which must outlive the sink. There is no lock, so this relies on the
// writer calling its sink from one thread at a time and in file order.
PngSink IntoVector(std::vector<std::uint8_t>* out) {
  return [out](const std::uint8_t* bytes, std::size_t size, std::string*) {
    out->insert(out->end(), bytes, bytes + size);
    return true;
  };
}

void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  WriteFileBytes(path, std::string(bytes.begin(), bytes.end()));
}

// Decodes with libpng and pngcheck, and compares with the pattern.
void ExpectPattern(const std::vector<std::uint8_t>& bytes, const PngFormat& format,
                   const std::string& what) {
  // Made before the write, since image.png is a relative name and has to land in the temporary
  // folder.
  TempDir dir;
  WriteBytes("image.png", bytes);
  EXPECT_EQ(PngCheckProblems("image.png"), "") << what;
  DecodedPng png;
  std::string error;
  // An ASSERT leaves only this helper, not the test that called it. It stops here because the
  // checks below would read a picture that was not decoded.
  ASSERT_TRUE(DecodePng(bytes, &png, &error)) << what << ": " << error;
  EXPECT_EQ(png.width_px, format.width_px) << what;
  EXPECT_EQ(png.height_px, format.height_px) << what;
  EXPECT_EQ(png.bit_depth, 8) << what;
  const bool paletted = format.colour == PngColour::kPalette;
  // In the PNG standard colour type 3 is indexed and 2 is RGB without alpha.
  EXPECT_EQ(png.colour_type, paletted ? 3 : 2) << what;
  if (paletted) {
    // Only the entries the format declares are expected back: for 200 entries the first 600 bytes
    // of the palette, even if the array behind the pointer is longer.
    EXPECT_EQ(png.palette_rgb,
              std::vector<std::uint8_t>(format.palette_rgb,
                                        format.palette_rgb + 3 * format.palette_entries))
        << what;
  }
  EXPECT_EQ(
      FirstPixelDifference(png.pixels, PatternImage(format), format.width_px, paletted ? 1 : 3), "")
      << what;
}

// Names the filter in failure messages. The switch has no default, so that a compiler warning can
// point out a new filter left out here.
const char* FilterName(PngFilter filter) {
  switch (filter) {
    case PngFilter::kAuto:
      return "auto";
    case PngFilter::kNone:
      return "none";
    case PngFilter::kSub:
      return "sub";
    case PngFilter::kUp:
      return "up";
    case PngFilter::kPaeth:
      return "paeth";
  }
  return "?";
}

// Each of the 8 cases runs with all 5 filter settings, once by strips and once in one call. Strip
// edges are the delicate place: Up and Paeth predict from the row above, which for the first row
// of a strip belongs to the strip before it.
TEST(PngWriter, StripsOfEveryFilterDecodeToTheirPixels) {
  struct Case {
    PngColour colour;
    int width, height;
    int strip_rows, threads, level;
  };
  // The sizes are chosen to leave uneven last strips: 29 rows by 4 make 7 full strips and one row
  // over, and 130 rows by 7 make 18 full strips and 4 rows over. Single pixels, very narrow and
  // very flat pictures, and levels from 0 to 9 are covered as well.
  const Case cases[] = {
      {PngColour::kRgb, 1, 1, 0, 1, 6},     {PngColour::kPalette, 1, 1, 0, 4, 6},
      {PngColour::kRgb, 37, 29, 4, 3, 6},   {PngColour::kPalette, 53, 41, 1, 8, 9},
      {PngColour::kRgb, 200, 97, 16, 1, 1}, {PngColour::kPalette, 301, 130, 7, 5, 0},
      {PngColour::kRgb, 2, 300, 13, 16, 6}, {PngColour::kPalette, 1000, 3, 0, 0, 3},
  };
  const std::vector<std::uint8_t> palette = Palette();
  for (const Case& c : cases) {
    for (PngFilter filter :
         {PngFilter::kAuto, PngFilter::kNone, PngFilter::kSub, PngFilter::kUp, PngFilter::kPaeth}) {
      PngFormat format;
      format.width_px = c.width;
      format.height_px = c.height;
      format.colour = c.colour;
      // The format holds only a pointer, so the palette vector must live as long as the writes
      // that use it.
      format.palette_rgb = palette.data();
      format.palette_entries = 200;
      format.level = c.level;
      format.filter = filter;
      const std::string what = std::string(c.colour == PngColour::kRgb ? "rgb " : "palette ") +
                               std::to_string(c.width) + "x" + std::to_string(c.height) +
                               " strips of " + std::to_string(c.strip_rows) + " on " +
                               std::to_string(c.threads) + " threads, level " +
                               std::to_string(c.level) + ", filter " + FilterName(filter);
      PngStripOptions options;
      options.strip_rows = c.strip_rows;
      options.threads = c.threads;
      // Starting at -1 makes the first report have to be 0 strips written. Each later one must be
      // one higher, up to the full number, so 8 strips give 9 calls. A skipped, repeated or late
      // report breaks the chain.
      int last_progress = -1, progress_calls = 0;
      options.progress = [&](int written, int strips) {
        EXPECT_EQ(written, last_progress + 1) << what;
        EXPECT_EQ(strips, PlanPngStrips(format, options).strips) << what;
        last_progress = written;
        ++progress_calls;
      };
      std::vector<std::uint8_t> bytes;
      std::string error;
      ASSERT_TRUE(
          WritePngStrips(format, PatternSource(format), options, IntoVector(&bytes), &error))
          << what << ": " << error;
      EXPECT_EQ(progress_calls, PlanPngStrips(format, options).strips + 1) << what;
      ExpectPattern(bytes, format, what);

      // The same picture from memory through EncodePng. Both results are compared with the pattern
      // after decoding, and not with each other byte for byte.
      const std::vector<std::uint8_t> pixels = PatternImage(format);
      std::vector<std::uint8_t> one_call;
      ASSERT_TRUE(EncodePng(format, pixels.data(), PngRowBytes(format), &one_call, &error))
          << what << ": " << error;
      ExpectPattern(one_call, format, what + ", in one call");
    }
  }
}

// A picture that does not compress: its strips' data pass through zlib in
// pieces and fill several IDAT chunks each.
TEST(PngWriter, IncompressibleRowsSpanSeveralChunks) {
  PngFormat format;
  format.width_px = 1201;
  format.height_px = 700;
  format.colour = PngColour::kRgb;
  format.filter = PngFilter::kNone;
  // A row is 1201 * 3 = 3603 bytes, so the picture is about 2.5 million bytes. With filter None
  // the noise reaches zlib as it stands.
  std::vector<std::uint8_t> pixels(PngRowBytes(format) * 700);
  std::uint32_t state = 12345;
  for (std::uint8_t& p : pixels) {
    // A linear congruential generator whose unsigned arithmetic wraps at 32 bits. The fixed seed
    // gives the same noise on each run. The top byte is used because the low bits of such a
    // generator repeat after short periods.
    state = state * 1664525u + 1013904223u;
    p = static_cast<std::uint8_t>(state >> 24);
  }
  const PngRowSource source = [&](int first_row, int rows, std::uint8_t* out, std::size_t stride,
                                  std::string*) {
    // Copied row by row because the stride of the output need not equal the packed row length of
    // pixels.
    for (int y = 0; y < rows; ++y)
      std::memcpy(out + static_cast<std::size_t>(y) * stride,
                  pixels.data() + static_cast<std::size_t>(first_row + y) * PngRowBytes(format),
                  PngRowBytes(format));
    return true;
  };
  struct Case {
    const char* what;
    int strip_rows;  // 0: the one-call encoder
  };
  // 700 rows in strips of 400 make two strips, of 400 and 300 rows.
  const Case cases[] = {{"one call", 0}, {"strips of 400 rows", 400}};
  for (const Case& c : cases) {
    std::vector<std::uint8_t> bytes;
    std::string error;
    if (c.strip_rows == 0) {
      ASSERT_TRUE(EncodePng(format, pixels.data(), PngRowBytes(format), &bytes, &error)) << error;
    } else {
      PngStripOptions options;
      options.strip_rows = c.strip_rows;
      options.threads = 2;
      ASSERT_TRUE(WritePngStrips(format, source, options, IntoVector(&bytes), &error)) << error;
    }
    int idat_chunks = 0;
    // Walks the chunks from just after the 8-byte signature. A chunk is a 4-byte big-endian
    // length, a 4-byte type, the data and a 4-byte checksum, hence the step of 12 + length: IHDR
    // at 8 with 13 bytes of data leads to 33. The loop condition keeps the length and type within
    // the vector.
    for (std::size_t at = 8; at + 8 <= bytes.size();) {
      const std::size_t length = (std::size_t{bytes[at]} << 24) | (bytes[at + 1] << 16) |
                                 (bytes[at + 2] << 8) | bytes[at + 3];
      idat_chunks += std::memcmp(&bytes[at + 4], "IDAT", 4) == 0 ? 1 : 0;
      at += 12 + length;
    }
    // Two strips in one chunk each would count only 2, so this shows that their data were split.
    EXPECT_GT(idat_chunks, 3) << c.what;
    TempDir dir;
    WriteBytes("noise.png", bytes);
    EXPECT_EQ(PngCheckProblems("noise.png"), "") << c.what;
    DecodedPng png;
    ASSERT_TRUE(DecodePng(bytes, &png, &error)) << c.what << ": " << error;
    EXPECT_EQ(FirstPixelDifference(png.pixels, pixels, format.width_px, 3), "") << c.what;
  }
}

// The choice of filter per strip, an estimate made at the fastest level,
// comes out within a tenth of the best single filter, on a smooth picture
// (where predicting wins by far) and on one of repeated noisy tiles (where
// the filters are close).
TEST(PngWriter, AutomaticFiltersAreAsGoodAsTheBest) {
  struct Case {
    const char* what;
    // A plain function pointer, so the lambdas below cannot capture anything.
    std::uint8_t (*pixel)(int x, int y, int c);
  };
  const Case cases[] = {
      {"smooth",
       [](int x, int y, int c) {
         // Neighbours differ by small, nearly constant steps, which prediction turns into small
         // repeated values. In channel 0 a step right adds 1 and a step down adds 3, plus the slow
         // x * y term.
         return static_cast<std::uint8_t>(x * (c + 1) + y * (3 - c) + (x * y) / 97);
       }},
      {"noisy tiles",
       [](int x, int y, int c) {
         // Depends on x and y only through their remainders by 8, so x 8 repeats x 0. The wrapping
         // multiplication scatters the values within a tile, while the repeats every 24 bytes let
         // zlib find matches without any filter.
         const unsigned v = static_cast<unsigned>((x % 8) * 131 + (y % 8) * 71 + c * 29);
         return static_cast<std::uint8_t>((v * 2654435761u) >> 24);
       }},
  };
  for (const Case& c : cases) {
    PngFormat format;
    format.width_px = 384;
    format.height_px = 256;
    format.colour = PngColour::kRgb;
    std::vector<std::uint8_t> pixels;
    for (int y = 0; y < format.height_px; ++y)
      for (int x = 0; x < format.width_px; ++x)
        for (int channel = 0; channel < 3; ++channel)
          pixels.push_back(c.pixel(x, y, channel));
    // best starts at the largest size so that the first single filter replaces it. The automatic
    // size is kept apart and compared after the loop.
    std::size_t best = SIZE_MAX, automatic = 0;
    for (PngFilter filter :
         {PngFilter::kAuto, PngFilter::kNone, PngFilter::kSub, PngFilter::kUp, PngFilter::kPaeth}) {
      format.filter = filter;
      std::vector<std::uint8_t> bytes;
      std::string error;
      ASSERT_TRUE(EncodePng(format, pixels.data(), PngRowBytes(format), &bytes, &error)) << error;
      (filter == PngFilter::kAuto ? automatic : best) =
          filter == PngFilter::kAuto ? bytes.size() : std::min(best, bytes.size());
    }
    // Only an upper limit: automatic choice may also beat every single filter, since it can differ
    // between strips.
    EXPECT_LE(automatic, best + best / 10) << c.what;
  }
}

// A sink that holds up the first strip's write: the workers may run ahead by
// at most two strips per thread, drawing nothing more until the writer moves.
TEST(PngWriter, StripsInFlightAreBounded) {
  PngFormat format;
  format.width_px = 64;
  format.height_px = 400;
  format.colour = PngColour::kPalette;
  const std::vector<std::uint8_t> palette = Palette();
  format.palette_rgb = palette.data();
  PngStripOptions options;
  // 400 rows by 2 make 200 strips, while 3 threads may have only 6 in flight. The gap is wide, so
  // workers without a bound would show up clearly during the pause.
  options.threads = 3;
  options.strip_rows = 2;
  std::atomic<int> drawn{0};
  const PngRowSource pattern = PatternSource(format);
  const PngRowSource counting = [&](int first_row, int rows, std::uint8_t* out, std::size_t stride,
                                    std::string* error) {
    // Counted before drawing, so a strip still being drawn is included. The counter is atomic
    // because several workers draw at once.
    ++drawn;
    return pattern(first_row, rows, out, stride, error);
  };
  std::vector<std::uint8_t> bytes;
  int drawn_while_held = -1;
  int idat_writes = 0;
  const PngSink holding = [&](const std::uint8_t* data, std::size_t size, std::string*) {
    // Recognises the header of an IDAT chunk, length and type in one write of 8 bytes. The counter
    // stands last in the condition, so it moves only for such headers and only the first one is
    // held up.
    if (size == 8 && std::memcmp(data + 4, "IDAT", 4) == 0 && idat_writes++ == 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      // Read after the pause, when the workers have had time to go as far as they are allowed.
      drawn_while_held = drawn.load();
    }
    bytes.insert(bytes.end(), data, data + size);
    return true;
  };
  std::string error;
  ASSERT_TRUE(WritePngStrips(format, counting, options, holding, &error)) << error;
  // A value still at -1 means the pause never happened, and the upper limit below would then pass
  // without testing anything.
  EXPECT_GE(drawn_while_held, 1);
  EXPECT_LE(drawn_while_held, 2 * options.threads);
  // Once released, the writer must have each strip drawn exactly once.
  EXPECT_EQ(drawn.load(), PlanPngStrips(format, options).strips);
  ExpectPattern(bytes, format, "held writer");
}

TEST(PngWriter, AStripPlanStaysWithinItsMemory) {
  struct Case {
    const char* what;
    PngColour colour;
    int width, height, threads;
  };
  const Case cases[] = {
      {"whole world paletted on 15 threads", PngColour::kPalette, 24576, 24576, 15},
      {"half scale RGB on 64 threads", PngColour::kRgb, 12288, 12288, 64},
      {"more threads than allowed", PngColour::kRgb, 12288, 12288, 1000},
      {"widest rows on one thread", PngColour::kRgb, 24576, 100, 1},
  };
  for (const Case& c : cases) {
    PngFormat format;
    format.width_px = c.width;
    format.height_px = c.height;
    format.colour = c.colour;
    // strip_rows is left at its default, so the plan itself has to find a height that fits the
    // thread count and row width.
    PngStripOptions options;
    options.threads = c.threads;
    const PngStripPlan plan = PlanPngStrips(format, options);
    // Each thread's raw and filtered rows, and two compressed strips per
    // thread waiting, at worst as large as their rows.
    const std::size_t bytes = static_cast<std::size_t>(plan.threads) * 4 *
                              static_cast<std::size_t>(plan.strip_rows) * PngRowBytes(format);
    // The limit is 64 MiB. For the paletted world on 15 threads, 15 * 4 * 24576 bytes are needed
    // per strip row, so at most 45 rows fit in a strip.
    EXPECT_LE(bytes, std::size_t{64} << 20) << c.what;
    EXPECT_GE(plan.strips, plan.threads) << c.what;
    // Division rounded up, so that a short last strip counts: 100 rows by 45 give 144 / 45 = 3
    // strips.
    EXPECT_EQ(plan.strips, (c.height + plan.strip_rows - 1) / plan.strip_rows) << c.what;
  }
}

TEST(PngWriter, FailuresStopTheWriterWithTheirMessage) {
  PngFormat format;
  format.width_px = 300;
  format.height_px = 300;
  const PngRowSource pattern = PatternSource(format);
  struct Case {
    const char* what;
    int threads;
    int failing_row;    // the source fails for the strip holding it; -1 never
    int failing_write;  // the sink fails at this write; -1 never
    const char* message;
  };
  // Strips of 10 rows make 30 strips. Row 150 opens the sixteenth, row 290 the last, where no
  // later strip is left to reveal the failure, and row 0 the first.
  const Case cases[] = {
      {"source, one thread", 1, 150, -1, "cannot draw"},
      {"source, many threads", 6, 290, -1, "cannot draw"},
      {"source at the first row", 6, 0, -1, "cannot draw"},
      {"sink at its first write", 4, -1, 0, "disk full"},
      {"sink in the middle", 4, -1, 9, "disk full"},
  };
  for (const Case& c : cases) {
    PngStripOptions options;
    options.threads = c.threads;
    options.strip_rows = 10;
    const PngRowSource source = [&](int first_row, int rows, std::uint8_t* out, std::size_t stride,
                                    std::string* error) {
      // True only for the one strip whose rows include failing_row. A value of -1 lies below every
      // first_row and so never matches.
      if (c.failing_row >= first_row && c.failing_row < first_row + rows) {
        *error = "cannot draw";
        return false;
      }
      return pattern(first_row, rows, out, stride, error);
    };
    int writes = 0;
    bool wrote_end = false;
    const PngSink sink = [&](const std::uint8_t* data, std::size_t size, std::string* error) {
      // Writes are numbered from 0, and only the chosen one fails. Later ones would succeed, so a
      // writer that carried on regardless could reach the end chunk and be noticed.
      if (writes++ == c.failing_write) {
        *error = "disk full";
        return false;
      }
      // The header of the IEND chunk, which closes a PNG. Without it a reader can tell that the
      // file was cut short.
      if (size == 8 && std::memcmp(data + 4, "IEND", 4) == 0)
        wrote_end = true;
      return true;
    };
    std::string error;
    EXPECT_FALSE(WritePngStrips(format, source, options, sink, &error)) << c.what;
    // The message must arrive exactly as the source or sink set it, with nothing added.
    EXPECT_EQ(error, c.message) << c.what;
    EXPECT_FALSE(wrote_end) << c.what;
  }
}

// A bad format must be refused before the source or the sink is used: nothing drawn, no bytes
// written, and a message set.
TEST(PngWriter, RefusesFormatsItCannotWrite) {
  const std::vector<std::uint8_t> palette = Palette();
  struct Case {
    const char* what;
    int width, height, level, entries;
    PngColour colour;
    const std::uint8_t* palette;
  };
  // Each case breaks a single rule. 400,000,000 RGB pixels make a row of 1.2 billion bytes, which
  // still fits a signed 32-bit integer, so a check for overflow alone would not catch it. The
  // palette array has just 256 entries, so 257 must be refused before the palette is read.
  const Case cases[] = {
      {"no width", 0, 5, 6, 256, PngColour::kRgb, nullptr},
      {"negative height", 5, -1, 6, 256, PngColour::kRgb, nullptr},
      {"level 10", 5, 5, 10, 256, PngColour::kRgb, nullptr},
      {"rows over 1 GB", 400000000, 1, 6, 256, PngColour::kRgb, nullptr},
      {"no palette", 5, 5, 6, 256, PngColour::kPalette, nullptr},
      {"257 entries", 5, 5, 6, 257, PngColour::kPalette, palette.data()},
      {"no entries", 5, 5, 6, 0, PngColour::kPalette, palette.data()},
  };
  for (const Case& c : cases) {
    PngFormat format;
    format.width_px = c.width;
    format.height_px = c.height;
    format.level = c.level;
    format.colour = c.colour;
    format.palette_rgb = c.palette;
    format.palette_entries = c.entries;
    std::string error;
    bool drawn = false;
    std::vector<std::uint8_t> bytes;
    // Succeeds if called, so that a failure can come only from the writer's own checks.
    const PngRowSource source = [&](int, int, std::uint8_t*, std::size_t, std::string*) {
      drawn = true;
      return true;
    };
    EXPECT_FALSE(WritePngStrips(format, source, PngStripOptions(), IntoVector(&bytes), &error))
        << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
    EXPECT_FALSE(drawn) << c.what;
    EXPECT_TRUE(bytes.empty()) << c.what;
  }
}

TEST(PngWriter, APngFileIsReplacedWholeOrLeftAlone) {
  TempDir dir;
  PngFormat format;
  format.width_px = 17;
  format.height_px = 9;
  const std::vector<std::uint8_t> pixels = PatternImage(format);
  std::string error;

  WriteFileBytes("old.png", "the old file");
  ASSERT_TRUE(WritePngFile("old.png", format, pixels.data(), PngRowBytes(format), &error)) << error;
  DecodedPng png;
  ASSERT_TRUE(DecodePngFile("old.png", &png, &error)) << error;
  EXPECT_EQ(FirstPixelDifference(png.pixels, pixels, format.width_px, 3), "");

  std::filesystem::create_directory("folder.png");
  // The link points at a regular file that could be replaced, so a refusal here is due to the link
  // itself.
  std::filesystem::create_symlink("old.png", "link.png");
  struct Case {
    const char* path;
    const char* problem;  // a part of the message
  };
  const Case refused[] = {
      {"folder.png", "'folder.png' exists and is not a regular file"},
      {"link.png", "'link.png' is a symbolic link"},
      {"/dev/null", "'/dev/null' exists and is not a regular file"},
      {"missing/new.png", "cannot create a file beside 'missing/new.png'"},
  };
  for (const Case& c : refused) {
    EXPECT_FALSE(WritePngFile(c.path, format, pixels.data(), PngRowBytes(format), &error))
        << c.path;
    // The error string is shared by all cases, but each expected part names its own path, so a
    // message left from the case before cannot pass.
    EXPECT_NE(error.find(c.problem), std::string::npos) << c.path << ": " << error;
  }
  // A rename over the name would have turned the link into a regular file.
  EXPECT_TRUE(std::filesystem::is_symlink("link.png"));
  // Listing the whole folder shows that neither the successful write nor the refused ones left a
  // temporary file behind, and that the missing folder was not created.
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator("."))
    names.insert(entry.path().filename().string());
  EXPECT_EQ(names, (std::set<std::string>{"folder.png", "link.png", "old.png"}));
}

}  // namespace
