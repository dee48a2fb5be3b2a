#pragma once

#include <atomic>

// A request from outside to end the program: SIGTERM (`kill`, `systemctl
// stop`, `timeout`), SIGINT (Ctrl+C in a terminal) or SIGHUP (the terminal or
// the session went away). The handler only notes the signal; the game's
// message pump ends the game as a normal end does, without asking, and the
// desktop module's modal boxes and dialogs close so that the pump gets there.
namespace platform::system {

// Installs the handler for the three signals (once; later calls do nothing).
// The first signal sets the request. A second one while the request stands
// (the end is under way) ends the process at once, killed by that signal as
// if no handler were installed; one that comes within half a second of the
// first is the same request delivered twice (`timeout` signals the program
// and then its process group) and changes nothing.
void InstallEndRequestHandlers();

// The signal that asked for the end, 0 while none did.
int EndRequested();

// The request itself, for code that cannot call into this library (the
// desktop module reads it through IDesktop::WatchEndRequest).
const std::atomic<int>& EndRequestFlag();

// Test API: sets the request as the signal would (without the second-signal
// exit), and clears it again.
void RequestEnd(int signal);
void ClearEndRequest();

}  // namespace platform::system
