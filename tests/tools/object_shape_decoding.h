// Reading a shape record of the game's run-length layout (shapes 150 on),
// for checking what the writers make.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Turns a shape record back into pixels, so that a test can compare them with what went in.
// DecodeObjectShape checks the total length, takes the frame count from the first offset, then
// gives each frame its extents and a zeroed pixel buffer that the spans are painted into. It stops
// at the first fault and returns its text. Frames are appended as they are finished, so after a
// fault the vector still holds the earlier ones, and it is not cleared on entry.
struct DecodedFrame {
  int width_px = 0, height_px = 0, hot_x = 0, hot_y = 0;
  std::vector<std::uint8_t> pixels;  // 0 where no span lies
};

// Decodes every frame of record; answers "" or what is wrong with it.
inline std::string DecodeObjectShape(const std::string& record, std::vector<DecodedFrame>* frames) {
  auto u8 = [&](std::size_t at) { return static_cast<std::uint8_t>(record[at]); };
  auto u16 = [&](std::size_t at) { return static_cast<std::uint32_t>(u8(at) | u8(at + 1) << 8); };
  auto u32 = [&](std::size_t at) { return u16(at) | u16(at + 2) << 16; };
  if (record.size() < 8)
    return "too short";
  if (u32(0) != record.size())
    return "total length " + std::to_string(u32(0));
  const std::uint32_t first = u32(4);
  if (first < 8 || (first - 4) % 4 != 0 || first > record.size())
    return "bad offset table";
  // The offset table runs from byte 4 up to the first frame, so the first offset gives the count:
  // 8 means one frame, 16 means three.
  const std::size_t count = (first - 4) / 4;
  for (std::size_t f = 0; f < count; ++f) {
    const std::size_t start = u32(4 + 4 * f);
    const std::size_t end = f + 1 < count ? u32(8 + 4 * f) : record.size();
    const std::string name = "frame " + std::to_string(f) + ": ";
    // Ten bytes are the least a frame can take: four extents of two bytes each and the zero word
    // that ends its spans.
    if (start + 10 > end || end > record.size())
      return name + "out of place";
    DecodedFrame frame;
    const int right = static_cast<int>(u16(start)), left = static_cast<int>(u16(start + 2));
    const int above = static_cast<int>(u16(start + 4)), below = static_cast<int>(u16(start + 6));
    frame.width_px = left + right + 1;
    frame.height_px = above + below + 1;
    frame.hot_x = left;
    frame.hot_y = above;
    frame.pixels.assign(static_cast<std::size_t>(frame.width_px) * frame.height_px, 0);
    std::size_t at = start + 8;
    for (;;) {
      if (at + 2 > end)
        return name + "no end of spans";
      const std::uint32_t header = u16(at);
      at += 2;
      if (header == 0)
        break;
      if (at + 4 > end)
        return name + "span cut short";
      const int length = static_cast<int>(header >> 1);
      const int x = frame.hot_x + static_cast<std::int16_t>(u16(at));
      const int y = frame.hot_y + static_cast<std::int16_t>(u16(at + 2));
      at += 4;
      // Tested before out is formed, which keeps the writes of both span kinds inside one row.
      if (y < 0 || y >= frame.height_px || x < 0 || x + length > frame.width_px) {
        return name + "span outside the frame";
      }
      std::uint8_t* out = &frame.pixels[static_cast<std::size_t>(y) * frame.width_px + x];
      if ((header & 1) == 0) {
        if (at + length > end)
          return name + "raw span cut short";
        for (int i = 0; i < length; ++i)
          out[i] = u8(at + i);
        at += length;
        continue;
      }
      for (int done = 0; done < length;) {
        if (at >= end)
          return name + "runs cut short";
        // The low bit picks the kind: 0x07 repeats the next byte three times, 0x06 copies the next
        // three bytes.
        const int run = u8(at) >> 1;
        const bool repeat = u8(at) & 1;
        ++at;
        if (run == 0 || done + run > length)
          return name + "bad run";
        if (at + (repeat ? 1 : run) > end)
          return name + "run cut short";
        for (int i = 0; i < run; ++i)
          out[done + i] = repeat ? u8(at) : u8(at + i);
        at += repeat ? 1 : run;
        done += run;
      }
    }
    if (at != end)
      return name + "bytes after the spans";
    frames->push_back(frame);
  }
  return "";
}
