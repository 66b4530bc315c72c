#include "hosts/terminal_io.h"

#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iterator>

namespace {

struct TerminalState {
  int raw_fd = -1;
  struct termios original {};
  // Set only while the raw settings are in force, and volatile because signal handlers read it
  // too.
  volatile std::sig_atomic_t raw = 0;
  int screen_fd = -1;
  const char* volatile screen_restore = nullptr;
  bool handlers_installed = false;
};

TerminalState terminal;

constexpr int kRestoringSignals[] = {SIGINT,  SIGTERM, SIGHUP, SIGQUIT,
                                     SIGABRT, SIGSEGV, SIGBUS, SIGFPE};

// No echo, no line editing, Enter as CR and no flow control; the signal
// keys stay (Ctrl+C ends the program as usual) and output is left as it was.
void MakeRaw(struct termios* settings) {
  settings->c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN);
  settings->c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IXON);
  // A read waits for at least one byte and then returns at once, with no timer.
  settings->c_cc[VMIN] = 1;
  settings->c_cc[VTIME] = 0;
}

// What each of those signals did before the terminal was made raw: a handler
// of the program's own (the viewer's, which removes its private folder) is
// called after the terminal is restored; otherwise the signal ends the
// program as by default.
struct sigaction previous_actions[std::size(kRestoringSignals)];

void RestoreOnSignal(int signal_number) {
  TerminalRestore();
  for (std::size_t i = 0; i < std::size(kRestoringSignals); ++i) {
    const struct sigaction& previous = previous_actions[i];
    if (kRestoringSignals[i] == signal_number && previous.sa_handler != SIG_DFL &&
        previous.sa_handler != SIG_IGN) {
      sigaction(signal_number, &previous, nullptr);
      std::raise(signal_number);
      return;
    }
  }
  std::signal(signal_number, SIG_DFL);
  std::raise(signal_number);
}

// Ctrl+Z: the shell gets the terminal as it was; raw again on return.
void SuspendOnSignal(int /*signal_number*/) {
  const bool was_raw = terminal.raw != 0;
  if (was_raw)
    tcsetattr(terminal.raw_fd, TCSANOW, &terminal.original);
  std::signal(SIGTSTP, SIG_DFL);
  std::raise(SIGTSTP);  // stops here until the shell continues the program
  std::signal(SIGTSTP, SuspendOnSignal);
  if (was_raw) {
    struct termios raw = terminal.original;
    MakeRaw(&raw);
    tcsetattr(terminal.raw_fd, TCSANOW, &raw);
  }
}

void InstallRestoreHandlers() {
  if (terminal.handlers_installed)
    return;
  terminal.handlers_installed = true;
  std::atexit(TerminalRestore);
  for (std::size_t i = 0; i < std::size(kRestoringSignals); ++i) {
    struct sigaction action {};
    action.sa_handler = RestoreOnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;
    sigaction(kRestoringSignals[i], &action, &previous_actions[i]);
  }
  std::signal(SIGTSTP, SuspendOnSignal);
}

}  // namespace

bool TerminalIsInteractive(int fd) {
  return isatty(fd) == 1;
}

void TerminalEnterRaw(int fd) {
  // A second call while raw must not get further: it would save the raw settings as the original
  // ones, and nothing could bring line mode back.
  if (terminal.raw || !TerminalIsInteractive(fd))
    return;
  if (tcgetattr(fd, &terminal.original) != 0)
    return;
  InstallRestoreHandlers();
  struct termios raw = terminal.original;
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN);
  raw.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IXON);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  terminal.raw_fd = fd;
  if (tcsetattr(fd, TCSANOW, &raw) == 0)
    terminal.raw = 1;
}

bool TerminalIsRaw() {
  return terminal.raw != 0;
}

void TerminalLeaveRaw() {
  if (!terminal.raw)
    return;
  terminal.raw = 0;
  tcsetattr(terminal.raw_fd, TCSANOW, &terminal.original);
}

void TerminalSetScreenRestore(int output_fd, const char* sequence) {
  if (sequence != nullptr)
    InstallRestoreHandlers();
  terminal.screen_fd = output_fd;
  terminal.screen_restore = sequence;
}

void TerminalRestore() {
  // Only async-signal-safe calls here: write and tcsetattr.
  const char* sequence = terminal.screen_restore;
  if (sequence != nullptr) {
    // Cleared before writing, so a later call, such as the exit function after a Close, does not
    // send the text twice.
    terminal.screen_restore = nullptr;
    std::size_t left = std::strlen(sequence);
    // write may take only part of the text, so the loop goes on from where it stopped, and gives
    // up on an error.
    while (left > 0) {
      const ssize_t written = write(terminal.screen_fd, sequence, left);
      if (written <= 0)
        break;
      sequence += written;
      left -= static_cast<std::size_t>(written);
    }
  }
  if (terminal.raw) {
    terminal.raw = 0;
    tcsetattr(terminal.raw_fd, TCSANOW, &terminal.original);
  }
}

bool TerminalSize(int fd, int* columns, int* rows, int* width_px, int* height_px) {
  struct winsize size {};
  // A size of zero cells counts as unknown. On failure the outputs are left alone, so a caller can
  // set defaults first, as TerminalPicture::Draw does with 80 x 24, and divide by them.
  if (ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0)
    return false;
  *columns = size.ws_col;
  *rows = size.ws_row;
  *width_px = size.ws_xpixel;
  *height_px = size.ws_ypixel;
  return true;
}
