// The folders on the paths of names the file system has resolved, watched so
// that it knows at once when such a name might resolve differently: when an
// entry that matches the path's next component without regard to case comes,
// goes or is renamed, or when a folder on it goes. Inside the file system
// only, which is used by one thread at a time.
//
// The operating system tells of a change by a signal (SIGIO) to the thread
// that began the watch, at the moment the change is made; a change made by
// that thread itself has been told before its call returns. Looking for a
// change costs nothing until one was told. Where that cannot be had (another
// handler owns SIGIO, the thread blocks it, the look comes from another
// thread or from a forked child), a look reads what the operating system has
// queued. SIGIO is the file system's: a handler installed for it later, or
// the signal blocked later in the watching thread, would leave changes
// untold.
#pragma once

#include <string>

// Watches the folders on path (a host path, relative or absolute) for its
// components; false when one cannot be watched. The first watch after a
// change was found (or after StopWatchingFolders) begins afresh.
bool WatchFoldersOn(const std::string& path);

// Whether something that concerns a watched path happened since the watch
// began; once true, true until the watch is stopped.
bool WatchedFoldersChanged();

// Ends every watch.
void StopWatchingFolders();
