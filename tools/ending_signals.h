// How map and webmap stop on a signal that ends a run from outside (SIGINT,
// SIGTERM, SIGHUP, SIGQUIT). Once caught, the first such signal sets the flag
// that the work watches, so that it stops, removes what it began and says
// so; the run then ends with 128 and the signal's number, as a shell reports
// a program that a signal ended. A second ends the run at once: what it
// leaves behind is a dead run's, which the next run removes.
#pragma once

#include <atomic>
#include <string>

void CatchEndingSignals();
void ReleaseEndingSignals();  // the default again
const std::atomic<bool>* EndingSignalFlag();
bool EndingSignalCaught();
// Tells on standard error that the command was interrupted and that target
// (when one is named) is as it was; answers the status to end with.
int ReportInterrupted(const char* command, const std::string& target);
