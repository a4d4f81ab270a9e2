// tarnelo-cli end to end: the real program against tracking-sim on loopback.

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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
#include "support/sim_process.h"
#include "support/test_locations.h"
#include "support/utf8_path.h"

namespace tarnelo {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using tarnelo::testing::CliOutcome;
using tarnelo::testing::runCli;
#ifndef _WIN32
using tarnelo::testing::runCliAndSignal;
using tarnelo::testing::runCliClosingOutput;
#endif
using tarnelo::testing::SimProcess;
using tarnelo::testing::utf8;

constexpr const char* kAgent = "Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)";

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        result.push_back(line);
    }
    return result;
}

std::vector<json> jsonLines(const std::string& text) {
    std::vector<json> result;
    for (const auto& line : lines(text)) {
        result.push_back(json::parse(line));
    }
    return result;
}

// Terminal columns as the table counts them; enough for the texts used here.
std::size_t columns(const std::string& text) {
    std::size_t width = 0;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        width += length >= 3 ? 2 : 1;
        i += length;
    }
    return width;
}

// Display column where `cell` starts in `line`.
std::size_t columnOf(const std::string& line, const std::string& cell) {
    const auto at = line.find(cell);
    EXPECT_NE(at, std::string::npos) << cell << " not in " << line;
    return at == std::string::npos ? 0 : columns(line.substr(0, at));
}

std::string header(const json& request, const std::string& name) {
    for (const auto& pair : request["headers"]) {
        const std::string key = pair[0];
        if (key.size() == name.size() &&
            std::equal(key.begin(), key.end(), name.begin(),
                       [](char a, char b) { return std::tolower(a) == std::tolower(b); })) {
            return pair[1];
        }
    }
    return "<absent>";
}

class CliTest : public ::testing::Test {
protected:
    void SetUp() override {
        static int counter = 0;
        static const auto run = std::random_device{}();
        dir_ = fs::temp_directory_path() /
               ("tarnelo-cli-test-" + std::to_string(run) + "-" + std::to_string(++counter));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::unique_ptr<SimProcess> startSim(std::vector<std::string> extra = {},
                                         const std::string& scenario = kScenario) {
        std::vector<std::string> args = {"--scenario", scenario, "--log", utf8(logFile())};
        args.insert(args.end(), extra.begin(), extra.end());
        auto sim = std::make_unique<SimProcess>(args);
        EXPECT_TRUE(sim->running());
        return sim;
    }

    static std::vector<std::string> hosts(const SimProcess& sim) {
        return {"--main-host", sim.address(),   "--wechat-host",
                sim.address(), "--mobile-host", sim.address()};
    }

    static std::vector<std::string> with(std::vector<std::string> a,
                                         const std::vector<std::string>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    }

    fs::path logFile() const { return dir_ / "requests.jsonl"; }

    std::vector<json> requestLog() const {
        std::ifstream in(logFile());
        std::ostringstream text;
        text << in.rdbuf();
        return jsonLines(text.str());
    }

    fs::path writeFile(const std::string& name, const std::string& content) const {
        const fs::path path = dir_ / name;
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }

    static inline const std::string kScenario = testing::testDataDir() + "/e2e/cli_scenario.json";
    static inline const std::string kMixedInput = "YT100\r\n\r\n TWO \r\nNOPE\r\nA B&C\r\nEMS1\r\n";
    fs::path dir_;
};

// One JSON object per number in input order, with every key of the contract.
TEST_F(CliTest, JsonRowsCarryCellsColoursHistoriesAndReminders) {
    auto sim = startSim();
    const CliOutcome run = runCli(with(hosts(*sim), {"--format", "json"}), kMixedInput);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // No progress when standard error is not a terminal; the summary goes there. The
    // scenario's events are from March 2026: the three parcels not signed are 疑似滞留.
    EXPECT_EQ(run.err,
              "所有单号查询完毕--"
              "共查询：5个快递单号，1个已签收，1个派件中，2个运输中，3个疑似滞留，1个查询失败\n");
    const auto rows = jsonLines(run.out);
    ASSERT_EQ(rows.size(), 5u);

    for (const auto& line : lines(run.out)) {
        const auto row = nlohmann::ordered_json::parse(line);  // keeps the order of the keys
        std::vector<std::string> keys;
        for (const auto& item : row.items()) {
            keys.push_back(item.key());
        }
        EXPECT_EQ(keys,
                  (std::vector<std::string>{"seq", "number", "time", "carrier", "record", "state",
                                            "remark", "colours", "carrierCode", "history",
                                            "reminders", "error", "label", "stale"}));
    }
    const json red = "#FF0000", blue = "#0000FF";

    EXPECT_EQ(rows[0]["seq"], "1");
    EXPECT_EQ(rows[0]["number"], "YT100");
    EXPECT_EQ(rows[0]["time"], "2026-03-02 09:30:00");
    EXPECT_EQ(rows[0]["carrier"], "圆通速递");
    EXPECT_EQ(rows[0]["record"], "【上海市】快件正在派件，派件员：李四");
    EXPECT_EQ(rows[0]["state"], "派件中");
    EXPECT_EQ(rows[0]["remark"], "未签收");
    EXPECT_EQ(rows[0]["colours"], json({red, red, red, red, red, red, nullptr}));
    EXPECT_EQ(rows[0]["carrierCode"], "yuantong");
    EXPECT_EQ(rows[0]["history"],
              json({"2026-03-01 08:00:00 【苏州市】圆通速递 苏州吴中区营业部 已揽收",
                    "2026-03-02 09:30:00 【上海市】快件正在派件，派件员：李四"}));
    EXPECT_EQ(rows[0]["reminders"],
              json({"快递名称：圆通速递   快递单号：YT100\r\n"
                    "2026-03-02 09:30:00  【上海市】快件正在派件，派件员：李四\r\n"}));

    // Two candidates: the second carrier's page is the row; the number shows trimmed.
    EXPECT_EQ(rows[1]["seq"], "2");
    EXPECT_EQ(rows[1]["number"], "TWO");
    EXPECT_EQ(rows[1]["carrier"], "中通快递");
    EXPECT_EQ(rows[1]["carrierCode"], "zhongtong");
    EXPECT_EQ(rows[1]["time"], "2026-03-03 12:45:10");
    EXPECT_EQ(rows[1]["state"], "已签收");
    EXPECT_EQ(rows[1]["colours"], json({blue, blue, blue, blue, blue, blue, blue}));
    EXPECT_EQ(rows[1]["history"].size(), 2u);
    EXPECT_EQ(rows[1]["reminders"], json::array());

    EXPECT_EQ(rows[2], json::parse(R"({"seq":"3","number":"NOPE","time":"","carrier":"",
        "record":"提示：该单号不存在或已过期","state":"查询失败","remark":"异常",
        "colours":[null,null,null,null,null,null,null],"carrierCode":"","history":[],
        "reminders":[],"error":null,"label":null,"stale":false})"));

    EXPECT_EQ(rows[3]["number"], "A B&C");
    EXPECT_EQ(rows[3]["state"], "运输中");
    EXPECT_EQ(rows[3]["remark"], "未签收");

    // The carrier list names ems with a space, which the list pattern does not take.
    EXPECT_EQ(rows[4]["carrierCode"], "ems");
    EXPECT_EQ(rows[4]["carrier"], "");
    EXPECT_EQ(rows[4]["record"], "邮件已到达 北京处理中心");
}

// The carrier list once per run on the mobile host; per number the POST with the trimmed,
// encoded number, then one GET per candidate; every request with the routine's headers.
TEST_F(CliTest, RequestSequenceAndHeadersSeenByTheService) {
    auto sim = startSim();
    const CliOutcome run = runCli(with(hosts(*sim), {"--format", "json"}), kMixedInput);
    ASSERT_EQ(run.exitCode, 0) << run.err;

    std::vector<std::string> sequence;
    int carrierLists = 0;
    for (const json& request : requestLog()) {
        const std::string line =
            request["method"].get<std::string>() + " " + request["path"].get<std::string>();
        if (line == "GET /all/") {
            ++carrierLists;
        } else {
            sequence.push_back(line);
        }
        const std::string url = "http://" + sim->address() + request["path"].get<std::string>();
        EXPECT_EQ(header(request, "Accept"), "*/*") << line;
        EXPECT_EQ(header(request, "Referer"), url) << line;
        EXPECT_EQ(header(request, "Accept-Language"), "zh-cn") << line;
        EXPECT_EQ(header(request, "Content-Type"), "application/x-www-form-urlencoded") << line;
        EXPECT_EQ(header(request, "User-Agent"), kAgent) << line;
        EXPECT_EQ(header(request, "Cookie"), "<absent>") << line;
        EXPECT_EQ(request["body"], "") << line;
        if (request["method"] == "POST") {
            EXPECT_EQ(header(request, "Content-Length"), "0") << line;
        }
    }
    EXPECT_EQ(carrierLists, 1);
    EXPECT_EQ(sequence, (std::vector<std::string>{
                            "POST /autonumber/auto?num=YT100",
                            "GET /queryDetail.php?com=yuantong&nu=YT100",
                            "POST /autonumber/auto?num=TWO",
                            "GET /queryDetail.php?com=yunda&nu=TWO",
                            "GET /queryDetail.php?com=zhongtong&nu=TWO",
                            "POST /autonumber/auto?num=NOPE",
                            "POST /autonumber/auto?num=A%20B%26C",
                            "GET /queryDetail.php?com=yuantong&nu=A%20B%26C",
                            "POST /autonumber/auto?num=EMS1",
                            "GET /queryDetail.php?com=ems&nu=EMS1",
                        }));
}

// A dropped connection or an error page makes a network-error row naming the reason, and
// the summary counts them; bytes that are not UTF-8 become U+FFFD and the page still
// parses; the run goes on to the next number and exits 0.
TEST_F(CliTest, FaultsGiveNetworkErrorOrSaneRowsAndTheRunGoesOn) {
    auto sim = startSim();
    const CliOutcome run =
        runCli(with(hosts(*sim), {"--format", "json"}), "DROP\nE500\nBADUTF\nYT100\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err,
              "所有单号查询完毕--"
              "共查询：4个快递单号（其中2个网络错误），1个已签收，1个派件中，1个疑似滞留\n");
    const auto rows = jsonLines(run.out);
    ASSERT_EQ(rows.size(), 4u);

    EXPECT_EQ(rows[0]["record"], "网络错误：连接中断");
    EXPECT_EQ(rows[0]["state"], "查询失败");
    EXPECT_EQ(rows[0]["remark"], "异常");
    EXPECT_EQ(rows[0]["error"], "连接中断");
    EXPECT_EQ(rows[0]["carrierCode"], "");
    EXPECT_EQ(rows[1]["record"], "网络错误：服务器返回错误 HTTP 500");
    EXPECT_EQ(rows[1]["state"], "查询失败");
    EXPECT_EQ(rows[1]["carrierCode"], "yuantong");
    EXPECT_EQ(rows[1]["history"], json::array());
    EXPECT_EQ(rows[2]["error"], nullptr);

    const std::string record = rows[2]["record"];
    EXPECT_TRUE(record.starts_with("\uFFFD\uFFFD")) << record;
    EXPECT_NE(record.find("快件已签收，签收人：本人签收"), std::string::npos) << record;
    EXPECT_EQ(rows[2]["state"], "已签收");
    EXPECT_EQ(rows[2]["carrier"], "圆通速递");

    EXPECT_EQ(rows[3]["state"], "派件中");
    EXPECT_EQ(rows[3]["carrier"], "圆通速递");
}

// Without a carrier list the rows still come, only without carrier names, and the user is told.
TEST_F(CliTest, LostCarrierListLeavesCarrierEmpty) {
    const fs::path scenario = writeFile("no_list.json", R"({"demo": false,
        "carriersFault": "drop",
        "numbers": {"X1": {"pages": {"yuantong": {"events": [["2026-01-01", "01:00:00", "已揽收"]]}}}}})");
    auto sim = startSim({}, utf8(scenario));
    const CliOutcome run = runCli(with(hosts(*sim), {"--format", "json"}), "X1");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto rows = jsonLines(run.out);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["carrier"], "");
    EXPECT_EQ(rows[0]["carrierCode"], "yuantong");
    EXPECT_EQ(rows[0]["state"], "已揽收");
    EXPECT_EQ(lines(run.err).front(), "快递公司列表加载失败，快递公司名称暂缺");
}

