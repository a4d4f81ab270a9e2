#pragma once
// Replacing a file so that a crash or power loss at any moment leaves either the old file
// or the new one, never a mixture: the bytes go to a temporary file beside the target,
// are flushed to the disk, and the temporary file is renamed over the target. Every file
// the program writes (results, state, exports, the waybill list) goes through here.
//
// Only regular files or new names are written: a symbolic link is followed and the file
// it leads to is replaced in that file's own folder (the link stays a link); a folder,
// device, pipe or socket is refused. A replaced file keeps its permission bits, and its
// owner and group where the system lets us set them. Leftovers of a killed writer in the
// folder are removed first (see temporary_files.h).

#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <system_error>

namespace tarnelo {

// What stands in the way of writing to a path.
enum class WriteTargetProblem {
    None,
    Folder,         // the path is a folder
    NotRegular,     // a device, pipe (FIFO), socket or other special file
    LinkLoop,       // symbolic links that lead nowhere in the end (a loop, too many)
    FolderMissing,  // the file's folder does not exist (and is not to be created)
    FolderIsFile,   // the file's folder is a file
    Unwritable,     // no file can be created in the folder
};

struct WriteTarget {
    std::filesystem::path file;  // the file to replace or create: the path, or where its links lead
    WriteTargetProblem problem = WriteTargetProblem::None;
    std::filesystem::file_type type = std::filesystem::file_type::none;  // when NotRegular
};

// Follows symbolic links from `path` to the file that would be replaced, and says whether
// it may be: a regular file or a new name.
WriteTarget resolveWriteTarget(const std::filesystem::path& path);

// Before a long job: whether `path` can be written when the job ends. The target as
// resolveWriteTarget sees it, then its folder (or, with `createFolder`, the nearest folder
// that exists) is tried by creating and removing a temporary file there.
WriteTarget checkWriteTarget(const std::filesystem::path& path, bool createFolder);

// English text for a problem, for tarnelo-cli: "it is a folder", "it is a FIFO, not a
// regular file"... `type` names the kind of special file.
std::string writeTargetProblemText(const WriteTarget& target);

enum class WriteStage {
    Target,   // the target may not be written (see `problem`)
    Create,   // the folder or the temporary file could not be made
    Write,    // writing or flushing the contents failed, or they could not be produced
    Replace,  // the temporary file could not take the target's place
};

struct FileWriteError {
    WriteStage stage = WriteStage::Write;
    WriteTargetProblem problem = WriteTargetProblem::None;  // when stage is Target
    std::error_code code;  // the system's error, when there was one
    std::string reason;    // English, for logs and tarnelo-cli
};

// The reason for the user, in Chinese where we have words for it: "磁盘已满" for a full
// disk or quota, what stands at the target, otherwise the system's own text; "" when the
// contents themselves could not be produced.
std::string writeFailureText(const FileWriteError& error);

struct WriteOptions {
    bool createFolder = true;  // create the file's folder when it is missing
};

// Produces the new contents into `out`; false when they could not be made (nothing is
// replaced then). Exceptions count as false.
using ContentWriter = std::function<bool(std::ostream& out)>;

// Replaces (or creates) `file` with what `write` produces. nullopt on success; otherwise
// the target is as it was and no temporary file remains.
std::optional<FileWriteError> writeFileAtomically(const std::filesystem::path& file,
                                                  const ContentWriter& write,
                                                  const WriteOptions& options = {});

// Writes the new contents by the temporary file's name, for writers that open files
// themselves; fills `error.code` (and `error.reason`, English) when it can say why it
// failed, e.g. a full disk. False when the contents could not be written.
using NamedFileWriter =
    std::function<bool(const std::filesystem::path& temporary, FileWriteError& error)>;

// writeFileAtomically for a NamedFileWriter: the same temporary file beside the target,
// the same checks, ownership, flushing and replacement.
std::optional<FileWriteError> writeFileAtomicallyByName(const std::filesystem::path& file,
                                                        const NamedFileWriter& write,
                                                        const WriteOptions& options = {});

// The same for bytes at hand. Returns "" on success, otherwise a reason (English); the
// target is then as it was. `error`, when given, receives the failure.
std::string writeFileAtomically(const std::filesystem::path& file, std::string_view bytes,
                                FileWriteError* error = nullptr);

}  // namespace tarnelo
