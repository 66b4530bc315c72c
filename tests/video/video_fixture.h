// Cards and start-up for the display tests.
#pragma once

#include <string>

#include "machine/adapter.h"

// Every program-wide record of the viewer, the display layer, memory, the DAC
// and the adapter back to power-on, with this card installed.
void PowerOn(const VbeCard& card);

// A small VBE 2.0 card whose list has every kind of entry the menu must sort:
//   0x13 (below 100h), 0x101 640x480 banked+linear with one page, 0x110
//   (15-bit), 0x108 (text), 0x120 800x600 linear only with 12 pages, 0x121
//   1024x768 banked only and not VGA-compatible, 0x122 (its information
//   fails), 0x123 (attribute bit 0 clear). 2 MB at 0xF8000000, no wide DAC.
VbeCard MenuCard();

// A VBE 2.0 card with count 8-bit linear modes 0x140 + i of (320 + 8 i) x 200.
VbeCard ManyModesCard(int count);

// The title banner as the build prints it.
std::string Banner();

// The advice text shown without VBE 2.0, as the build prints it.
std::string AdviceText();

// Lines of the information block for MenuCard with the given CRTC answer.
std::string MenuCardInformation(bool extended_crtc);