TEST_F(CliTest, UsageErrorsExitTwoWithReasonAndUsage) {
    const std::vector<std::vector<std::string>> cases = {
        {"--format", "xml"},
        {"--format"},
        {"--bogus"},
        {"a.txt", "b.txt"},
        {"--main-host="},
        {"--export"},
        {"--only-changed"},
        {"--jobs", "0"},
        {"--jobs", "9"},
        {"--jobs", "two"},
        {"--carrier", "YT100"},
        {"--carrier", "YT100=yuan tong"},
        {"--carrier", "YT100=yuantong", "--carrier", "YT100=ems"},
    };
    for (const auto& arguments : cases) {
        const CliOutcome run = runCli(arguments, "1\n");
        const std::string shown = arguments[0] + (arguments.size() > 1 ? " " + arguments[1] : "");
        EXPECT_EQ(run.exitCode, 2) << shown;
        EXPECT_EQ(run.out, "") << shown;
        const auto err = lines(run.err);
        ASSERT_GE(err.size(), 2u) << shown;
        EXPECT_TRUE(err[0].starts_with("tarnelo-cli: ")) << err[0];
        EXPECT_TRUE(err[1].starts_with("usage: tarnelo-cli ")) << err[1];
    }
}

// A file that cannot be opened, or whose reading fails part way (read() on /proc/self/mem
// gives EIO), is exit 1 with the system's reason, never an empty batch.
TEST_F(CliTest, UnreadableFileExitsOne) {
    std::vector<std::pair<fs::path, std::string>> cases = {
        {dir_ / "missing.txt", std::strerror(ENOENT)}, {dir_, "it is a directory"}};
#ifdef __linux__
    cases.emplace_back("/proc/self/mem", std::strerror(EIO));
#endif
    for (const auto& [path, reason] : cases) {
        const CliOutcome run = runCli({"--format", "json", utf8(path)});
        EXPECT_EQ(run.exitCode, 1) << path;
        EXPECT_EQ(run.out, "") << path;
        EXPECT_EQ(run.err, "tarnelo-cli: cannot read " + utf8(path) + ": " + reason + "\n");
    }
}

// Standard input that cannot be read (a folder here) is an error, not an empty batch.
TEST_F(CliTest, UnreadableStandardInputExitsOne) {
#ifdef _WIN32
    GTEST_SKIP() << "needs a shell redirection from a folder";
#else
    const std::string command = testing::cliPath() + " --format json < '" + dir_.string() +
                                "' > '" + (dir_ / "out").string() + "' 2> '" +
                                (dir_ / "err").string() + "'";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    std::ifstream err(dir_ / "err");
    std::string message;
    std::getline(err, message);
    EXPECT_TRUE(message.starts_with("tarnelo-cli: cannot read standard input")) << message;
    EXPECT_EQ(fs::file_size(dir_ / "out"), 0u);
#endif
}

