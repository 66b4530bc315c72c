// The I/O ports and the colour DAC behind them, as hosts and tests see them.
#pragma once

#include <cstdint>

#include "machine/boundary.h"

// The 256 colour registers, red, green and blue of register i at 3 x i,
// six bits each: what hosts show and tests inspect.
const std::uint8_t* DacRegisters();
// Loads registers first..first+count-1 from 6-bit triples (a BIOS or kit
// loading its default palette) without going through the ports.
void DacLoad(int first, int count, const std::uint8_t* rgb);

// Called with every PortWrite before the port takes the value, so that a test
// can record what the program sent. context is the pointer given with it.
using PortWriteHook = void (*)(std::uint16_t port, std::uint8_t value, void* context);
// Installs hook (null for none).
void SetPortWriteHook(PortWriteHook hook, void* context);

// Puts the DAC in its power-on state (every register black, indices 0) and
// removes the port-write hook.
void ResetPorts();
