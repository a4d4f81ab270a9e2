#include "cli/stop_signal.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <signal.h>
#endif

namespace tarnelo::cli {
namespace {

// Lock-free, so setting it is safe inside a signal handler.
std::atomic<bool> stopRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free);

#ifdef _WIN32
// Windows ends the process when the handler of a close, log-off or shut-down event returns,
// and gives it about 5 seconds before it does so anyway: the handler waits this long at
// most for the run to wind down.
constexpr DWORD kWindDownWaitMs = 4500;

// Set once the run has written what it keeps; manual reset, so every waiter sees it.
HANDLE woundDown = nullptr;

BOOL WINAPI onConsoleEvent(DWORD event) {
    switch (event) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT:
            if (stopRequested.exchange(true)) {
                return FALSE;  // asked twice: the default handler ends the program
            }
            return TRUE;
        case CTRL_CLOSE_EVENT:
        case CTRL_LOGOFF_EVENT:
        case CTRL_SHUTDOWN_EVENT:
            // This runs on a thread of its own; the main thread stops the run and writes
            // rows, exports and the state file while this one waits.
            stopRequested.store(true);
            if (woundDown != nullptr) {
                WaitForSingleObject(woundDown, kWindDownWaitMs);
            }
            return TRUE;
        default:
            return FALSE;
    }
}
#else
void onStopSignal(int) {
    stopRequested.store(true);
}
#endif

}  // namespace

const std::atomic<bool>& installStopSignals() {
#ifdef _WIN32
    woundDown = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    SetConsoleCtrlHandler(&onConsoleEvent, TRUE);
#else
    struct sigaction action {};
    action.sa_handler = &onStopSignal;
    sigemptyset(&action.sa_mask);
    // One-shot: the handler falls back to the default, so a second signal ends the program.
    action.sa_flags = SA_RESETHAND;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, nullptr);
#endif
    return stopRequested;
}

void requestStop() {
    stopRequested.store(true);
}

void runWoundDown() {
#ifdef _WIN32
    if (woundDown != nullptr) {
        SetEvent(woundDown);
    }
#endif
}

}  // namespace tarnelo::cli
