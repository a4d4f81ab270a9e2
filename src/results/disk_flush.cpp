#include "results/disk_flush.h"

#include <cstdint>
#include <random>
#include <string>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace tarnelo {

std::filesystem::path unusedSiblingPath(const std::filesystem::path& file) {
    namespace fs = std::filesystem;
    std::random_device device;
    std::mt19937_64 random(device());
    for (;;) {
        std::u8string name = u8"." + file.filename().u8string() + u8".";
        for (std::uint64_t bits = random(), k = 0; k < 12; ++k, bits >>= 4) {
            name.push_back(u8"0123456789abcdef"[bits & 0xF]);
        }
        name += u8".tmp";
        fs::path candidate = file;
        candidate.replace_filename(name);
        std::error_code ec;
        if (!fs::exists(fs::symlink_status(candidate, ec))) {
            return candidate;
        }
    }
}

#ifdef _WIN32

bool flushFileToDisk(const std::filesystem::path& file) {
    HANDLE handle = CreateFileW(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return false;
    }
    const bool flushed = FlushFileBuffers(handle) != 0;
    CloseHandle(handle);
    return flushed;
}

void flushFolderToDisk(const std::filesystem::path&) {}

#else

bool flushFileToDisk(const std::filesystem::path& file) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool flushed = ::fsync(fd) == 0;
    return ::close(fd) == 0 && flushed;
}

void flushFolderToDisk(const std::filesystem::path& folder) {
    const int fd =
        ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

#endif

}  // namespace tarnelo
