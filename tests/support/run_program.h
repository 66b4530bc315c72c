// Runs a built program in a child process as a person would from a shell, but
// without one: the argument vector as given, standard input from a text or
// typed step by step with pauses, environment variables set or removed,
// standard output and error captured (in anonymous files, so nothing is left
// in the current directory), and a timeout after which the program is killed.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

struct ProgramRun {
  bool exited = false;     // ended by itself, with status
  int status = -1;         // its exit status, or 128 + the signal that ended it
  int signal_number = 0;   // the signal that ended it; 0 when it exited
  bool timed_out = false;  // killed for running past its time
  long max_memory_kb = 0;  // the most memory it held at once (peak resident size), as
                           // last seen; looked at every 10 ms while it ran, pauses
                           // between typed input included
  std::string out;
  std::string err;
};

// How long a run may take before it is killed, unless told otherwise: a
// bound on a program that hangs, well above the slowest run that does not
// (a whole drawn web map in the sanitized build on two busy cores, 20 s and
// more).
constexpr int kProgramTimeoutMs = 90000;

class RunningProgram {
 public:
  // Starts argv[0] (a path: no search, no shell). environment: "NAME=VALUE"
  // sets a variable, "NAME" alone removes it; the rest is inherited. With
  // whole_input, standard input is a file holding it (as with "< file"), all
  // there from the start; without, it is a pipe that Write feeds.
  RunningProgram(const std::vector<std::string>& argv,
                 const std::vector<std::string>& environment = {},
                 const std::optional<std::string>& whole_input = std::nullopt);
  ~RunningProgram();  // kills the program if it still runs
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;

  pid_t pid() const { return pid_; }
  void Write(const std::string& bytes);
  void CloseInput();
  // Sends the program a signal (while it runs; Wait then tells how it ended).
  void Signal(int signal_number);
  // Lets pause_ms pass, looking at the program's memory meanwhile.
  void Watch(int pause_ms);
  // Waits for the end (closing the input first), killing the program once
  // timeout_ms have passed.
  ProgramRun Wait(int timeout_ms = kProgramTimeoutMs);

 private:
  pid_t pid_ = -1;
  int input_fd_ = -1;
  int out_fd_ = -1;
  int err_fd_ = -1;
  std::string program_name_;
  long max_memory_kb_ = 0;
};

// Runs argv with the whole of input on its standard input.
ProgramRun RunProgram(const std::vector<std::string>& argv, const std::string& input = "",
                      const std::vector<std::string>& environment = {},
                      int timeout_ms = kProgramTimeoutMs);

struct InputStep {
  std::string bytes;
  int pause_ms = 0;  // after the bytes
};
// Runs argv typing the steps into a pipe, each followed by its pause; the
// input ends after the last.
ProgramRun RunProgram(const std::vector<std::string>& argv, const std::vector<InputStep>& steps,
                      const std::vector<std::string>& environment = {},
                      int timeout_ms = kProgramTimeoutMs);

// "$VANTREL_BUILD_DIR/relative", or "" when the variable is not set.
std::string BuiltProgram(const std::string& relative);

// The two programs as a user runs them, or their test builds, which alone act
// on the fault variables (tests/programs/fault_seam.cpp).
enum class Build { kShipped, kWithFaultSeam };
std::string ViewerProgram(Build build = Build::kShipped);
std::string ToolProgram(Build build = Build::kShipped);
// Whether path names a program that can be run: a build without the desktop
// host has no viewer, and its tests skip.
bool IsBuilt(const std::string& path);

// Runs vantrel-tool as a user runs it, with the words of a command line or
// the arguments as given, in the current directory (its output is captured
// outside it). Without VANTREL_BUILD_DIR the run fails at once, saying so.
ProgramRun RunVantrelTool(const std::string& command_line);
ProgramRun RunVantrelTool(const std::vector<std::string>& arguments);

// The words of a command line split at spaces (no quoting): for tables of
// arguments written as one text.
std::vector<std::string> Words(const std::string& line);
