#pragma once
// Making a rename durable: a power cut after the rename must not bring the old name back.

#include <filesystem>

namespace tarnelo {

// Makes a rename inside `folder` durable (fsync of the folder on POSIX; nothing to do on
// Windows, where the rename is recorded with the file). Best effort.
void flushFolderToDisk(const std::filesystem::path& folder);

}  // namespace tarnelo
