// The display kit: VESA VBE 2.0 SuperVGA support over the video BIOS.
//
// It speaks to the BIOS through interrupt 10h with a block of conventional
// memory for the information blocks, reads what the BIOS returns byte by byte,
// maps linear frame buffers into the program's memory, and builds a virtual
// linear frame buffer where a mode has only the banked window.
#pragma once

#include <cstdint>

#include "video/display.h"

// Function 4F00h: the VBE version (0 when no VBE BIOS answers, or the block
// does not come back signed "VESA"). Fills info: the version, OEM string (cut
// to 79 characters), capabilities, memory, the graphics modes of 100h and up
// that GetModeInfo accepts (the first 69) and the first linear base. From
// version 2.0 on it also makes the protected-mode interface ready.
std::int32_t DetectVbe(VbeInfo* info);

// Function 4F01h: false when the BIOS does not answer 004Fh or the mode is not
// supported by the hardware (attribute bit 0 clear).
bool GetModeInfo(int mode, ModeInfo* info);

// Sets a mode through 4F02h with the request unchanged (bit 14: the linear
// frame buffer). False, with the display unchanged, for a negative request or
// when the BIOS refuses. After success: max_x and max_y of the viewer, the
// frame buffer of DisplayState (the mapped linear one with bit 14; otherwise,
// above 4 bits per pixel, a virtual linear one when the protected-mode
// interface is ready; else the 64 KB banked window), and the default palette
// in 8-bit modes. A linear frame buffer that cannot be mapped returns to text
// mode and ends the program with status 1.
bool SetVideoMode(std::int32_t request);

// Function 4F07h: the first pixel x of scan line y is shown at the top left;
// with wait, at the next vertical retrace. True when the BIOS answers 004Fh.
bool SetDisplayStart(int x, int y, bool wait);

// Releases a virtual linear frame buffer and sets 80 x 25 colour text mode
// (through 4F02h on a VBE 2.0 BIOS, else the BIOS's plain mode set).
void RestoreTextMode();

// Makes what was written through a virtual linear frame buffer visible by
// copying it through the banked window; nothing for any other frame buffer.
void FlushFrameBuffer();

// The kit's default palette for 8-bit modes: the VGA colours, with entries
// 248 to 255 repeating the bright colours 8 to 15.
void DefaultKitPalette(std::uint8_t rgb[768]);

// Back to the start, for tests: frees the kit's conventional memory.
void ResetDisplayKit();
