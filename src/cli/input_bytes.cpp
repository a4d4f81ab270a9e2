/*
 * Reads a stream or a file whole into a string and returns the system's error text when a read
 * fails, or "" on success; readFileBytes opens the file in binary mode, passes it to
 * readStreamBytes and closes it on return.
 */
#include "cli/input_bytes.h"

#include <cerrno>
#include <cstring>
#include <memory>

namespace tarnelo::cli {

std::string readStreamBytes(std::FILE* stream, std::string& bytes) {
    char buffer[65536];
    for (;;) {
        const std::size_t count = std::fread(buffer, 1, sizeof buffer, stream);
        // Appending before the error check keeps the bytes read ahead of a failure.
        bytes.append(buffer, count);
        if (std::ferror(stream)) {
            return std::strerror(errno);
        }
        // A zero count also ends the loop, so it cannot spin.
        if (count == 0 || std::feof(stream)) {
            return {};
        }
    }
}

std::string readFileBytes(const std::filesystem::path& file, std::string& bytes) {
    struct Closer {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
#ifdef _WIN32
    // On Windows the path is wide, so names outside the local code page still open.
    std::unique_ptr<std::FILE, Closer> stream(::_wfopen(file.c_str(), L"rb"));
#else
    std::unique_ptr<std::FILE, Closer> stream(std::fopen(file.c_str(), "rb"));
#endif
    if (!stream) {
        return std::strerror(errno);
    }
    return readStreamBytes(stream.get(), bytes);
}

}  // namespace tarnelo::cli
