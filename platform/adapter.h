// The display adapter as the runtime library reaches it. The video BIOS
// (interrupt 10h with the VBE functions) is in vbe_bios.h, video memory in
// memory.h, the colour DAC behind the ports in ports.h.
#pragma once

// The runtime's routine for standard video modes (_setvideomode), through the
// BIOS's plain mode set: 3 is 80 x 25 colour text, 19 is 320 x 200 with 256
// colours (BIOS mode 13h), which loads the standard VGA palette and shows the
// 64,000-byte window at 0xA0000. Other values are ignored.
void SetAdapterMode(int mode);

// Video memory holds a finished picture. A real card shows what is written as
// it is written; the emulated one shows it (or records it) when told here.
void AdapterPresent();
