#include "results/durable_write.h"

#include "results/disk_flush.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <system_error>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace tarnelo {

namespace {

namespace fs = std::filesystem;

std::string systemReason(const char* what) {
    return std::string(what) + ": " + std::strerror(errno);
}

#ifdef _WIN32

// Creates `path` (never an existing file), writes everything and commits it to the disk.
std::string writeAndFlush(const fs::path& path, std::string_view bytes, bool& created) {
    const int fd =
        ::_wopen(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
    if (fd < 0) {
        return systemReason("cannot create the temporary file");
    }
    created = true;
    std::string reason;
    for (std::size_t done = 0; done < bytes.size() && reason.empty();) {
        const unsigned chunk =
            static_cast<unsigned>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
        const int n = ::_write(fd, bytes.data() + done, chunk);
        if (n <= 0) {
            reason = systemReason("cannot write the temporary file");
        } else {
            done += static_cast<std::size_t>(n);
        }
    }
    if (reason.empty() && ::_commit(fd) != 0) {
        reason = systemReason("cannot flush the temporary file");
    }
    if (::_close(fd) != 0 && reason.empty()) {
        reason = systemReason("cannot close the temporary file");
    }
    return reason;
}

#else

std::string writeAndFlush(const fs::path& path, std::string_view bytes, bool& created) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        return systemReason("cannot create the temporary file");
    }
    created = true;
    std::string reason;
    for (std::size_t done = 0; done < bytes.size() && reason.empty();) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            reason = systemReason("cannot write the temporary file");
        } else {
            done += static_cast<std::size_t>(n);
        }
    }
    if (reason.empty() && ::fsync(fd) != 0) {
        reason = systemReason("cannot flush the temporary file");
    }
    if (::close(fd) != 0 && reason.empty()) {
        reason = systemReason("cannot close the temporary file");
    }
    return reason;
}

#endif

}  // namespace

std::string writeFileAtomically(const fs::path& file, std::string_view bytes) {
    std::error_code ec;
    const fs::path folder = file.parent_path();
    if (!folder.empty()) {
        fs::create_directories(folder, ec);
        if (ec) {
            return "cannot create the folder: " + ec.message();
        }
    }
    if (fs::is_directory(file, ec)) {
        return "a folder stands where the file should go";
    }
    const fs::path temporary = unusedSiblingPath(file);
    bool created = false;
    std::string reason = writeAndFlush(temporary, bytes, created);
    if (reason.empty()) {
        fs::rename(temporary, file, ec);
        if (ec) {
            reason = "cannot replace the file: " + ec.message();
        }
    }
    if (!reason.empty()) {
        if (created) {
            fs::remove(temporary, ec);
        }
        return reason;
    }
    flushFolderToDisk(folder);
    return {};
}

}  // namespace tarnelo
