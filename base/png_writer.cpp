#include "base/png_writer.h"

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "base/ordered_parallel.h"
#include "base/output_file.h"

namespace base {

namespace {

constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr std::size_t kMaxRowBytes = std::size_t{1} << 30;
constexpr int kMaxThreads = 64;
constexpr int kStripsPerThread = 2;  // drawn or waiting to be written
// The raw rows of every strip in flight, together, stay within this.
constexpr std::size_t kStripMemoryBytes = std::size_t{64} << 20;
constexpr int kMinStripRows = 16;  // below this a strip's own deflate start costs more
constexpr int kMaxStripRows = 256;
// A strip's deflate data goes into IDAT chunks of at most this (PNG allows
// 2^31 - 1), and through zlib (which counts in 32 bits) in pieces of at most
// this: small enough that ordinary pictures take both paths.
constexpr std::size_t kMaxChunkBytes = std::size_t{1} << 20;
constexpr std::size_t kMaxZlibPieceBytes = std::size_t{1} << 20;

void PutBig32(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v >> 24);
  p[1] = static_cast<std::uint8_t>(v >> 16);
  p[2] = static_cast<std::uint8_t>(v >> 8);
  p[3] = static_cast<std::uint8_t>(v);
}

// One chunk: length, type, the data given in two pieces (either may be
// empty), and the CRC of type and data.
bool WriteChunk(const PngSink& sink, const char type[4], const std::uint8_t* first,
                std::size_t first_size, const std::uint8_t* second, std::size_t second_size,
                std::string* error) {
  const std::size_t size = first_size + second_size;
  if (size > kMaxChunkBytes) {
    *error = "a PNG chunk would be too large";
    return false;
  }
  std::uint8_t head[8];
  PutBig32(head, static_cast<std::uint32_t>(size));
  std::memcpy(head + 4, type, 4);
  uLong crc = crc32(0, head + 4, 4);
  if (first_size > 0)
    crc = crc32_z(crc, first, first_size);
  if (second_size > 0)
    crc = crc32_z(crc, second, second_size);
  std::uint8_t tail[4];
  PutBig32(tail, static_cast<std::uint32_t>(crc));
  return sink(head, sizeof head, error) && (first_size == 0 || sink(first, first_size, error)) &&
         (second_size == 0 || sink(second, second_size, error)) && sink(tail, sizeof tail, error);
}

// The signature, IHDR and (for a paletted image) PLTE.
bool WriteHead(const PngFormat& format, const PngSink& sink, std::string* error) {
  if (!sink(kSignature, sizeof kSignature, error))
    return false;
  std::uint8_t ihdr[13];
  PutBig32(ihdr, static_cast<std::uint32_t>(format.width_px));
  PutBig32(ihdr + 4, static_cast<std::uint32_t>(format.height_px));
  ihdr[8] = 8;                                             // bits per sample
  ihdr[9] = format.colour == PngColour::kPalette ? 3 : 2;  // colour type
  ihdr[10] = 0;                                            // deflate
  ihdr[11] = 0;                                            // adaptive filtering
  ihdr[12] = 0;                                            // not interlaced
  if (!WriteChunk(sink, "IHDR", ihdr, sizeof ihdr, nullptr, 0, error))
    return false;
  if (format.colour == PngColour::kPalette) {
    return WriteChunk(sink, "PLTE", format.palette_rgb,
                      3 * static_cast<std::size_t>(format.palette_entries), nullptr, 0, error);
  }
  return true;
}

// The two bytes that open the zlib stream: a 32 KB window, and the level
// class zlib itself would write for this level.
void ZlibHeader(int level, std::uint8_t header[2]) {
  const int level_class = level < 2 ? 0 : level < 6 ? 1 : level == 6 ? 2 : 3;
  const int cmf = 0x78;
  int flg = level_class << 6;
  flg += 31 - (cmf * 256 + flg) % 31;
  header[0] = static_cast<std::uint8_t>(cmf);
  header[1] = static_cast<std::uint8_t>(flg);
}

int PaethPredictor(int a, int b, int c) {
  const int p = a + b - c;
  const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  if (pa <= pb && pa <= pc)
    return a;
  return pb <= pc ? b : c;
}

// Filters one row; prior is the row above (zeros above the first row).
void FilterRow(PngFilter filter, const std::uint8_t* row, const std::uint8_t* prior,
               std::size_t row_bytes, int bpp, std::uint8_t* out) {
  const std::size_t lead = std::min<std::size_t>(static_cast<std::size_t>(bpp), row_bytes);
  switch (filter) {
    case PngFilter::kSub:
      std::memcpy(out, row, lead);
      for (std::size_t x = lead; x < row_bytes; ++x)
        out[x] = static_cast<std::uint8_t>(row[x] - row[x - bpp]);
      break;
    case PngFilter::kUp:
      for (std::size_t x = 0; x < row_bytes; ++x)
        out[x] = static_cast<std::uint8_t>(row[x] - prior[x]);
      break;
    case PngFilter::kPaeth:
      // With nothing to the left the predictor is the byte above.
      for (std::size_t x = 0; x < lead; ++x)
        out[x] = static_cast<std::uint8_t>(row[x] - prior[x]);
      for (std::size_t x = lead; x < row_bytes; ++x)
        out[x] = static_cast<std::uint8_t>(row[x] -
                                           PaethPredictor(row[x - bpp], prior[x], prior[x - bpp]));
      break;
    default:
      std::memcpy(out, row, row_bytes);
      break;
  }
}

// One thread's means of turning raw rows into a strip's deflate data.
struct StripCoder {
  z_stream stream{};
  bool ready = false;
  std::vector<std::uint8_t> raw;       // the row above the strip, then its rows
  std::vector<std::uint8_t> filtered;  // filter byte and filtered row, per row
  std::vector<std::uint8_t> zeros;     // the row above the image's first
  // The quick compressor that tries the filters on a sample of rows.
  z_stream trial{};
  bool trial_ready = false;
  std::vector<std::uint8_t> trial_in, trial_out;

