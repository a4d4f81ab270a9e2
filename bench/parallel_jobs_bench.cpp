// tarnelo-cli against tracking-sim on loopback: several jobs against one, and one job
// against the plainest client there is.
//
//   parallel_jobs_bench [--numbers N] [--latency-ms L] [--jobs J]
//                       [--replay-numbers R] [--replay-latency-ms M] [--rounds K]
//
// 1. N numbers (default 1,000) with the service answering every request after L ms
//    (default 20): wall time and peak memory (RSS) of `tarnelo-cli --jobs 1` and of
//    `--jobs J` (default 8), and the J-job time against a J-th of the one-job time.
// 2. R numbers (default 400) at M ms (default 2): `tarnelo-cli --jobs 1` against a
//    minimal client that replays the very requests tarnelo-cli sent (taken from the
//    service's request log), one at a time on one kept-alive connection, against the same
//    tracking-sim in the same run. What is left above 1.0 is tarnelo-cli's own cost per
//    request; the service's sleep overshoot is in both. The pair runs K times (default 5),
//    one right after the other, and the median ratio is the figure: on a shared machine a
//    single pair is at the mercy of whatever else runs.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/sim_process.h"
#include "support/test_locations.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using nlohmann::json;
namespace fs = std::filesystem;
using tarnelo::testing::cliPath;
using tarnelo::testing::SimProcess;

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

std::string numberAt(int i) {
    char text[16];
    std::snprintf(text, sizeof text, "YT%08d", i);
    return text;
}

// Numbers with five events each, detected as one carrier.
fs::path writeScenario(int numbers, const fs::path& folder) {
    json scenario;
    scenario["demo"] = false;
    scenario["carriers"] = json::array({{{"code", "yuantong"}, {"name", "圆通速递"}}});
    for (int i = 0; i < numbers; ++i) {
        scenario["numbers"][numberAt(i)]["pages"]["yuantong"]["events"] = json::array({
            {"2026-03-01", "08:00:00", "【苏州市】圆通速递 苏州吴中区营业部 已揽收"},
            {"2026-03-01", "20:10:00", "【苏州市】快件已发往 上海转运中心"},
            {"2026-03-02", "03:20:00", "【上海市】快件已到达 上海转运中心"},
            {"2026-03-02", "06:45:00", "【上海市】快件离开 上海转运中心，已发往浦东营业部"},
            {"2026-03-02", "09:30:00",
             i % 2 ? "【上海市】快件已签收，签收人：本人签收"
                   : "【上海市】快件正在派件，派件员：李四"},
        });
    }
    const fs::path file = folder / ("scenario-" + std::to_string(numbers) + ".json");
    std::ofstream(file) << scenario.dump();
    return file;
}

fs::path writeNumbers(int numbers, const fs::path& folder) {
    const fs::path file = folder / ("numbers-" + std::to_string(numbers) + ".txt");
    std::ofstream out(file);
    for (int i = 0; i < numbers; ++i) {
        out << numberAt(i) << "\n";
    }
    return file;
}

struct CliRun {
    double wallMs = 0;
    double cpuMs = 0;  // user and system time of tarnelo-cli
    long peakRssKiB = 0;
    int exitCode = -1;
};

// tarnelo-cli on `numbers`, rows to /dev/null; wall time from spawn to exit.
CliRun runCli(const SimProcess& sim, const fs::path& numbers, int jobs) {
    const std::string address = sim.address();
    std::vector<std::string> arguments = {cliPath()};
    for (const char* hostOption : {"--main-host", "--wechat-host", "--mobile-host"}) {
        arguments.insert(arguments.end(), {hostOption, address});
    }
    arguments.insert(arguments.end(), {"--format", "json", "--jobs", std::to_string(jobs)});
    arguments.push_back(numbers.string());
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);

    CliRun run;
    const auto start = Clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        std::perror("posix_spawn");
        std::exit(1);
    }
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    run.wallMs = millisecondsSince(start);
    posix_spawn_file_actions_destroy(&actions);
    const auto ms = [](const timeval& t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
    run.cpuMs = ms(usage.ru_utime) + ms(usage.ru_stime);
    run.peakRssKiB = usage.ru_maxrss;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

std::vector<json> readLog(const fs::path& file) {
    std::vector<json> entries;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        entries.push_back(json::parse(line));
    }
    return entries;
}

// The request as it went over the wire: request line, the logged headers in their order,
// the body.
std::string wireRequest(const json& entry) {
    std::string text = entry["method"].get<std::string>() + " " + entry["path"].get<std::string>() +
                       " HTTP/1.1\r\n";
    for (const auto& header : entry["headers"]) {
        text += header[0].get<std::string>() + ": " + header[1].get<std::string>() + "\r\n";
    }
    return text + "\r\n" + entry["body"].get<std::string>();
}

