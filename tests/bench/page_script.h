// A benchmark's script of the page run in headless Chromium: node runs
// tests/bench/SCRIPT with the browser tests' modules and Debian's Chromium,
// and the script prints its figures on standard output.
#pragma once

#include <benchmark/benchmark.h>
#include <stdio.h>

#include <sstream>
#include <string>

// What the script printed, run with arguments (already quoted); false when
// it could not run, failed or printed nothing.
inline bool RunPageScript(const std::string& script, const std::string& arguments,
                          std::string* output) {
  const std::string command = "node '" VANTREL_SOURCE_DIR "/tests/bench/" + script + "' '" +
                              std::string(VANTREL_BUILD_DIR) +
                              "/tests/browser/node_modules' /usr/bin/chromium " + arguments;
  output->clear();
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr)
    return false;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr)
    *output += buffer;
  return ::pclose(pipe) == 0 && !output->empty();
}

// Figures printed as "name value" lines, each a counter of state.
inline void CountFigures(const std::string& output, benchmark::State* state) {
  std::istringstream figures(output);
  std::string name;
  double value = 0;
  while (figures >> name >> value)
    state->counters[name] = value;
}
