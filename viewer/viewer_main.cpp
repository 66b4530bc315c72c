#include "viewer/viewer_main.h"

#include "common/fatal.h"
#include "common/viewer_state.h"
#include "gfx/mouse.h"
#include "platform/adapter.h"
#include "platform/console.h"
#include "platform/dosfs.h"
#include "resdb/vl_database.h"
#include "video/display_init.h"
#include "viewer/map_view.h"

int ProgramEntry(int argc, char** argv) {
  SetAdapterMode(3);
  return ViewerMain(argc, argv);
}

void ReadGamePath() {
  ConsolePrint(
      "\nVantrel:\n  (thanks to Harrowgate for map information)\nEnter the path where U7 or "
      "Serpent Isle is located (Example: C:\\U7 ):\n");
  ConsoleFlush();
  for (;;) {
    const long length = ConsoleReadLine(viewer.game_path, sizeof viewer.game_path);
    if (length <= kGamePathLongest)
      break;  // a line, or the end of input (-1)
    viewer.game_path[0] = '\0';
    ConsolePrint("That path is too long: at most %d characters. Enter a shorter one:\n",
                 kGamePathLongest);
    ConsoleFlush();
  }
}

void SetUpMouse() {
  // Whether a mouse is there does not matter: the view runs without one.
  MouseService(0, nullptr, nullptr, nullptr);
  SetMouseRange(0, 0, viewer.max_x, viewer.max_y);
}

std::int32_t ViewerMain(int /*argc*/, char** /*argv*/) {
  ReadGamePath();
  VLOpen("vantrel.tdb");
  InitDisplay();
  SetUpMouse();
  LoadAndView();
  CloseDisplay();
  DosDelete(kTempFileName);
  DosDelete(kDataTempFileName);
  // A normal run ends with 0 whether or not the temporary files were there.
  return 0;
}