// FILE and standard input are read as the window reads its list: GBK (圆通 below is also
// valid UTF-8, as Բͨ, so the encoding is a guess and says so) and UTF-16 with a byte-order
// mark give the numbers as typed.
TEST_F(CliTest, ListsInGbkOrUtf16AreDecoded) {
    auto sim = startSim();
    const std::vector<std::string> expected = {"YT100", "圆通SF1"};
    const std::string gbk = "YT100\r\n\xD4\xB2\xCD\xA8SF1\r\n";
    const std::string utf16le(
        "\xFF\xFEY\0T\0"
        "1\0"
        "0\0"
        "0\0\n\0\x06\x57\x1A\x90S\0F\0"
        "1\0",
        24);
    const std::string utf16be(
        "\xFE\xFF\0Y\0T\0"
        "1\0"
        "0\0"
        "0\0\n\x57\x06\x90\x1A\0S\0F\0"
        "1",
        24);
    // An awkward file name, built from UTF-8 and handed on as UTF-8.
    const std::string name = "单号列表.txt";
    const fs::path gbkFile = dir_ / fs::path(std::u8string(name.begin(), name.end()));
    std::ofstream(gbkFile, std::ios::binary) << gbk;
    const std::u8string gbkFileUtf8 = gbkFile.u8string();
    const std::string gbkFileName(gbkFileUtf8.begin(), gbkFileUtf8.end());
    const std::string guessed =
        " reads both as GB18030 and as UTF-8; read as GB18030, whose "
        "characters are likelier in a list\n";
    const struct {
        std::vector<std::string> arguments;
        std::string input;
        std::string warning;
    } runs[] = {
        {{gbkFileName}, "", "tarnelo-cli: warning: " + gbkFileName + guessed},
        {{writeFile("le.txt", utf16le).string()}, "", ""},
        {{}, gbk, "tarnelo-cli: warning: standard input" + guessed},
        {{}, utf16be, ""},
    };
    for (const auto& [arguments, input, warning] : runs) {
        const CliOutcome run =
            runCli(with(with(hosts(*sim), {"--format", "json"}), arguments), input);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        // Only the summary on standard error, after the guess's warning.
        EXPECT_EQ(
            run.err,
            warning +
                "所有单号查询完毕--共查询：2个快递单号，1个派件中，1个疑似滞留，1个查询失败\n");
        std::vector<std::string> numbers;
        for (const json& row : jsonLines(run.out)) {
            numbers.push_back(row["number"]);
        }
        EXPECT_EQ(numbers, expected) << ::testing::PrintToString(input);
    }
}

// UTF-8 without a byte-order mark that is also valid GB18030 ("顺S" is E9 A1 BA 53,
// GB18030 "椤篠") is read as UTF-8, the likelier text, with one warning naming it.
TEST_F(CliTest, Utf8ListThatIsAlsoGb18030IsReadAsUtf8WithAWarning) {
    auto sim = startSim();
    const CliOutcome run = runCli(with(hosts(*sim), {"--format", "json"}),
                                  "顺SF3233799654851\n顺丰 SF3233799654851\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err,
              "tarnelo-cli: warning: standard input reads both as GB18030 and as UTF-8; read as "
              "UTF-8, whose characters are likelier in a list\n"
              "所有单号查询完毕--共查询：2个快递单号，2个查询失败\n");
    std::vector<std::string> numbers;
    for (const json& row : jsonLines(run.out)) {
        numbers.push_back(row["number"]);
    }
    EXPECT_EQ(numbers, (std::vector<std::string>{"顺SF3233799654851", "顺丰 SF3233799654851"}));
}

// Bytes that form no text (a NUL here) are read as well as possible, with a warning.
TEST_F(CliTest, InputThatIsNoCleanTextIsReadWithAWarning) {
    auto sim = startSim();
    const CliOutcome run =
        runCli(with(hosts(*sim), {"--format", "json"}), std::string("YT100\0\r\n", 8));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find("warning"), std::string::npos) << run.err;
    ASSERT_EQ(jsonLines(run.out).size(), 1u);
    EXPECT_EQ(jsonLines(run.out)[0]["number"], "YT100");
}

// TSV is the default off a terminal: a title line, then one line per row with tabs, line
// breaks and backslashes inside cells escaped.
TEST_F(CliTest, TsvEscapesCellsAndIsTheDefaultOnAPipe) {
    auto sim = startSim();
    const CliOutcome run = runCli(hosts(*sim), "TAB\r\nX\\Z\r\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto out = lines(run.out);
    ASSERT_EQ(out.size(), 3u) << run.out;
    EXPECT_EQ(
        out[0],
        "序号\t运单号\t最后扫描时间\t快递公司\t最后记录（双击查看详细走件流程）\t最后状态\t备注");
    EXPECT_TRUE(out[1].starts_with("1\tTAB\t2026-03-06 06:06:06\t圆通速递\t备注\\t柜号 A\\\\12\t"))
        << out[1];
    EXPECT_EQ(std::count(out[1].begin(), out[1].end(), '\t'), 6);
    EXPECT_EQ(out[2], "2\tX\\\\Z\t\t\t提示：该单号不存在或已过期\t查询失败\t异常");
}

// Columns line up by display width (Chinese characters take two columns); the summary
// line goes to standard error. A byte-order mark does not become part of the first number.
TEST_F(CliTest, TableAlignsByDisplayWidthAndEndsWithSummary) {
    auto sim = startSim();
    const fs::path input = writeFile("numbers.txt", "\xEF\xBB\xBFYT100\r\nNOPE\r\n");
    const CliOutcome run = runCli(with(hosts(*sim), {"--format", "table", utf8(input)}));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto out = lines(run.out);
    ASSERT_EQ(out.size(), 3u) << run.out;
    EXPECT_TRUE(out[1].starts_with("1  ")) << out[1];
    EXPECT_NE(out[1].find("圆通速递"), std::string::npos) << out[1];

    const std::size_t time = columnOf(out[0], "最后扫描时间");
    EXPECT_EQ(columnOf(out[1], "2026-03-02"), time);
    const std::size_t record = columnOf(out[0], "最后记录");
    EXPECT_EQ(columnOf(out[1], "【上海市】"), record);
    EXPECT_EQ(columnOf(out[2], "提示："), record);
    const std::size_t state = columnOf(out[0], "最后状态");
    EXPECT_EQ(columnOf(out[1], "派件中"), state);
    EXPECT_EQ(columnOf(out[2], "查询失败"), state);
    EXPECT_EQ(run.err,
              "所有单号查询完毕--共查询：2个快递单号，1个派件中，1个疑似滞留，1个查询失败\n");

    // Line breaks and white space only: nothing is queried, the count is 0.
    const CliOutcome empty = runCli(with(hosts(*sim), {"--format", "table", "-"}), "\r\n \t\r\n");
    ASSERT_EQ(empty.exitCode, 0) << empty.err;
    EXPECT_EQ(empty.err, "所有单号查询完毕--共查询：0个快递单号\n");
}

// Each host goes where its flag or variable says; flags win over the environment.
TEST_F(CliTest, HostsFromFlagsOrEnvironmentReachTheirOwnPorts) {
    auto sim = startSim({"--split-ports"});
    ASSERT_EQ(sim->bannerLines().size(), 2u);
    const std::string main = sim->address();
    const std::string wechat = sim->bannerLines()[0].substr(sim->bannerLines()[0].find(' ') + 1);
    const std::string mobile = sim->bannerLines()[1].substr(sim->bannerLines()[1].find(' ') + 1);
    const std::vector<std::string> flags = {"--main-host",   main,   "--wechat-host", wechat,
                                            "--mobile-host", mobile, "--format",      "json"};
    const std::map<std::string, std::string> goodEnv = {{"TARNELO_MAIN_HOST", main},
                                                        {"TARNELO_WECHAT_HOST", wechat},
                                                        {"TARNELO_MOBILE_HOST", mobile}};
    const std::map<std::string, std::string> deadEnv = {{"TARNELO_MAIN_HOST", "127.0.0.1:1"},
                                                        {"TARNELO_WECHAT_HOST", "127.0.0.1:1"},
                                                        {"TARNELO_MOBILE_HOST", "127.0.0.1:1"}};
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        std::map<std::string, std::string> environment;
    };
    const Case cases[] = {
        {"flags", flags, {}},
        {"environment", {"--format", "json"}, goodEnv},
        {"flags over environment", flags, deadEnv},
    };
    for (const Case& c : cases) {
        const CliOutcome run = runCli(c.arguments, "YT100", c.environment);
        ASSERT_EQ(run.exitCode, 0) << c.name << run.err;
        const auto rows = jsonLines(run.out);
        ASSERT_EQ(rows.size(), 1u) << c.name;
        EXPECT_EQ(rows[0]["carrier"], "圆通速递") << c.name;
        EXPECT_EQ(rows[0]["state"], "派件中") << c.name;
    }
    const auto port = [](const std::string& address) {
        return std::stoi(address.substr(address.rfind(':') + 1));
    };
    for (const json& request : requestLog()) {
        const std::string path = request["path"];
        const int expected = path == "/all/"                    ? port(mobile)
                             : path.starts_with("/autonumber/") ? port(main)
                                                                : port(wechat);
        EXPECT_EQ(request["port"], expected) << path;
    }
}

