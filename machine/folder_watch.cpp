#include "machine/folder_watch.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <unordered_map>
#include <unordered_set>

#include "machine/ascii_case.h"

namespace {

// A folder is watched only as itself: a symbolic link in its place makes the
// watch fail rather than watch what the link leads to.
constexpr std::uint32_t kWatchedEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                                         IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR |
                                         IN_DONT_FOLLOW;

struct FolderWatch {
  // The inotify queue, non-blocking. Once made it stays open for the life of
  // the process (a watch ends by removing its folders from it), so that the
  // signal handler never acts on a number that another file has taken since.
  int fd = -1;
  bool started = false;  // folders may be watched
  // Per watched folder, the components that follow it on watched paths, in
  // lower case.
  std::unordered_map<int, std::unordered_set<std::string>> names;
  bool changed = false;         // a change that concerns a path was found
  bool told_by_signal = false;  // the operating system signals each change ...
  long generation = 0;          // ... to the thread whose watch this is
};
FolderWatch watch;
long watches_started = 0;
// The watch whose signals come to this thread; 0 for none. A thread made
// after another ended may be given the same pthread_t, never this.
thread_local long watch_signalling_here = 0;

// Set by the signal handler when the operating system queued a change, and
// cleared before the queue is read.
volatile std::sig_atomic_t change_told = 0;
// The queue whose signals are asked for; -1 for none. The handler stops them
// until the queue has been looked at, so that a folder where entries come and
// go all the time costs one signal a look rather than one an entry.
volatile std::sig_atomic_t signalling_fd = -1;

// The signals are stopped before the change is noted: a look that sees the
// note and asks for signals again is then never undone by a handler that was
// held up on another thread.
extern "C" void NoteChangeTold(int) {
  const int saved_errno = errno;
  if (signalling_fd >= 0)
    ::fcntl(signalling_fd, F_SETFL, O_NONBLOCK);
  change_told = 1;
  errno = saved_errno;
}

// A forked child shares the parent's queue, whose signals go to the parent:
// it starts afresh rather than take the parent's changes from it. Only the
// forking thread lives in the child, so no handler runs meanwhile.
extern "C" void LeaveTheParentsWatch() {
  signalling_fd = -1;
  if (watch.fd >= 0)
    ::close(watch.fd);
  watch.fd = -1;
  watch.started = false;
  watch.changed = true;
  watch.told_by_signal = false;
}

// Our handler for SIGIO, unless another part of the program has one: then
// changes are looked for by reading the queue.
bool HandleChangeSignals() {
  struct sigaction current {};
  if (::sigaction(SIGIO, nullptr, &current) != 0)
    return false;
  if ((current.sa_flags & SA_SIGINFO) == 0 && current.sa_handler == NoteChangeTold)
    return true;
  if ((current.sa_flags & SA_SIGINFO) != 0 || current.sa_handler != SIG_DFL)
    return false;
  struct sigaction action {};
  action.sa_handler = NoteChangeTold;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;  // an interrupted read or wait goes on
  return ::sigaction(SIGIO, &action, nullptr) == 0;
}

bool SignalBlockedHere() {
  sigset_t blocked;
  return ::pthread_sigmask(SIG_BLOCK, nullptr, &blocked) != 0 || sigismember(&blocked, SIGIO) != 0;
}

// Asks for a signal to this thread when the queue of fd gets a change.
bool SignalNextChange(int fd) {
  return ::fcntl(fd, F_SETFL, O_NONBLOCK | O_ASYNC) == 0;
}

bool TellBySignal(int fd) {
  if (HandleChangeSignals() && !SignalBlockedHere()) {
    const f_owner_ex owner{F_OWNER_TID, ::gettid()};
    if (::fcntl(fd, F_SETOWN_EX, &owner) == 0) {
      signalling_fd = fd;
      if (SignalNextChange(fd))
        return true;
    }
  }
  signalling_fd = -1;
  ::fcntl(fd, F_SETFL, O_NONBLOCK);
  return false;
}

bool StartWatch() {
  if (watch.fd < 0) {
    watch.fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (watch.fd < 0)
      return false;
    static const bool fork_handled = ::pthread_atfork(nullptr, nullptr, LeaveTheParentsWatch) == 0;
    (void)fork_handled;
  }
  watch.started = true;
  watch.changed = false;
  watch.generation = ++watches_started;
  watch_signalling_here = watch.generation;
  change_told = 0;
  watch.told_by_signal = TellBySignal(watch.fd);
  return true;
}

// Reads what the queue holds; notes a change when any of it concerns a
// watched path.
void ReadQueuedChanges() {
  alignas(inotify_event) char events[4096];
  while (!watch.changed) {
    const ssize_t length = ::read(watch.fd, events, sizeof events);
    if (length < 0 && errno == EINTR)
      continue;
    if (length <= 0)
      return;  // nothing more (EAGAIN)
    for (ssize_t at = 0; at < length && !watch.changed;) {
      const auto* event = reinterpret_cast<const inotify_event*>(events + at);
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      const auto watched = watch.names.find(event->wd);
      if (watched == watch.names.end() && (event->mask & IN_IGNORED) != 0)
        continue;             // the end of a watch removed before
      if (event->len == 0) {  // the folder itself, or changes lost
        watch.changed = true;
      } else {
        watch.changed =
            watched == watch.names.end() || watched->second.count(AsciiLowered(event->name)) != 0;
      }
    }
  }
}

// Empties the queue of what the removed watches left.
void DrainQueue() {
  alignas(inotify_event) char events[4096];
  for (;;) {
    const ssize_t length = ::read(watch.fd, events, sizeof events);
    if (length < 0 && errno == EINTR)
      continue;
    if (length <= 0)
      return;
  }
}

}  // namespace

bool WatchFoldersOn(const std::string& path) {
  if (watch.changed)
    StopWatchingFolders();
  if (!watch.started && !StartWatch())
    return false;
  std::string folder = path[0] == '/' ? "/" : ".";
  std::size_t start = path[0] == '/' ? 1 : 0;
  while (start < path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string::npos)
      end = path.size();
    const int descriptor = ::inotify_add_watch(watch.fd, folder.c_str(), kWatchedEvents);
    if (descriptor < 0)
      return false;
    const std::string component = path.substr(start, end - start);
    watch.names[descriptor].insert(AsciiLowered(component));
    folder =
        start == 0 && folder == "." ? component : folder + (folder == "/" ? "" : "/") + component;
    start = end + 1;
  }
  return true;
}

bool WatchedFoldersChanged() {
  if (watch.changed || !watch.started)
    return watch.changed;
  if (watch.told_by_signal && watch_signalling_here == watch.generation) {
    if (change_told == 0)
      return false;
    // Asked again before the look, so that nothing queued after it goes
    // untold.
    change_told = 0;
    watch.told_by_signal = SignalNextChange(watch.fd);
  }
  ReadQueuedChanges();
  return watch.changed;
}

void StopWatchingFolders() {
  if (watch.fd >= 0) {
    for (const auto& folder : watch.names)
      ::inotify_rm_watch(watch.fd, folder.first);
    DrainQueue();
  }
  watch.names.clear();
  watch.started = false;
  watch.changed = false;
}
