/*
 * Numbers the file system's write-side steps and asks a single hook whether each one should fail.
 * DosStepMayGoOn counts and asks; the other functions choose the hook or clear it. Installing a
 * hook replaces the one before, so failing a step and killing the process at a step are never both
 * armed.
 */
#include "platform/dosfs_faults.h"

#include <signal.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/dosfs_step.h"

namespace {

long step_count = 0;
DosWriteStepHook step_hook = nullptr;
void* step_context = nullptr;
long failing_step = 0;

bool FailNumberedStep(DosWriteStep, long number, void*) {
  return number == failing_step;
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

// A positive number from the variable, or 0.
long StepFromEnvironment(const char* variable) {
  const char* text = std::getenv(variable);
  if (text == nullptr || *text == '\0')
    return 0;
  char* end = nullptr;
  const long n = std::strtol(text, &end, 10);
  // Text left over after the digits voids the whole value: "12" gives 12, while "12x" and "-3"
  // give 0.
  return *end == '\0' && n > 0 ? n : 0;
}

}  // namespace

void DosResetWriteSteps() {
  step_count = 0;
  step_hook = nullptr;
  step_context = nullptr;
  failing_step = 0;
}

void DosSetWriteStepHook(DosWriteStepHook hook, void* context) {
  step_hook = hook;
  step_context = context;
}

void DosFailWriteStep(long n) {
  failing_step = n;
  DosSetWriteStepHook(FailNumberedStep, nullptr);
}

long DosWriteStepCount() {
  return step_count;
}

void DosTakeFaultFromEnvironment() {
  // The kill variable wins: the other is read only when this one gives 0.
  if (const long n = StepFromEnvironment("VANTREL_FAULT_KILL_AT")) {
    killing_step = n;
    DosSetWriteStepHook(KillAtNumberedStep, nullptr);
  } else if (const long m = StepFromEnvironment("VANTREL_FAULT_FAIL_AT")) {
    DosFailWriteStep(m);
  }
}

bool DosStepMayGoOn(DosWriteStep step) {
  ++step_count;
  return step_hook == nullptr || !step_hook(step, step_count, step_context);
}
