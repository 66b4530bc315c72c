/*
 * Holds the one viewer state and its reset, which frees the owned buffers before clearing the
 * pointers to them.
 */
#include "common/viewer_state.h"

#include <cstdlib>

ViewerState viewer;

void ResetViewerState() {
  FreeBitmap(viewer.pointer_image);
  FreeBitmap(viewer.back_buffer);
  FreeBitmap(viewer.clean_copy);
  FreeBitmap(viewer.chunk_bitmap);
  std::free(viewer.trans_table);
  for (FrameSet frames : viewer.frame_sets)
    std::free(frames);
  viewer = ViewerState{};
}