#ifndef _WIN32
// A signal stops the run after the requests in flight, one job or several: the rows so far
// are written (and exported, and kept in the state file), the summary says how far it got,
// the exit status is 130.
TEST_F(CliTest, SignalStopsTheRunKeepingFinishedRows) {
    const fs::path scenario = writeFile("slow.json", R"({"numbers": {
        "SLOW1": {"latencyMs": 30000}, "SLOW2": {"latencyMs": 30000}}})");
    auto sim = startSim({}, scenario.string());
    const fs::path workbook = dir_ / "stopped.xls";
    const fs::path state = dir_ / "state.json";
    for (const char* jobs : {"1", "8"}) {
        for (const int signal : {SIGINT, SIGTERM}) {
            const std::string shown =
                std::string("jobs ") + jobs + ", signal " + std::to_string(signal);
            const auto started = std::chrono::steady_clock::now();
            const CliOutcome run = runCliAndSignal(
                with(hosts(*sim), {"--format", "json", "--export", workbook.string(), "--state",
                                   state.string(), "--jobs", jobs}),
                "YT2185027564885\nSLOW1\nSLOW2\n", signal, "\n");
            const auto waited = std::chrono::steady_clock::now() - started;
            EXPECT_EQ(run.exitCode, 130) << shown << ": " << run.err;
            const auto rows = jsonLines(run.out);
            ASSERT_EQ(rows.size(), 1u) << shown;
            EXPECT_EQ(rows[0]["number"], "YT2185027564885");
            EXPECT_EQ(lines(run.err).back(), "已停止：完成 1 / 3 个快递单号，1个已签收") << shown;
            EXPECT_TRUE(fs::exists(workbook)) << shown;
            fs::remove(workbook);
            std::ifstream kept(state);
            EXPECT_EQ(json::parse(kept)["rows"].size(), 1u) << shown;
            EXPECT_LT(waited, std::chrono::seconds(20))
                << shown << ": the slow request was waited out";
        }
    }
}

// A stopped run keeps, for the numbers it did not reach, their rows of the previous run, so
// stopping forgets nothing of what the state file knew.
TEST_F(CliTest, StoppedRunKeepsThePreviousRowsOfNumbersNotReached) {
    const fs::path state = dir_ / "state.json";
    {
        const fs::path fast = writeFile("fast.json", R"({"numbers": {"SLOW1": {"pages": {
            "yuantong": {"events": [["2026-05-01", "08:00:00", "已揽收"]]}}}}})");
        SimProcess sim({"--scenario", fast.string()});
        const CliOutcome run =
            runCli(with(hosts(sim), {"--format", "json", "--state", utf8(state)}), "SLOW1\n");
        ASSERT_EQ(run.exitCode, 0) << run.err;
    }
    const fs::path slow = writeFile("slow.json", R"({"numbers": {"SLOW1": {"latencyMs": 30000}}})");
    SimProcess sim({"--scenario", slow.string()});
    const CliOutcome run =
        runCliAndSignal(with(hosts(sim), {"--format", "json", "--state", utf8(state)}),
                        "YT2185027564885\nSLOW1\n", SIGINT, "\n");
    ASSERT_EQ(run.exitCode, 130) << run.err;
    std::ifstream in(state);
    const json rows = json::parse(in)["rows"];
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]["cells"][1], "YT2185027564885");
    EXPECT_EQ(rows[0]["carriedOver"], false);
    EXPECT_EQ(rows[1]["cells"][0], "2");
    EXPECT_EQ(rows[1]["cells"][1], "SLOW1");
    EXPECT_EQ(rows[1]["cells"][4], "已揽收");
    EXPECT_EQ(rows[1]["carriedOver"], true);

    // A number listed again after the stop is not put back with its older row: this run's
    // answer is what the next run compares with (the window's rule, RunRows).
    const CliOutcome twice =
        runCliAndSignal(with(hosts(sim), {"--format", "json", "--state", utf8(state)}),
                        "YT2185027564885\nSLOW1\nYT2185027564885\n", SIGINT, "\n");
    ASSERT_EQ(twice.exitCode, 130) << twice.err;
    std::ifstream again(state);
    const json keptTwice = json::parse(again)["rows"];
    ASSERT_EQ(keptTwice.size(), 2u) << keptTwice.dump();
    EXPECT_EQ(keptTwice[0]["cells"][1], "YT2185027564885");
    EXPECT_EQ(keptTwice[0]["carriedOver"], false);
    EXPECT_EQ(keptTwice[1]["cells"][1], "SLOW1");
}
#endif

#ifndef _WIN32
// Ctrl+C while a name lookup hangs ends the run at once: the request gives up without
// waiting for the lookup (which hangs for 20 s here), and the program ends as stopped.
TEST_F(CliTest, SignalDuringAHangingNameLookupEndsTheRun) {
    const std::string resolver = testing::stallingResolverPath();
    if (resolver.empty()) {
        GTEST_SKIP() << "the stalling resolver is not built";
    }
    const char* sanitizer = std::getenv("ASAN_OPTIONS");
    const std::map<std::string, std::string> environment = {
        {"LD_PRELOAD", resolver},
        // The preloaded library comes before the sanitizer's runtime in a sanitized build.
        {"ASAN_OPTIONS",
         std::string(sanitizer != nullptr ? sanitizer : "") + ":verify_asan_link_order=0"}};
    const std::string host = "service.stall.test:80";
    for (const char* jobs : {"1", "3"}) {
        const auto started = std::chrono::steady_clock::now();
        // The TSV header comes before the first request: the signal comes half a second
        // after it, while the lookups hang.
        const CliOutcome run = runCliAndSignal(
            {"--format", "tsv", "--main-host", host, "--wechat-host", host, "--mobile-host", host,
             "--jobs", jobs},
            "A1\nA2\nA3\n", SIGINT, "\n", environment, std::chrono::milliseconds(500));
        const auto waited = std::chrono::steady_clock::now() - started;
        EXPECT_EQ(run.exitCode, 130) << "jobs " << jobs << ": " << run.err;
        EXPECT_EQ(lines(run.err).back(), "已停止：完成 0 / 3 个快递单号") << "jobs " << jobs;
        EXPECT_EQ(run.err.find("快递公司列表加载失败"), std::string::npos)
            << "a stopped load is no failure of the list: " << run.err;
        EXPECT_LT(waited, std::chrono::seconds(10))
            << "jobs " << jobs << ": the lookup was waited out";
        std::printf("[ figure ] jobs %s: ended %lld ms after the start (signal at 500 ms)\n", jobs,
                    static_cast<long long>(
                        std::chrono::duration_cast<std::chrono::milliseconds>(waited).count()));
    }
}
#endif

#ifndef _WIN32
// A reader that goes away (`| head -1`) ends the run at once: at most the requests in flight
// go out after that, the rows so far are kept in the state file, and the program ends
// quietly with 141, as a POSIX tool killed by SIGPIPE would.
TEST_F(CliTest, ClosedOutputStopsTheRunAtOnce) {
    std::string input;
    constexpr int kNumbers = 300;
    for (int i = 1; i <= kNumbers; ++i) {
        input += "YT" + std::to_string(9000000 + i) + "\n";
    }
    const fs::path state = dir_ / "state.json";
    for (const char* jobs : {"1", "4"}) {
        const std::string shown = std::string("jobs ") + jobs;
        auto sim = startSim({"--latency-ms", "20"});  // a fresh request log
        const CliOutcome run = runCliClosingOutput(
            with(hosts(*sim), {"--format", "json", "--state", utf8(state), "--jobs", jobs}), input,
            "\n");
        EXPECT_EQ(run.exitCode, 141) << shown << ": " << run.err;
        EXPECT_EQ(run.err.find("cannot write"), std::string::npos) << shown << ": " << run.err;
        long asked = 0;
        for (const json& request : requestLog()) {
            asked += request["path"].get<std::string>().starts_with("/autonumber/") ? 1 : 0;
        }
        // Rows written before the pipe closed, the row that found it closed, and those in
        // flight (a few numbers ahead with several jobs).
        EXPECT_LE(asked, 20) << shown << ": numbers asked about after the output closed";
        std::printf("[ figure ] %s: %ld of %d numbers asked about, %zu rows kept\n", shown.c_str(),
                    asked, kNumbers, json::parse(std::ifstream(state))["rows"].size());
        std::ifstream kept(state);
        const json rows = json::parse(kept)["rows"];
        EXPECT_GE(rows.size(), 1u) << shown;
        EXPECT_EQ(rows[0]["cells"][1], "YT9000001") << shown;
    }
}

