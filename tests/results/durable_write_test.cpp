// Replacing files: what may be written (regular files and new names, through links), what
// a replaced file keeps, what a failure says, and which leftovers of killed writers go.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#endif

#include "results/durable_write.h"
#include "results/running_process.h"
#include "results/temporary_files.h"
#include "results/xls_export.h"
#include "support/file_bytes.h"
#include "support/temp_folder.h"

namespace tarnelo {
namespace {

namespace fs = std::filesystem;
using testing::readFile;
using testing::TempFolder;
using testing::writeFile;

// A temporary name as a writer with process id `pid` would give it (the POSIX-only cases).
[[maybe_unused]] std::string temporaryName(const std::string& target, std::uint64_t pid) {
    return "." + target + ".tarnelo-" + std::to_string(pid) + "-0123abcd.tmp";
}

TEST(TemporaryFiles, NamesCarryTheWritersProcessId) {
    const fs::path made = unusedTemporaryPath(fs::path("folder") / "快递单号.txt");
    EXPECT_EQ(made.parent_path(), fs::path("folder"));
    EXPECT_EQ(temporaryFileWriter(made.filename()), currentProcessId());

    struct Case {
        std::string name;
        std::optional<std::uint64_t> writer;
    };
    const std::vector<Case> cases = {
        {".results.json.tarnelo-4242-0123abcd.tmp", 4242},
        {".a.tarnelo-1-ffffffff.tmp", 1},
        // Not ours, or not whole: left alone.
        {"results.json.tarnelo-4242-0123abcd.tmp", std::nullopt},  // no leading dot
        {".results.json.tarnelo--0123abcd.tmp", std::nullopt},     // no process id
        {".results.json.tarnelo-42x-0123abcd.tmp", std::nullopt},
        {".results.json.tarnelo-4242-0123ABCD.tmp", std::nullopt},
        {".results.json.tarnelo-4242-0123abc.tmp", std::nullopt},
        {".results.json.4242-0123abcd.tmp", std::nullopt},
        {".results.json.tarnelo-4242-0123abcd.tmp.bak", std::nullopt},
        {"快递单号.txt.~4242.tmp", std::nullopt},
        {".tarnelo-4242-0123abcd.tmp", std::nullopt},  // no target name
    };
    for (const Case& c : cases) {
        EXPECT_EQ(temporaryFileWriter(fs::path(std::u8string(c.name.begin(), c.name.end()))),
                  c.writer)
            << c.name;
    }
}

// A long target name is shortened in the temporary name (whole characters only), so the
// name stays within the system's limit.
TEST(TemporaryFiles, LongTargetNamesStayWithinTheNameLimit) {
    TempFolder folder;
    std::string name;
    for (int i = 0; i < 80; ++i) {
        name += "单";  // 240 bytes: with the rest, over 255
    }
    const fs::path target = folder / name;
    ASSERT_EQ(writeFileAtomically(target, "bytes"), "");
    EXPECT_EQ(readFile(target), "bytes");
    const std::u8string temporary = unusedTemporaryPath(target).filename().u8string();
    EXPECT_LE(temporary.size(), 120u);
    EXPECT_TRUE(temporaryFileWriter(fs::path(temporary)).has_value());
}

#ifndef _WIN32

// The id of a process that has ended.
std::uint64_t endedProcessId() {
    const pid_t child = ::fork();
    if (child == 0) {
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return static_cast<std::uint64_t>(child);
}

TEST(TemporaryFiles, RunningProcessesAreToldFromEndedOnes) {
    EXPECT_TRUE(processIsRunning(currentProcessId()));
    EXPECT_TRUE(processIsRunning(static_cast<std::uint64_t>(::getppid())));
    EXPECT_FALSE(processIsRunning(endedProcessId()));
    EXPECT_FALSE(processIsRunning(0));
    EXPECT_FALSE(processIsRunning(std::uint64_t{1} << 40));
}

// The next write to a folder removes our temporary files whose writer has gone (killed
// mid-write), and nothing else: not those of running processes (another instance saving
// now), not ours, not other files that merely look alike.
TEST(TemporaryFiles, NextWriteRemovesLeftoversOfWritersThatAreGone) {
    TempFolder folder;
    const std::uint64_t gone = endedProcessId();
    const std::vector<std::string> kept = {
        temporaryName("results.json", currentProcessId()),
        temporaryName("快递单号.txt", static_cast<std::uint64_t>(::getppid())),
        "results.json",
        "results.json.bak",
        "快递单号.txt.~4242.tmp",
        ".notes.tarnelo-" + std::to_string(gone) + "-0123abcd.tmp.keep",
    };
    const std::vector<std::string> leftovers = {
        temporaryName("results.json", gone),
        temporaryName("导出.xls", gone),
    };
    for (const std::string& name : kept) {
        writeFile(folder / name, "x");
    }
    for (const std::string& name : leftovers) {
        writeFile(folder / name, std::string(1000, 'x'));
    }
    // Only regular files are ours: a folder with such a name stays.
    fs::create_directory(folder / temporaryName("folder", gone));

    ASSERT_EQ(writeFileAtomically(folder / "other.json", "{}"), "");

    std::vector<std::string> expected = kept;
    expected.push_back("other.json");
    expected.push_back(temporaryName("folder", gone));
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(folder.names(), expected);
}

// A kind of file that a write must refuse, and how the refusal reads.
struct Refusal {
    const char* name;
    std::function<fs::path(const TempFolder&)> make;
    WriteTargetProblem problem;
    const char* text;
};

int makeSocket(const fs::path& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string name = path.string();
    name.copy(address.sun_path, sizeof address.sun_path - 1);
    ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    return fd;
}

// Only regular files and new names are written. A device, FIFO or socket (also behind a
// link) is refused and stays as it was; so are a folder and a loop of links.
TEST(DurableWrite, SpecialFilesAreRefusedAndLeftAsTheyWere) {
    TempFolder folder;
    int socketFd = -1;
    const std::vector<Refusal> cases = {
        {"fifo",
         [](const TempFolder& f) {
             ::mkfifo((f / "fifo").c_str(), 0644);
             return f / "fifo";
         },
         WriteTargetProblem::NotRegular, "it is a pipe (FIFO), not a regular file"},
        {"link to a device",
         [](const TempFolder& f) {
             fs::create_symlink("/dev/null", f / "null");
             return f / "null";
         },
         WriteTargetProblem::NotRegular, "it is a device, not a regular file"},
        {"socket",
         [&socketFd](const TempFolder& f) {
             socketFd = makeSocket(f / "socket");
             return f / "socket";
         },
         WriteTargetProblem::NotRegular, "it is a socket, not a regular file"},
        {"folder",
         [](const TempFolder& f) {
             fs::create_directory(f / "folder");
             return f / "folder";
         },
         WriteTargetProblem::Folder, "it is a folder"},
        {"loop of links",
         [](const TempFolder& f) {
             fs::create_symlink("loop-b", f / "loop-a");
             fs::create_symlink("loop-a", f / "loop-b");
             return f / "loop-a";
         },
         WriteTargetProblem::LinkLoop, "its symbolic links lead round in a loop"},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path target = c.make(folder);
        const fs::file_type before = fs::symlink_status(target).type();
        const std::vector<std::string> names = folder.names();

        const WriteTarget checked = checkWriteTarget(target, false);
        EXPECT_EQ(checked.problem, c.problem);
        EXPECT_EQ(writeTargetProblemText(checked), c.text);

        FileWriteError error;
        EXPECT_EQ(writeFileAtomically(target, "bytes", &error), c.text);
        EXPECT_EQ(error.stage, WriteStage::Target);
        EXPECT_EQ(fs::symlink_status(target).type(), before);
        EXPECT_EQ(folder.names(), names);
    }
    ::close(socketFd);
    EXPECT_EQ(fs::status("/dev/null").type(), fs::file_type::character);
}

mode_t modeOf(const fs::path& path) {
    struct stat info {};
    ::stat(path.c_str(), &info);
    return info.st_mode & 07777;
}

// A link is followed: the file it leads to is replaced (in its own folder, with no
// leftover there) and the link stays a link; a link to a missing name creates that file.
// A replaced file keeps its permission bits, read-only ones included (the path was named
// on purpose); a new one gets the usual 0666 less the umask.
TEST(DurableWrite, LinksAreFollowedAndPermissionsKept) {
    TempFolder folder;
    fs::create_directory(folder / "real");
    fs::create_directory(folder / "links");
    struct Case {
        const char* name;
        fs::path written;            // the path given
        fs::path replaced;           // the file that must hold the bytes
        std::optional<mode_t> mode;  // the existing file's mode
    };
    writeFile(folder / "real/shared.json", "old");
    ::chmod((folder / "real/shared.json").c_str(), 0640);
    fs::create_symlink("../real/shared.json", folder / "links/relative.json");
    fs::create_symlink(folder / "links/relative.json", folder / "links/chain.json");
    fs::create_symlink("../real/new.json", folder / "links/dangling.json");
    writeFile(folder / "real/plain.xls", "old");
    ::chmod((folder / "real/plain.xls").c_str(), 0644);
    writeFile(folder / "real/read-only.xls", "old");
    ::chmod((folder / "real/read-only.xls").c_str(), 0444);
    const std::vector<Case> cases = {
        {"relative link", folder / "links/relative.json", folder / "real/shared.json", 0640},
        {"link to a link", folder / "links/chain.json", folder / "real/shared.json", 0640},
        {"link to a new name", folder / "links/dangling.json", folder / "real/new.json", {}},
        {"0644 file", folder / "real/plain.xls", folder / "real/plain.xls", 0644},
        {"0444 file", folder / "real/read-only.xls", folder / "real/read-only.xls", 0444},
        {"new name", folder / "real/fresh.xls", folder / "real/fresh.xls", {}},
    };
    const mode_t umask = ::umask(022);
    ::umask(umask);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::file_type given = fs::symlink_status(c.written).type();
        const std::string bytes = std::string("new for ") + c.name;
        ASSERT_EQ(writeFileAtomically(c.written, bytes), "");
        EXPECT_EQ(readFile(c.replaced), bytes);
        EXPECT_EQ(fs::symlink_status(c.written).type(),
                  given == fs::file_type::not_found ? fs::file_type::regular : given);
        EXPECT_EQ(fs::symlink_status(c.replaced).type(), fs::file_type::regular);
        EXPECT_EQ(modeOf(c.replaced), c.mode.value_or(0666 & ~umask));
    }
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"links", "real"}));
    EXPECT_EQ(std::distance(fs::directory_iterator(folder / "links"), {}), 3);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder / "real"), {}), 5);
}

