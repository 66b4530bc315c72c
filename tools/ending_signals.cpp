/*
 * The handler only records the signal's number and raises a flag that the working code polls; the
 * report made afterwards turns that number into the exit status.
 */
#include "tools/ending_signals.h"

#include <csignal>
#include <cstdio>

namespace {

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// The signal that stopped the run, 0 while none has.
volatile std::sig_atomic_t ending_signal = 0;
std::atomic<bool> ending_signal_caught{false};

extern "C" void OnEndingSignal(int signal_number) {
  ending_signal = signal_number;
  ending_signal_caught = true;
  // Only this signal gets its default action back, so sending the same one again ends a run that
  // is slow to stop.
  std::signal(signal_number, SIG_DFL);
}

}  // namespace

void CatchEndingSignals() {
  for (int s : kEndingSignals)
    std::signal(s, OnEndingSignal);
}

void ReleaseEndingSignals() {
  for (int s : kEndingSignals)
    std::signal(s, SIG_DFL);
}

const std::atomic<bool>* EndingSignalFlag() {
  return &ending_signal_caught;
}

bool EndingSignalCaught() {
  return ending_signal_caught;
}

int ReportInterrupted(const char* command, const std::string& target) {
  if (target.empty())
    std::fprintf(stderr, "vantrel-tool %s: interrupted\n", command);
  else
    std::fprintf(stderr, "vantrel-tool %s: interrupted; %s is as it was\n", command,
                 target.c_str());
  // SIGINT is 2, so a run it interrupted ends with 130.
  return 128 + ending_signal;
}
