#include "request_log.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

namespace tarnelo::sim {

RequestLog::RequestLog(const std::filesystem::path& file) {
    file_ = std::fopen(file.c_str(), "wb");
    if (file_ == nullptr) {
        throw std::runtime_error(file.string() + ": cannot be written");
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
