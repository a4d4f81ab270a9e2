#pragma once
// Whether a process is still there, by its id: the writer of a temporary file may be gone
// (killed mid-write) or still writing (another instance of the program).

#include <cstdint>

namespace tarnelo {

// This process's id.
std::uint64_t currentProcessId();

// True while a process with this id exists (also one we may not signal or inspect); false
// when there is none. A process id reused by an unrelated program counts as running: its
// files are left alone until that program ends too.
bool processIsRunning(std::uint64_t processId);

}  // namespace tarnelo