#endif

// Every request refused: each row is a network error and the summary counts them all.
TEST_F(CliTest, UnreachableServiceGivesNetworkErrorRows) {
    const std::string nowhere = "127.0.0.1:1";
    const CliOutcome run = runCli({"--format", "json", "--main-host", nowhere, "--wechat-host",
                                   nowhere, "--mobile-host", nowhere},
                                  "A1\nA2\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto rows = jsonLines(run.out);
    ASSERT_EQ(rows.size(), 2u);
    for (const auto& row : rows) {
        EXPECT_EQ(row["record"], "网络错误：无法连接服务器");
        EXPECT_EQ(row["error"], "无法连接服务器");
    }
    EXPECT_EQ(lines(run.err).back(), "所有单号查询完毕--共查询：2个快递单号（其中2个网络错误）");
}

// Table and TSV never pass control characters from the service to the terminal.
TEST_F(CliTest, ControlCharactersFromTheServiceAreReplaced) {
    const fs::path scenario = writeFile("controls.json", R"({"demo": false, "numbers": {
        "CTL": {"pages": {"yuantong": {"events": [
            ["2026-01-01", "01:00:00", "\u001b[2J已\u0007揽\u007f收\u009b"]]}}}}})");
    auto sim = startSim({}, scenario.string());
    for (const char* format : {"tsv", "table"}) {
        const CliOutcome run = runCli(with(hosts(*sim), {"--format", format}), "CTL\n");
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_NE(run.out.find("\uFFFD[2J已\uFFFD揽\uFFFD收\uFFFD"), std::string::npos)
            << format << ": " << run.out;
        EXPECT_EQ(run.out.find('\x1b'), std::string::npos) << format;
    }
}

// A service that compresses every answer unasked (a server with gzip forced) gives the same
// rows as a plain one, and the requests it receives are the same too.
TEST_F(CliTest, AnswersCompressedUnaskedGiveTheSameRows) {
    std::vector<std::string> outputs;
    std::vector<std::vector<json>> logs;
    for (const bool gzip : {false, true}) {
        auto sim = startSim(gzip ? std::vector<std::string>{"--gzip"} : std::vector<std::string>{});
        const CliOutcome run = runCli(with(hosts(*sim), {"--format", "json"}), kMixedInput);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        outputs.push_back(run.out);
        logs.push_back(requestLog());
        for (json& request : logs.back()) {
            request.erase("port");
            for (json& pair : request["headers"]) {
                if (pair[0] == "Host" || pair[0] == "Referer") {
                    pair[1] = "<address>";
                }
            }
        }
        // The carrier list loads beside the first requests: its place in the log varies.
        std::sort(logs.back().begin(), logs.back().end(),
                  [](const json& a, const json& b) { return a.dump() < b.dump(); });
    }
    EXPECT_EQ(jsonLines(outputs[1]), jsonLines(outputs[0]));
    EXPECT_EQ(jsonLines(outputs[1]).size(), 5u);
    EXPECT_EQ(logs[1], logs[0]);
}

// JSON escapes what could steer a terminal or reorder the text a reader sees: C0, DEL, C1 and
// the bidirectional controls come out as \uXXXX, and parse back to the same text.
TEST_F(CliTest, JsonEscapesControlAndBidirectionalCharacters) {
    const std::string record =
        "\x1b[2J已\u0085揽\u009b收\u202a\u202e\u2066\u2069\u007f 普通\u200d\u2067文字";
    const fs::path scenario = writeFile("bidi.json", R"({"demo": false, "numbers": {
        "BIDI": {"pages": {"yuantong": {"events": [
            ["2026-01-01", "01:00:00", "\u001b[2J已\u0085揽\u009b收\u202a\u202e\u2066\u2069\u007f 普通\u200d\u2067文字"]]}}}}})");
    auto sim = startSim({}, scenario.string());
    const CliOutcome run = runCli(with(hosts(*sim), {"--format", "json"}), "BIDI\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    for (const char* escaped : {"\\u001b[2J", "\\u0085", "\\u009b", "\\u202a", "\\u202e", "\\u2066",
                                "\\u2067", "\\u2069", "\\u007f"}) {
        EXPECT_NE(run.out.find(escaped), std::string::npos) << escaped << " in " << run.out;
    }
    for (const char* raw : {"\x1b", "\xC2\x85", "\xC2\x9B", "\xE2\x80\xAA", "\xE2\x80\xAE",
                            "\xE2\x81\xA6", "\xE2\x81\xA7", "\xE2\x81\xA9", "\x7F"}) {
        EXPECT_EQ(run.out.find(raw), std::string::npos) << "raw bytes of " << raw;
    }
    EXPECT_NE(run.out.find("普通\u200d"), std::string::npos) << "other characters stay as they are";
    const auto rows = jsonLines(run.out);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["record"], record);
}

TEST_F(CliTest, ExportWritesWorkbookOrFailsWithStatusOne) {
    auto sim = startSim();
    const fs::path workbook = dir_ / "结果.xls";
    const CliOutcome run =
        runCli(with(hosts(*sim), {"--format", "json", "--export", utf8(workbook)}), "YT100\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::ifstream in(workbook, std::ios::binary);
    std::string magic(8, '\0');
    in.read(magic.data(), 8);
    EXPECT_EQ(magic, std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8));

    const fs::path nowhere = dir_ / "missing" / "out.xls";
    const CliOutcome failed =
        runCli(with(hosts(*sim), {"--format", "json", "--export", utf8(nowhere)}), "YT100\n");
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_NE(failed.err.find(utf8(nowhere)), std::string::npos) << failed.err;
    EXPECT_FALSE(fs::exists(nowhere));
}

// A target that cannot take the workbook, or more numbers than a workbook holds, is
// refused before any request goes out.
TEST_F(CliTest, ExportTargetIsCheckedBeforeTheFirstRequest) {
    auto sim = startSim();
    const fs::path folder = dir_ / "a folder.xls";
    fs::create_directories(folder);
    std::string many;
    for (int i = 0; i < 65536; ++i) {
        many += "N" + std::to_string(i) + "\n";
    }
    struct Case {
        std::string target;
        std::string input;
        std::string reason;
    };
    std::vector<Case> cases = {
        {folder.string(), "YT100\n", "it is a folder"},
        {(dir_ / "ok.xls").string(), many, "at most 65535 rows"},
    };
    const fs::path locked = dir_ / "locked";
    fs::create_directories(locked);
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
#ifndef _WIN32
    if (::geteuid() != 0) {  // permissions do not hold back root
        cases.push_back({(locked / "out.xls").string(), "YT100\n", "not writable"});
    }
#endif
    for (const Case& c : cases) {
        const CliOutcome run =
            runCli(with(hosts(*sim), {"--format", "json", "--export", c.target}), c.input);
        EXPECT_EQ(run.exitCode, 1) << c.target;
        EXPECT_EQ(run.out, "") << c.target;
        EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
    }
    fs::permissions(locked, fs::perms::owner_all);
    EXPECT_TRUE(requestLog().empty());
    EXPECT_TRUE(fs::is_empty(locked));
}