// A file of a group we belong to keeps its group when replaced.
TEST(DurableWrite, ReplacedFileKeepsItsGroup) {
    TempFolder folder;
    const fs::path file = folder / "state.json";
    writeFile(file, "old");
    const gid_t other = ::getgid() == 0 ? 1 : ::getgid();  // root may give any group
    if (::chown(file.c_str(), static_cast<uid_t>(-1), other) != 0) {
        GTEST_SKIP() << "cannot change the group here";
    }
    ASSERT_EQ(writeFileAtomically(file, "new"), "");
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_gid, other);
}

// A write that fails part way says why, in the user's words where we have them, and
// leaves the old file and no temporary file: a file-size limit gives the system's own
// text, a full disk "磁盘已满" (on a small tmpfs, where we may mount one).
TEST(DurableWrite, FailedWriteNamesItsReason) {
    TempFolder folder;
    writeFile(folder / "out.xls", "old");
    const std::vector<ExportRow> rows(3000, ExportRow{"1", "2", "3", "4", "5", "6", "7"});

    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    const rlimit small{64 * 1024, limit.rlim_max};
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    ::setrlimit(RLIMIT_FSIZE, &small);
    const ExportOutcome tooLarge = exportWorkbook(folder / "out.xls", rows);
    ::setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_EQ(tooLarge.status, ExportStatus::WriteFailed);
    EXPECT_EQ(tooLarge.message, std::string("导出数据失败！") + std::strerror(EFBIG));
    EXPECT_EQ(readFile(folder / "out.xls"), "old");
    EXPECT_EQ(folder.names(), std::vector<std::string>{"out.xls"});

    fs::create_directory(folder / "small");
    const std::string mount =
        "mount -t tmpfs -o size=64k tmpfs '" + (folder / "small").string() + "' 2>/dev/null";
    if (::geteuid() != 0 || std::system(mount.c_str()) != 0) {
        GTEST_SKIP() << "cannot mount a small tmpfs here";
    }
    writeFile(folder / "small/out.xls", "old");
    const ExportOutcome full = exportWorkbook(folder / "small/out.xls", rows);
    FileWriteError error;
    const std::string reason =
        writeFileAtomically(folder / "small/state.json", std::string(100'000, 'x'), &error);
    const std::vector<std::string> left = {
        readFile(folder / "small/out.xls"),
        std::to_string(std::distance(fs::directory_iterator(folder / "small"), {}))};
    std::system(("umount '" + (folder / "small").string() + "'").c_str());
    EXPECT_EQ(full.status, ExportStatus::WriteFailed);
    EXPECT_EQ(full.message, "导出数据失败！磁盘已满");
    EXPECT_EQ(writeFailureText(error), "磁盘已满");
    EXPECT_THAT(reason, ::testing::HasSubstr("cannot write the temporary file"));
    EXPECT_EQ(left, (std::vector<std::string>{"old", "1"}));
}

#endif  // !_WIN32

// Contents that cannot be produced replace nothing and leave nothing behind.
TEST(DurableWrite, ContentsThatFailReplaceNothing) {
    TempFolder folder;
    writeFile(folder / "results.json", "old");
    const std::vector<ContentWriter> writers = {
        [](std::ostream& out) {
            out << "half";
            return false;
        },
        [](std::ostream& out) -> bool {
            out << "half";
            throw std::runtime_error("out of memory");
        },
    };
    for (const ContentWriter& write : writers) {
        const std::optional<FileWriteError> error =
            writeFileAtomically(folder / "results.json", write);
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->stage, WriteStage::Write);
        EXPECT_EQ(writeFailureText(*error), "");
        EXPECT_EQ(readFile(folder / "results.json"), "old");
        EXPECT_EQ(folder.names(), std::vector<std::string>{"results.json"});
    }
}

// A writer that opens the temporary file by name: its file takes the target's place with the
// target's permissions; its failure, with the system's reason, replaces nothing.
TEST(DurableWrite, WriterByNameReplacesLikeTheOthers) {
    TempFolder folder;
    const fs::path file = folder / "导出.xlsx";
    writeFile(file, "old");
    const fs::perms kept = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
    fs::permissions(file, kept);
    const auto writeByName = [](const char* text, bool ok, std::errc code) {
        return [text, ok, code](const fs::path& temporary, FileWriteError& error) {
            std::ofstream(temporary, std::ios::binary | std::ios::trunc) << text;
            error.code = std::make_error_code(code);
            return ok;
        };
    };

    std::optional<FileWriteError> error =
        writeFileAtomicallyByName(file, writeByName("half", false, std::errc::no_space_on_device));
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->stage, WriteStage::Write);
    EXPECT_EQ(writeFailureText(*error), "磁盘已满");
    EXPECT_EQ(readFile(file), "old");
    EXPECT_EQ(folder.names(), std::vector<std::string>{"导出.xlsx"});

    error = writeFileAtomicallyByName(file, writeByName("new", true, {}));
    EXPECT_FALSE(error.has_value());
    EXPECT_EQ(readFile(file), "new");
#ifndef _WIN32
    EXPECT_EQ(fs::status(file).permissions(), kept);
#endif
    EXPECT_EQ(folder.names(), std::vector<std::string>{"导出.xlsx"});
}

