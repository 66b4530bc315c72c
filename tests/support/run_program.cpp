/*
 * Starts a program with fork and execve, gathers its output in unnamed temporary files and reports
 * how it ended. The constructor prepares arguments, environment and descriptors. Write and Watch
 * then feed the input and sample memory, and Wait closes the input, reaps the process and reads
 * the output back. The process id is the shared state that guards all of this: it is positive only
 * while there is a child still to be reaped, and Signal, Watch, Wait and the destructor check it
 * first. The RunProgram functions wrap one such object for a complete run.
 */
#include "tests/support/run_program.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

extern char** environ;

namespace {

// A file with no name, closed on exec (its copy on 0, 1 or 2 stays open).
int AnonymousFile() {
  std::string pattern = std::filesystem::temp_directory_path().string() + "/vantrel-run-XXXXXX";
  const int fd = mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) {
    std::perror("mkostemp");
    std::abort();
  }
  // The name goes at once, but the file lives on until the last descriptor to it is closed, so
  // nothing needs removing even if the test crashes.
  unlink(pattern.c_str());
  return fd;
}

// One write may take only part of the bytes, hence the loop. An error, such as the reader having
// gone, drops the rest silently, since a program may rightly stop reading early.
void WriteAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t written = write(fd, bytes.data() + done, bytes.size() - done);
    if (written <= 0)
      return;
    done += static_cast<std::size_t>(written);
  }
}

std::string ReadAll(int fd) {
  std::string text;
  char block[4096];
  ssize_t got;
  // Reading by position leaves the file offset alone. The child's standard output shares that
  // offset, so moving it would change where the child writes next.
  for (off_t at = 0; (got = pread(fd, block, sizeof block, at)) > 0; at += got)
    text.append(block, static_cast<std::size_t>(got));
  return text;
}

std::string NameOf(const std::string& setting) {
  return setting.substr(0, setting.find('='));
}

// This process's environment less every variable that settings names, then
// the settings that give a value.
std::vector<std::string> ChildEnvironment(const std::vector<std::string>& settings) {
  // The names are gathered first so that inherited entries for them are dropped: "A" leaves A
  // unset, while "A=" leaves it set to an empty value.
  std::vector<std::string> names;
  for (const std::string& setting : settings)
    names.push_back(NameOf(setting));
  std::vector<std::string> result;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string name = NameOf(*entry);
    bool replaced = false;
    for (const std::string& n : names)
      replaced = replaced || n == name;
    if (!replaced)
      result.push_back(*entry);
  }
  for (const std::string& setting : settings) {
    if (setting.find('=') != std::string::npos)
      result.push_back(setting);
  }
  return result;
}

// The pointers lead into the strings of texts, which must outlive them and stay unchanged. The
// closing null is how execve finds the end of the list.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts)
    pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

void Pause(int ms) {
  if (ms > 0)
    poll(nullptr, 0, ms);
}

// How often a running program's memory is looked at.
constexpr int kMemoryLookMs = 10;

// The most memory the process has held since it started the program called
// name (its peak resident size), or 0 while it has not (between fork and exec
// it holds a copy of the test's own).
long PeakMemoryKb(pid_t pid, const std::string& name) {
  // The status file can't be opened once the process has been reaped, or on a system without
  // /proc; the answer is then 0, which leaves a maximum taken with it unchanged.
  std::FILE* status = std::fopen(("/proc/" + std::to_string(pid) + "/status").c_str(), "r");
  if (status == nullptr)
    return 0;
  bool is_program = false;
  long peak_kb = 0;
  char line[256];
  while (std::fgets(line, sizeof line, status) != nullptr) {
    if (std::strncmp(line, "Name:\t", 6) == 0) {
      // The kernel keeps 15 characters of the name.
      is_program = std::string(line + 6, std::strcspn(line + 6, "\n")) == name.substr(0, 15);
    } else if (std::strncmp(line, "VmHWM:", 6) == 0) {
      peak_kb = std::strtol(line + 6, nullptr, 10);
    }
  }
  std::fclose(status);
  return is_program ? peak_kb : 0;
}

}  // namespace

