#include "results/durable_write.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <exception>
#include <functional>

#include "results/disk_flush.h"
#include "results/temporary_files.h"

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tarnelo {

namespace {

namespace fs = std::filesystem;

// Links followed before a path counts as a loop (the limit Linux applies).
constexpr int kMaxLinks = 40;

std::error_code lastError() {
    return {errno, std::generic_category()};
}

// Permission bits and owner of the file being replaced.
struct Ownership {
#ifndef _WIN32
    mode_t mode = 0;
    uid_t owner = 0;
    gid_t group = 0;
#endif
};

#ifdef _WIN32

int createNewFile(const fs::path& path, bool) {
    return ::_wopen(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                    _S_IREAD | _S_IWRITE);
}

bool writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const unsigned chunk = static_cast<unsigned>(std::min<std::size_t>(size, 1u << 30));
        const int n = ::_write(fd, data, chunk);
        if (n <= 0) {
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool flushToDisk(int fd) {
    return ::_commit(fd) == 0;
}

bool closeFile(int fd) {
    return ::_close(fd) == 0;
}

std::optional<Ownership> ownershipOf(const fs::path&) {
    return std::nullopt;  // the file's security descriptor is the folder's business
}

void keepOwnership(int, const Ownership&) {}

std::error_code replaceFile(const fs::path& from, const fs::path& to) {
    if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) !=
        0) {
        return {};
    }
    return {static_cast<int>(GetLastError()), std::system_category()};
}

#else

int createNewFile(const fs::path& path, bool replacing) {
    // A new file gets the user's usual permissions (0666 less the umask); one that
    // replaces a file is kept private until it has that file's permissions.
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, replacing ? 0600 : 0666);
}

bool writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            if (n == 0) {
                errno = EIO;
            }
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool flushToDisk(int fd) {
    return ::fsync(fd) == 0;
}

bool closeFile(int fd) {
    return ::close(fd) == 0;
}

std::optional<Ownership> ownershipOf(const fs::path& file) {
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return std::nullopt;
    }
    return Ownership{info.st_mode & 07777, info.st_uid, info.st_gid};
}

void keepOwnership(int fd, const Ownership& kept) {
    // Owner and group first: changing them may clear set-id bits the mode then restores.
    // Only root may give a file away; the group alone works when we belong to it.
    if (::fchown(fd, kept.owner, kept.group) != 0) {
        (void)::fchown(fd, static_cast<uid_t>(-1), kept.group);
    }
    (void)::fchmod(fd, kept.mode);
}

std::error_code replaceFile(const fs::path& from, const fs::path& to) {
    if (::rename(from.c_str(), to.c_str()) == 0) {
        return {};
    }
    return lastError();
}

#endif

// An output buffer straight onto a file descriptor; keeps the first error of a write.
class DescriptorBuffer : public std::streambuf {
public:
    explicit DescriptorBuffer(int fd) : fd_(fd) {
        setp(buffer_.data(), buffer_.data() + buffer_.size());
    }

    const std::error_code& error() const { return error_; }

protected:
    int_type overflow(int_type c) override {
        if (!drain()) {
            return traits_type::eof();
        }
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(c);
            pbump(1);
        }
        return traits_type::not_eof(c);
    }

    std::streamsize xsputn(const char* data, std::streamsize size) override {
        if (size < static_cast<std::streamsize>(buffer_.size())) {
            return std::streambuf::xsputn(data, size);
        }
        // Large pieces (a whole file at hand) go out without a copy.
        if (!drain() || !put(data, static_cast<std::size_t>(size))) {
            return 0;
        }
        return size;
    }

    int sync() override { return drain() ? 0 : -1; }

private:
    bool drain() {
        const auto pending = static_cast<std::size_t>(pptr() - pbase());
        setp(buffer_.data(), buffer_.data() + buffer_.size());
        return pending == 0 || put(buffer_.data(), pending);
    }

    bool put(const char* data, std::size_t size) {
        if (error_) {
            return false;
        }
        if (!writeAll(fd_, data, size)) {
            error_ = lastError();
            return false;
        }
        return true;
    }

    int fd_;
    std::error_code error_;
    std::array<char, 1 << 16> buffer_{};
};

FileWriteError failure(WriteStage stage, std::error_code code, std::string what) {
    FileWriteError error;
    error.stage = stage;
    error.code = code;
    error.reason = code ? what + ": " + code.message() : std::move(what);
    return error;
}

FileWriteError targetFailure(const WriteTarget& target) {
    FileWriteError error;
    error.stage = WriteStage::Target;
    error.problem = target.problem;
    error.reason = writeTargetProblemText(target);
    return error;
}

