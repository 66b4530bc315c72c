/*
 * Emulates the colour DAC's ports as a small state machine over 768 register bytes. Writing an
 * index port picks a register and starts again at red; three data bytes then pass through its
 * components before the index moves on by itself. Reads and writes keep separate positions, so
 * neither disturbs the other.
 */
#include "platform/ports.h"

#include <cstring>

#include "machine/ports.h"

namespace {

struct Dac {
  std::uint8_t registers[768] = {};
  std::uint8_t write_index = 0;
  std::uint8_t read_index = 0;
  int write_component = 0;  // 0 red, 1 green, 2 blue: the next data byte
  int read_component = 0;
};

struct Ports {
  Dac dac;
  PortWriteHook write_hook = nullptr;
  void* write_hook_context = nullptr;
};

Ports ports;

constexpr std::uint16_t kDacReadIndexPort = 0x3C7;
constexpr std::uint16_t kDacWriteIndexPort = 0x3C8;
constexpr std::uint16_t kDacDataPort = 0x3C9;

}  // namespace

void PortWrite(std::uint16_t port, std::uint8_t value) {
  if (ports.write_hook != nullptr)
    ports.write_hook(port, value, ports.write_hook_context);
  switch (port) {
    case kDacWriteIndexPort:
      ports.dac.write_index = value;
      ports.dac.write_component = 0;
      break;
    case kDacReadIndexPort:
      ports.dac.read_index = value;
      ports.dac.read_component = 0;
      break;
    case kDacDataPort:
      // The DAC keeps six bits of each component.
      ports.dac.registers[3 * ports.dac.write_index + ports.dac.write_component] = value & 0x3F;
      // Index 255 followed by four data bytes fills offsets 765 to 767 and then offset 0.
      if (++ports.dac.write_component == 3) {
        ports.dac.write_component = 0;
        ++ports.dac.write_index;  // wraps from 255 to 0 as the hardware does
      }
      break;
    default:
      break;
  }
}

std::uint8_t PortRead(std::uint16_t port) {
  switch (port) {
    case kDacWriteIndexPort:
      return ports.dac.write_index;
    case kDacDataPort: {
      const std::uint8_t value =
          ports.dac.registers[3 * ports.dac.read_index + ports.dac.read_component];
      if (++ports.dac.read_component == 3) {
        ports.dac.read_component = 0;
        ++ports.dac.read_index;
      }
      return value;
    }
    // Ports without a case read as all ones, the read-index port 0x3C7 among them.
    default:
      return 0xFF;
  }
}

const std::uint8_t* DacRegisters() {
  return ports.dac.registers;
}

// Leaves the port indices and components alone, so a load between two data bytes does not shift
// the program's sequence. Register numbers wrap: first 254 with count 3 fills 254, 255 and 0.
void DacLoad(int first, int count, const std::uint8_t* rgb) {
  for (int i = 0; i < count; ++i) {
    const int index = (first + i) & 0xFF;
    for (int c = 0; c < 3; ++c) {
      ports.dac.registers[3 * index + c] = rgb[3 * i + c] & 0x3F;
    }
  }
}

void SetPortWriteHook(PortWriteHook hook, void* context) {
  ports.write_hook = hook;
  ports.write_hook_context = context;
}

void ResetPorts() {
  ports = Ports{};
}
