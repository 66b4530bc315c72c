#include "world/writers/save_writers.h"

#include <cstdint>

#include "platform/little_endian.h"

namespace world {

std::string GameClockFileBytes(const GameClock& clock, int scroll_x, int scroll_y) {
  std::string out;
  for (const int word : {scroll_x, scroll_y, clock.day, clock.hour, clock.minute})
    AppendLE16(&out, static_cast<std::uint16_t>(word));
  AppendLE32(&out, 0);            // no spell light
  AppendLE32(&out, 0xFFFFFFFFu);  // no music
  AppendLE32(&out, 0);
  out.append(4, '\0');  // armageddon, ambient light, combat, infravision
  return out;
}

std::string NotebookFileBytes(const std::vector<NotebookNote>& notes) {
  std::string out = "<notebook>\n";
  for (const NotebookNote& note : notes) {
    out += "<note>\n<time> " + std::to_string(note.day) + ":" + std::to_string(note.hour) + ":" +
           std::to_string(note.minute) + " </time>\n<place> " + std::to_string(note.x) + ":" +
           std::to_string(note.y) + " </place>\n";
    if (note.flag >= 0)
      out += "<gflag> " + std::to_string(note.flag) + " </gflag>\n";
    out += "<text>\n";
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

}  // namespace world
