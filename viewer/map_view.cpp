#include "viewer/map_view.h"

#include <cstring>

#include "common/fatal.h"
#include "common/viewer_state.h"
#include "gfx/bitmap.h"
#include "platform/console.h"
#include "video/display_init.h"
#include "viewer/chunks.h"
#include "viewer/ground_shapes.h"
#include "viewer/run_resources.h"

namespace {

constexpr int kChunkPixels = 128;
constexpr int kSuperchunksAcross = 12;
constexpr int kChunksAcross = 16;

constexpr int kKeyEsc = 27;
constexpr int kKeyDown = '2';
constexpr int kKeyLeft = '4';
constexpr int kKeyRight = '6';
constexpr int kKeyUp = '8';

// The world chunk shown in the top left corner of the screen.
struct ViewOrigin {
  std::int32_t superchunk_x = 0;
  std::int32_t superchunk_y = 0;
  std::int32_t chunk_x = 0;
  std::int32_t chunk_y = 0;
};

// One chunk forward or back along one axis, wrapping around the world: in
// effect the world chunk coordinate moves by one, modulo 192.
void StepForward(std::int32_t* superchunk, std::int32_t* chunk) {
  if (*chunk == kChunksAcross - 1) {
    *chunk = 0;
    *superchunk = *superchunk == kSuperchunksAcross - 1 ? 0 : *superchunk + 1;
  } else {
    ++*chunk;
  }
}

void StepBack(std::int32_t* superchunk, std::int32_t* chunk) {
  if (*chunk == 0) {
    *chunk = kChunksAcross - 1;
    *superchunk = *superchunk == 0 ? kSuperchunksAcross - 1 : *superchunk - 1;
  } else {
    --*chunk;
  }
}

// Any other key leaves the origin as it is.
void MoveViewOrigin(ViewOrigin* origin, int key) {
  switch (key) {
    case kKeyDown:
      StepForward(&origin->superchunk_y, &origin->chunk_y);
      break;
    case kKeyUp:
      StepBack(&origin->superchunk_y, &origin->chunk_y);
      break;
    case kKeyRight:
      StepForward(&origin->superchunk_x, &origin->chunk_x);
      break;
    case kKeyLeft:
      StepBack(&origin->superchunk_x, &origin->chunk_x);
      break;
    default:
      break;
  }
}

// A whole Bitmap: its size header and its pixels.
void CopyWholeBitmap(Bitmap* target, const Bitmap* source) {
  std::memcpy(target, source, static_cast<std::size_t>(kBitmapHeaderBytes) + viewer.pixel_count);
}

// Composes every chunk that shows on the screen into the back buffer, then
// keeps a clean copy of it for the frame loop to restore from.
void Redraw(const ViewOrigin& origin) {
  for (std::int32_t row = 0; row <= viewer.max_y / kChunkPixels; ++row) {
    for (std::int32_t column = 0; column <= viewer.max_x / kChunkPixels; ++column) {
      ComposeChunk(origin.superchunk_x, origin.superchunk_y, origin.chunk_x + column,
                   origin.chunk_y + row, viewer.chunk_bitmap);
      SelectDestination(viewer.back_buffer);
      BlitBitmap(static_cast<std::int16_t>(kChunkPixels * column),
                 static_cast<std::int16_t>(kChunkPixels * row), viewer.chunk_bitmap, 0);
    }
  }
  CopyWholeBitmap(viewer.clean_copy, viewer.back_buffer);
}

}  // namespace

void LoadAndView() {
  const auto width = static_cast<std::int16_t>(viewer.max_x + 1);
  const auto height = static_cast<std::int16_t>(viewer.max_y + 1);
  viewer.back_buffer = NewBitmap(width, height);
  viewer.clean_copy = NewBitmap(width, height);
  viewer.chunk_bitmap = NewBitmap(kChunkPixels, kChunkPixels);

  LoadRunResources();

  viewer.pixel_count = (viewer.max_x + 1) * (viewer.max_y + 1);
  if (viewer.trans_table == nullptr || viewer.clean_copy == nullptr ||
      viewer.back_buffer == nullptr || viewer.chunk_bitmap == nullptr ||
      viewer.pointer_image == nullptr) {
    OutOfMemory("Data");
  }
  SelectDestination(viewer.back_buffer);
  LoadTransTable();

  ViewOrigin origin;
  for (int shape = 0; shape < kLoadedGroundShapes; ++shape)
    LoadGroundShape(shape);

  Redraw(origin);
  for (;;) {
    while (!ConsoleKeyWaiting()) {
      CopyWholeBitmap(viewer.back_buffer, viewer.clean_copy);
      DrawPointer();
      PresentFrame(BitmapPixels(viewer.back_buffer), viewer.pixel_count);
    }
    const int key = ConsoleReadKey();
    if (key == kKeyEsc)
      break;
    MoveViewOrigin(&origin, key);
    Redraw(origin);
  }

  FreeBitmap(viewer.chunk_bitmap);
  viewer.chunk_bitmap = nullptr;
  FreeBitmap(viewer.back_buffer);
  viewer.back_buffer = nullptr;
  FreeBitmap(viewer.pointer_image);
  viewer.pointer_image = nullptr;
}
