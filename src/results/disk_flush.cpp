/*
 * Pushes a folder's entries to disk after a rename. On POSIX the folder, or "." for an empty path,
 * is opened read-only and fsynced; on Windows nothing is done.
 */
#include "results/disk_flush.h"

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

namespace tarnelo {

#ifdef _WIN32

void flushFolderToDisk(const std::filesystem::path&) {}

#else

void flushFolderToDisk(const std::filesystem::path& folder) {
    const int fd =
        ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A failed open skips the flush silently, and fsync's result is ignored.
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

#endif

}  // namespace tarnelo
