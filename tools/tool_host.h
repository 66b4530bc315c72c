// The host of vantrel-tool's commands that drive the system's libraries: the
// console goes to standard error (where the libraries' fatal errors then
// appear), keys come from the terminal, and the libraries' fatal status (-1)
// ends the command as a failure (1).
#pragma once

// Installs the host. on_fatal, when given, runs before a fatal end (to remove
// half-written files and say what could not be done).
void InstallToolHost(void (*on_fatal)() = nullptr);
