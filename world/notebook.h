// The Avatar's notebook in an Exult saved game: notebook.xml, as Exult's
// notebook writes it and reads it back:
//   <notebook>
//   <note>
//   <time> DAY:HOUR:MINUTE </time>     when the note was written, game time
//   <place> X:Y </place>               the Avatar's tile then
//   <gflag> N </gflag>                 only for a note the game wrote itself
//   <text>
//   the note, its <, >, &, " and ' written as &lt; &gt; &amp; &quot; &apos;
//   </text>
//   </note>
//   ...
//   </notebook>
// Read by a reader of exactly that: an XML declaration and comments may
// stand between elements; anything else (attributes, other elements, an
// element inside a field, other entities, a document type, CDATA, control
// bytes) is refused with a sentence, as are a file, a note or a number past
// the bounds below. A note's text is taken as Exult takes it: its lines
// joined, each run of blanks one space.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace world {

constexpr std::size_t kLargestNotebookBytes = 4u << 20;
constexpr std::size_t kMostNotes = 10000;
constexpr std::size_t kLongestNoteBytes = 64u << 10;
constexpr int kLatestNoteDay = 999999;

struct NotebookNote {
  int day = 0;  // game time when it was written
  int hour = 0;
  int minute = 0;
  int x = 0;  // world tile, 0 to 3071
  int y = 0;
  int flag = -1;  // the global flag whose setting wrote it, -1 for the player's own
  std::string text;
};

// The notes of notebook.xml, in the file's order. False, with a sentence
// that follows the file's name ("has ... at byte N"), for anything that is
// not such a notebook.
bool ReadNotebook(const std::uint8_t* bytes, std::size_t size_bytes,
                  std::vector<NotebookNote>* notes, std::string* error);

// When a note was written, as the notebook dates it: "day 2, 9:05".
std::string NoteTime(const NotebookNote& note);

}  // namespace world