// Where the links from `path` end when the last one leads to a name that does not exist.
WriteTarget followDanglingLinks(const fs::path& path) {
    WriteTarget target;
    fs::path current = path;
    for (int links = 0;; ++links) {
        std::error_code ec;
        if (fs::symlink_status(current, ec).type() != fs::file_type::symlink) {
            target.file = current;
            return target;
        }
        const fs::path next = fs::read_symlink(current, ec);
        if (ec || links == kMaxLinks) {
            target.file = path;
            target.problem = WriteTargetProblem::LinkLoop;
            return target;
        }
        current = next.is_absolute() ? next : current.parent_path() / next;
    }
}

// The folder part of a target for the checks below ("." for a bare name).
fs::path folderOf(const fs::path& file) {
    return file.has_parent_path() ? file.parent_path() : fs::path(".");
}

// A folder problem, or None when the folder exists (or may be created under a folder that does).
WriteTargetProblem folderProblem(const fs::path& folder, bool createFolder, fs::path& existing) {
    existing = folder;
    for (;;) {
        std::error_code ec;
        const fs::file_status status = fs::status(existing, ec);
        if (status.type() == fs::file_type::directory) {
            return WriteTargetProblem::None;
        }
        if (status.type() != fs::file_type::not_found) {
            return WriteTargetProblem::FolderIsFile;
        }
        if (!createFolder) {
            return WriteTargetProblem::FolderMissing;
        }
        if (!existing.has_parent_path() || existing.parent_path() == existing) {
            return WriteTargetProblem::FolderMissing;
        }
        existing = existing.parent_path();
    }
}

}  // namespace

WriteTarget resolveWriteTarget(const fs::path& path) {
    WriteTarget target;
    target.file = path;
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);  // through every link
    if (ec && ec == std::errc::too_many_symbolic_link_levels) {
        target.problem = WriteTargetProblem::LinkLoop;
        return target;
    }
    switch (status.type()) {
        case fs::file_type::not_found:
            // A new name, or a link to one: the link's final name is created.
            return followDanglingLinks(path);
        case fs::file_type::regular:
            if (fs::symlink_status(path, ec).type() == fs::file_type::symlink) {
                const fs::path real = fs::canonical(path, ec);
                if (!ec) {
                    target.file = real;
                }
            }
            return target;
        case fs::file_type::directory:
            target.problem = WriteTargetProblem::Folder;
            return target;
        case fs::file_type::none:
        case fs::file_type::unknown:
            // Could not be looked at (a folder on the way not searchable): writing will
            // say why.
            if (ec) {
                return target;
            }
            [[fallthrough]];
        default:
            target.problem = WriteTargetProblem::NotRegular;
            target.type = status.type();
            return target;
    }
}

WriteTarget checkWriteTarget(const fs::path& path, bool createFolder) {
    WriteTarget target = resolveWriteTarget(path);
    if (target.problem != WriteTargetProblem::None) {
        return target;
    }
    fs::path folder;
    target.problem = folderProblem(folderOf(target.file), createFolder, folder);
    if (target.problem != WriteTargetProblem::None) {
        return target;
    }
    // Whether a file can be created there is only known by creating one, under a name no
    // file has, so that removing it again takes nothing of the user's.
    const fs::path probe = unusedTemporaryPath(folder / target.file.filename());
    const int fd = createNewFile(probe, true);
    if (fd < 0) {
        target.problem = WriteTargetProblem::Unwritable;
        return target;
    }
    closeFile(fd);
    std::error_code ec;
    fs::remove(probe, ec);
    return target;
}

std::string writeTargetProblemText(const WriteTarget& target) {
    switch (target.problem) {
        case WriteTargetProblem::None:
            return {};
        case WriteTargetProblem::Folder:
            return "it is a folder";
        case WriteTargetProblem::NotRegular:
            switch (target.type) {
                case fs::file_type::block:
                case fs::file_type::character:
                    return "it is a device, not a regular file";
                case fs::file_type::fifo:
                    return "it is a pipe (FIFO), not a regular file";
                case fs::file_type::socket:
                    return "it is a socket, not a regular file";
                default:
                    return "it is not a regular file";
            }
        case WriteTargetProblem::LinkLoop:
            return "its symbolic links lead round in a loop";
        case WriteTargetProblem::FolderMissing:
            return "the folder does not exist";
        case WriteTargetProblem::FolderIsFile:
            return "the folder is a file";
        case WriteTargetProblem::Unwritable:
            return "the folder is not writable";
    }
    return {};
}

std::string writeFailureText(const FileWriteError& error) {
    if (error.stage == WriteStage::Target) {
        switch (error.problem) {
            case WriteTargetProblem::Folder:
                return "目标是一个文件夹";
            case WriteTargetProblem::NotRegular:
                return "目标不是普通文件（设备、管道或套接字）";
            case WriteTargetProblem::LinkLoop:
                return "符号链接构成了循环";
            case WriteTargetProblem::FolderMissing:
                return "文件夹不存在";
            case WriteTargetProblem::FolderIsFile:
                return "文件夹路径是一个文件";
            case WriteTargetProblem::Unwritable:
                return "文件夹不可写";
            case WriteTargetProblem::None:
                break;
        }
    }
    if (!error.code) {
        return {};
    }
    bool full = error.code == std::errc::no_space_on_device;
#ifdef EDQUOT
    full =
        full || (error.code.category() == std::generic_category() && error.code.value() == EDQUOT);
#endif
    return full ? "磁盘已满" : error.code.message();
}

