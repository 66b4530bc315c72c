#include "viewer/run_resources.h"

#include <cstdlib>

#include "common/fatal.h"
#include "common/viewer_state.h"
#include "gfx/colour.h"
#include "gfx/mouse.h"
#include "gfx/palette_file.h"
#include "gfx/pcx.h"
#include "resdb/resource_file.h"

void LoadRunResources() {
  // Zero-filled, so that a table resource shorter than 65,536 bytes leaves
  // the rest black rather than whatever the memory held.
  viewer.trans_table = static_cast<std::uint8_t*>(std::calloc(kTransTableBytes, 1));
  if (viewer.trans_table == nullptr)
    OutOfMemory("Trans");

  // The lookups lower-case the names they are given, so each is a buffer of
  // its own. Each answer is read at once: the next lookup deletes the
  // temporary copy that the previous one may have answered.
  char palette_name[] = "u7pal.pal";
  LoadPalette(ResourcePath(palette_name), viewer.palette);
  SetPaletteRegisters(0, 254, viewer.palette);

  char pointer_name[] = "mp.pcx";
  viewer.pointer_image = LoadPcx(ResourcePath(pointer_name), viewer.pointer_palette);
  if (viewer.pointer_image != nullptr) {
    RemapBitmap(viewer.pointer_palette, viewer.pointer_image, viewer.palette);
  }
}

void LoadTransTable() {
  char table_name[] = "d7ozava.dat";
  if (!LoadResource(table_name, viewer.trans_table, kTransTableBytes)) {
    FatalError(124, "No palettes");
  }
}

void DrawPointer() {
  MouseService(3, &viewer.pointer_x, &viewer.pointer_y, &viewer.button_state);
  DrawThroughTable(static_cast<std::int16_t>(viewer.pointer_x),
                   static_cast<std::int16_t>(viewer.pointer_y), viewer.pointer_image,
                   viewer.trans_table, 3);
}
