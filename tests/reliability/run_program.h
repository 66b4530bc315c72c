// Runs a built program in a child process as a user would: arguments, standard
// input from a text, standard output and error captured (in anonymous files,
// so nothing is left in the current directory), extra environment variables.
#pragma once

#include <string>
#include <vector>

struct ProgramRun {
  bool exited = false;  // ended by itself, with status
  int status = -1;
  bool killed = false;  // ended by a signal, signal_number
  int signal_number = 0;
  std::string out;
  std::string err;
};

ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const std::string& input = "",
                      const std::vector<std::string>& environment = {});

// $VANTREL_BUILD_DIR/relative, or "" when the variable is not set.
std::string BuiltProgram(const std::string& relative);
