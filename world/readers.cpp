/*
 * Turns the bytes of the game's shape, shape-attribute, translucency, map, chunk-pattern and
 * object files into the tables a world is built from. No changing state is held between calls: a
 * reader works on a caller's buffer, fills the caller's containers, and reports damage through
 * Fail. Shapes take the longest path: ReadShapesFile splits the archive, DecodeShape chooses raw
 * or run-length decoding, and DecodeFrame walks a frame's spans twice, while one memory budget
 * runs down along the way. PatternObjects needs the shapes and their attributes, and the fixed and
 * game object readers need the attributes, so those files have to be read first.
 */
#include "world/readers.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/little_endian.h"
#include "world/files/flex.h"
#include "world/files/game_folder.h"
#include "world/ireg.h"

using base::Fail;
using base::kChunksPerSuperchunk;
using base::kChunkTiles;
using base::kSuperchunkChunks;
using base::kWorldChunks;
using base::SuperchunkOrigin;

namespace world {

namespace {

constexpr int kRawFrameBytes = 64;
constexpr std::uint64_t kMostPatterns = 65536;  // chunk numbers are 16 bits

// No frame of the game is anywhere near this wide or high.
constexpr int kLargestFrameSide = 2048;

// The cast makes the word signed, so 0xFFFF reads as -1. Extents and span positions are relative
// to the hot spot and may be negative.
std::int16_t LoadS16(const std::uint8_t* p) {
  return static_cast<std::int16_t>(LoadLE16(p));
}

// Walks the spans of the frame whose extents end at bytes[at], handing each
// run of pixels to put(row, column, pixels, colour, count) in the claimed
// box's coordinates: pixels null for a run of one repeated colour. *end is set
// past the closing zero word.
template <typename Put>
bool WalkSpans(const std::uint8_t* bytes, std::size_t size_bytes, std::size_t at, int left,
               int above, std::size_t* end, std::string* error, Put put) {
  // An iteration reads one span: a word with length and kind, two signed words with its position,
  // then its pixels. Nothing here clips to the claimed box, so put can be given rows and columns
  // that are negative or past the far edge, and has to clip them itself.
  for (;;) {
    if (at + 2 > size_bytes)
      return Fail(error, "runs past the end of its shape before its closing zero");
    const std::uint16_t word = LoadLE16(bytes + at);
    at += 2;
    if (word == 0)
      break;
    if (at + 4 > size_bytes)
      return Fail(error, "has a span at byte %zu cut short", at - 2);
    // The low bit is the kind and the rest the length: 8 is a span of 4 plain pixels, 9 an encoded
    // span of 4. A word of 1 is an encoded span of no pixels, which has a position but no blocks.
    const int length = word >> 1;
    // The stored position counts from the hot spot, which lies left columns and above rows into
    // the claimed box: with left 5, a stored x of -3 becomes column 2.
    const int column = left + LoadS16(bytes + at);
    const int row = above + LoadS16(bytes + at + 2);
    at += 4;
    if ((word & 1) == 0) {
      // By now at has moved past the length word and the position, 6 bytes in all, so at - 6 in
      // the message is where the span began.
      if (at + static_cast<std::size_t>(length) > size_bytes)
        return Fail(error, "has a span of %d pixels at byte %zu cut short", length, at - 6);
      put(row, column, bytes + at, 0, length);
      at += static_cast<std::size_t>(length);
      continue;
    }
    // The blocks of an encoded span are read until they add up to its length. A block of zero
    // pixels adds nothing to done but still uses up a byte, so the loop ends at the latest when
    // the bytes run out. The last block may overshoot length; its pixels are handed on all the
    // same.
    for (int done = 0; done < length;) {
      if (at >= size_bytes)
        return Fail(error, "has an encoded span cut short at byte %zu", at);
      const int block = bytes[at++];
      // A block byte is split as the span's word is: 7 means 3 pixels of the one colour in the
      // next byte, 6 means 3 separate pixels in the next 3 bytes.
      const int count = block >> 1;
      if (block & 1) {
        if (at >= size_bytes)
          return Fail(error, "has a repeated run without its colour at byte %zu", at);
        put(row, column + done, nullptr, bytes[at], count);
        at += 1;
      } else {
        if (at + static_cast<std::size_t>(count) > size_bytes)
          return Fail(error, "has a run of %d pixels at byte %zu cut short", count, at - 1);
        put(row, column + done, bytes + at, 0, count);
        at += static_cast<std::size_t>(count);
      }
      done += count;
    }
  }
  *end = at;
  return true;
}

// Decodes the frame at bytes[at]; *end is set past its closing zero word.
// The frame keeps only the box its pixels fill within its claimed extents,
// so that what a frame costs (memory, and the margin every picture searches
// around itself) is set by its pixels and not by what it claims.
bool DecodeFrame(const std::uint8_t* bytes, std::size_t size_bytes, std::size_t at,
                 std::uint64_t* budget_bytes, const char* limit, ShapeFrame* frame,
                 std::size_t* end, std::string* error) {
  // Guards the four extents read below. The spans after them are checked by WalkSpans as it goes.
  if (at + 8 > size_bytes)
    return Fail(error, "starts at byte %zu, too near the end for its extents", at);
  const int right = LoadS16(bytes + at);
  const int left = LoadS16(bytes + at + 2);
  const int above = LoadS16(bytes + at + 4);
  const int below = LoadS16(bytes + at + 6);
  // The 1 is the hot spot's own column: left 4 and right 3 make 8 columns. One extent may be
  // negative as long as the sum stays at least 1, so left -2 and right 5 make 4 columns, with the
  // hot spot outside them.
  const int width = left + right + 1;
  const int height = above + below + 1;
  if (width < 1 || height < 1 || width > kLargestFrameSide || height > kLargestFrameSide) {
    return Fail(error, "claims %d x %d pixels (extents %d, %d, %d, %d)", width, height, right, left,
                above, below);
  }
  // First the box the pixels fill, then the pixels.
  int x0 = width, y0 = height, x1 = 0, y1 = 0;
  // The first pass only measures, and stops at a span that is cut short. The frame's cost is
  // therefore known, and can be refused, before any pixel memory is taken.
  if (!WalkSpans(bytes, size_bytes, at + 8, left, above, end, error,
                 [&](int row, int column, const std::uint8_t*, std::uint8_t, int count) {
                   // Clips the run to the claimed width: 5 pixels from column -2 count as columns
                   // 0 to 2, with last one past the end. A run that lies wholly outside leaves
                   // first >= last and does not widen the box.
                   const int first = std::max(column, 0);
                   const int last = std::min(column + count, width);
                   if (row < 0 || row >= height || first >= last)
                     return;
                   x0 = std::min(x0, first), x1 = std::max(x1, last);
                   y0 = std::min(y0, row), y1 = std::max(y1, row + 1);
                 }))
    return false;
  // x0 started at width and x1 at 0, so they are still crossed if no run landed inside the claimed
  // box.
  if (x0 >= x1)  // no pixel at all: one transparent pixel at the hot spot
    x0 = left, y0 = above, x1 = left + 1, y1 = above + 1;
  // Both sides are at least 1 here, and the product is taken in 64 bits. The cost has to be taken
  // off the budget before the assign below, which is where the memory is used.
  const std::uint64_t cost = std::uint64_t(x1 - x0) * std::uint64_t(y1 - y0) + kFrameCostBytes;
  if (cost > *budget_bytes)
    return Fail(error, "holds %d x %d pixels, more than %s", x1 - x0, y1 - y0, limit);
  *budget_bytes -= cost;
  frame->width_px = x1 - x0;
  frame->height_px = y1 - y0;
  // The hot spot is moved into the trimmed box's coordinates and may fall outside it: with left 10
  // and the first filled column 12, hot_x is -2.
  frame->hot_x = left - x0;
  frame->hot_y = above - y0;
  frame->pixels.assign(static_cast<std::size_t>(frame->width_px) * frame->height_px,
                       kTransparentPixel);
  // The second pass reads the same spans again, now clipped to the trimmed box. Pixels that no run
  // covers keep kTransparentPixel, and where runs overlap the later one wins.
  return WalkSpans(
      bytes, size_bytes, at + 8, left, above, end, error,
      [&](int row, int column, const std::uint8_t* pixels, std::uint8_t colour, int count) {
        const int first = std::max(column, x0);
        const int last = std::min(column + count, x1);
        if (row < y0 || row >= y1 || first >= last)
          return;
        // Rows are stored one after another, width_px bytes each, so the target is the row's start
        // plus the distance from the box's left edge. With first >= last already turned away, the
        // copy stays within that row.
        std::uint8_t* to = frame->pixels.data() +
                           static_cast<std::size_t>(row - y0) * frame->width_px + (first - x0);
        if (pixels != nullptr)
          std::memcpy(to, pixels + (first - column), std::size_t(last - first));
        else
          std::memset(to, colour, std::size_t(last - first));
      });
}

// A shape of raw 8 x 8 tiles, the ground's: each frame its 64 pixels.
bool DecodeRawShape(const std::uint8_t* bytes, std::size_t size_bytes, std::uint64_t* budget_bytes,
                    Shape* shape, std::string* error, const char* limit) {
  // An entry of fewer than 64 bytes, an empty one included, gives no frames and still succeeds.
  const std::size_t count = size_bytes / kRawFrameBytes;
  const std::uint64_t cost = std::uint64_t{count} * (kRawFrameBytes + kFrameCostBytes);
  if (cost > *budget_bytes)
    return Fail(error, "has %zu frames, more than %s", count, limit);
  *budget_bytes -= cost;
  shape->frames.resize(count);
  for (std::size_t f = 0; f < count; ++f) {
    ShapeFrame& frame = shape->frames[f];
    frame.width_px = frame.height_px = 8;
    // The hot spot is the last pixel of the last row, counting from 0.
    frame.hot_x = frame.hot_y = 7;
    frame.pixels.assign(bytes + kRawFrameBytes * f, bytes + kRawFrameBytes * (f + 1));
  }
  return true;
}

// Where each frame of an encoded shape starts, from its frame table.
bool ReadFrameStarts(const std::uint8_t* bytes, std::size_t size_bytes, std::uint64_t budget_bytes,
                     std::vector<std::uint32_t>* starts, std::string* error, const char* limit) {
  if (size_bytes < 8)
    return Fail(error, "it is encoded but too short for a frame table (%zu bytes)", size_bytes);
  // The first table entry is the start of frame 0. Since the frames follow the table, that value
  // also tells where the table ends.
  const std::uint32_t table_end = LoadLE32(bytes + 4);
  if (table_end < 8 || table_end > size_bytes) {
    return Fail(error, "its frame table ends at byte %u, outside its %zu bytes",
                static_cast<unsigned>(table_end), size_bytes);
  }
  // The table begins at byte 4, after the size word: if frame 0 starts at byte 16, the entries are
  // at 4, 8 and 12, so there are 3 frames. The lower bound of 8 checked above gives at least one.
  const std::size_t count = (table_end - 4) / 4;
  // Table entries may share a frame's bytes, so each frame's own cost, and
  // the table's while it is read, is weighed before any is made.
  if (std::uint64_t{count} * (kFrameCostBytes + kFrameTableCostBytes) > budget_bytes)
    return Fail(error, "has %zu frames, more than %s", count, limit);
  starts->resize(count);
  for (std::size_t f = 0; f < count; ++f) {
    (*starts)[f] = LoadLE32(bytes + 4 + 4 * f);
    // Starts need not be in order or distinct, but have to lie past the table and before the end.
    // A table that fills the whole entry passes the check above and is refused here, as frame 0
    // would start at the very end.
    if ((*starts)[f] < 4 + 4 * count || (*starts)[f] >= size_bytes) {
      return Fail(error, "frame %zu starts at byte %u, outside the frames' bytes (%zu to %zu)", f,
                  static_cast<unsigned>((*starts)[f]), 4 + 4 * count, size_bytes);
    }
  }
  return true;
}

// Decodes the frames that start at starts into shape->frames.
bool DecodeFrames(const std::uint8_t* bytes, std::size_t size_bytes,
                  const std::vector<std::uint32_t>& starts, std::uint64_t* budget_bytes,
                  Shape* shape, std::string* error, const char* limit) {
  const std::size_t count = starts.size();
  // Sorted and without repeats, so that a start can be found by binary search and its neighbour is
  // the next frame in the bytes. The order of starts itself has to be kept, since it gives the
  // frame numbers.
  std::vector<std::uint32_t> distinct = starts;
  std::sort(distinct.begin(), distinct.end());
  distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
  // The first frame made from each distinct start: the bytes of a frame are
  // decoded once however many entries share them, so that the time a shape
  // takes grows with its bytes.
  constexpr std::uint32_t kNotMade = UINT32_MAX;
  std::vector<std::uint32_t> made_as(distinct.size(), kNotMade);
  // All frames are made before the loop, so the reference to an earlier frame taken below stays
  // valid while others are filled in.
  shape->frames.resize(count);
  for (std::size_t f = 0; f < count; ++f) {
    // The search always hits, because distinct was made from starts; at is thus also the index
    // into made_as.
    const auto at = std::lower_bound(distinct.begin(), distinct.end(), starts[f]);
    std::uint32_t& made = made_as[static_cast<std::size_t>(at - distinct.begin())];
    if (made != kNotMade) {
      const ShapeFrame& same = shape->frames[made];
      // A copy is charged in full, as it has pixels of its own. Otherwise a small table naming one
      // big frame many times could take memory far beyond the budget.
      const std::uint64_t cost = same.pixels.size() + kFrameCostBytes;
      if (cost > *budget_bytes) {
        return Fail(error, "frame %zu holds %d x %d pixels, more than %s", f, same.width_px,
                    same.height_px, limit);
      }
      *budget_bytes -= cost;
      shape->frames[f] = same;
      continue;
    }
    std::size_t end = 0;
    std::string why;
    if (!DecodeFrame(bytes, size_bytes, starts[f], budget_bytes, limit, &shape->frames[f], &end,
                     &why))
      return Fail(error, "frame %zu %s", f, why.c_str());
    // Noted only once the frame has decoded. With starts of 16, 40 and 16, frame 0 is decoded and
    // noted for byte 16, frame 1 is decoded, and frame 2 is copied from frame 0.
    made = static_cast<std::uint32_t>(f);
    // Another frame starting inside this one's bytes means a table pointing
    // into the middle of a frame.
    const auto next = at + 1;
    // Checking the nearest larger start is enough, since any others lie further on. end is one
    // past the closing word, so a frame that starts exactly there is in order.
    if (next != distinct.end() && *next < end) {
      // Turns the offending start back into a frame number for the message: the first table entry
      // that holds it.
      const std::size_t other =
          static_cast<std::size_t>(std::find(starts.begin(), starts.end(), *next) - starts.begin());
      return Fail(error, "frame %zu starts at byte %u, inside frame %zu (bytes %u to %zu)", other,
                  static_cast<unsigned>(*next), f, static_cast<unsigned>(starts[f]), end);
    }
  }
  return true;
}

// Whether a SHAPES.VGA entry is run-length encoded: its first 32-bit word is
// its size (or one less).
bool IsEncodedShape(const std::uint8_t* bytes, std::size_t size_bytes) {
  // The 64-bit sum below matters for a first word of 0xFFFFFFFF, which would wrap to 0 in 32 bits.
  // Entries under 4 bytes have no such word and count as raw.
  const std::uint32_t first = size_bytes >= 4 ? LoadLE32(bytes) : 0;
  return size_bytes >= 4 && (first == size_bytes || first + std::uint64_t{1} == size_bytes);
}

// The farthest a frame of the shape of size_bytes at bytes claims to reach
// from its hot spot, by its extents alone.
int ClaimedReach(const std::uint8_t* bytes, std::size_t size_bytes) {
  // Reads just the frame table and each frame's extents, never the spans, so it is cheap but takes
  // the claims as they stand. A table or extents that cannot be read give the largest side, so
  // that the answer errs on the far side.
  if (!IsEncodedShape(bytes, size_bytes))
    return size_bytes >= kRawFrameBytes ? 7 : 0;  // raw 8 x 8 frames, hot spot at the corner
  std::vector<std::uint32_t> starts;
  std::string ignored;
  // With the largest possible budget the table is not refused for its cost; its length is still
  // limited by the entry's own bytes.
  if (!ReadFrameStarts(bytes, size_bytes, UINT64_MAX, &starts, &ignored, ""))
    return kLargestFrameSide;
  int reach = 0;
  for (const std::uint32_t at : starts) {
    if (at + 8 > size_bytes)
      return kLargestFrameSide;
    // The four extents are taken by magnitude, since a negative one puts pixels on the other side
    // of the hot spot. The cap below matters because a 16-bit extent can be as large as 32,768.
    for (int i = 0; i < 4; ++i)
      reach = std::max(reach, std::abs(static_cast<int>(LoadS16(bytes + at + 2 * i))));
  }
  return std::min(reach, kLargestFrameSide);
}

}  // namespace

// The budget is not given back on failure: what frames took before the damaged one stays
// subtracted. encoded is set before anything can fail, so it holds even for a shape that is
// refused.
bool DecodeShape(const std::uint8_t* bytes, std::size_t size_bytes, std::uint64_t* budget_bytes,
                 Shape* shape, std::string* error, const char* limit) {
  shape->frames.clear();
  shape->encoded = IsEncodedShape(bytes, size_bytes);
  if (!shape->encoded)
    return DecodeRawShape(bytes, size_bytes, budget_bytes, shape, error, limit);
  std::vector<std::uint32_t> starts;
  if (!ReadFrameStarts(bytes, size_bytes, *budget_bytes, &starts, error, limit))
    return false;
  if (!DecodeFrames(bytes, size_bytes, starts, budget_bytes, shape, error, limit)) {
    shape->frames.clear();  // none of a damaged shape is kept
    return false;
  }
  return true;
}

bool ReadShapesFile(const std::uint8_t* bytes, std::size_t size_bytes, std::vector<Shape>* shapes,
                    std::string* error, std::uint64_t* world_budget_bytes, SomeShapes* some) {
  std::vector<FlexEntry> entries;
  if (!ReadFlexEntries(bytes, size_bytes, &entries, error))
    return false;
  if (std::none_of(entries.begin(), entries.end(),
                   [](const FlexEntry& entry) { return entry.size > 0; }))
    return Fail(error, "holds no shapes, so nothing of the world can be drawn");
  // Run-length frames may be mostly transparent, but not without limit: all
  // frames together (raw ones too, which entries that share bytes could
  // multiply) stay within a multiple of the file, and within what the world
  // may still take. A refusal names the limit that was reached.
  const std::uint64_t file_budget = ShapeMemoryBudget(size_bytes);
  // The smaller allowance rules, and the message names it. A file of 1 MiB may take 8 + 16 = 24
  // MiB; if the world has 10 MiB left, the budget is 10 MiB and the error speaks of the world's
  // limit.
  const bool world_limits = world_budget_bytes != nullptr && *world_budget_bytes < file_budget;
  std::uint64_t budget = world_limits ? *world_budget_bytes : file_budget;
  const std::string limit = world_limits
                                ? "what is left of the " + std::to_string(kWorldMemoryBytes >> 20) +
                                      " MiB that reading the world may take"
                                : std::string("the file's size can account for");
  const std::uint64_t start_budget = budget;
  const std::size_t count = std::min<std::size_t>(entries.size(), kMostShapes);
  // Callers can index any shape below kShapeCount even if the archive is shorter; those past its
  // end stay as default shapes.
  const std::size_t shape_count = std::max<std::size_t>(count, kShapeCount);
  // The entry list is weighed here along with the shape records, but only the records are
  // subtracted below: the list goes when this function returns, while the records stay with the
  // caller.
  if (shape_count * sizeof(Shape) + entries.size() * sizeof(FlexEntry) > budget)
    return Fail(error, "has %zu entries, more than %s", entries.size(), limit.c_str());
  budget -= shape_count * sizeof(Shape);
  shapes->assign(shape_count, Shape{});
  for (std::size_t s = 0; s < count; ++s) {
    // A number past the end of some->decode counts as not wanted, so a short or empty list is
    // allowed.
    if (some != nullptr && !(s < some->decode.size() && some->decode[s])) {
      const std::uint8_t* shape = bytes + entries[s].offset;
      const std::uint32_t size = entries[s].size;
      (*shapes)[s].encoded = IsEncodedShape(shape, size);
      // Only ever raised, never reset here, so a value the caller put in beforehand takes part in
      // the maximum.
      some->undecoded_reach_px = std::max(some->undecoded_reach_px, ClaimedReach(shape, size));
      continue;
    }
    std::string why;
    // The same budget is handed to one shape after another, so a shape can be refused for what
    // earlier ones took.
    if (!DecodeShape(bytes + entries[s].offset, entries[s].size, &budget, &(*shapes)[s], &why,
                     limit.c_str())) {
      shapes->clear();
      return Fail(error, "has a damaged shape %zu: %s", s, why.c_str());
    }
  }
  // Reached only on success, so a refused file leaves the world's budget as it was. The
  // subtraction cannot go below zero, because budget started no higher than what the world had
  // left.
  if (world_budget_bytes != nullptr)
    *world_budget_bytes -= start_budget - budget;
  return true;
}

bool ReadShapeInfoFile(const std::uint8_t* bytes, std::size_t size_bytes,
                       std::vector<ShapeInfo>* infos, std::string* /*error*/,
                       std::size_t shape_count) {
  // Worlds that Exult ships come with a TFA.DAT that covers fewer shapes than
  // their SHAPES.VGA: the shapes it leaves out take the defaults.
  infos->assign(shape_count, ShapeInfo{});
  // The division drops an incomplete last record, whose shape then keeps its defaults too.
  const std::size_t listed = std::min(shape_count, size_bytes / kShapeInfoBytes);
  for (std::size_t s = 0; s < listed; ++s) {
    const std::uint8_t* p = bytes + kShapeInfoBytes * s;
    ShapeInfo& info = (*infos)[s];
    info.animated = p[0] & 0x04;
    info.solid = p[0] & 0x08;
    info.water = p[0] & 0x10;
    // The top three bits, so heights run from 0 to 7.
    info.height_lifts = p[0] >> 5;
    info.shape_class = p[1] & 0x0F;
    info.door = p[1] & 0x20;
    info.transparent = p[1] & 0x80;
    // Sizes are stored less one, three bits each: a byte of 0x0A holds 2 and 1, a footprint of 3
    // by 2 tiles. A size of zero cannot occur.
    info.x_tiles = (p[2] & 7) + 1;
    info.y_tiles = ((p[2] >> 3) & 7) + 1;
    info.translucent = p[2] & 0x80;
  }
  // The animation table follows the records of the games' own 1,024 shapes;
  // past them, the bytes there are the records of further shapes.
  const std::size_t table_at = static_cast<std::size_t>(kShapeCount) * kShapeInfoBytes;
  if (shape_count <= static_cast<std::size_t>(kShapeCount) &&
      size_bytes >= table_at + kAnimationTableBytes) {
    // Two shapes share a byte, the even one in the low half: shape 5 takes the high four bits of
    // the table's byte 2.
    for (std::size_t s = 0; s < shape_count; ++s)
      (*infos)[s].animation = (bytes[table_at + s / 2] >> (4 * (s % 2))) & 0x0F;
  }
  return true;
}

bool ReadXformFile(const std::uint8_t* bytes, std::size_t size_bytes,
                   std::vector<XformTable>* tables, std::string* error) {
  constexpr std::size_t kTableBytes = 256;
  tables->assign(kXformTables, XformTable{});
  // Bare tables have no signature, so they are known by their exact size, 17 x 256 = 4,352 bytes.
  // An archive that happens to have that size is still read as an archive.
  if (!IsFlex(bytes, size_bytes) && size_bytes == kXformTables * kTableBytes) {
    for (int t = 0; t < kXformTables; ++t)
      std::copy(bytes + kTableBytes * t, bytes + kTableBytes * (t + 1), (*tables)[t].begin());
    return true;
  }
  std::vector<FlexEntry> entries;
  if (!ReadFlexEntries(bytes, size_bytes, &entries, error)) {
    tables->clear();
    return false;
  }
  // Further entries are ignored. From here on, each failure empties tables, so that a caller never
  // sees some tables filled and others not.
  if (entries.size() < kXformTables) {
    tables->clear();
    return Fail(error, "holds %zu translucency tables, not %d", entries.size(), kXformTables);
  }
  for (int t = 0; t < kXformTables; ++t) {
    const FlexEntry& entry = entries[static_cast<std::size_t>(t)];
    XformTable& table = (*tables)[static_cast<std::size_t>(t)];
    if (entry.size == 0) {
      // Maps each colour to itself.
      for (int c = 0; c < 256; ++c)
        table[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(c);
      continue;
    }
    if (entry.size < kTableBytes) {
      tables->clear();
      return Fail(error, "has a translucency table %d of %u bytes, not 256", t,
                  static_cast<unsigned>(entry.size));
    }
    // A longer entry is accepted, and its first 256 bytes are used.
    std::copy(bytes + entry.offset, bytes + entry.offset + kTableBytes, table.begin());
  }
  return true;
}

bool ReadMapFile(const std::uint8_t* bytes, std::size_t size_bytes, std::vector<std::uint16_t>* map,
                 std::string* error) {
  // The loop below does no bounds checks of its own and relies on this exact size.
  if (size_bytes != static_cast<std::size_t>(kMapBytes)) {
    return Fail(error, "has %zu bytes, not the %d of 144 superchunks of 256 chunk numbers",
                size_bytes, kMapBytes);
  }
  map->assign(std::size_t{kWorldChunks} * kWorldChunks, 0);
  for (int cy = 0; cy < kWorldChunks; ++cy) {
    // The file groups chunk numbers by superchunk; MapOffset finds each one there, and the result
    // is plain rows across the whole world.
    for (int cx = 0; cx < kWorldChunks; ++cx)
      (*map)[std::size_t(cy) * kWorldChunks + cx] = LoadLE16(bytes + MapOffset(cx, cy));
  }
  return true;
}

bool IsExtendedChunksFile(const std::uint8_t* bytes, std::size_t size_bytes) {
  // The length test has to come first, as the two comparisons read 8 bytes between them.
  return size_bytes >= 8 && LoadLE32(bytes) == 0xFFFFFFFFu &&
         std::memcmp(bytes + 4, "exlt", 4) == 0;
}

bool ReadChunksFile(const std::uint8_t* bytes, std::size_t size_bytes,
                    std::vector<ChunkTiles>* chunks, std::string* error,
                    const std::vector<bool>* wanted) {
  const bool extended = IsExtendedChunksFile(bytes, size_bytes);
  std::size_t header_bytes = 0, pattern_bytes = kPatternBytes;
  if (extended) {
    if (size_bytes < kExtendedChunksHeaderBytes)
      return Fail(error, "is cut short in the header of the extended layout (%zu bytes)",
                  size_bytes);
    const unsigned version = LoadLE16(bytes + 8);
    if (version != 0)
      return Fail(error, "is in version %u of the extended layout; only version 0 is known",
                  version);
    header_bytes = kExtendedChunksHeaderBytes;
    pattern_bytes = kExtendedPatternBytes;
  }
  const std::size_t body_bytes = size_bytes - header_bytes;
  if (body_bytes % pattern_bytes != 0) {
    return Fail(error, "has %zu bytes of patterns, not a whole number of %zu-byte chunk patterns%s",
                body_bytes, pattern_bytes, extended ? " (extended layout)" : "");
  }
  const std::uint64_t count = body_bytes / pattern_bytes;
  // An empty file passes the whole-number test above, 0 being a multiple of any size, and is
  // caught here.
  if (count == 0)
    return Fail(error, "holds no chunk pattern");
  if (count > kMostPatterns) {
    return Fail(error, "holds %llu chunk patterns, more than 16-bit chunk numbers can name",
                static_cast<unsigned long long>(count));
  }
  // Every pattern gets its place, wanted or not, so that an index into chunks is always the chunk
  // number the map uses.
  chunks->assign(static_cast<std::size_t>(count), ChunkTiles{});
  for (std::size_t n = 0; n < count; ++n) {
    if (wanted != nullptr && !(n < wanted->size() && (*wanted)[n]))
      continue;
    const std::uint8_t* p = bytes + header_bytes + pattern_bytes * n;
    ChunkTiles& tiles = (*chunks)[n];
    for (std::size_t t = 0; t < tiles.size(); ++t) {
      // An extended tile takes 3 bytes, a 16-bit shape and then a frame byte: tile 10 is at bytes
      // 30 to 32 of its pattern. The other layout packs both in one word, which TileOfWord takes
      // apart.
      tiles[t] =
          extended ? ChunkTile{LoadLE16(p + 3 * t), p[3 * t + 2]} : TileOfWord(LoadLE16(p + 2 * t));
    }
  }
  return true;
}

WorldObject MakeObject(int shape, int frame, int lift, int tx, int ty, ObjectSource source,
                       const std::vector<ShapeInfo>& infos) {
  // Made once and shared, as the reference below may point to it. A negative shape becomes a huge
  // number in the cast and so gets these defaults as well.
  static const ShapeInfo kDefaultInfo;
  const ShapeInfo& info = static_cast<std::size_t>(shape) < infos.size()
                              ? infos[static_cast<std::size_t>(shape)]
                              : kDefaultInfo;
  WorldObject object;
  object.shape = static_cast<std::uint16_t>(shape);
  object.frame = static_cast<std::uint8_t>(frame);
  object.lift = static_cast<std::uint8_t>(lift);
  object.tx = static_cast<std::uint16_t>(tx);
  object.ty = static_cast<std::uint16_t>(ty);
  object.source = source;
  object.x_tiles = static_cast<std::uint8_t>(info.x_tiles);
  object.y_tiles = static_cast<std::uint8_t>(info.y_tiles);
  object.height_lifts = static_cast<std::uint8_t>(info.height_lifts);
  object.shape_class = static_cast<std::uint8_t>(info.shape_class);
  object.translucent = info.translucent;
  return object;
}

void PatternObjects(const ChunkTiles& pattern, const std::vector<Shape>& shapes,
                    const std::vector<ShapeInfo>& infos, std::vector<WorldObject>* objects) {
  // Raw shapes are ground tiles and make no object. A tile naming a shape past the end is passed
  // over in the same way, without an error.
  const auto is_object = [&](const ChunkTile& tile) {
    return tile.shape < shapes.size() && shapes[tile.shape].encoded;
  };
  // Reserved to fit, so that what a world of many patterns holds is what it
  // was charged for.
  objects->reserve(objects->size() + static_cast<std::size_t>(
                                         std::count_if(pattern.begin(), pattern.end(), is_object)));
  for (int t = 0; t < kChunkTiles * kChunkTiles; ++t) {
    const ChunkTile& tile = pattern[static_cast<std::size_t>(t)];
    if (!is_object(tile))
      continue;
    // Cells run row by row: with 16 tiles to a side, cell 35 is at x 3, y 2.
    objects->push_back(MakeObject(tile.shape, tile.frame, 0, t % kChunkTiles, t / kChunkTiles,
                                  ObjectSource::kTerrain, infos));
    OrientFootprint(shapes, &objects->back());
  }
}

bool ReadFixedObjects(const std::uint8_t* bytes, std::size_t size_bytes, int superchunk,
                      const std::vector<ShapeInfo>& infos, std::vector<WorldObject>* objects,
                      std::string* error) {
  std::vector<FlexEntry> entries;
  if (!ReadSeparateFlexEntries(bytes, size_bytes, &entries, error))
    return false;
  // The version sets the record size, so it has to be known before any entry is divided into
  // records.
  const int version = FlexVersion(bytes, size_bytes);
  if (version > kExultFlexVersion)
    return Fail(error, "is a Flex of Exult's version %d; versions 0 and 1 are known", version);
  const std::uint32_t record_bytes = version == kExultFlexVersion ? 5 : 4;
  int origin_x = 0, origin_y = 0;
  SuperchunkOrigin(superchunk, &origin_x, &origin_y);
  // Entries past a superchunk's chunks are ignored, and a shorter archive leaves its last chunks
  // without objects.
  const std::size_t chunks = std::min<std::size_t>(entries.size(), kChunksPerSuperchunk);
  for (std::size_t c = 0; c < chunks; ++c) {
    if (entries[c].size % record_bytes != 0) {
      return Fail(error, "has %u bytes for chunk %zu, not a whole number of %u-byte records",
                  static_cast<unsigned>(entries[c].size), c, static_cast<unsigned>(record_bytes));
    }
    // Chunks run row by row within the superchunk: entry 17 is the second chunk of the second row,
    // 16 tiles right of and 16 below the origin.
    const int chunk_x = origin_x + static_cast<int>(c % kSuperchunkChunks) * kChunkTiles;
    const int chunk_y = origin_y + static_cast<int>(c / kSuperchunkChunks) * kChunkTiles;
    const std::uint8_t* p = bytes + entries[c].offset;
    for (std::uint32_t at = 0; at < entries[c].size; at += record_bytes, p += record_bytes) {
      // The 5-byte record gives the shape a whole word and the frame a byte of its own, while the
      // 4-byte one packs both into a single word.
      const int shape = record_bytes == 5 ? LoadLE16(p + 2) : RecordShape(LoadLE16(p + 2));
      const int frame = record_bytes == 5 ? p[4] : RecordFrame(LoadLE16(p + 2));
      // Objects appended before this point stay in the list when the file is refused, so a caller
      // must not use it after false.
      if (static_cast<std::size_t>(shape) >= infos.size()) {
        return Fail(error,
                    "has record %u of chunk %zu naming shape %d, past the %zu shapes of SHAPES.VGA",
                    static_cast<unsigned>(at / record_bytes), c, shape, infos.size());
      }
      // The first byte holds the tile within the chunk, x in the high half and y in the low: 0x3A
      // is x 3, y 10. Of the second byte only the low four bits are used, for lifts 0 to 15.
      objects->push_back(MakeObject(shape, frame, p[1] & 15, chunk_x + (p[0] >> 4),
                                    chunk_y + (p[0] & 15), ObjectSource::kFixed, infos));
    }
  }
  return true;
}

bool ReadGameObjects(const std::uint8_t* bytes, std::size_t size_bytes, int superchunk,
                     const std::vector<ShapeInfo>& infos, std::vector<WorldObject>* objects,
                     std::string* error) {
  int origin_x = 0, origin_y = 0;
  SuperchunkOrigin(superchunk, &origin_x, &origin_y);
  std::size_t at = 0;
  // The visitor walks the records and calls back for each object it finds. Returning early from
  // the callback just leaves that object out, so here an unknown shape is skipped, where
  // ReadFixedObjects refuses the file.
  return VisitGameObjectList(
      bytes, size_bytes, &at, 0, infos,
      [&](GameObject&& object) {
        // Contents are not in the world; a shape past TFA.DAT's has nothing
        // to draw, and the margin a region is drawn with reaches lift 15.
        if (object.container >= 0 || static_cast<std::size_t>(object.shape) >= infos.size() ||
            object.lift > 15)
          return;
        // Object positions are relative to the superchunk, so its origin is added to get world
        // tiles.
        objects->push_back(MakeObject(object.shape, object.frame, object.lift, origin_x + object.x,
                                      origin_y + object.y, ObjectSource::kGame, infos));
      },
      error);
}
}  // namespace world
