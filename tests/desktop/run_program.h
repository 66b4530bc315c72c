// Runs a built program as a person would from a shell: standard input from a
// pipe written step by step, standard output and error captured.
#pragma once

#include <sys/types.h>
#include <string>
#include <vector>

struct ProgramResult {
  int status = -1;  // exit status, or 128 + signal
  bool timed_out = false;
  std::string out, err;
};

class RunningProgram {
 public:
  // environment: "NAME=VALUE" to set, "NAME" alone to remove.
  RunningProgram(const std::vector<std::string>& argv, const std::vector<std::string>& environment);
  ~RunningProgram();
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;

  void Write(const std::string& bytes);
  void CloseInput();
  // Waits for the end (closing the input first), killing the program after timeout_ms.
  ProgramResult Wait(int timeout_ms);

 private:
  pid_t pid_ = -1;
  int input_fd_ = -1;
  std::string out_path_, err_path_;
};

struct InputStep {
  std::string bytes;
  int pause_ms = 0;  // after the bytes
};
ProgramResult RunProgram(const std::vector<std::string>& argv,
                         const std::vector<std::string>& environment,
                         const std::vector<InputStep>& input, int timeout_ms = 20000);

// The path of a built program, from VANTREL_BUILD_DIR.
std::string BuiltProgram(const std::string& relative_path);