RunningProgram::RunningProgram(const std::vector<std::string>& argv,
                               const std::vector<std::string>& environment,
                               const std::optional<std::string>& whole_input) {
  signal(SIGPIPE, SIG_IGN);  // a program that stops reading must not end the test
  // Everything the child needs is made here: between fork and exec it only
  // moves descriptors.
  std::vector<std::string> words = argv;
  std::vector<std::string> settings = ChildEnvironment(environment);
  std::vector<char*> args = Pointers(words);
  std::vector<char*> envp = Pointers(settings);
  const char* path = words.empty() ? "" : words[0].c_str();
  program_name_ = std::filesystem::path(path).filename().string();

  int input_read = -1;
  if (whole_input) {
    input_read = AnonymousFile();
    WriteAll(input_read, *whole_input);
    // The child gets the same file offset through its copy of the descriptor. Without the rewind
    // it would start at the end and read nothing.
    lseek(input_read, 0, SEEK_SET);
  } else {
    int pipe_fds[2];
    // Close-on-exec matters for the writing end: a copy left open in the child would keep its own
    // input from ever ending after CloseInput.
    if (pipe2(pipe_fds, O_CLOEXEC) != 0) {
      std::perror("pipe2");
      std::abort();
    }
    input_read = pipe_fds[0];
    input_fd_ = pipe_fds[1];
  }
  out_fd_ = AnonymousFile();
  err_fd_ = AnonymousFile();

  std::fflush(nullptr);
  pid_ = fork();
  if (pid_ == 0) {
    dup2(input_read, 0);
    dup2(out_fd_, 1);
    dup2(err_fd_, 2);
    execve(path, args.data(), envp.data());
    // Reached only when execve fails, so a program that can't be started shows up as an ordinary
    // exit with status 127. Unlike exit, _exit runs none of the test's exit handlers in the forked
    // copy.
    _exit(127);
  }
  // With the child holding the only reading end, writes fail once it is gone instead of filling a
  // pipe nobody reads.
  close(input_read);
}

RunningProgram::~RunningProgram() {
  // After Wait the id is -1 and the process already reaped. The check matters because kill with -1
  // signals every process this user may reach.
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  CloseInput();
  close(out_fd_);
  close(err_fd_);
}

void RunningProgram::Write(const std::string& bytes) {
  if (input_fd_ >= 0)
    WriteAll(input_fd_, bytes);
}

void RunningProgram::Signal(int signal_number) {
  if (pid_ > 0)
    kill(pid_, signal_number);
}

void RunningProgram::Watch(int pause_ms) {
  // The end is fixed up front, so time spent on looking doesn't lengthen the pause. The memory is
  // looked at before the time is checked, so a pause of 0 still gives one look; 25 ms gives looks
  // near 0, 10, 20 and 25.
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(pause_ms);
  for (;;) {
    if (pid_ > 0)
      max_memory_kb_ = std::max(max_memory_kb_, PeakMemoryKb(pid_, program_name_));
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        end - std::chrono::steady_clock::now());
    if (left.count() <= 0)
      return;
    Pause(static_cast<int>(std::min<long long>(left.count(), kMemoryLookMs)));
  }
}

void RunningProgram::CloseInput() {
  if (input_fd_ >= 0)
    close(input_fd_);
  // Wait and the destructor both close the input. Forgetting the number keeps the second call from
  // closing an unrelated descriptor that has since been given the same one.
  input_fd_ = -1;
}