  ~StripCoder() {
    if (ready)
      deflateEnd(&stream);
    if (trial_ready)
      deflateEnd(&trial);
  }
};

// A sample of about an eighth of the rows, in runs of up to eight adjacent
// rows spread over them: adjacent, so that what a row repeats of the rows
// above it counts as it will in the stream.
constexpr int kTrialRowShare = 8;
constexpr int kTrialRunRows = 8;

// The filter of none, Sub, Up and Paeth under which a sample of the rows
// deflates smallest at zlib's fastest level (which ranked the four as the
// final level did on the map's pictures, where the usual estimate, the least
// sum of absolute differences, chose Up for scaled pictures that came out
// smallest unfiltered). Stays with none if the trial cannot be made.
PngFilter ChooseFilter(const std::uint8_t* rows, std::size_t stride, int count,
                       const std::uint8_t* prior_of_first, std::size_t row_bytes, int bpp,
                       StripCoder* coder) {
  if (!coder->trial_ready) {
    if (deflateInit2(&coder->trial, 1, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
      return PngFilter::kNone;
    coder->trial_ready = true;
  }
  const int sample_rows = std::max(1, count / kTrialRowShare);
  const int run_rows = std::min(kTrialRunRows, sample_rows);
  const int runs = sample_rows / run_rows;
  const int spacing = count / runs;
  const std::size_t sample_bytes =
      static_cast<std::size_t>(runs) * static_cast<std::size_t>(run_rows) * (row_bytes + 1);
  coder->trial_in.resize(sample_bytes);
  coder->trial_out.resize(deflateBound(&coder->trial, static_cast<uLong>(sample_bytes)) + 16);
  PngFilter best = PngFilter::kNone;
  uLong best_size = 0;
  for (PngFilter filter : {PngFilter::kNone, PngFilter::kSub, PngFilter::kUp, PngFilter::kPaeth}) {
    std::uint8_t* line = coder->trial_in.data();
    for (int run = 0; run < runs; ++run) {
      for (int y = run * spacing; y < run * spacing + run_rows; ++y, line += row_bytes + 1) {
        const std::uint8_t* row = rows + static_cast<std::size_t>(y) * stride;
        line[0] = static_cast<std::uint8_t>(filter);
        FilterRow(filter, row, y == 0 ? prior_of_first : row - stride, row_bytes, bpp, line + 1);
      }
    }
    z_stream* trial = &coder->trial;
    if (deflateReset(trial) != Z_OK)
      return PngFilter::kNone;
    trial->next_in = coder->trial_in.data();
    trial->avail_in = static_cast<uInt>(sample_bytes);
    trial->next_out = coder->trial_out.data();
    trial->avail_out = static_cast<uInt>(coder->trial_out.size());
    if (deflate(trial, Z_FINISH) != Z_STREAM_END)
      return PngFilter::kNone;
    if (filter == PngFilter::kNone || trial->total_out < best_size) {
      best = filter;
      best_size = trial->total_out;
    }
  }
  return best;
}

bool StartCoder(const PngFormat& format, int strip_rows, StripCoder* coder, std::string* error) {
  // A raw deflate stream: the zlib header and checksum are written around
  // the strips by the writer.
  if (deflateInit2(&coder->stream, format.level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    *error = "cannot start the compressor (out of memory?)";
    return false;
  }
  coder->ready = true;
  const std::size_t row_bytes = PngRowBytes(format);
  coder->raw.resize((static_cast<std::size_t>(strip_rows) + 1) * row_bytes);
  coder->filtered.resize(static_cast<std::size_t>(strip_rows) * (row_bytes + 1));
  coder->zeros.assign(row_bytes, 0);
  return true;
}

// The compressed form of one strip, as a worker leaves it for the writer.
struct StripData {
  std::unique_ptr<std::uint8_t[]> bytes;  // capacity bytes, left uninitialised
  std::size_t capacity = 0;
  std::size_t size = 0;
  uLong adler = 1;                 // of the filtered bytes
  std::size_t filtered_bytes = 0;  // how many they were
};

// Filters rows (the row above them in prior, or null above the image's first)
// and deflates them into out: ended by a full flush, or by the stream's end
// for the image's last strip.
bool CodeStrip(const PngFormat& format, const std::uint8_t* rows, std::size_t stride, int count,
               const std::uint8_t* prior, bool last, StripCoder* coder, StripData* out,
               std::string* error) {
  const std::size_t row_bytes = PngRowBytes(format);
  const int bpp = format.colour == PngColour::kPalette ? 1 : 3;
  if (prior == nullptr)
    prior = coder->zeros.data();
  PngFilter filter = format.filter;
  if (filter == PngFilter::kAuto) {
    filter = format.colour == PngColour::kPalette
                 ? PngFilter::kNone
                 : ChooseFilter(rows, stride, count, prior, row_bytes, bpp, coder);
  }
  std::uint8_t* filtered = coder->filtered.data();
  for (int y = 0; y < count; ++y) {
    const std::uint8_t* row = rows + static_cast<std::size_t>(y) * stride;
    std::uint8_t* line = filtered + static_cast<std::size_t>(y) * (row_bytes + 1);
    line[0] = static_cast<std::uint8_t>(filter);
    FilterRow(filter, row, y == 0 ? prior : row - stride, row_bytes, bpp, line + 1);
  }
  const std::size_t size = static_cast<std::size_t>(count) * (row_bytes + 1);
  out->filtered_bytes = size;
  out->adler = adler32_z(1, filtered, size);

  z_stream* stream = &coder->stream;
  if (deflateReset(stream) != Z_OK) {
    *error = "the compressor failed";
    return false;
  }
  // deflateBound covers the stream's end; a full flush adds at most its
  // empty stored block and a little bit padding.
  const std::size_t bound = deflateBound(stream, static_cast<uLong>(size)) + 16;
  if (out->capacity < bound) {
    out->bytes.reset(new std::uint8_t[bound]);
    out->capacity = bound;
  }
  // zlib counts in 32 bits: larger strips go in and out in pieces.
  const int flush = last ? Z_FINISH : Z_FULL_FLUSH;
  std::size_t in_done = 0, out_done = 0;
  for (;;) {
    const std::size_t in_piece = std::min(size - in_done, kMaxZlibPieceBytes);
    const std::size_t out_piece = std::min(out->capacity - out_done, kMaxZlibPieceBytes);
    stream->next_in = filtered + in_done;
    stream->avail_in = static_cast<uInt>(in_piece);
    stream->next_out = out->bytes.get() + out_done;
    stream->avail_out = static_cast<uInt>(out_piece);
    const bool final_input = in_done + in_piece == size;
    const int status = deflate(stream, final_input ? flush : Z_NO_FLUSH);
    in_done += in_piece - stream->avail_in;
    out_done += out_piece - stream->avail_out;
    if (status == Z_STREAM_END ||
        (status == Z_OK && final_input && !last && stream->avail_in == 0 && stream->avail_out > 0))
      break;
    if ((status != Z_OK && status != Z_BUF_ERROR) || out_done == out->capacity) {
      *error = "the compressor failed";
      return false;
    }
  }
  out->size = out_done;
  return true;
}

// The writer's side of the strips: the zlib header before the first strip's
// data, the checksum combined from the strips' and written after the last.
struct StreamJoin {
  uLong adler = 1;
  bool started = false;
};

bool WriteStrip(const PngFormat& format, const StripData& strip, bool last, StreamJoin* join,
                const PngSink& sink, std::string* error) {
  std::uint8_t header[2];
  ZlibHeader(format.level, header);
  join->adler =
      adler32_combine(join->adler, strip.adler, static_cast<z_off_t>(strip.filtered_bytes));
  // One IDAT for a strip, or several for a strip too large for one chunk.
  for (std::size_t at = 0; at < strip.size || !join->started;) {
    const std::size_t piece = std::min(strip.size - at, kMaxChunkBytes - 2);
    if (!WriteChunk(sink, "IDAT", join->started ? nullptr : header, join->started ? 0 : 2,
                    strip.bytes.get() + at, piece, error)) {
      return false;
    }
    join->started = true;
    at += piece;
  }
  if (last) {
    std::uint8_t checksum[4];
    PutBig32(checksum, static_cast<std::uint32_t>(join->adler));
    return WriteChunk(sink, "IDAT", checksum, 4, nullptr, 0, error) &&
           WriteChunk(sink, "IEND", nullptr, 0, nullptr, 0, error);
  }
  return true;
}

}  // namespace

std::size_t PngRowBytes(const PngFormat& format) {
  const std::size_t width = static_cast<std::size_t>(std::max(format.width_px, 0));
  return format.colour == PngColour::kPalette ? width : 3 * width;
}

bool PngFormatValid(const PngFormat& format, std::string* error) {
  if (format.width_px < 1 || format.height_px < 1) {
    *error = "a PNG image needs at least one pixel each way";
    return false;
  }
  if (PngRowBytes(format) > kMaxRowBytes) {
    *error = "rows too long for a PNG image";
    return false;
  }
  if (format.level < 0 || format.level > 9) {
    *error = "the compression level must be 0 to 9";
    return false;
  }
  if (format.colour == PngColour::kPalette &&
      (format.palette_rgb == nullptr || format.palette_entries < 1 ||
       format.palette_entries > 256)) {
    *error = "a paletted PNG image needs 1 to 256 palette entries";
    return false;
  }
  switch (format.filter) {
    case PngFilter::kAuto:
    case PngFilter::kNone:
    case PngFilter::kSub:
    case PngFilter::kUp:
    case PngFilter::kPaeth:
      return true;
  }
  *error = "no such PNG filter";
  return false;
}

bool EncodePng(const PngFormat& format, const std::uint8_t* pixels, std::size_t stride_bytes,
               std::vector<std::uint8_t>* out, std::string* error) {
  out->clear();
  if (!PngFormatValid(format, error))
    return false;
  const PngSink sink = [out](const std::uint8_t* bytes, std::size_t size, std::string*) {
    out->insert(out->end(), bytes, bytes + size);
    return true;
  };
  StripCoder coder;
  if (!WriteHead(format, sink, error) || !StartCoder(format, format.height_px, &coder, error))
    return false;
  StripData strip;
  StreamJoin join;
  return CodeStrip(format, pixels, stride_bytes, format.height_px, nullptr, true, &coder, &strip,
                   error) &&
         WriteStrip(format, strip, true, &join, sink, error);
}

bool WritePngFile(const std::string& path, const PngFormat& format, const std::uint8_t* pixels,
                  std::size_t stride_bytes, std::string* error) {
  std::vector<std::uint8_t> bytes;
  if (!EncodePng(format, pixels, stride_bytes, &bytes, error)) {
    *error = "cannot write '" + path + "': " + *error;
    return false;
  }
  return WriteWholeFile(path, bytes.data(), bytes.size(), error);
}

PngStripPlan PlanPngStrips(const PngFormat& format, const PngStripOptions& options) {
  PngStripPlan plan;
  int threads = options.threads;
  if (threads <= 0)
    threads = static_cast<int>(std::thread::hardware_concurrency());
  plan.threads = std::clamp(threads, 1, kMaxThreads);
  const int height = std::max(format.height_px, 1);
  const std::size_t row_bytes = std::max<std::size_t>(PngRowBytes(format), 1);
  // Rows that keep every strip in flight within the memory the writer allows:
  // each thread's raw and filtered rows, and the compressed strips waiting
  // (at worst as large as their raw rows).
  const std::size_t in_flight = static_cast<std::size_t>(plan.threads) * (kStripsPerThread + 2);
  const int memory_rows = static_cast<int>(
      std::clamp<std::size_t>(kStripMemoryBytes / (in_flight * row_bytes), 1, kMaxStripRows));
  int rows = options.strip_rows;
  if (rows <= 0) {
    // About four strips per thread, so that the threads finish together.
    rows = (height + 4 * plan.threads - 1) / (4 * plan.threads);
    rows = std::clamp(rows, kMinStripRows, kMaxStripRows);
  }
  plan.strip_rows = std::clamp(std::min(rows, memory_rows), 1, height);
  plan.strips = (height + plan.strip_rows - 1) / plan.strip_rows;
  plan.threads = std::min(plan.threads, plan.strips);
  return plan;
}

bool WritePngStrips(const PngFormat& format, const PngRowSource& source,
                    const PngStripOptions& options, const PngSink& sink, std::string* error) {
  if (!PngFormatValid(format, error) || !WriteHead(format, sink, error))
    return false;
  const PngStripPlan plan = PlanPngStrips(format, options);
  const std::size_t row_bytes = PngRowBytes(format);
  const bool needs_row_above =
      format.filter != PngFilter::kNone &&
      !(format.filter == PngFilter::kAuto && format.colour == PngColour::kPalette) &&
      format.filter != PngFilter::kSub;

  // Strip i waits in slot i % slots until it is written.
  OrderedLoop loop;
  loop.threads = plan.threads;
  loop.window = plan.threads * kStripsPerThread;
  std::vector<StripData> slots(static_cast<std::size_t>(loop.window));
  std::vector<StripCoder> coders(static_cast<std::size_t>(plan.threads));
  for (StripCoder& coder : coders)
    if (!StartCoder(format, plan.strip_rows, &coder, error))
      return false;
  std::mutex mutex;
  std::string first_problem;  // the first message of a worker
  auto fail = [&](const std::string& problem) {
    std::lock_guard<std::mutex> lock(mutex);
    if (first_problem.empty())
      first_problem = problem;
    return false;
  };

  // Draws and compresses one strip into its slot.
  auto make_strip = [&](int strip, int worker) {
    StripCoder* coder = &coders[static_cast<std::size_t>(worker)];
    const int first_row = strip * plan.strip_rows;
    const int rows = std::min(plan.strip_rows, format.height_px - first_row);
    const bool with_above = needs_row_above && first_row > 0;
    std::uint8_t* rows_at = coder->raw.data() + row_bytes;
    std::string problem;
    if (!source(with_above ? first_row - 1 : first_row, rows + (with_above ? 1 : 0),
                with_above ? coder->raw.data() : rows_at, row_bytes, &problem) ||
        !CodeStrip(format, rows_at, row_bytes, rows, with_above ? coder->raw.data() : nullptr,
                   strip + 1 == plan.strips, coder,
                   &slots[static_cast<std::size_t>(strip) % slots.size()], &problem)) {
      return fail(problem);
    }
    return true;
  };
  StreamJoin join;
  auto write_strip = [&](int strip) {
    std::string problem;
    if (!WriteStrip(format, slots[static_cast<std::size_t>(strip) % slots.size()],
                    strip + 1 == plan.strips, &join, sink, &problem))
      return fail(problem);
    if (options.progress)
      options.progress(strip + 1, plan.strips);
    return true;
  };

  if (options.progress)
    options.progress(0, plan.strips);
  if (!RunOrdered(plan.strips, loop, make_strip, write_strip)) {
    *error = first_problem;
    return false;
  }
  return true;
}

}  // namespace base
