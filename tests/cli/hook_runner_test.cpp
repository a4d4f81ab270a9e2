// The --on-change runner: the row reaches the command through its environment only, no
// shell reads it, no more than the cap run at once, a hung command is killed, and what goes
// wrong is reported with the number in front.

#include "cli/hook_runner.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "cli/hook_environment.h"

namespace tarnelo::cli {
namespace {

namespace fs = std::filesystem;

class HookRunnerTest : public ::testing::Test {
protected:
    void SetUp() override {
        static int counter = 0;
        static const auto run = std::random_device{}();
        dir_ = fs::temp_directory_path() /
               ("tarnelo-hook-test-" + std::to_string(run) + "-" + std::to_string(++counter));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    HookReport collect() {
        return [this](const std::string& text) { reported_ += text; };
    }

    static std::string read(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    fs::path dir_;
    std::string reported_;
};

// Every variable arrives byte for byte, shell syntax and line breaks included, and nothing
// in it is run: the text only ever sits in the environment.
TEST_F(HookRunnerTest, RowReachesTheCommandThroughItsEnvironmentOnly) {
    const fs::path dump = dir_ / "env.txt";
    const fs::path pwned = dir_ / "pwned";
    ResultRow row;
    row.cells[kColumnNumber] = "YT2185027564885";
    row.cells[kColumnTime] = "2026-12-11 14:05:00";
    row.cells[kColumnCarrier] = "圆通速递";
    row.cells[kColumnRecord] = "$(touch " + pwned.string() + ") `touch " + pwned.string() +
                               "`; 'quote\" \\ 派件员\n第二行";
    row.cells[kColumnState] = "派件中";
    row.cells[kColumnRemark] = "未签收";
    row.label = "张三 订单 42";
    {
        // env prints each variable as NAME=value; a value's line break shows as a new line.
        HookRunner hooks({"/bin/sh", "-c", "env > \"$0\"", dump.string()}, collect());
        hooks.start(row.cells[kColumnNumber], changeHookEnvironment(row, true));
        hooks.waitAll();
    }
    EXPECT_EQ(reported_, "");
    const std::string env = read(dump);
    for (const std::string& expected : std::vector<std::string>{
             "TARNELO_NUMBER=YT2185027564885\n", "TARNELO_LABEL=张三 订单 42\n",
             "TARNELO_CARRIER=圆通速递\n", "TARNELO_STATE=派件中\n", "TARNELO_REMARK=未签收\n",
             "TARNELO_TIME=2026-12-11 14:05:00\n", "TARNELO_STALE=1\n",
             "TARNELO_RECORD=" + row.cells[kColumnRecord] + "\n"}) {
        EXPECT_NE(env.find(expected), std::string::npos) << expected << " not in\n" << env;
    }
    EXPECT_NE(env.find("PATH="), std::string::npos) << "our own environment is passed on";
    EXPECT_FALSE(fs::exists(pwned));
}

// A variable of ours of the same name is replaced, not doubled.
TEST_F(HookRunnerTest, RowVariablesReplaceInheritedOnes) {
    ::setenv("TARNELO_STATE", "inherited", 1);
    const fs::path dump = dir_ / "env.txt";
    {
        HookRunner hooks({"/bin/sh", "-c", "env > \"$0\"", dump.string()}, collect());
        hooks.start("N1", {{"TARNELO_STATE", "已签收"}});
    }  // the destructor waits
    ::unsetenv("TARNELO_STATE");
    const std::string env = read(dump);
    EXPECT_NE(env.find("TARNELO_STATE=已签收\n"), std::string::npos) << env;
    EXPECT_EQ(env.find("inherited"), std::string::npos) << env;
}

// A failing command: each line it wrote to standard error and its exit status come back
// with the number in front; standard output is not ours to mix into the rows. A signal and
// a program that does not exist are reported the same way.
TEST_F(HookRunnerTest, FailuresAreReportedWithTheNumber) {
    {
        HookRunner hooks({"/bin/sh", "-c", "echo out; echo first >&2; printf 'second' >&2; exit 3"},
                         collect());
        hooks.start("SF100", {});
    }
    EXPECT_EQ(reported_,
              "SF100: first\nSF100: second\n"
              "SF100: tarnelo-cli: on-change command exited with status 3\n");

    reported_.clear();
    {
        HookRunner hooks({"/bin/sh", "-c", "kill -TERM $$"}, collect());
        hooks.start("SF101", {});
    }
    EXPECT_EQ(reported_, "SF101: tarnelo-cli: on-change command ended by signal 15\n");

    reported_.clear();
    {
        HookRunner hooks({"tarnelo-no-such-command-here"}, collect());
        hooks.start("SF102", {});
    }
    EXPECT_EQ(reported_,
              "SF102: tarnelo-cli: on-change command not started: cannot run "
              "tarnelo-no-such-command-here: No such file or directory\n");

    reported_.clear();
    {
        HookRunner hooks({"/bin/true"}, collect());
        hooks.start("SF103", {});
    }
    EXPECT_EQ(reported_, "") << "a quiet success says nothing";
}

// No more than the cap run at once: each command marks itself running in a folder, counts
// the marks, sleeps a little and removes its mark. All of them run.
TEST_F(HookRunnerTest, NoMoreThanTheCapRunAtOnce) {
    const fs::path running = dir_ / "running";
    const fs::path counts = dir_ / "counts";
    fs::create_directories(running);
    const std::string script =
        "touch \"$0/$TARNELO_NUMBER\"; ls \"$0\" | wc -l >> \"$1\"; sleep 0.2; "
        "rm \"$0/$TARNELO_NUMBER\"";
    for (const int cap : {1, 2, 4}) {
        fs::remove(counts);
        {
            HookRunner hooks({"/bin/sh", "-c", script, running.string(), counts.string()},
                             collect(), HookLimits{cap, std::chrono::seconds(30)});
            for (int i = 0; i < 8; ++i) {
                hooks.start("N" + std::to_string(i), {{"TARNELO_NUMBER", "N" + std::to_string(i)}});
            }
            hooks.waitAll();
        }
        std::istringstream in(read(counts));
        int seen = 0;
        int most = 0;
        for (int count = 0; in >> count; ++seen) {
            most = std::max(most, count);
        }
        EXPECT_EQ(seen, 8) << "cap " << cap;
        EXPECT_LE(most, cap) << "cap " << cap;
        EXPECT_EQ(reported_, "") << "cap " << cap;
    }
}

// A command past the time-out is killed together with what it started (a child holding
// its standard error open would otherwise keep us waiting).
TEST_F(HookRunnerTest, HungCommandIsKilledWithItsChildren) {
    const auto started = std::chrono::steady_clock::now();
    {
        HookRunner hooks({"/bin/sh", "-c", "echo waiting >&2; sleep 30 & sleep 30"}, collect(),
                         HookLimits{4, std::chrono::milliseconds(300)});
        hooks.start("YT9", {});
        hooks.waitAll();
    }
    EXPECT_EQ(reported_,
              "YT9: waiting\nYT9: tarnelo-cli: on-change command stopped after running "
              "300 ms\n");
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20))
        << "the sleeping commands were waited out";
}

}  // namespace
}  // namespace tarnelo::cli