#ifndef _WIN32
// --export, --export-history and --state write only regular files or new names: a FIFO, a
// device (here behind a link), the program's own standard output (a pipe) are refused
// before the first request and stay as they were; a state file whose folder cannot be made
// is found out before the run, as export targets are.
TEST_F(CliTest, SpecialFilesAreRefusedBeforeTheFirstRequest) {
    auto sim = startSim();
    const fs::path fifo = dir_ / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    fs::create_symlink("/dev/null", dir_ / "null");
    const fs::path plain = writeFile("plain", "x");
    struct Case {
        std::string option;
        fs::path target;
        std::string reason;
    };
    std::vector<Case> cases;
    for (const std::string option : {"--export", "--export-history", "--state"}) {
        cases.push_back({option, fifo, "it is a pipe (FIFO), not a regular file"});
        cases.push_back({option, dir_ / "null", "it is a device, not a regular file"});
        cases.push_back({option, "/dev/stdout", "it is a pipe (FIFO), not a regular file"});
    }
    cases.push_back({"--state", plain / "state.json", "the folder is a file"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option + " " + c.target.string());
        const CliOutcome run =
            runCli(with(hosts(*sim), {"--format", "json", c.option, utf8(c.target)}), "YT100\n");
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.out, "");
        const std::string what =
            c.option == "--state" ? "cannot write state file " : "cannot export to ";
        EXPECT_EQ(run.err, "tarnelo-cli: " + what + utf8(c.target) + ": " + c.reason + "\n");
    }
    EXPECT_TRUE(requestLog().empty());
    EXPECT_EQ(fs::symlink_status(fifo).type(), fs::file_type::fifo);
    EXPECT_EQ(fs::symlink_status(dir_ / "null").type(), fs::file_type::symlink);
    EXPECT_EQ(fs::status("/dev/null").type(), fs::file_type::character);
}

// A link is followed: the file it leads to is replaced in its own folder and the link
// stays; replaced files keep their permission bits (a read-only export stays read-only).
TEST_F(CliTest, WritesGoThroughLinksAndKeepPermissions) {
    auto sim = startSim();
    fs::create_directories(dir_ / "real");
    const fs::path workbook = writeFile("real/结果.xls", "old");
    const fs::path state = dir_ / "real/state.json";
    ASSERT_EQ(
        runCli(with(hosts(*sim), {"--format", "json", "--state", utf8(state)}), "YT100\n").exitCode,
        0);
    ::chmod(workbook.c_str(), 0444);
    ::chmod(state.c_str(), 0640);
    fs::create_symlink("real/结果.xls", dir_ / "export-link.xls");
    fs::create_symlink(state, dir_ / "state-link.json");
    const CliOutcome run =
        runCli(with(hosts(*sim), {"--format", "json", "--export", utf8(dir_ / "export-link.xls"),
                                  "--state", utf8(dir_ / "state-link.json")}),
               "YT100\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto mode = [](const fs::path& path) {
        struct stat info {};
        ::stat(path.c_str(), &info);
        return info.st_mode & 07777;
    };
    for (const char* link : {"export-link.xls", "state-link.json"}) {
        EXPECT_EQ(fs::symlink_status(dir_ / link).type(), fs::file_type::symlink) << link;
    }
    std::ifstream in(workbook, std::ios::binary);
    std::string magic(8, '\0');
    in.read(magic.data(), 8);
    EXPECT_EQ(magic, std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8));
    std::ifstream stateIn(state);
    EXPECT_EQ(json::parse(stateIn)["rows"].size(), 1u);
    EXPECT_EQ(mode(workbook), 0444u);
    EXPECT_EQ(mode(state), 0640u);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_ / "real"), {}), 2);
}

