// I/O ports of the emulated PC. The VGA colour DAC is behind them:
//   3C8h write index: sets the register that the next data bytes go to;
//   3C7h read index:  sets the register that the next reads come from;
//   3C9h data:        red, green, blue, six bits each; after every third byte
//                     the index moves on to the next register (255 wraps to 0).
// Other ports read 0xFF and ignore writes.
#pragma once

#include <cstdint>

void PortWrite(std::uint16_t port, std::uint8_t value);
std::uint8_t PortRead(std::uint16_t port);
