/*
 * Plays scripted lines, keys and pauses to the console calls through an installed host, and checks
 * what the calls return, print and exit with.
 */
#include "hosts/headless_host.h"

#include <gtest/gtest.h>

#include "machine/host.h"
#include "platform/console.h"
#include "platform/exit.h"

namespace {

TEST(HeadlessHost, RecordsOutputAndTheExitStatus) {
  HeadlessHost host;
  const int status = RunHeadless(host, []() -> int {
    ConsolePrint("Color %03hi", static_cast<short>(7));
    ConsolePuts("!");
    ExitProgram(-1);
  });
  EXPECT_EQ(status, -1);
  EXPECT_EQ(host.output(), "Color 007!\n");
}

TEST(HeadlessHost, LinesAreCutToTheBufferAndTheirLengthTold) {
  HeadlessHost host;
  host.AddLine("C:\\ULTIMA7");
  host.AddLine("");
  InstallHost(&host);
  char buffer[4];
  // The buffer takes three characters and a null, but the full length 10 is returned; -1 tells the
  // end of input from the 0 of an empty line.
  EXPECT_EQ(ConsoleReadLine(buffer, sizeof buffer), 10);
  EXPECT_STREQ(buffer, "C:\\");
  EXPECT_EQ(ConsoleReadLine(buffer, sizeof buffer), 0);
  EXPECT_STREQ(buffer, "");
  EXPECT_EQ(ConsoleReadLine(buffer, sizeof buffer), -1);
}

TEST(HeadlessHost, PausesHoldKeysBackAndTheEndOfTheScriptIsEsc) {
  HeadlessHost host;
  host.AddKey('8');
  host.AddPause(2);
  host.AddExtendedKey(72);
  InstallHost(&host);
  EXPECT_TRUE(ConsoleKeyWaiting());
  EXPECT_EQ(ConsoleReadKey(), '8');
  // The two failed polls use up the pause of 2.
  EXPECT_FALSE(ConsoleKeyWaiting());
  EXPECT_FALSE(ConsoleKeyWaiting());
  EXPECT_TRUE(ConsoleKeyWaiting());
  EXPECT_EQ(ConsoleReadKey(), 0);
  EXPECT_EQ(ConsoleReadKey(), 72);
  EXPECT_TRUE(ConsoleKeyWaiting());
  EXPECT_EQ(ConsoleReadKey(), 27);
}

}  // namespace
