/*
 * Parses the XML of a saved notebook in one forward pass over a byte buffer, building no tree.
 * ReadNotebook steps over the prologue, then hands each note to ReadNote, which takes the fields
 * in whatever order they come, through ReadField, and checks their numbers with ParseNumbers. The
 * Reader's position is shared by all of these steps, and a refusal writes the error and returns
 * false, which callers pass straight up. The caller's list is replaced only once the entire file
 * has been accepted.
 */
#include "world/notebook.h"

#include <cstring>
#include <utility>

#include "base/error_text.h"
#include "base/world_geometry.h"
#include "world/game_clock.h"

using base::Fail;

namespace world {

namespace {

bool IsBlank(std::uint8_t c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// A reading of the file, byte by byte; every refusal names where it stands.
struct Reader {
  const std::uint8_t* bytes;
  std::size_t size;
  // Never greater than size: it moves forward only over bytes already tested, so size - at cannot
  // wrap below zero.
  std::size_t at = 0;
  std::string* error;

  // Returns false so that callers can refuse and leave in one statement. Set at to the offending
  // byte before the call, because the message quotes it.
  bool Refuse(const std::string& what) {
    *error = "has " + what + " at byte " + std::to_string(at) + ": it is not a notebook";
    return false;
  }
  bool StartsWith(const char* text) const {
    const std::size_t n = std::strlen(text);
    return size - at >= n && std::memcmp(bytes + at, text, n) == 0;
  }
  // Steps over the bytes up to and past end; false when the file ends first.
  bool SkipPast(const char* end) {
    const std::size_t n = std::strlen(end);
    for (; size - at >= n; ++at) {
      if (std::memcmp(bytes + at, end, n) == 0) {
        at += n;
        return true;
      }
    }
    // A comment or declaration without an end is then reported at the end of the file, not where
    // it began.
    at = size;
    return false;
  }
  // Blanks and comments between elements.
  bool SkipBetween() {
    for (;;) {
      while (at < size && IsBlank(bytes[at]))
        ++at;
      if (!StartsWith("<!--"))
        return true;
      // Steps over the opening mark first, so that its own dashes cannot count as part of the
      // closing one.
      at += 4;
      if (!SkipPast("-->"))
        return Refuse("a comment that never ends");
    }
  }
  // A tag of exactly "<name>" or "</name>"; what it is, refused otherwise.
  bool ReadTag(bool* closing, std::string* name) {
    if (at >= size)
      return Refuse("its end where a tag should be");
    if (bytes[at] != '<')
      return Refuse("text where a tag should be");
    // This and the CDATA case would fail the name check below as well; testing them first gives a
    // message that says what was found.
    if (StartsWith("<!DOCTYPE") || StartsWith("<!doctype"))
      return Refuse("a document type (with entities of its own)");
    if (StartsWith("<![CDATA["))
      return Refuse("a CDATA section");
    const std::size_t start = at++;
    *closing = at < size && bytes[at] == '/';
    if (*closing)
      ++at;
    name->clear();
    // A name may have 16 lowercase letters at most. A longer one stops at its 17th letter, which
    // is not the closing bracket, and is refused as odd.
    while (at < size && name->size() < 16 && bytes[at] >= 'a' && bytes[at] <= 'z')
      name->push_back(static_cast<char>(bytes[at++]));
    if (at >= size || bytes[at] != '>' || name->empty()) {
      at = start;
      return Refuse("a tag other than <name> or </name> (attributes, an empty or an odd tag)");
    }
    ++at;
    return true;
  }
  // Reads one tag and insists on it. On a mismatch at goes back to the tag's start, so that the
  // message points there.
  bool Expect(bool closing, const char* name) {
    const std::size_t start = at;
    bool was_closing = false;
    std::string read;
    if (!ReadTag(&was_closing, &read))
      return false;
    if (was_closing != closing || read != name) {
      at = start;
      return Refuse(std::string("<") + (was_closing ? "/" : "") + read + "> where <" +
                    (closing ? "/" : "") + name + "> should be");
    }
    return true;
  }
  // A field's characters up to its closing tag, entities decoded, blanks
  // gathered into single spaces and trimmed.
  bool ReadField(const std::string& name, std::string* text) {
    text->clear();
    bool blank = false;
    // Any tag ends the field, so an element or a comment inside it fails in Expect, which takes
    // only the closing tag of the same name.
    while (at < size && bytes[at] != '<') {
      std::uint8_t c = bytes[at];
      if (c < 0x20 && !IsBlank(c))
        return Refuse("a control byte " + std::to_string(c));
      if (c == '&') {
        static const std::pair<const char*, char> kEntities[] = {
            {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
        bool known = false;
        for (const auto& entity : kEntities) {
          if (StartsWith(entity.first)) {
            c = static_cast<std::uint8_t>(entity.second);
            // Stops on the entity's last character; the ++at below, shared with plain bytes,
            // passes that one. For an entity of five characters that is 4 here and 1 there.
            at += std::strlen(entity.first) - 1;
            known = true;
            break;
          }
        }
        if (!known)
          return Refuse("an entity other than &amp; &lt; &gt; &quot; &apos;");
      }
      ++at;
      if (IsBlank(c)) {
        // A blank is only remembered here and written before the next visible character. Leading
        // blanks find text empty and trailing ones have nothing after them, so both vanish: "  a
        // b " becomes "a b".
        blank = !text->empty();
        continue;
      }
      if (blank)
        text->push_back(' ');
      blank = false;
      text->push_back(static_cast<char>(c));
      if (text->size() > kLongestNoteBytes)
        return Refuse("a <" + name + "> longer than " + std::to_string(kLongestNoteBytes >> 10) +
                      " KB");
    }
    return Expect(true, name.c_str());
  }
};

// "A:B[:C]" of count numbers, each within [0, most[i]].
bool ParseNumbers(const std::string& text, int count, const int* most, int* out) {
  std::size_t at = 0;
  for (int i = 0; i < count; ++i) {
    if (i > 0 && (at >= text.size() || text[at++] != ':'))
      return false;
    const std::size_t start = at;
    long value = 0;
    // Seven digits at most keep value well within a long. An eighth is left unread and then fails
    // as a missing colon or as surplus text.
    while (at < text.size() && text[at] >= '0' && text[at] <= '9' && at - start < 7)
      value = value * 10 + (text[at++] - '0');
    if (at == start || value > most[i])
      return false;
    out[i] = static_cast<int>(value);
  }
  // Surplus text is refused: asked for three numbers, "2:9:05" gives 2, 9 and 5, while "2:9:05:1"
  // fails.
  return at == text.size();
}

// Called with at just past the opening tag of a note, and leaves it just past the closing one. A
// field may come once at most; gflag and text may be missing, which leaves the flag at -1 and the
// text empty.
bool ReadNote(Reader* r, NotebookNote* note) {
  bool has_time = false, has_place = false, has_flag = false, has_text = false;
  const std::size_t start = r->at;
  for (;;) {
    if (!r->SkipBetween())
      return false;
    const std::size_t tag_at = r->at;
    bool closing = false;
    std::string name;
    if (!r->ReadTag(&closing, &name))
      return false;
    if (closing) {
      if (name != "note") {
        r->at = tag_at;
        return r->Refuse("</" + name + "> inside a <note>");
      }
      break;
    }
    // Points at the mark of the field just named, so that unknown and repeated fields are caught
    // in one place; null means there is no such field.
    bool* seen = name == "time"    ? &has_time
                 : name == "place" ? &has_place
                 : name == "gflag" ? &has_flag
                 : name == "text"  ? &has_text
                                   : nullptr;
    r->at = tag_at;
    if (seen == nullptr)
      return r->Refuse("a <" + name + "> in a note, which holds only time, place, gflag and text");
    if (*seen)
      return r->Refuse("a second <" + name + "> in one note");
    *seen = true;
    // Goes past the opening tag again after the two checks that needed at on it. ReadTag accepts
    // only the bare name in its brackets, so "time" takes 4 + 2 bytes.
    r->at = tag_at + name.size() + 2;
    std::string value;
    if (!r->ReadField(name, &value))
      return false;
    static const int kTimeMost[] = {kLatestNoteDay, 23, 59};
    static const int kPlaceMost[] = {base::kWorldTiles - 1, base::kWorldTiles - 1};
    static const int kFlagMost[] = {65535};
    int numbers[3];
    if (name == "time") {
      if (!ParseNumbers(value, 3, kTimeMost, numbers)) {
        r->at = tag_at;
        return r->Refuse("a time '" + value + "' other than DAY:HOUR:MINUTE of a clock");
      }
      note->day = numbers[0];
      note->hour = numbers[1];
      note->minute = numbers[2];
    } else if (name == "place") {
      if (!ParseNumbers(value, 2, kPlaceMost, numbers)) {
        r->at = tag_at;
        return r->Refuse("a place '" + value + "' other than X:Y of a tile (0 to 3071)");
      }
      note->x = numbers[0];
      note->y = numbers[1];
    } else if (name == "gflag") {
      if (!ParseNumbers(value, 1, kFlagMost, numbers)) {
        r->at = tag_at;
        return r->Refuse("a gflag '" + value + "' other than a flag's number");
      }
      note->flag = numbers[0];
    } else {
      note->text = std::move(value);
    }
  }
  // Can be known only at the closing tag, as the order of fields is free. The message then points
  // to where the note's content begins.
  if (!has_time || !has_place) {
    r->at = start;
    return r->Refuse(std::string("a note without its ") + (has_time ? "place" : "time"));
  }
  return true;
}

}  // namespace

bool ReadNotebook(const std::uint8_t* bytes, std::size_t size_bytes,
                  std::vector<NotebookNote>* notes, std::string* error) {
  if (size_bytes > kLargestNotebookBytes)
    return Fail(error, "holds %zu bytes, more than the %zu MB a notebook takes", size_bytes,
                kLargestNotebookBytes >> 20);
  Reader r{bytes, size_bytes, 0, error};
  // The UTF-8 byte order mark, taken only as the very first three bytes.
  if (r.StartsWith("\xEF\xBB\xBF"))
    r.at = 3;
  if (!r.SkipBetween())
    return false;
  if (r.StartsWith("<?xml")) {
    if (!r.SkipPast("?>"))
      return r.Refuse("an XML declaration that never ends");
  }
  if (!r.SkipBetween() || !r.Expect(false, "notebook"))
    return false;
  std::vector<NotebookNote> read;
  for (;;) {
    if (!r.SkipBetween())
      return false;
    const std::size_t tag_at = r.at;
    bool closing = false;
    std::string name;
    if (!r.ReadTag(&closing, &name))
      return false;
    if (closing && name == "notebook")
      break;
    if (closing || name != "note") {
      r.at = tag_at;
      return r.Refuse(std::string("<") + (closing ? "/" : "") + name + "> where a note should be");
    }
    // Tested before the note is read: the 10,000th is accepted and the next one refused at its
    // opening tag.
    if (read.size() == kMostNotes) {
      r.at = tag_at;
      return r.Refuse("more than " + std::to_string(kMostNotes) + " notes");
    }
    NotebookNote note;
    if (!ReadNote(&r, &note))
      return false;
    read.push_back(std::move(note));
  }
  if (!r.SkipBetween())
    return false;
  // Only blanks and comments may follow the closing tag, so a second notebook or stray text is
  // refused.
  if (r.at != size_bytes)
    return r.Refuse("more after </notebook>");
  *notes = std::move(read);
  return true;
}

std::string NoteTime(const NotebookNote& note) {
  // A temporary clock carries the three numbers to ClockWords, which does the wording.
  GameClock clock;
  clock.day = note.day;
  clock.hour = note.hour;
  clock.minute = note.minute;
  return ClockWords(clock);
}

}  // namespace world
