#include "platform/dosfs_faults.h"

#include "platform/dosfs_step.h"

namespace {

long step_count = 0;
DosWriteStepHook step_hook = nullptr;
void* step_context = nullptr;
long failing_step = 0;

bool FailNumberedStep(DosWriteStep, long number, void*) {
  return number == failing_step;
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

bool DosStepMayGoOn(DosWriteStep step) {
  ++step_count;
  return step_hook == nullptr || !step_hook(step, step_count, step_context);
}
