// Peak memory of tarnelo-cli's --state against tracking-sim on loopback, and the cost of a
// big state file of the wrong shape.
//
//   state_memory_bench [--numbers N] [--jobs J] [--wrong-mb M]
//
// 1. N numbers (default 100,000; demo answers, 3 to 12 events each) with --state, J jobs
//    (default 8): peak RSS and RSS per row of the first run (no previous state) and of the
//    second (the first run's state read, compared with and replaced).
// 2. State files of about M MB (default 100) that are JSON but not a state file, read by
//    tarnelo-cli before a run of no numbers: peak RSS and wall time until it is set aside.

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/sim_process.h"
#include "support/test_locations.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using tarnelo::testing::SimProcess;

struct CliRun {
    double wallMs = 0;
    long peakRssKiB = 0;
    int exitCode = -1;
};

CliRun runCli(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), tarnelo::testing::cliPath());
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
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        std::perror("posix_spawn");
        std::exit(1);
    }
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    run.wallMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    posix_spawn_file_actions_destroy(&actions);
    run.peakRssKiB = usage.ru_maxrss;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

int option(int argc, char** argv, const std::string& name, int fallback) {
    for (int i = 1; i + 1 < argc; ++i) {
        if (argv[i] == name) {
            return std::atoi(argv[i + 1]);
        }
    }
    return fallback;
}

}  // namespace

int main(int argc, char** argv) {
    const int numbers = option(argc, argv, "--numbers", 100000);
    const int jobs = option(argc, argv, "--jobs", 8);
    const int wrongMb = option(argc, argv, "--wrong-mb", 100);
    const fs::path folder =
        fs::temp_directory_path() / ("state_memory_bench-" + std::to_string(::getpid()));
    fs::create_directories(folder);

    SimProcess sim(std::vector<std::string>{});
    if (!sim.running()) {
        std::fprintf(stderr, "tracking-sim did not start\n");
        return 1;
    }
    const std::string address = sim.address();
    const std::vector<std::string> hosts = {"--main-host", address,         "--wechat-host",
                                            address,       "--mobile-host", address};
    const fs::path list = folder / "numbers.txt";
    {
        std::ofstream out(list);
        const char* prefixes[] = {"YT", "JT", "SF", "JD", "75", "77", "43", "98"};
        for (int i = 0; i < numbers; ++i) {
            out << prefixes[i % 8] << 100000000000LL + i * 7919LL << "\n";
        }
    }
    const fs::path state = folder / "state.json";
    const fs::path empty = folder / "empty.txt";
    std::ofstream(empty) << "";
    std::vector<std::string> idle = hosts;
    idle.insert(idle.end(),
                {"--format", "json", "--state", (folder / "idle.json").string(), empty.string()});
    const long idleKiB = runCli(idle).peakRssKiB;
    std::printf("tarnelo-cli --state, %d numbers, --jobs %d (a run of no numbers: %ld KiB)\n",
                numbers, jobs, idleKiB);
    for (const char* which : {"first run (no previous state)", "second run (previous state)"}) {
        std::vector<std::string> arguments = hosts;
        arguments.insert(arguments.end(), {"--format", "json", "--jobs", std::to_string(jobs),
                                           "--state", state.string(), list.string()});
        const CliRun run = runCli(arguments);
        std::printf(
            "  %-30s exit %d  wall %6.1f s  peak RSS %7ld KiB  %5.0f B/row (%5.0f above "
            "no numbers)\n",
            which, run.exitCode, run.wallMs / 1000, run.peakRssKiB,
            run.peakRssKiB * 1024.0 / numbers, (run.peakRssKiB - idleKiB) * 1024.0 / numbers);
    }
    std::printf("  state file %.1f MB\n", static_cast<double>(fs::file_size(state)) / 1e6);

    // JSON of the wrong shape: a list of objects, and a state file whose rows are lists.
    const std::size_t target = static_cast<std::size_t>(wrongMb) * 1000 * 1000;
    const std::string item = R"({"cells":["1","YT1","t","c","r","s","m"],"history":["x"]})";
    struct Shape {
        const char* name;
        std::string head;
        std::string item;
        std::string tail;
    };
    const Shape shapes[] = {
        {"a list of objects", "[", item, "]"},
        {"rows that are lists", R"({"format":"tarnelo-results","version":1,"savedAt":0,"rows":[)",
         R"([1,2,3,"四"])", "]}"},
        {"rows lacking a field", R"({"format":"tarnelo-results","version":1,"savedAt":0,"rows":[)",
         item, "]}"},
    };
    std::printf("state files of %d MB that are JSON of the wrong shape\n", wrongMb);
    for (const Shape& shape : shapes) {
        const fs::path wrong = folder / "wrong.json";
        {
            std::ofstream out(wrong, std::ios::binary);
            out << shape.head;
            for (std::size_t written = 0; written < target; written += shape.item.size() + 1) {
                out << (written ? "," : "") << shape.item;
            }
            out << shape.tail;
        }
        std::vector<std::string> arguments = hosts;
        arguments.insert(arguments.end(),
                         {"--format", "json", "--state", wrong.string(), empty.string()});
        const CliRun run = runCli(arguments);
        std::printf("  %-30s exit %d  wall %8.1f s  peak RSS %7ld KiB\n", shape.name, run.exitCode,
                    run.wallMs / 1000, run.peakRssKiB);
        for (const auto& entry : fs::directory_iterator(folder)) {
            if (entry.path().filename().string().starts_with("wrong.json")) {
                fs::remove(entry.path());
            }
        }
    }
    fs::remove_all(folder);
    return 0;
}