// The words for the user: what stands at the target, a full disk, else the system's text.
TEST(DurableWrite, FailureTextsForTheUser) {
    struct Case {
        FileWriteError error;
        std::string text;
    };
    const auto target = [](WriteTargetProblem problem) {
        return FileWriteError{WriteStage::Target, problem, {}, ""};
    };
    const auto system = [](std::errc code) {
        return FileWriteError{WriteStage::Write, WriteTargetProblem::None,
                              std::make_error_code(code), ""};
    };
    const std::vector<Case> cases = {
        {target(WriteTargetProblem::Folder), "目标是一个文件夹"},
        {target(WriteTargetProblem::NotRegular), "目标不是普通文件（设备、管道或套接字）"},
        {target(WriteTargetProblem::FolderMissing), "文件夹不存在"},
        {target(WriteTargetProblem::Unwritable), "文件夹不可写"},
        {system(std::errc::no_space_on_device), "磁盘已满"},
#ifdef EDQUOT
        {FileWriteError{WriteStage::Write, WriteTargetProblem::None,
                        std::error_code(EDQUOT, std::generic_category()), ""},
         "磁盘已满"},
#endif
        {system(std::errc::permission_denied),
         std::make_error_code(std::errc::permission_denied).message()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(writeFailureText(c.error), c.text);
    }
}

// Before a long job: a missing folder is refused unless it may be created, in which case
// the nearest folder that exists is what must be writable; a folder that is a file is
// refused either way.
TEST(DurableWrite, TargetsAreCheckedBeforeALongJob) {
    TempFolder folder;
    writeFile(folder / "plain", "x");
    struct Case {
        fs::path target;
        bool createFolder;
        WriteTargetProblem problem;
    };
    const std::vector<Case> cases = {
        {folder / "missing/deeper/state.json", false, WriteTargetProblem::FolderMissing},
        {folder / "missing/deeper/state.json", true, WriteTargetProblem::None},
        {folder / "plain/state.json", true, WriteTargetProblem::FolderIsFile},
        {folder / "plain/state.json", false, WriteTargetProblem::FolderIsFile},
        {folder / "new.xls", false, WriteTargetProblem::None},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(checkWriteTarget(c.target, c.createFolder).problem, c.problem)
            << c.target << " " << c.createFolder;
    }
    EXPECT_EQ(folder.names(), std::vector<std::string>{"plain"});
}

}  // namespace
}  // namespace tarnelo
