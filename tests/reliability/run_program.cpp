/*
 * Runs a program with its standard streams on anonymous temporary files, waits for it to end, then
 * reads back what it wrote. Because these are files and not pipes, the child can write much output
 * while the parent only waits, and neither blocks the other. Parent and child share each file's
 * position, so the input is rewound before the start and the outputs before they are read.
 */
#include "tests/reliability/run_program.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

extern char** environ;

namespace {

std::string ReadAll(std::FILE* file) {
  std::string text;
  std::rewind(file);
  char block[4096];
  std::size_t got;
  while ((got = std::fread(block, 1, sizeof block, file)) > 0)
    text.append(block, got);
  return text;
}

}  // namespace

ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const std::string& input, const std::vector<std::string>& environment) {
  ProgramRun run;
  std::FILE* in = std::tmpfile();
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  if (in == nullptr || out == nullptr || err == nullptr)
    return run;
  std::fwrite(input.data(), 1, input.size(), in);
  // The child reads the descriptor, not this stream's buffer, so the text must be in the file
  // before the fork.
  std::fflush(in);
  std::rewind(in);

  std::vector<std::string> words = {program};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& w : words)
    argv.push_back(w.data());
  argv.push_back(nullptr);
  std::vector<std::string> settings = environment;
  std::vector<char*> envp;
  for (std::string& s : settings)
    envp.push_back(s.data());
  // Inherited variables come after the caller's, so a lookup that takes the first match finds the
  // caller's value.
  for (char** e = environ; *e != nullptr; ++e)
    envp.push_back(*e);
  envp.push_back(nullptr);

  std::fflush(nullptr);
  const pid_t child = ::fork();
  // If execve fails, the child ends with 127, which the caller sees as an ordinary exit with that
  // status.
  if (child == 0) {
    ::dup2(::fileno(in), 0);
    ::dup2(::fileno(out), 1);
    ::dup2(::fileno(err), 2);
    ::execve(program.c_str(), argv.data(), envp.data());
    ::_exit(127);
  }
  int wait_status = 0;
  if (child > 0 && ::waitpid(child, &wait_status, 0) == child) {
    run.exited = WIFEXITED(wait_status);
    run.status = run.exited ? WEXITSTATUS(wait_status) : -1;
    run.killed = WIFSIGNALED(wait_status);
    run.signal_number = run.killed ? WTERMSIG(wait_status) : 0;
  }
  run.out = ReadAll(out);
  run.err = ReadAll(err);
  std::fclose(in);
  std::fclose(out);
  std::fclose(err);
  return run;
}

std::string BuiltProgram(const std::string& relative) {
  const char* build = std::getenv("VANTREL_BUILD_DIR");
  return build == nullptr ? "" : std::string(build) + "/" + relative;
}
