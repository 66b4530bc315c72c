/*
 * Numbers each write-side step and lets one installed hook veto it; DosStepMayGoOn does both,
 * using state that the other functions set or read.
 */
#include "machine/dosfs.h"
#include "machine/dosfs_step.h"

namespace {

struct WriteSteps {
  long count = 0;
  DosWriteStepHook hook = nullptr;
  void* context = nullptr;
  long failing_step = 0;  // for DosFailWriteStep's hook
};

WriteSteps steps;

bool FailNumberedStep(DosWriteStep, long number, void*) {
  return number == steps.failing_step;
}

}  // namespace

void ResetDosWriteSteps() {
  steps = WriteSteps{};
}

void DosSetWriteStepHook(DosWriteStepHook hook, void* context) {
  steps.hook = hook;
  steps.context = context;
}

void DosFailWriteStep(long n) {
  steps.failing_step = n;
  DosSetWriteStepHook(FailNumberedStep, nullptr);
}

long DosWriteStepCount() {
  return steps.count;
}

bool DosStepMayGoOn(DosWriteStep step) {
  // Counted before the hook is asked, so the first step is number 1 and a vetoed step still uses
  // its number.
  ++steps.count;
  return steps.hook == nullptr || !steps.hook(step, steps.count, steps.context);
}
