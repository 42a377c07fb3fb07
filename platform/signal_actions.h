#pragma once
// The two steps every signal handler of the process is built from: putting
// a handler in (the earlier action kept, to be put back), and ending the
// process by a signal as if no handler had been there.

#include <csignal>

namespace platform {

// The handler for sig, with no SA_RESTART (blocking reads wake up) and
// nothing else blocked while it runs; the earlier action goes to previous
// (when not null).
void InstallHandler(int sig, void (*handler)(int), struct sigaction* previous);

// The default action back for sig, sig unblocked even inside its own
// handler, then raised: the process stops, or ends by it. Async-signal-safe.
void RaiseWithDefaultAction(int sig);

}  // namespace platform