// Sends the requests one after the other on one connection, each after the previous
// answer has come in whole; returns the wall time, connection set-up included.
double replay(int port, const std::vector<std::string>& requests) {
    const auto start = Clock::now();
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        std::perror("connect");
        std::exit(1);
    }
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);

    std::string buffer;
    char chunk[65536];
    for (const std::string& request : requests) {
        for (std::size_t sent = 0; sent < request.size();) {
            const ssize_t n = ::send(fd, request.data() + sent, request.size() - sent, 0);
            if (n <= 0) {
                std::perror("send");
                std::exit(1);
            }
            sent += static_cast<std::size_t>(n);
        }
        std::size_t headEnd = std::string::npos;
        std::size_t total = std::string::npos;
        while (total == std::string::npos || buffer.size() < total) {
            const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
            if (n <= 0) {
                std::fprintf(stderr, "the service closed the connection\n");
                std::exit(1);
            }
            buffer.append(chunk, static_cast<std::size_t>(n));
            if (headEnd == std::string::npos &&
                (headEnd = buffer.find("\r\n\r\n")) != std::string::npos) {
                const std::size_t at = buffer.find("Content-Length: ");
                const std::size_t length =
                    at < headEnd ? std::strtoul(buffer.c_str() + at + 16, nullptr, 10) : 0;
                total = headEnd + 4 + length;
            }
        }
        buffer.erase(0, total);
    }
    ::close(fd);
    return millisecondsSince(start);
}

int option(int argc, char** argv, const std::string& name, int fallback) {
    for (int i = 1; i + 1 < argc; ++i) {
        if (argv[i] == name) {
            return std::atoi(argv[i + 1]);
        }
    }
    return fallback;
}

void checkExit(const CliRun& run, const char* what) {
    if (run.exitCode != 0) {
        std::fprintf(stderr, "tarnelo-cli (%s) exited with %d\n", what, run.exitCode);
        std::exit(1);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const int numbers = option(argc, argv, "--numbers", 1000);
    const int latencyMs = option(argc, argv, "--latency-ms", 20);
    const int jobs = option(argc, argv, "--jobs", 8);
    const int replayNumbers = option(argc, argv, "--replay-numbers", 400);
    const int replayLatencyMs = option(argc, argv, "--replay-latency-ms", 2);
    const int rounds = std::max(1, option(argc, argv, "--rounds", 5));

    const fs::path folder =
        fs::temp_directory_path() / ("parallel_jobs_bench-" + std::to_string(::getpid()));
    fs::create_directories(folder);

    {
        SimProcess sim({"--scenario", writeScenario(numbers, folder).string(), "--latency-ms",
                        std::to_string(latencyMs)});
        if (!sim.running()) {
            std::fprintf(stderr, "tracking-sim did not start\n");
            return 1;
        }
        const fs::path list = writeNumbers(numbers, folder);
        const CliRun one = runCli(sim, list, 1);
        checkExit(one, "one job");
        const CliRun many = runCli(sim, list, jobs);
        checkExit(many, "several jobs");
        const double ideal = one.wallMs / jobs;
        std::printf("tarnelo-cli, %d numbers, service latency %d ms per request\n", numbers,
                    latencyMs);
        std::printf("  --jobs 1     wall %10.1f ms   peak RSS %7ld KiB\n", one.wallMs,
                    one.peakRssKiB);
        std::printf("  --jobs %-5d wall %10.1f ms   peak RSS %7ld KiB\n", jobs, many.wallMs,
                    many.peakRssKiB);
        std::printf("  one-job time / %d %10.1f ms\n", jobs, ideal);
        std::printf("  ratio        %10.3f      (target <= 1.15)\n", many.wallMs / ideal);
    }

    {
        const fs::path log = folder / "requests.jsonl";
        SimProcess sim({"--scenario", writeScenario(replayNumbers, folder).string(), "--latency-ms",
                        std::to_string(replayLatencyMs), "--log", log.string()});
        if (!sim.running()) {
            std::fprintf(stderr, "tracking-sim did not start\n");
            return 1;
        }
        const fs::path list = writeNumbers(replayNumbers, folder);
        std::vector<std::string> requests;
        std::printf("tarnelo-cli --jobs 1 against a plain replay, %d numbers, latency %d ms\n",
                    replayNumbers, replayLatencyMs);
        std::vector<double> ratios;
        for (int round = 0; round < rounds; ++round) {
            const CliRun cli = runCli(sim, list, 1);
            checkExit(cli, "one job");
            if (requests.empty()) {
                for (const json& entry : readLog(log)) {
                    requests.push_back(wireRequest(entry));
                }
            }
            const double replayMs = replay(sim.port(), requests);
            const double count = static_cast<double>(requests.size());
            ratios.push_back(cli.wallMs / replayMs);
            std::printf(
                "  round %d: %zu requests; tarnelo-cli %.1f ms (CPU %.1f us per request), "
                "replay %.1f ms; ratio %.3f, %.1f us per request over\n",
                round + 1, requests.size(), cli.wallMs, cli.cpuMs * 1000.0 / count, replayMs,
                ratios.back(), (cli.wallMs - replayMs) * 1000.0 / count);
        }
        std::sort(ratios.begin(), ratios.end());
        std::printf("  median ratio %10.3f      (target <= 1.05)\n", ratios[ratios.size() / 2]);
    }
    fs::remove_all(folder);
    return 0;
}
