#pragma once
// The temporary files our writers leave beside a file while they replace it, named
// ".<name>.tarnelo-<process id>-<8 hex digits>.tmp". The process id in the name tells a
// leftover of a killed writer (its process is gone) from a save still in progress in
// another running instance, so leftovers can be removed without touching anything else.

#include <cstdint>
#include <filesystem>
#include <optional>

namespace tarnelo {

// A temporary name beside `file` for this process that no file uses yet.
std::filesystem::path unusedTemporaryPath(const std::filesystem::path& file);

// The writer's process id when `name` (a file name) is one of our temporary names.
std::optional<std::uint64_t> temporaryFileWriter(const std::filesystem::path& name);

// Removes from `folder` the regular files with our temporary names whose writer is no
// longer running. Files of this process and of running processes stay. Best effort.
void removeLeftoverTemporaries(const std::filesystem::path& folder);

}  // namespace tarnelo
