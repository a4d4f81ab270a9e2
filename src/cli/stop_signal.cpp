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
BOOL WINAPI onConsoleEvent(DWORD event) {
    switch (event) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT:
        case CTRL_CLOSE_EVENT:
            if (stopRequested.exchange(true)) {
                return FALSE;  // asked twice: the default handler ends the program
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
    SetConsoleCtrlHandler(&onConsoleEvent, TRUE);
#else
    struct sigaction action {};
    action.sa_handler = &onStopSignal;
    sigemptyset(&action.sa_mask);
    // One-shot: the handler falls back to the default, so a second signal ends the program.
    action.sa_flags = SA_RESETHAND;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
#endif
    return stopRequested;
}

}  // namespace tarnelo::cli
