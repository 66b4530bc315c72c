/*
 * Drives the DAC through its index and data ports and checks the registers and the index that a
 * run of bytes leaves.
 */
#include "machine/ports.h"
#include "platform/ports.h"

#include <gtest/gtest.h>

namespace {

TEST(Dac, WriteIndexAdvancesAfterEveryThirdDataByteAndKeepsSixBits) {
  ResetPorts();
  PortWrite(0x3C8, 254);
  const std::uint8_t bytes[] = {1, 2, 3, 4, 5, 0xFF, 7, 8, 9};
  for (std::uint8_t b : bytes)
    PortWrite(0x3C9, b);
  const std::uint8_t* dac = DacRegisters();
  // Nine bytes from index 254 fill entries 254, 255 and 0, three each, which leaves the write
  // index at 1.
  EXPECT_EQ(dac[3 * 254 + 0], 1);
  EXPECT_EQ(dac[3 * 254 + 2], 3);
  EXPECT_EQ(dac[3 * 255 + 1], 5);
  EXPECT_EQ(dac[3 * 255 + 2], 0x3F) << "the DAC keeps six bits";
  EXPECT_EQ(dac[0], 7) << "the index wraps from 255 to 0";
  EXPECT_EQ(dac[2], 9);
  EXPECT_EQ(PortRead(0x3C8), 1);
}

TEST(Dac, ReadIndexReadsBackTriples) {
  ResetPorts();
  const std::uint8_t rgb[] = {10, 20, 30, 40, 50, 60};
  DacLoad(7, 2, rgb);
  PortWrite(0x3C7, 7);
  for (std::uint8_t expected : rgb)
    EXPECT_EQ(PortRead(0x3C9), expected);
  EXPECT_EQ(PortRead(0x60), 0xFF);
}

}  // namespace
