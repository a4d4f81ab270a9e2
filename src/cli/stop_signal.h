#pragma once
// Ctrl+C and termination requests stop tarnelo-cli's run the way 停止查询 stops the
// window's: the request in flight gives up, finished rows are kept and written. So does a
// closed output (a failed write to standard output) and, on Windows, closing the console.

#include <atomic>

namespace tarnelo::cli {

// Installs the handlers (SIGINT and SIGTERM; on Windows the console's Ctrl+C, Ctrl+Break,
// close, log-off and shut-down events) and returns the flag they set. A second Ctrl+C ends
// the program at once, as it would without the handler. SIGPIPE is ignored: a reader that
// went away shows as a failed write, which stops the run like a signal.
const std::atomic<bool>& installStopSignals();

// Sets the flag as a signal would.
void requestStop();

// Says that the stopped run has written what it keeps (rows, exports, state file). On
// Windows the process ends as soon as the handler of a console close returns, so that
// handler waits for this (a few seconds at most); elsewhere it does nothing.
void runWoundDown();

}  // namespace tarnelo::cli
