// The file system as tools and tests reach it: the host path of a DOS name,
// and the write-side steps, counted, so that a test can make any one of them
// fail (or stop the process there) and look at what is left.
//
// Each call that changes what is on disk is one step: DosOpen in a mode that
// writes, DosWrite, DosFlushToDisk, DosRename and DosDelete. Steps are counted
// from 1 after ResetDosWriteSteps. Before a step is carried out the installed
// hook, if any, is called with the step's kind and number; when it answers true
// the step fails as the file system would fail it (null or false, with nothing
// changed on disk). A hook may also end the process itself. Reading is never a
// step. Not thread-safe: the system has one thread.
#pragma once

#include <string>

#include "machine/boundary.h"

// The host path that a DOS name stands for: existing components in the case
// they have on disk, the rest as given.
std::string DosHostPath(const char* name);

// Makes the host folder the current directory, in which relative DOS names
// are then found; false when it cannot be entered. The file system remembers
// what names resolved to, so a program that changes directory while it uses
// DOS names does it here: after a plain chdir, relative names read again may
// still be found in the old directory until a name is resolved afresh.
bool DosChangeDirectory(const std::string& folder);

// Where the run's own files stand when the current directory is not theirs
// (a viewer installed and started elsewhere). A name of one component that
// equals name without regard to case stands for host_path, whatever the
// current directory holds.
void DosMapFile(const std::string& name, const std::string& host_path);
// A relative name whose first component equals folder_name without regard to
// case, and which the current directory does not hold, is found in
// host_folder instead (the rest of its components matched there as ever).
void DosMapFolder(const std::string& folder_name, const std::string& host_folder);
// Forgets every file and folder mapped.
void DosClearMaps();

enum class DosWriteStep { kOpenForWriting, kWrite, kFlushToDisk, kRename, kDelete };

// Answers true to make the step fail. context is the pointer given with it.
using DosWriteStepHook = bool (*)(DosWriteStep step, long number, void* context);

// Sets the count to 0 and removes any hook.
void ResetDosWriteSteps();

// Installs hook (null for none) without touching the count.
void DosSetWriteStepHook(DosWriteStepHook hook, void* context);

// Makes step number n (counted from the last reset) fail, and no other; n <= 0
// fails none. Replaces any hook.
void DosFailWriteStep(long n);

// Steps taken since the last reset, failed ones included.
long DosWriteStepCount();
