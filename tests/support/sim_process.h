#pragma once
// Starts tracking-sim as a child process on a free loopback port and stops it again.

#include <string>
#include <vector>

namespace tarnelo::testing {

class SimProcess {
public:
    // Extra arguments are passed after "--port 0".
    explicit SimProcess(std::vector<std::string> extraArguments = {});
    ~SimProcess();
    SimProcess(const SimProcess&) = delete;
    SimProcess& operator=(const SimProcess&) = delete;

    bool running() const { return port_ > 0; }
    int port() const { return port_; }
    std::string address() const;  // "127.0.0.1:PORT"
    // Further lines tracking-sim printed at start after the first one.
    const std::vector<std::string>& bannerLines() const { return banner_; }

private:
#ifdef _WIN32
    void* process_ = nullptr;  // the process handle
#else
    int pid_ = -1;
#endif
    int port_ = 0;
    std::vector<std::string> banner_;
};

}  // namespace tarnelo::testing