namespace {

// Fills the temporary file: `fd` is open for writing it, `temporary` is its name.
using TemporaryFiller =
    std::function<std::optional<FileWriteError>(int fd, const fs::path& temporary)>;

// The one way a file is replaced: checks, temporary file beside the target, `fill`,
// ownership, flush, rename; the temporary file is removed on any failure.
std::optional<FileWriteError> replaceThroughTemporary(const fs::path& file,
                                                      const WriteOptions& options,
                                                      const TemporaryFiller& fill) {
    const WriteTarget target = resolveWriteTarget(file);
    if (target.problem != WriteTargetProblem::None) {
        return targetFailure(target);
    }
    const fs::path folder = target.file.parent_path();
    fs::path existingFolder;
    if (const WriteTargetProblem problem =
            folderProblem(folderOf(target.file), options.createFolder, existingFolder);
        problem != WriteTargetProblem::None) {
        WriteTarget missing = target;
        missing.problem = problem;
        return targetFailure(missing);
    }
    if (!folder.empty()) {
        std::error_code ec;
        fs::create_directories(folder, ec);
        if (ec) {
            return failure(WriteStage::Create, ec, "cannot create the folder");
        }
    }
    removeLeftoverTemporaries(folder);

    const std::optional<Ownership> kept = ownershipOf(target.file);
    const fs::path temporary = unusedTemporaryPath(target.file);
    const int fd = createNewFile(temporary, kept.has_value());
    if (fd < 0) {
        return failure(WriteStage::Create, lastError(), "cannot create the temporary file");
    }
    std::optional<FileWriteError> error = fill(fd, temporary);
    if (!error && kept) {
        keepOwnership(fd, *kept);
    }
    // On the disk before it takes the target's name, so the name never points at a file
    // the system has not yet written.
    if (!error && !flushToDisk(fd)) {
        error = failure(WriteStage::Write, lastError(), "cannot flush the temporary file");
    }
    if (!closeFile(fd) && !error) {
        error = failure(WriteStage::Write, lastError(), "cannot close the temporary file");
    }
    if (!error) {
        if (const std::error_code replaced = replaceFile(temporary, target.file); replaced) {
            error = failure(WriteStage::Replace, replaced, "cannot replace the file");
        }
    }
    if (error) {
        std::error_code ec;
        fs::remove(temporary, ec);
        return error;
    }
    flushFolderToDisk(folder);
    return std::nullopt;
}

}  // namespace

std::optional<FileWriteError> writeFileAtomically(const fs::path& file, const ContentWriter& write,
                                                  const WriteOptions& options) {
    return replaceThroughTemporary(
        file, options, [&write](int fd, const fs::path&) -> std::optional<FileWriteError> {
            DescriptorBuffer buffer(fd);
            std::ostream out(&buffer);
            bool produced = false;
            try {
                produced = write(out);
                out.flush();
            } catch (const std::exception&) {
                produced = false;
            }
            if (buffer.error()) {
                return failure(WriteStage::Write, buffer.error(),
                               "cannot write the temporary file");
            }
            if (!produced || !out) {
                return failure(WriteStage::Write, {}, "the contents could not be produced");
            }
            return std::nullopt;
        });
}

std::optional<FileWriteError> writeFileAtomicallyByName(const fs::path& file,
                                                        const NamedFileWriter& write,
                                                        const WriteOptions& options) {
    return replaceThroughTemporary(
        file, options, [&write](int, const fs::path& temporary) -> std::optional<FileWriteError> {
            // The writer opens the file again by its name; the descriptor kept open here
            // refers to the same file, so ownership and flushing below still apply to it.
            FileWriteError written;
            bool produced = false;
            try {
                produced = write(temporary, written);
            } catch (const std::exception&) {
                produced = false;
            }
            if (produced) {
                return std::nullopt;
            }
            written.stage = WriteStage::Write;
            if (written.reason.empty()) {
                written.reason = written.code
                                     ? "cannot write the temporary file: " + written.code.message()
                                     : "the contents could not be produced";
            }
            return written;
        });
}

std::string writeFileAtomically(const fs::path& file, std::string_view bytes,
                                FileWriteError* error) {
    const std::optional<FileWriteError> failed =
        writeFileAtomically(file, [bytes](std::ostream& out) {
            out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
            return true;
        });
    if (!failed) {
        return {};
    }
    if (error != nullptr) {
        *error = *failed;
    }
    return failed->reason;
}

}  // namespace tarnelo
