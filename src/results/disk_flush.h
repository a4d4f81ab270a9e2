#pragma once
// Forcing a written file onto the disk before it is renamed into place, so a power cut
// never leaves an empty or half-written file under the real name.

#include <filesystem>

namespace tarnelo {

// A name beside `file` (".NAME.<random>.tmp") that no other file uses yet, for writing the
// new contents before they replace the target.
std::filesystem::path unusedSiblingPath(const std::filesystem::path& file);

// Flushes the closed file's contents to the disk (fsync; FlushFileBuffers on Windows).
// False when the file cannot be opened or the flush fails.
bool flushFileToDisk(const std::filesystem::path& file);

// Makes a rename inside `folder` durable (fsync of the folder on POSIX; nothing to do on
// Windows, where the rename is recorded with the file). Best effort.
void flushFolderToDisk(const std::filesystem::path& folder);

}  // namespace tarnelo
