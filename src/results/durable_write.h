#pragma once
// Replacing a file so that a crash or power loss at any moment leaves either the old file
// or the new one, never a mixture: the bytes go to a temporary file beside the target,
// are flushed to the disk, and the temporary file is renamed over the target.

#include <filesystem>
#include <string>
#include <string_view>

namespace tarnelo {

// Replaces `file` with `bytes`, creating the folder when missing. Returns "" on success,
// otherwise a reason; the target is then as it was and no temporary file remains.
std::string writeFileAtomically(const std::filesystem::path& file, std::string_view bytes);

}  // namespace tarnelo
