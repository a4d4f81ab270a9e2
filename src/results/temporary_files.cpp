#include "results/temporary_files.h"

#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <system_error>

#include "results/running_process.h"

namespace tarnelo {

namespace {

namespace fs = std::filesystem;

constexpr std::u8string_view kMark = u8".tarnelo-";
constexpr std::u8string_view kSuffix = u8".tmp";
constexpr std::size_t kRandomDigits = 8;
// Enough of the target's name to recognise it; the whole name could pass the system's
// limit on name length once the rest is added.
constexpr std::size_t kKeptNameBytes = 64;

std::u8string shortenedName(std::u8string name) {
    if (name.size() <= kKeptNameBytes) {
        return name;
    }
    std::size_t end = kKeptNameBytes;
    while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) {
        --end;  // not inside a character
    }
    name.resize(end);
    return name;
}

bool isDigit(char8_t c) {
    return c >= u8'0' && c <= u8'9';
}

bool isHexDigit(char8_t c) {
    return isDigit(c) || (c >= u8'a' && c <= u8'f');
}

// 32 random bits for a temporary name (SplitMix64 over a per-thread seed). Not std::mt19937:
// a static Qt for Windows carries its own copy of that engine's code, and mingw's g++ lets
// the callers in one copy rely on registers the other copy overwrites (interprocedural
// register allocation across duplicate template copies); QTemporaryDir crashed on it.
std::uint32_t randomBits() {
    thread_local std::uint64_t state =
        (std::uint64_t{std::random_device{}()} << 32) ^ std::random_device{}();
    std::uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return static_cast<std::uint32_t>((z ^ (z >> 31)) >> 32);
}

}  // namespace

fs::path unusedTemporaryPath(const fs::path& file) {
    const std::u8string prefix = u8"." + shortenedName(file.filename().u8string()) +
                                 std::u8string(kMark) +
                                 fs::path(std::to_string(currentProcessId())).u8string() + u8"-";
    for (;;) {
        std::u8string name = prefix;
        for (std::uint32_t bits = randomBits(), k = 0; k < kRandomDigits; ++k, bits >>= 4) {
            name.push_back(u8"0123456789abcdef"[bits & 0xF]);
        }
        name += kSuffix;
        fs::path candidate = file;
        candidate.replace_filename(name);
        std::error_code ec;
        if (!fs::exists(fs::symlink_status(candidate, ec))) {
            return candidate;
        }
    }
}

std::optional<std::uint64_t> temporaryFileWriter(const fs::path& name) {
    const std::u8string text = name.filename().u8string();
    const std::u8string_view view(text);
    if (view.size() < 1 + kMark.size() + 1 + 1 + kRandomDigits + kSuffix.size() ||
        view.front() != u8'.' || !view.ends_with(kSuffix)) {
        return std::nullopt;
    }
    std::size_t end = view.size() - kSuffix.size();
    for (std::size_t k = 0; k < kRandomDigits; ++k) {
        if (!isHexDigit(view[--end])) {
            return std::nullopt;
        }
    }
    if (view[--end] != u8'-') {
        return std::nullopt;
    }
    const std::size_t digitsEnd = end;
    while (end > 0 && isDigit(view[end - 1])) {
        --end;
    }
    const std::size_t digits = digitsEnd - end;
    if (digits == 0 || digits > 19 || end < kMark.size() + 1 ||
        view.substr(end - kMark.size(), kMark.size()) != kMark) {
        return std::nullopt;
    }
    std::uint64_t processId = 0;
    for (std::size_t i = end; i < digitsEnd; ++i) {
        processId = processId * 10 + static_cast<std::uint64_t>(view[i] - u8'0');
    }
    return processId;
}

void removeLeftoverTemporaries(const fs::path& folder) {
    std::error_code ec;
    const fs::path where = folder.empty() ? fs::path(".") : folder;
    fs::directory_iterator entries(where, fs::directory_options::skip_permission_denied, ec);
    const std::uint64_t self = currentProcessId();
    for (; !ec && entries != fs::directory_iterator(); entries.increment(ec)) {
        const fs::path& path = entries->path();
        const std::optional<std::uint64_t> writer = temporaryFileWriter(path.filename());
        std::error_code typeError;
        if (!writer || *writer == self || !entries->is_regular_file(typeError) ||
            entries->is_symlink(typeError) || processIsRunning(*writer)) {
            continue;
        }
        std::error_code removeError;
        fs::remove(path, removeError);
    }
}

}  // namespace tarnelo
