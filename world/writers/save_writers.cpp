/*
 * Turns a game's clock, notebook and save details into the bytes of their files, each function
 * independent of the others and returning a whole file. The two binary files are laid out purely
 * by the order of the appends, low byte first, so adding, dropping or resizing a field moves those
 * behind it. The notebook is text built the same way, note by note.
 */
#include "world/writers/save_writers.h"

#include <cstdint>

#include "platform/little_endian.h"

namespace world {

std::string GameClockFileBytes(const GameClock& clock, int scroll_x, int scroll_y) {
  std::string out;
  for (const int word : {scroll_x, scroll_y, clock.day, clock.hour, clock.minute})
    AppendLE16(&out, static_cast<std::uint16_t>(word));
  AppendLE32(&out, 0);            // no spell light
  // All ones is -1 as a signed number, which sets no music apart from track 0.
  AppendLE32(&out, 0xFFFFFFFFu);  // no music
  AppendLE32(&out, 0);
  out.append(4, '\0');  // armageddon, ambient light, combat, infravision
  return out;
}

std::string NotebookFileBytes(const std::vector<NotebookNote>& notes) {
  std::string out = "<notebook>\n";
  for (const NotebookNote& note : notes) {
    // Numbers are written without padding: day 2 at five past seven is 2:7:5.
    out += "<note>\n<time> " + std::to_string(note.day) + ":" + std::to_string(note.hour) + ":" +
           std::to_string(note.minute) + " </time>\n<place> " + std::to_string(note.x) + ":" +
           std::to_string(note.y) + " </place>\n";
    // A negative flag means the note has none, and the element is left out; flag 0 is written.
    if (note.flag >= 0)
      out += "<gflag> " + std::to_string(note.flag) + " </gflag>\n";
    out += "<text>\n";
    // Each character is replaced in a single pass, so the ampersand of an entity just written is
    // not escaped again. Bytes of multibyte UTF-8 characters match no case and pass through
    // unchanged.
    for (const char c : note.text) {
      switch (c) {
        case '<':
          out += "&lt;";
          break;
        case '>':
          out += "&gt;";
          break;
        case '"':
          out += "&quot;";
          break;
        case '\'':
          out += "&apos;";
          break;
        case '&':
          out += "&amp;";
          break;
        default:
          out += c;
      }
    }
    out += "\n</text>\n</note>\n";
  }
  return out + "</notebook>\n";
}

std::string SaveInfoFileBytes(const SavedAt& saved_at, const GameClock& clock, int save_count,
                              const std::vector<PersonRecord>& party) {
  constexpr std::size_t kRecordBytes = 64;
  constexpr std::size_t kNameBytes = 18;
  std::string out;
  for (const int byte : {saved_at.minute, saved_at.hour, saved_at.day, saved_at.month})
    out += static_cast<char>(byte);
  AppendLE16(&out, static_cast<std::uint16_t>(saved_at.year));
  out += static_cast<char>(clock.minute);
  out += static_cast<char>(clock.hour);
  AppendLE16(&out, static_cast<std::uint16_t>(clock.day));
  AppendLE16(&out, static_cast<std::uint16_t>(save_count));
  out += static_cast<char>(party.size());
  out += '\0';
  out += static_cast<char>(saved_at.second);
  // The fields above take 15 bytes; the rest of the 64 is zero, so the party's records start at a
  // fixed place.
  out.resize(kRecordBytes, '\0');
  for (const PersonRecord& person : party) {
    // Padding is measured from here, as the string already holds the header and earlier records.
    // The name's padding puts the shape at byte 18 of the record, strength at 33 and health at 40.
    const std::size_t start = out.size();
    out += person.name.substr(0, kNameBytes);
    out.resize(start + kNameBytes, '\0');
    AppendLE16(&out, static_cast<std::uint16_t>(person.shape));
    out.append(12, '\0');  // experience, flags
    out += '\0';           // food
    out += static_cast<char>(person.strength);
    out.append(6, '\0');  // combat, dexterity, intelligence, magic, mana, training
    AppendLE16(&out, static_cast<std::uint16_t>(person.health));
    AppendLE16(&out, 0);  // the shapes of SHAPES.VGA
    out.resize(start + kRecordBytes, '\0');
  }
  return out;
}

}  // namespace world
