// The write-side steps of the file system, counted, so that a test can make
// any one of them fail (or stop the process there) and look at what is left.
//
// Each call that changes what is on disk is one step: DosOpen in a mode that
// writes, DosWrite, DosFlushToDisk, DosRename and DosDelete. Steps are counted
// from 1 after DosResetWriteSteps. Before a step is carried out the installed
// hook, if any, is called with the step's kind and number; when it answers true
// the step fails as the file system would fail it (null or false, with nothing
// changed on disk). A hook may also end the process itself. Reading is never a
// step. Not thread-safe: the system has one thread.
#pragma once

enum class DosWriteStep { kOpenForWriting, kWrite, kFlushToDisk, kRename, kDelete };

// Answers true to make the step fail. context is the pointer given with it.
using DosWriteStepHook = bool (*)(DosWriteStep step, long number, void* context);

// Sets the count to 0 and removes any hook.
void DosResetWriteSteps();

// Installs hook (null for none) without touching the count.
void DosSetWriteStepHook(DosWriteStepHook hook, void* context);

// Makes step number n (counted from the last reset) fail, and no other; n <= 0
// fails none. Replaces any hook.
void DosFailWriteStep(long n);

// Steps taken since the last reset, failed ones included.
long DosWriteStepCount();

// For the built programs, which call it once at their start: takes a fault
// from the environment, so that a test can stop a child process part-way
// through a write.
//   VANTREL_FAULT_KILL_AT=N  the process kills itself with SIGKILL just before
//                            write step N would be carried out (nothing of step
//                            N happens; steps 1 to N - 1 have);
//   VANTREL_FAULT_FAIL_AT=N  step N fails as DosFailWriteStep(N) makes it.
// N counts from 1 at the program's start. Unset, empty or not a positive
// number: nothing is installed and the steps run as always.
void DosTakeFaultFromEnvironment();
