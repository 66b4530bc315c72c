// What every fuzz target shares: a private working directory, the system run
// as a program would run it, and a reader of the fuzzer's bytes.
//
// The readers work on the current directory (their temporary files go there),
// so each target runs inside a directory of its own under the system's
// temporary folder, emptied before every input and removed when the process
// ends. A FatalError or another end of the program is an answer of the system,
// not a finding: RunSystem turns it into the exit status, and ResetSystemState
// puts every program-wide record back to its start values afterwards.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "hosts/headless_host.h"

// Makes a private directory the current one (once per process) and empties it.
void EnterFuzzDirectory();

// Runs step under the headless host; the status the program ended with, or -2
// when step returned. The host's output is in FuzzHost().
int RunSystem(const std::function<void()>& step);
HeadlessHost& FuzzHost();
constexpr int kReturned = -2;

// Releases and resets the viewer's, database's and drawing state.
void ResetSystemState();

// Writes bytes to a host file in the current directory.
void WriteFuzzFile(const std::string& name, const std::string& bytes);
std::string ReadFuzzFile(const std::string& name);  // "" when missing

// Ends the process with a message: the target found a fault.
[[noreturn]] void FuzzFault(const std::string& what);
#define FUZZ_CHECK(condition, what)                                  \
  do {                                                               \
    if (!(condition))                                                \
      FuzzFault(std::string(#condition) + ": " + std::string(what)); \
  } while (false)

// The fuzzer's bytes taken from the front; past the end every read gives 0.
class FuzzBytes {
 public:
  FuzzBytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  std::uint8_t Byte();
  std::uint16_t U16();
  // The next n bytes (fewer at the end).
  std::string Take(std::size_t n);
  std::string Rest();
  std::size_t left() const { return size_ - position_; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t position_ = 0;
};
