// tarnelo-cli's watch mode and change commands end to end, against tracking-sim on loopback.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/cli_runner.h"
#include "net/loopback_server.h"
#include "support/sim_process.h"
#include "support/test_locations.h"
#include "support/utf8_path.h"

namespace tarnelo {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using tarnelo::testing::CliOutcome;
using tarnelo::testing::runCli;
using tarnelo::testing::runCliAndSignalOnError;
using tarnelo::testing::SimProcess;
using tarnelo::testing::utf8;

// Every test's simulator loads this scenario, in which each request for MOVES001 under yuantong
// gets the next page while STILL001 keeps one page; so a second run of the CLI sees MOVES001 move
// on and STILL001 stay.
const std::string kProgressScenario =
    testing::testDataDir() + "/tracking_sim_scenario_progress.json";

// Splits on '\n' only; a trailing newline adds no empty last element, and empty text gives an
// empty vector, so the size counts printed lines.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        result.push_back(line);
    }
    return result;
}

// Reads the whole file in binary mode, so the text is compared byte for byte with no newline
// translation.
std::string fileText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Asks a POSIX shell's command -v, whose status is 0 only when the program is found; all output is
// discarded.
bool haveProgram(const std::string& name) {
    return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

class CliWatchTest : public ::testing::Test {
protected:
    // The random value is drawn once per process and the counter grows per test, so tests in one
    // process and parallel processes each get their own directory.
    void SetUp() override {
        static int counter = 0;
        static const auto run = std::random_device{}();
        dir_ = fs::temp_directory_path() /
               ("tarnelo-watch-test-" + std::to_string(run) + "-" + std::to_string(++counter));
        fs::create_directories(dir_);
        // A fresh simulator per test, so the scenario's per-number page counts start over and
        // earlier tests cannot have moved MOVES001 on.
        sim_ =
            std::make_unique<SimProcess>(std::vector<std::string>{"--scenario", kProgressScenario});
        ASSERT_TRUE(sim_->running());
        list_ = dir_ / "numbers.txt";
        // One known number that moves on and one that stays.
        std::ofstream(list_) << "MOVES001\nSTILL001\n";
    }
    void TearDown() override { fs::remove_all(dir_); }

    // All three host options point at the one simulator, placed before the caller's arguments.
    std::vector<std::string> withHosts(std::vector<std::string> arguments) const {
        const std::vector<std::string> hosts = {"--main-host",   sim_->address(), "--wechat-host",
                                                sim_->address(), "--mobile-host", sim_->address()};
        arguments.insert(arguments.begin(), hosts.begin(), hosts.end());
        return arguments;
    }

    fs::path dir_;
    fs::path list_;
    std::unique_ptr<SimProcess> sim_;
};

// A watch runs the batch, keeps its rows in the state file and sleeps; a signal while it
// sleeps ends it at once with 130, the rows of the run it made kept.
TEST_F(CliWatchTest, SignalWhileSleepingEndsTheWatchWithItsStateWritten) {
    // Each signal gets its own state file, so the second pass is not compared with the rows the
    // first one kept.
    for (const int signal : {SIGINT, SIGTERM}) {
        const fs::path state = dir_ / ("state-" + std::to_string(signal) + ".json");
        const auto started = std::chrono::steady_clock::now();
        // The signal is sent once the first run's closing line appears on standard error; with a
        // 60-second interval the CLI is then asleep, and the 30-second bound below shows the sleep
        // was cut short.
        const CliOutcome run =
            runCliAndSignalOnError(withHosts({"--format", "json", "--stale-days", "0", "--state",
                                              utf8(state), "--watch", "60", utf8(list_)}),
                                   signal, "所有单号查询完毕");
        const auto waited = std::chrono::steady_clock::now() - started;
        EXPECT_EQ(run.exitCode, 130) << run.err;
        // One JSON row per number in the list.
        EXPECT_EQ(lines(run.out).size(), 2u) << run.out;
        // One closing line, no stop line: the signal came between two runs.
        EXPECT_EQ(lines(run.err).size(), 1u) << run.err;
        EXPECT_TRUE(run.err.starts_with("所有单号查询完毕--共查询：2个快递单号，")) << run.err;
        ASSERT_TRUE(fs::exists(state));
        EXPECT_EQ(json::parse(fileText(state))["rows"].size(), 2u);
        EXPECT_LT(waited, std::chrono::seconds(30)) << "the watch slept on after the signal";
    }
}

// The change command starts once per changed row, with no shell, the row in its
// environment; what it writes to standard error and its failing status come back with the
// number, and do not change our exit status.
TEST_F(CliWatchTest, ChangeCommandRunsForEachChangedRow) {
    const fs::path state = dir_ / "state.json";
    const fs::path hook = dir_ / "hook.sh";
    // The hook dumps its TARNELO_ variables, sorted, into a file named after the number under its
    // first argument, echoes the state to standard error and exits 3, so both the forwarded error
    // text and the failing status can be checked.
    std::ofstream(hook) << "#!/bin/sh\n"
                           "env | grep '^TARNELO_' | sort > \"$1/$TARNELO_NUMBER.env\"\n"
                           "echo \"saw $TARNELO_STATE\" >&2\n"
                           "exit 3\n";
    // The hook is run directly, so it must be executable.
    fs::permissions(hook, fs::perms::owner_all);
    // The directory is passed as a second word of the --on-change value, which is split into
    // arguments without a shell.
    const std::vector<std::string> options = {
        "--format", "json",      "--stale-days", "0",
        "--state",  utf8(state), "--on-change",  utf8(hook) + " " + utf8(dir_),
        utf8(list_)};

    const CliOutcome first = runCli(withHosts(options));
    ASSERT_EQ(first.exitCode, 0) << first.err;
    // The first run has no earlier state to compare with, so the hook never starts.
    EXPECT_FALSE(fs::exists(dir_ / "MOVES001.env")) << "the first run changes nothing";

    // Now MOVES001 has moved on to 派件中 while STILL001 is still 已揽收, so only MOVES001 counts as
    // changed.
    const CliOutcome second = runCli(withHosts(options));
    EXPECT_EQ(second.exitCode, 0) << second.err;
    EXPECT_EQ(second.err,
              "MOVES001: saw 派件中\n"
              "MOVES001: tarnelo-cli: on-change command exited with status 3\n"
              "1个快递有新进展：1个派件中\n"
              "所有单号查询完毕--共查询：2个快递单号，1个派件中，1个已揽收\n");
    EXPECT_EQ(fileText(dir_ / "MOVES001.env"),
              "TARNELO_CARRIER=圆通速递\n"
              "TARNELO_LABEL=\n"
              "TARNELO_NUMBER=MOVES001\n"
              "TARNELO_RECORD=【上海市】派件员：李四 正在为您派件\n"
              "TARNELO_REMARK=未签收\n"
              "TARNELO_STALE=0\n"
              "TARNELO_STATE=派件中\n"
              "TARNELO_TIME=2026-12-11 14:05:00\n");
    EXPECT_FALSE(fs::exists(dir_ / "STILL001.env"));
}

// examples/notify.sh as the change command posts the row as JSON to the web hook.
TEST_F(CliWatchTest, NotifyExamplePostsTheChangedRowAsJson) {
    if (!haveProgram("curl") || !haveProgram("python3")) {
        GTEST_SKIP() << "notify.sh needs curl and python3";
    }
    // Every request is answered with 204 and an empty body; only the recorded requests matter.
    testing::LoopbackServer server([](const std::string&) {
        return testing::Reply{testing::httpAnswer("HTTP/1.1 204 No Content", "", "")};
    });
    const fs::path state = dir_ / "state.json";
    const std::string notify = testing::testDataDir() + "/../../examples/notify.sh";
    const std::vector<std::string> options = {"--format",    "json",    "--stale-days",
                                              "0",           "--state", utf8(state),
                                              "--on-change", notify,    utf8(list_)};
    // The script finds the web hook address in its environment.
    const std::map<std::string, std::string> environment = {
        {"TARNELO_WEBHOOK", server.url("/hook")}};
    // This first run only seeds the state file.
    ASSERT_EQ(runCli(withHosts(options), "", environment).exitCode, 0);
    const CliOutcome second = runCli(withHosts(options), "", environment);
    EXPECT_EQ(second.exitCode, 0) << second.err;
    EXPECT_EQ(second.err,
              "1个快递有新进展：1个派件中\n所有单号查询完毕--"
              "共查询：2个快递单号，1个派件中，1个已揽收\n");

    const std::vector<std::string> requests = server.requests();
    // One POST, for the one changed row.
    ASSERT_EQ(requests.size(), 1u);
    const std::string& request = requests[0];
    EXPECT_TRUE(request.starts_with("POST /hook HTTP/1.1\r\n")) << request;
    EXPECT_NE(request.find("\r\nContent-Type: application/json\r\n"), std::string::npos) << request;
    // The body starts after the blank line; adding 4 skips "\r\n\r\n".
    const auto bodyAt = request.find("\r\n\r\n");
    ASSERT_NE(bodyAt, std::string::npos);
    EXPECT_EQ(json::parse(request.substr(bodyAt + 4)),
              json({{"number", "MOVES001"},
                    {"label", ""},
                    {"carrier", "圆通速递"},
                    {"state", "派件中"},
                    {"remark", "未签收"},
                    {"record", "【上海市】派件员：李四 正在为您派件"},
                    {"time", "2026-12-11 14:05:00"},
                    {"stale", false}}));
}

// A watch needs its state file and a list it can read again; the hook its state file.
TEST_F(CliWatchTest, WatchWithoutStateOrListIsAUsageError) {
    const CliOutcome noState = runCli(withHosts({"--watch", "5", utf8(list_)}));
    EXPECT_EQ(noState.exitCode, 2);
    EXPECT_TRUE(noState.err.starts_with(
        "tarnelo-cli: --watch needs --state FILE (each run is compared with the one before)\n"))
        << noState.err;
    // With no list file the numbers come from standard input, which cannot be read again; the
    // missing state file shows the refusal came before any run.
    const CliOutcome fromInput =
        runCli(withHosts({"--watch", "5", "--state", utf8(dir_ / "s.json")}), "MOVES001\n");
    EXPECT_EQ(fromInput.exitCode, 2);
    EXPECT_FALSE(fs::exists(dir_ / "s.json"));
}

}  // namespace
}  // namespace tarnelo