ProgramRun RunningProgram::Wait(int timeout_ms) {
  // A program that reads to the end of its input would otherwise keep waiting for more until the
  // timeout.
  CloseInput();
  ProgramRun run;
  run.max_memory_kb = max_memory_kb_;
  int status = 0;
  if (pid_ > 0) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    // The time left is held at 0 or above, because poll takes a negative timeout as waiting
    // without limit.
    auto left_ms = [&deadline] {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      return static_cast<int>(std::max<long long>(0, left.count()));
    };
    // The end is told through a descriptor of the process where the kernel has
    // them; elsewhere short sleeps, growing, so a quick program is not waited long.
#ifdef SYS_pidfd_open
    const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
#else
    const int pidfd = -1;
#endif
    // With WNOHANG the call returns 0 while the program runs and its id once it has ended, which
    // also reaps it. This comes before the deadline check, so a program found ended counts as
    // finished even if its time has just run out.
    for (int sleep_ms = 1; waitpid(pid_, &status, WNOHANG) != pid_;
         sleep_ms = std::min(sleep_ms + 1, 10)) {
      if (left_ms() == 0) {
        run.timed_out = true;
        kill(pid_, SIGKILL);
        // SIGKILL can't be caught, so this blocking wait is short. A run killed here reports
        // signal 9 and status 128 + 9 = 137, with timed_out set.
        waitpid(pid_, &status, 0);
        break;
      }
      run.max_memory_kb = std::max(run.max_memory_kb, PeakMemoryKb(pid_, program_name_));
      // The descriptor is also -1 when the running kernel refuses the call, and the growing sleeps
      // take over. Otherwise poll wakes as soon as the program ends, or after 10 ms for the next
      // look at its memory.
      if (pidfd >= 0) {
        pollfd ended = {pidfd, POLLIN, 0};
        poll(&ended, 1, std::min(kMemoryLookMs, left_ms()));
      } else {
        Pause(std::min(sleep_ms, left_ms()));
      }
    }
    if (pidfd >= 0)
      close(pidfd);
    // The process is reaped and its id may be given to another, so Signal and the destructor must
    // not use it again.
    pid_ = -1;
    run.exited = WIFEXITED(status);
    if (run.exited) {
      run.status = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
      run.signal_number = WTERMSIG(status);
      run.status = 128 + run.signal_number;
    }
  }
  run.out = ReadAll(out_fd_);
  run.err = ReadAll(err_fd_);
  return run;
}

ProgramRun RunProgram(const std::vector<std::string>& argv, const std::string& input,
                      const std::vector<std::string>& environment, int timeout_ms) {
  // Passing the input even when it is empty gives the child a file that ends at once, not an open
  // pipe.
  RunningProgram program(argv, environment, input);
  return program.Wait(timeout_ms);
}

ProgramRun RunProgram(const std::vector<std::string>& argv, const std::vector<InputStep>& steps,
                      const std::vector<std::string>& environment, int timeout_ms) {
  RunningProgram program(argv, environment);
  for (const InputStep& step : steps) {
    program.Write(step.bytes);
    program.Watch(step.pause_ms);
  }
  return program.Wait(timeout_ms);
}

std::string BuiltProgram(const std::string& relative) {
  const char* build = std::getenv("VANTREL_BUILD_DIR");
  return build == nullptr ? "" : std::string(build) + "/" + relative;
}

std::string ViewerProgram(Build build) {
  return BuiltProgram(build == Build::kShipped ? "hosts/desktop/vantrel"
                                               : "tests/programs/vantrel");
}

std::string ToolProgram(Build build) {
  return BuiltProgram(build == Build::kShipped ? "tools/vantrel-tool"
                                               : "tests/programs/vantrel-tool");
}

bool IsBuilt(const std::string& path) {
  return !path.empty() && access(path.c_str(), X_OK) == 0;
}

ProgramRun RunVantrelTool(const std::vector<std::string>& arguments) {
  std::vector<std::string> argv = {ToolProgram()};
  if (argv[0].empty()) {
    // The run keeps its defaults, exited false and status -1, so it can't be taken for a tool that
    // ran and gave a status of its own.
    ProgramRun run;
    run.err = "VANTREL_BUILD_DIR is not set";
    return run;
  }
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return RunProgram(argv);
}

ProgramRun RunVantrelTool(const std::string& command_line) {
  return RunVantrelTool(Words(command_line));
}

std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> words;
  std::size_t at = 0;
  while ((at = line.find_first_not_of(' ', at)) != std::string::npos) {
    const std::size_t end = line.find(' ', at);
    // For the last word end is npos and substr stops at the end of the line; the next search from
    // npos then ends the loop. " a  bc" gives "a" and "bc", and a line of spaces gives no words.
    words.push_back(line.substr(at, end - at));
    at = end;
  }
  return words;
}