// Temporary files of a write that was killed (its process gone) are removed by the next
// write to that folder; one whose writer still runs (another instance) stays.
TEST_F(CliTest, LeftoversOfKilledWritesGoAtTheNextWrite) {
    auto sim = startSim();
    const pid_t child = ::fork();
    if (child == 0) {
        ::_exit(0);
    }
    ::waitpid(child, nullptr, 0);
    const std::string gone = ".结果.xls.tarnelo-" + std::to_string(child) + "-0123abcd.tmp";
    const std::string running =
        ".state.json.tarnelo-" + std::to_string(::getpid()) + "-0123abcd.tmp";
    writeFile(gone, std::string(100'000, 'x'));
    writeFile(running, "being written");
    const CliOutcome run = runCli(
        with(hosts(*sim), {"--format", "json", "--export", utf8(dir_ / "结果.xls")}), "YT100\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_FALSE(fs::exists(dir_ / gone));
    EXPECT_TRUE(fs::exists(dir_ / running));
}
#endif

// A number with a carrier of the user's choice is asked for that carrier's page with no
// detection request; the other numbers are detected as before.
TEST_F(CliTest, CarrierOverrideSkipsDetection) {
    auto sim = startSim();
    const CliOutcome run = runCli(with(hosts(*sim), {"--format", "json", "--carrier", " YT100 =ems",
                                                     "--carrier", "UNKNOWN=yunda"}),
                                  "YT100\nTWO\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto rows = jsonLines(run.out);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]["carrierCode"], "ems");
    EXPECT_EQ(rows[1]["carrierCode"], "zhongtong");
    std::vector<std::string> sequence;
    for (const json& request : requestLog()) {
        const std::string line =
            request["method"].get<std::string>() + " " + request["path"].get<std::string>();
        if (line != "GET /all/") {
            sequence.push_back(line);
        }
    }
    EXPECT_EQ(sequence, (std::vector<std::string>{
                            "GET /queryDetail.php?com=ems&nu=YT100",
                            "POST /autonumber/auto?num=TWO",
                            "GET /queryDetail.php?com=yunda&nu=TWO",
                            "GET /queryDetail.php?com=zhongtong&nu=TWO",
                        }));
}

// Runs kept in a state file: the first run marks nothing, the next marks exactly the parcel
// that moved on, --only-changed prints just that one; without --state no file and no key.
TEST_F(CliTest, StateFileMarksRowsThatMovedOn) {
    auto sim = startSim({}, testing::testDataDir() + "/tracking_sim_scenario_progress.json");
    const fs::path state = dir_ / "状态" / "state.json";
    const std::string input = "MOVES001\nSTILL001\n";
    const auto changedFlags = [](const std::vector<json>& rows) {
        std::vector<std::string> flags;
        for (const json& row : rows) {
            flags.push_back(row["number"].get<std::string>() + "=" + row["changed"].dump());
        }
        return flags;
    };

    const CliOutcome first =
        runCli(with(hosts(*sim), {"--format", "json", "--state", utf8(state)}), input);
    ASSERT_EQ(first.exitCode, 0) << first.err;
    EXPECT_EQ(changedFlags(jsonLines(first.out)),
              (std::vector<std::string>{"MOVES001=false", "STILL001=false"}));
    ASSERT_TRUE(fs::exists(state));

    const CliOutcome second =
        runCli(with(hosts(*sim), {"--format", "json", "--state", utf8(state)}), input);
    ASSERT_EQ(second.exitCode, 0) << second.err;
    EXPECT_EQ(changedFlags(jsonLines(second.out)),
              (std::vector<std::string>{"MOVES001=true", "STILL001=false"}));
    EXPECT_NE(second.err.find("1个快递有新进展：1个派件中"), std::string::npos) << second.err;

    const CliOutcome third = runCli(
        with(hosts(*sim), {"--format", "tsv", "--state", utf8(state), "--only-changed"}), input);
    ASSERT_EQ(third.exitCode, 0) << third.err;
    const auto tsv = lines(third.out);
    ASSERT_EQ(tsv.size(), 2u) << third.out;
    EXPECT_TRUE(tsv[1].starts_with("1\tMOVES001\t2026-12-11 17:40:00")) << tsv[1];

    const auto stateTime = fs::last_write_time(state);
    const CliOutcome plain = runCli(with(hosts(*sim), {"--format", "json"}), input);
    ASSERT_EQ(plain.exitCode, 0) << plain.err;
    EXPECT_FALSE(jsonLines(plain.out)[0].contains("changed"));
    EXPECT_EQ(fs::last_write_time(state), stateTime);
}

// A failed request does not forget the parcel's last good answer: the JSON row gives that
// answer with the error beside it, the state file keeps the answer and the failure apart,
// and the answer after the failure is compared with the one before it, so 已揽收, HTTP 500,
// 派件中 is a change with its digest. A number never answered stays a plain failure.
TEST_F(CliTest, LastGoodAnswerSurvivesAFailure) {
    auto sim = startSim({}, testing::testDataDir() + "/tracking_sim_scenario_progress.json");
    const fs::path state = dir_ / "state.json";
    const std::string input = "FAILS001\nFAULT500X\n";
    const auto runWithState = [&] {
        return runCli(with(hosts(*sim), {"--format", "json", "--state", utf8(state)}), input);
    };

    const CliOutcome first = runWithState();
    ASSERT_EQ(first.exitCode, 0) << first.err;
    EXPECT_EQ(jsonLines(first.out).at(0)["state"], "已揽收");

    const CliOutcome second = runWithState();
    ASSERT_EQ(second.exitCode, 0) << second.err;
    const auto failed = jsonLines(second.out);
    ASSERT_EQ(failed.size(), 2u);
    EXPECT_FALSE(failed[0]["error"].is_null());
    EXPECT_EQ(failed[0]["record"], "【杭州市】已揽收");
    EXPECT_EQ(failed[0]["state"], "已揽收");
    EXPECT_EQ(failed[0]["time"], "2026-12-10 08:00:00");
    EXPECT_TRUE(failed[0]["lastGoodAt"].is_number_integer());
    EXPECT_EQ(failed[0]["changed"], false);
    EXPECT_FALSE(failed[1]["error"].is_null());
    EXPECT_FALSE(failed[1].contains("lastGoodAt"));
    EXPECT_TRUE(failed[1]["record"].get<std::string>().starts_with("网络错误："));
    {
        std::ifstream in(state);
        const json kept = json::parse(in)["rows"][0];
        EXPECT_EQ(kept["cells"][4], "【杭州市】已揽收");
        EXPECT_EQ(kept["networkError"], "");
        EXPECT_FALSE(kept["failure"]["networkError"].get<std::string>().empty());
    }

    const CliOutcome third = runWithState();
    ASSERT_EQ(third.exitCode, 0) << third.err;
    const auto moved = jsonLines(third.out);
    EXPECT_EQ(moved.at(0)["state"], "派件中");
    EXPECT_TRUE(moved[0]["error"].is_null());
    EXPECT_EQ(moved[0]["changed"], true);
    EXPECT_NE(third.err.find("1个快递有新进展：1个派件中"), std::string::npos) << third.err;
}

// A damaged state file is moved aside with a note, the run goes on and leaves a sound file;
// a state path that cannot be read at all stops before any request.
TEST_F(CliTest, DamagedStateFileIsMovedAsideAndTheRunGoesOn) {
    auto sim = startSim();
    const fs::path state = writeFile("state.json", "{\"format\": \"tarnelo-results\", \"rows\": [");
    const CliOutcome run =
        runCli(with(hosts(*sim), {"--format", "json", "--state", utf8(state)}), "YT100\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find("上次的查询结果无法读取，已另存为 state.json.damaged-"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(jsonLines(run.out).at(0)["changed"], false);
    int aside = 0;
    for (const auto& entry : fs::directory_iterator(dir_)) {
        aside += entry.path().filename().string().starts_with("state.json.damaged-") ? 1 : 0;
    }
    EXPECT_EQ(aside, 1);
    std::ifstream in(state);
    EXPECT_EQ(json::parse(in)["rows"].size(), 1u);

    const std::size_t requests = requestLog().size();
    const CliOutcome folder =
        runCli(with(hosts(*sim), {"--format", "json", "--state", utf8(dir_)}), "YT100\n");
    EXPECT_EQ(folder.exitCode, 1);
    EXPECT_EQ(folder.out, "");
    EXPECT_EQ(requestLog().size(), requests);
}

TEST_F(CliTest, HistoryExportWritesOneSheetRowPerEvent) {
    auto sim = startSim();
    const fs::path workbook = dir_ / "走件流程.xls";
    const CliOutcome run = runCli(
        with(hosts(*sim), {"--format", "json", "--export-history", utf8(workbook)}), "YT100\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::ifstream in(workbook, std::ios::binary);
    std::string magic(8, '\0');
    in.read(magic.data(), 8);
    EXPECT_EQ(magic, std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8));

    const fs::path folder = dir_ / "a folder.xls";
    fs::create_directories(folder);
    const std::size_t requests = requestLog().size();
    const CliOutcome refused = runCli(
        with(hosts(*sim), {"--format", "json", "--export-history", utf8(folder)}), "YT100\n");
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.err.find("it is a folder"), std::string::npos) << refused.err;
    EXPECT_EQ(requestLog().size(), requests);
}

// A .xls workbook holds 65,535 rows: a longer list is refused before the first request,
// more events than that at export time (the failure status of any export), each time
// pointing to .xlsx, which takes them.
TEST_F(CliTest, XlsRowLimitPointsToXlsx) {
    auto sim = startSim();
    std::string manyLines;
    for (int i = 0; i < 65536; ++i) {
        manyLines += "YT100\n";
    }
    const CliOutcome refused = runCli(
        with(hosts(*sim), {"--format", "json", "--export", utf8(dir_ / "list.xls")}), manyLines);
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.err.find("65536"), std::string::npos) << refused.err;
    EXPECT_NE(refused.err.find("export to a name ending in .xlsx instead"), std::string::npos)
        << refused.err;
    EXPECT_TRUE(requestLog().empty());
    EXPECT_FALSE(fs::exists(dir_ / "list.xls"));

    // Two parcels of 35,000 events each.
    const fs::path scenario = writeFile("huge.json", R"({"demo": false,
        "carriers": [{"code": "yuantong", "name": "圆通速递"}], "numbers": {
        "BIG1": {"fault": "huge", "hugeEvents": 35000, "detect": ["yuantong"]},
        "BIG2": {"fault": "huge", "hugeEvents": 35000, "detect": ["yuantong"]}}})");
    auto huge = startSim({}, utf8(scenario));
    const CliOutcome tooMany = runCli(
        with(hosts(*huge), {"--format", "json", "--export-history", utf8(dir_ / "events.xls")}),
        "BIG1\nBIG2\n");
    EXPECT_EQ(tooMany.exitCode, 1);
    EXPECT_NE(tooMany.err.find("70000"), std::string::npos) << tooMany.err;
    EXPECT_NE(tooMany.err.find(".xlsx"), std::string::npos) << tooMany.err;
    EXPECT_FALSE(fs::exists(dir_ / "events.xls"));

    const CliOutcome written = runCli(
        with(hosts(*huge), {"--format", "json", "--export-history", utf8(dir_ / "events.xlsx")}),
        "BIG1\nBIG2\n");
    ASSERT_EQ(written.exitCode, 0) << written.err;
    std::ifstream in(dir_ / "events.xlsx", std::ios::binary);
    std::string magic(4, '\0');
    in.read(magic.data(), 4);
    EXPECT_EQ(magic, std::string("PK\x03\x04", 4));
}

// Several jobs give the very rows of one job, in the same order, although later numbers
// answer sooner than earlier ones; each number still sends its detection and then its
// detail requests in order.
TEST_F(CliTest, JobsGiveTheSameRowsInTheSameOrder) {
    json numbers = json::object();
    std::string input;
    for (int i = 0; i < 24; ++i) {
        const std::string number = "PAR" + std::to_string(i);
        json entry = {{"detect", {"yuantong", "ems"}},
                      {"pages",
                       {{"ems",
                         {{"events",
                           {{"2026-04-01", "08:00:00", "已揽收 " + number},
                            {"2026-04-0" + std::to_string(2 + i % 7), "09:00:00", "派件中"}}}}}}}};
        if (i % 5 == 0) {
            entry["latencyMs"] = 40;  // slower than the numbers after it
        }
        numbers[number] = entry;
        input += number + "\n";
    }
    input += "YT100\nPAR3\nNOPE\n";  // a number twice, and one the service does not know
    const fs::path scenario =
        writeFile("parallel.json", json{{"demo", false}, {"numbers", numbers}}.dump());
    auto sim = startSim({}, scenario.string());

    // The requests of each number (its num= or nu= parameter), in log order, from entry `from`.
    const auto requestsPerNumber = [this](std::size_t from) {
        std::map<std::string, std::vector<std::string>> perNumber;
        const auto log = requestLog();
        for (std::size_t i = from; i < log.size(); ++i) {
            const std::string path = log[i]["path"];
            const auto at = path.rfind("nu");
            if (path != "/all/" && at != std::string::npos) {
                perNumber[path.substr(path.find('=', at) + 1)].push_back(path);
            }
        }
        return perNumber;
    };

    const CliOutcome one = runCli(with(hosts(*sim), {"--format", "json", "--jobs", "1"}), input);
    ASSERT_EQ(one.exitCode, 0) << one.err;
    const std::size_t oneJobLog = requestLog().size();
    const auto oneJobRequests = requestsPerNumber(0);
    ASSERT_EQ(oneJobRequests.at("PAR1"),
              (std::vector<std::string>{"/autonumber/auto?num=PAR1",
                                        "/queryDetail.php?com=yuantong&nu=PAR1",
                                        "/queryDetail.php?com=ems&nu=PAR1"}));

    const CliOutcome eight = runCli(with(hosts(*sim), {"--format", "json", "--jobs=8"}), input);
    ASSERT_EQ(eight.exitCode, 0) << eight.err;
    EXPECT_EQ(jsonLines(eight.out).size(), 27u);
    EXPECT_EQ(eight.out, one.out);
    EXPECT_EQ(lines(eight.err).back(), lines(one.err).back());
    const auto eightJobRequests = requestsPerNumber(oneJobLog);
    for (const auto& [number, requests] : oneJobRequests) {
        // PAR3 is asked twice; its two turns may overlap, the others' requests never do.
        if (number != "PAR3") {
            EXPECT_EQ(eightJobRequests.at(number), requests) << number;
        }
    }
    EXPECT_EQ(eightJobRequests.size(), oneJobRequests.size());
}

}  // namespace
}  // namespace tarnelo

