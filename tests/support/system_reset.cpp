/*
 * Chains the reset of each layer, from the viewer's state down to the DOS write steps, with the
 * card installed after memory and ports are cleared; version 0 makes a card without VBE.
 */
#include "tests/support/system_reset.h"

#include "common/viewer_state.h"
#include "gfx/bitmap.h"
#include "gfx/pcx.h"
#include "machine/adapter.h"
#include "machine/dosfs.h"
#include "machine/memory.h"
#include "machine/mouse_driver.h"
#include "machine/ports.h"
#include "resdb/vl_database.h"
#include "video/display.h"

void ResetSystemForTest(const VbeCard& card) {
  ResetViewerState();
  ResetVLState();
  ResetDrawingState();
  ResetPcxHeader();
  ResetDisplayState();
  ResetMemory();
  ResetPorts();
  InstallVbeCard(card);
  ResetMouseDriver();
  ResetDosWriteSteps();
}

VbeCard NoVbeCard() {
  VbeCard card;
  card.version = 0;
  return card;
}
