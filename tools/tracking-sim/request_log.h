#pragma once
// The request log: one JSON object per line for every request received, written and
// flushed as it arrives, so a test can read it while the simulator runs.

#include <cstdio>
#include <filesystem>
#include <mutex>

#include "http_message.h"

namespace tarnelo::sim {

class RequestLog {
public:
    // Truncates the file; throws std::runtime_error when it cannot be opened.
    explicit RequestLog(const std::filesystem::path& file);
    ~RequestLog();
    RequestLog(const RequestLog&) = delete;
    RequestLog& operator=(const RequestLog&) = delete;

    // {"port":..,"method":..,"path":..,"headers":[[name,value],...],"body":..}
    // Bytes that are not UTF-8 are logged as U+FFFD.
    void write(const Request& request, int port);

private:
    std::mutex mutex_;
    std::FILE* file_ = nullptr;
};

}  // namespace tarnelo::sim
