#pragma once
// Giving memory the program no longer uses back to the system, once a second while the
// window is open, so a window left running for days keeps a small footprint.

namespace tarnelo {

inline constexpr int kWorkingSetTrimDefaultMs = 3000;
inline constexpr int kWorkingSetTrimMinimumMs = 1000;

// The period of the trimming timer: the requested interval when the switch is on and the
// interval is at least one second, otherwise three seconds.
int workingSetTrimInterval(int requestedMs, bool enabled);

// Returns freed heap pages to the system (Windows: empties the working set).
void trimWorkingSet();

}  // namespace tarnelo
