#pragma once
// Ctrl+C and termination requests stop tarnelo-cli's run the way 停止查询 stops the
// window's: the request in flight gives up, finished rows are kept and written.

#include <atomic>

namespace tarnelo::cli {

// Installs the handlers (SIGINT and SIGTERM; on Windows the console's Ctrl+C, Ctrl+Break
// and close events) and returns the flag they set. A second Ctrl+C ends the program at
// once, as it would without the handler.
const std::atomic<bool>& installStopSignals();

}  // namespace tarnelo::cli
