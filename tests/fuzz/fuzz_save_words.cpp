// The readers of a saved game's own words under attack: the Avatar's
// notebook (notebook.xml) and the game's clock (GAMEWIN.DAT). What a reader
// takes must lie within its bounds; what it refuses it says why, leaving
// what it was given as it was.
#include <string>
#include <vector>

#include "base/world_geometry.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/fuzz/fuzz_targets.h"
#include "world/game_clock.h"
#include "world/notebook.h"

using world::GameClock;
using world::NotebookNote;

int FuzzSaveWords(const std::uint8_t* data, std::size_t size) {
  std::vector<NotebookNote> notes(1);
  std::string error;
  if (world::ReadNotebook(data, size, &notes, &error)) {
    FUZZ_CHECK(notes.size() <= world::kMostNotes, "more notes than a notebook holds");
    for (const NotebookNote& note : notes) {
      FUZZ_CHECK(
          note.x >= 0 && note.x < base::kWorldTiles && note.y >= 0 && note.y < base::kWorldTiles,
          "a note off the world");
      FUZZ_CHECK(note.hour >= 0 && note.hour <= 23 && note.minute >= 0 && note.minute <= 59 &&
                     note.day >= 0 && note.day <= world::kLatestNoteDay,
                 "a time no clock shows");
      FUZZ_CHECK(note.text.size() <= world::kLongestNoteBytes, "a note past its length");
      for (std::size_t i = 0; i < note.text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(note.text[i]);
        FUZZ_CHECK(c >= 0x20, "a control byte in a note");
        FUZZ_CHECK(c != ' ' || (i > 0 && i + 1 < note.text.size() && note.text[i + 1] != ' '),
                   "blanks not gathered into single spaces");
      }
    }
  } else {
    FUZZ_CHECK(!error.empty() && notes.size() == 1, "a refused notebook without a reason");
  }

  GameClock clock;
  if (world::ReadGameClock(data, size, &clock, &error)) {
    FUZZ_CHECK(clock.known && clock.hour <= 23 && clock.minute <= 59 && clock.day <= 65535,
               "a clock that no game shows");
  } else {
    FUZZ_CHECK(!clock.known && !error.empty(), "a refused clock without a reason");
  }
  return 0;
}
