// The fault seam of the test builds of vantrel and vantrel-tool: linked into
// those programs only, never into the ones a user runs. Before main it takes a
// fault from the environment, so that a test can stop a child process
// part-way through a write or make one step of it fail:
//   VANTREL_FAULT_KILL_AT=N  the process kills itself with SIGKILL just before
//                            write step N would be carried out (nothing of step
//                            N happens; steps 1 to N - 1 have);
//   VANTREL_FAULT_FAIL_AT=N  step N fails as DosFailWriteStep(N) makes it.
// N counts from 1 at the program's start. Unset, empty or not a positive
// number: nothing is installed and the steps run as always.
#include <signal.h>
#include <unistd.h>

#include <cstdlib>

#include "machine/dosfs.h"

namespace {

// A positive number from the variable, or 0.
long StepFromEnvironment(const char* variable) {
  const char* text = std::getenv(variable);
  if (text == nullptr || *text == '\0')
    return 0;
  char* end = nullptr;
  const long n = std::strtol(text, &end, 10);
  return *end == '\0' && n > 0 ? n : 0;
}

long killing_step = 0;

bool KillAtNumberedStep(DosWriteStep, long number, void*) {
  if (number == killing_step) {
    // As a crash would: no buffer is flushed, no handler runs.
    ::kill(::getpid(), SIGKILL);
    for (;;)
      ::pause();
  }
  return false;
}

// The write-step record is constant-initialised, so it is in place before
// this runs.
struct FaultFromEnvironment {
  FaultFromEnvironment() {
    if ((killing_step = StepFromEnvironment("VANTREL_FAULT_KILL_AT")) > 0)
      DosSetWriteStepHook(KillAtNumberedStep, nullptr);
    else if (const long n = StepFromEnvironment("VANTREL_FAULT_FAIL_AT"))
      DosFailWriteStep(n);
  }
};
const FaultFromEnvironment fault_from_environment;

}  // namespace
