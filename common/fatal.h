// The two ways the program ends on an error it cannot survive.
#pragma once

#include <cstdint>

// Text mode, "FATAL ERROR (Corrupted Database)" and "File Error: code, message",
// the run's temporary files deleted, exit status -1. The heading is the same
// for every code.
[[noreturn]] void FatalError(std::int32_t code, const char* message);

// Text mode, "memory allocation error" and "Involving: what", exit status 1.
// The temporary files stay.
[[noreturn]] void OutOfMemory(const char* what);

// The temporary files of a run, in the current directory.
constexpr const char* kTempFileName = "$u7temp$.tmp";
constexpr const char* kDataTempFileName = "$u7data$.tmp";
