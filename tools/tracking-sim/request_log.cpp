/*
 * Appends each request as one JSON line to a file opened at construction. write builds the line
 * without the lock and holds the mutex only for the write and the flush, so lines from concurrent
 * connections never interleave.
 */
#include "request_log.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

#include "command_line.h"

namespace tarnelo::sim {

RequestLog::RequestLog(const std::filesystem::path& file) {
#ifdef _WIN32
    file_ = ::_wfopen(file.c_str(), L"wb");  // fopen would take the name as ANSI text
#else
    file_ = std::fopen(file.c_str(), "wb");
#endif
    if (file_ == nullptr) {
        throw std::runtime_error(utf8FromPath(file) + ": cannot be written");
    }
}

RequestLog::~RequestLog() {
    std::fclose(file_);
}

void RequestLog::write(const Request& request, int port) {
    nlohmann::ordered_json entry;
    entry["port"] = port;
    entry["method"] = request.method;
    entry["path"] = request.target;
    entry["headers"] = nlohmann::ordered_json::array();
    for (const auto& [name, value] : request.headers) {
        entry["headers"].push_back({name, value});
    }
    entry["body"] = request.body;
    const auto line =
        entry.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
    std::lock_guard lock(mutex_);
    std::fwrite(line.data(), 1, line.size(), file_);
    std::fflush(file_);
}

}  // namespace tarnelo::sim