namespace tarnelo {
namespace {

// Rows pasted from an order sheet: only the waybill cell is asked about, once per run however
// many lines hold it; the other cells are the label, a last column 标签 in TSV and "label"
// in JSON. Parcels not signed whose last event is old are 疑似滞留 and counted on stderr.
class CliSheetRowsTest : public CliTest {
protected:
    std::unique_ptr<SimProcess> startSheetSim() {
        const fs::path scenario = writeFile("sheet.json", R"({"demo": false,
          "carriers": [{"code": "yuantong", "name": "圆通速递"}, {"code": "shunfeng", "name": "顺丰速运"}],
          "numbers": {
            "YT2185027564885": {"pages": {"yuantong": {"events": [
              ["2026-03-01", "08:00:00", "【苏州市】快件已发往 上海转运中心"]]}}},
            "SF1234567890123": {"pages": {"shunfeng": {"events": [
              ["2099-01-01", "08:00:00", "【深圳市】快件已发往 广州转运中心"]]}}}
          }})");
        return startSim({}, utf8(scenario));
    }
    static inline const std::string kSheet =
        "DD-20261213-001\t张三\tYT2185027564885\t13800000000\n"
        "SF1234567890123，李四\n"
        "YT2185027564885\n"
        "周九\t13912345678\n";
};

TEST_F(CliSheetRowsTest, JsonRowsCarryLabelAndStaleAndEachNumberIsAskedOnce) {
    auto sim = startSheetSim();
    const CliOutcome run = runCli(with(hosts(*sim), {"--format", "json"}), kSheet);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err,
              "tarnelo-cli: warning: 1 line(s) hold several cells but not exactly one waybill "
              "number; the first such cell (or the whole line) was asked about\n"
              "所有单号查询完毕--共查询：4个快递单号，3个运输中，2个疑似滞留，1个查询失败\n");
    const auto rows = jsonLines(run.out);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0]["number"], "YT2185027564885");
    EXPECT_EQ(rows[0]["label"], "DD-20261213-001 张三 13800000000");
    EXPECT_EQ(rows[0]["carrier"], "圆通速递");
    EXPECT_EQ(rows[0]["stale"], true);
    EXPECT_EQ(rows[1]["number"], "SF1234567890123");
    EXPECT_EQ(rows[1]["label"], "李四");
    EXPECT_EQ(rows[1]["stale"], false);  // its last event is not behind us
    EXPECT_EQ(rows[2]["number"], "YT2185027564885");
    EXPECT_EQ(rows[2]["label"], nullptr);
    EXPECT_EQ(rows[2]["record"], rows[0]["record"]);
    EXPECT_EQ(rows[2]["stale"], true);
    EXPECT_EQ(rows[3]["number"], "周九\t13912345678");  // no waybill cell: the line as it was
    EXPECT_EQ(rows[3]["state"], "查询失败");
    EXPECT_EQ(rows[3]["stale"], false);

    std::map<std::string, int> detections;
    for (const json& request : requestLog()) {
        if (request["method"] == "POST") {
            ++detections[request["path"].get<std::string>()];
        }
    }
    EXPECT_EQ(detections.size(), 3u);
    for (const auto& [path, count] : detections) {
        EXPECT_EQ(count, 1) << path;
    }

    const CliOutcome off =
        runCli(with(hosts(*sim), {"--format", "json", "--stale-days", "0"}), kSheet);
    ASSERT_EQ(off.exitCode, 0) << off.err;
    EXPECT_EQ(lines(off.err).back(),
              "所有单号查询完毕--共查询：4个快递单号，3个运输中，1个查询失败");
    for (const json& row : jsonLines(off.out)) {
        EXPECT_EQ(row["stale"], false);
    }
}

TEST_F(CliSheetRowsTest, TsvAndTableAddTheLabelColumnOnlyForALabelledList) {
    auto sim = startSheetSim();
    const CliOutcome tsv = runCli(with(hosts(*sim), {"--format", "tsv"}), kSheet);
    ASSERT_EQ(tsv.exitCode, 0) << tsv.err;
    const auto tsvLines = lines(tsv.out);
    ASSERT_EQ(tsvLines.size(), 5u);
    EXPECT_TRUE(tsvLines[0].ends_with("\t备注\t标签")) << tsvLines[0];
    EXPECT_TRUE(tsvLines[1].ends_with("\tDD-20261213-001 张三 13800000000")) << tsvLines[1];
    EXPECT_TRUE(tsvLines[3].ends_with("\t")) << tsvLines[3];  // a row without a label

    const CliOutcome table = runCli(with(hosts(*sim), {"--format", "table"}), kSheet);
    ASSERT_EQ(table.exitCode, 0) << table.err;
    EXPECT_TRUE(lines(table.out)[0].ends_with("标签")) << table.out;

    // The same numbers without labels: the seven columns of before.
    const std::string plain = "YT2185027564885\nSF1234567890123\n";
    const CliOutcome bare = runCli(with(hosts(*sim), {"--format", "tsv"}), plain);
    ASSERT_EQ(bare.exitCode, 0) << bare.err;
    EXPECT_TRUE(lines(bare.out)[0].ends_with("\t备注")) << bare.out;
    EXPECT_EQ(std::count(bare.out.begin(), bare.out.end(), '\t'), 3 * 6);
    const CliOutcome bareTable = runCli(with(hosts(*sim), {"--format", "table"}), plain);
    EXPECT_EQ(bareTable.out.find("标签"), std::string::npos) << bareTable.out;
}

TEST_F(CliSheetRowsTest, StaleDaysTakesZeroToThirty) {
    for (const char* bad : {"31", "-1", "x", "3d", "100"}) {
        const CliOutcome run = runCli({"--stale-days", bad}, "");
        EXPECT_EQ(run.exitCode, 2) << bad;
        EXPECT_NE(run.err.find("--stale-days takes a number from 0 to 30"), std::string::npos)
            << run.err;
    }
}

}  // namespace
}  // namespace tarnelo
