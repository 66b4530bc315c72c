// The video BIOS of the emulated SuperVGA card: interrupt 10h with the VESA
// BIOS Extension. The card it serves is described in machine/adapter.h.
//
// Functions served (registers as the BIOS takes them; buffers are real-mode
// addresses es:di in the first megabyte, see memory.h):
//   00h     set a standard mode: al = 3 or 13h (bit 7 keeps video memory)
//   02h     cursor position: bh page, dh row, dl column
//   06h     scroll up: al lines (0 blanks), bh attribute, ch/cl top-left and
//           dh/dl bottom-right row/column. A blank screen followed by the
//           cursor at row 0, column 0 of page 0 tells the host that the text
//           screen was cleared.
//   4F00h   controller information into the 512-byte block at es:di ("VBE2"
//           in its first bytes asks for the VBE 2.0 fields)
//   4F01h   mode information for mode cx into the 256-byte block at es:di
//   4F02h   set mode bx: bits 0-8 the mode, bit 14 the linear frame buffer,
//           bit 15 keeps video memory; modes 3 and 13h are served too
//   4F03h   bx = the current mode
//   4F05h   banked window: bh 0 sets window bl (0 only) to dx granules, bh 1
//           answers it in dx
//   4F07h   display start: bl 0 or 80h sets it to pixel cx of scan line dx,
//           bl 1 answers it in cx, dx
//   4F0Ah   protected-mode interface (bl 0): es:di its table, cx its size
// The answer is ax = 004Fh on success, 014Fh when the call failed and 034Fh
// when it is not valid in the current mode. A function the card's BIOS does
// not have leaves ax as it was (al is not 4Fh): without VBE, every 4Fxxh.
#pragma once

#include <cstdint>

struct VideoRegisters {
  std::uint16_t ax = 0, bx = 0, cx = 0, dx = 0, di = 0, es = 0;
};

// Interrupt 10h.
void VideoBiosInterrupt(VideoRegisters* registers);

// Calls the BIOS with ax, bx, cx, dx as given (es:di 0:0); answers the
// registers it leaves.
inline VideoRegisters CallVideoBios(std::uint16_t ax, std::uint16_t bx = 0, std::uint16_t cx = 0,
                                    std::uint16_t dx = 0) {
  VideoRegisters registers{ax, bx, cx, dx};
  VideoBiosInterrupt(&registers);
  return registers;
}

// Runs the BIOS's protected-mode code at this address, as a program calls into
// the interface that 4F0Ah hands out: the table's first entry (its offset added
// to the table's address) is SetWindow, with bx and dx as for 4F05h. The
// table's other entries (display start, palette) are not carried out by this
// card and answer ax = 014Fh, as does any other address.
void VbeProtectedModeCall(std::uint32_t address, VideoRegisters* registers);

// The answers in ax.
constexpr std::uint16_t kVbeSuccess = 0x004F;
constexpr std::uint16_t kVbeFailed = 0x014F;
constexpr std::uint16_t kVbeNotInThisMode = 0x034F;

// Mode attribute bits, as 4F01h reports them.
constexpr std::uint16_t kModeAttributeSupported = 0x01;
constexpr std::uint16_t kModeAttributeColour = 0x08;
constexpr std::uint16_t kModeAttributeGraphics = 0x10;
constexpr std::uint16_t kModeAttributeNotVga = 0x20;
constexpr std::uint16_t kModeAttributeNoBanked = 0x40;
constexpr std::uint16_t kModeAttributeLinear = 0x80;
