// Catching the signals that end a run, so that a long command stops cleanly.
#pragma once

// The signals that end a run from outside: SIGINT, SIGTERM, SIGHUP, SIGQUIT.
// Catch sets handler, which must be async-signal-safe, for each; Release puts
// back the default.
void CatchEndingSignals(void (*handler)(int));
void ReleaseEndingSignals();
