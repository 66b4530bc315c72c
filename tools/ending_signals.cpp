#include "tools/ending_signals.h"

#include <csignal>

namespace {

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

}  // namespace

void CatchEndingSignals(void (*handler)(int)) {
  for (int s : kEndingSignals)
    std::signal(s, handler);
}

void ReleaseEndingSignals() {
  for (int s : kEndingSignals)
    std::signal(s, SIG_DFL);
}
