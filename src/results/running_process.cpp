/*
 * Checks by process id whether a process exists, with one implementation for Windows and one for
 * POSIX systems.
 */
#include "results/running_process.h"

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <limits>
#endif

namespace tarnelo {

#ifdef _WIN32

std::uint64_t currentProcessId() {
    return GetCurrentProcessId();
}

bool processIsRunning(std::uint64_t processId) {
    // Windows ids fit a DWORD; 0 and larger values name no process here.
    if (processId == 0 || processId > 0xFFFFFFFFu) {
        return false;
    }
    HANDLE process =
        OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(processId));
    if (process == nullptr) {
        // Denied means it exists; any other failure means no such process.
        return GetLastError() == ERROR_ACCESS_DENIED;
    }
    DWORD exitCode = 0;
    // A failed exit-code query counts as running, as does STILL_ACTIVE.
    const bool running = GetExitCodeProcess(process, &exitCode) == 0 || exitCode == STILL_ACTIVE;
    CloseHandle(process);
    return running;
}

#else

std::uint64_t currentProcessId() {
    return static_cast<std::uint64_t>(::getpid());
}

bool processIsRunning(std::uint64_t processId) {
    // 0 and negative ids would address process groups, not one process.
    if (processId == 0 ||
        processId > static_cast<std::uint64_t>(std::numeric_limits<pid_t>::max())) {
        return false;
    }
    // Signal 0 sends nothing but still checks the id; EPERM means the process exists but cannot be
    // signalled.
    return ::kill(static_cast<pid_t>(processId), 0) == 0 || errno == EPERM;
}

#endif

}  // namespace tarnelo
