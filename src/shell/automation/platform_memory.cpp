/*
 * Chooses the period of the memory-trimming timer and hands unused memory back to the system
 * through each platform's own call.
 */
#include "shell/automation/platform_memory.h"

#ifdef _WIN32
#include <windows.h>
#elif defined(__GLIBC__)
#include <malloc.h>
#endif

namespace tarnelo {

int workingSetTrimInterval(int requestedMs, bool enabled) {
    // A request under the minimum, say 500 ms, or a switched-off timer, both give the 3000 ms
    // default.
    if (enabled && requestedMs >= kWorkingSetTrimMinimumMs) {
        return requestedMs;
    }
    return kWorkingSetTrimDefaultMs;
}

void trimWorkingSet() {
#ifdef _WIN32
    SetProcessWorkingSetSize(GetCurrentProcess(), static_cast<SIZE_T>(-1), static_cast<SIZE_T>(-1));
#elif defined(__GLIBC__)
    malloc_trim(0);
#endif
}

}  // namespace tarnelo
