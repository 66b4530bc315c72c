/*
 * Runs a child process with its standard input on a pipe and its output and errors in temporary
 * files, then reports how it ended. Files take the output, so a child that prints a lot cannot
 * block on a full pipe while the test is still feeding it. The constructor forks and hands over
 * the descriptors, Write and CloseInput work the pipe, and Wait reaps the child before reading the
 * files back. The destructor kills a child nobody waited for and deletes the files. A pid_ of -1
 * means already reaped, and an input_fd_ of -1 means the pipe is closed.
 */
#include "tests/desktop/run_program.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "tests/support/temp_dir.h"

namespace {

std::string ReadText(const std::string& path) {
  return ReadFileBytes(path);
}

}  // namespace

RunningProgram::RunningProgram(const std::vector<std::string>& argv,
                               const std::vector<std::string>& environment) {
  // A child that ends without reading its input would otherwise kill the test process at the next
  // write; with the signal ignored, write returns an error instead.
  signal(SIGPIPE, SIG_IGN);
  char pattern[] = "/tmp/vantrel-run-XXXXXX";
  const int out_fd = mkstemp(pattern);
  out_path_ = pattern;
  char pattern_err[] = "/tmp/vantrel-run-XXXXXX";
  const int err_fd = mkstemp(pattern_err);
  err_path_ = pattern_err;
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0)
    std::abort();
  pid_ = fork();
  if (pid_ == 0) {
    dup2(pipe_fds[0], 0);
    dup2(out_fd, 1);
    dup2(err_fd, 2);
    close(pipe_fds[0]);
    // The child's copy of the write end must go, or the child would keep its own input open and
    // never see end of file.
    close(pipe_fds[1]);
    for (const std::string& setting : environment) {
      const std::size_t equals = setting.find('=');
      if (equals == std::string::npos) {
        unsetenv(setting.c_str());
      } else {
        setenv(setting.substr(0, equals).c_str(), setting.substr(equals + 1).c_str(), 1);
      }
    }
    std::vector<char*> args;
    for (const std::string& arg : argv)
      args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    // Reached only when execv fails. _exit skips the exit handlers and stdio buffers copied from
    // the parent.
    _exit(127);
  }
  close(pipe_fds[0]);
  close(out_fd);
  close(err_fd);
  input_fd_ = pipe_fds[1];
}

RunningProgram::~RunningProgram() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  CloseInput();
  unlink(out_path_.c_str());
  unlink(err_path_.c_str());
}

void RunningProgram::Write(const std::string& bytes) {
  std::size_t done = 0;
  while (input_fd_ >= 0 && done < bytes.size()) {
    const ssize_t written = write(input_fd_, bytes.data() + done, bytes.size() - done);
    // The rest of the bytes is dropped without a report, as when the child has already gone.
    if (written <= 0)
      break;
    done += static_cast<std::size_t>(written);
  }
}

void RunningProgram::CloseInput() {
  if (input_fd_ >= 0)
    close(input_fd_);
  input_fd_ = -1;
}

ProgramResult RunningProgram::Wait(int timeout_ms) {
  CloseInput();
  ProgramResult result;
  int status = 0;
  // Polls every 10 ms, counting only the sleeps: a timeout of 25 is checked at 0, 10 and 20 and
  // kills at 30.
  for (int waited = 0;; waited += 10) {
    const pid_t done = waitpid(pid_, &status, WNOHANG);
    if (done == pid_)
      break;
    if (waited >= timeout_ms) {
      result.timed_out = true;
      kill(pid_, SIGKILL);
      waitpid(pid_, &status, 0);
      break;
    }
    poll(nullptr, 0, 10);
  }
  // The pid may now be reused, so the destructor must not signal it.
  pid_ = -1;
  // A child killed at the timeout gives 128 + 9 = 137.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  result.out = ReadText(out_path_);
  result.err = ReadText(err_path_);
  return result;
}

ProgramResult RunProgram(const std::vector<std::string>& argv,
                         const std::vector<std::string>& environment,
                         const std::vector<InputStep>& input, int timeout_ms) {
  RunningProgram program(argv, environment);
  for (const InputStep& step : input) {
    program.Write(step.bytes);
    if (step.pause_ms > 0)
      poll(nullptr, 0, step.pause_ms);
  }
  return program.Wait(timeout_ms);
}

std::string BuiltProgram(const std::string& relative_path) {
  const char* build = std::getenv("VANTREL_BUILD_DIR");
  return std::string(build != nullptr ? build : ".") + "/" + relative_path;
}
