// tracking-sim as its clients see it: the banner, every route, the demo data against the
// service patterns, scenario answers, the request log, latency, faults and shutdown.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/patterns.h"
#include "engine/result_row.h"
#include "engine/row_state.h"
#include "net/regex_object.h"
#include "net/text.h"
#include "support/demo_numbers.h"
#include "support/exec_arguments.h"
#include "support/sim_process.h"
#include "support/test_locations.h"

namespace tarnelo {
namespace {

using testing::demoNumbers;
using testing::SimProcess;
using Clock = std::chrono::steady_clock;

// ---- a raw HTTP client, so that every byte sent and received is the test's own ----

int connectTo(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

struct Exchange {
    bool timedOut = false;
    std::string bytes;  // everything received before the server closed the connection
};

// Reads until the peer closes or the time runs out.
Exchange readToEnd(int fd, int timeoutMs) {
    Exchange result;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    char chunk[65536];
    while (true) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        pollfd p{fd, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) {
            result.timedOut = true;
            return result;
        }
        const auto n = ::read(fd, chunk, sizeof chunk);  // sockets and pipes alike
        if (n <= 0) {
            return result;
        }
        result.bytes.append(chunk, static_cast<std::size_t>(n));
    }
}

Exchange roundTrip(int port, const std::string& request, int timeoutMs = 10'000) {
    const int fd = connectTo(port);
    if (fd < 0) {
        return {true, {}};
    }
    ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    auto result = readToEnd(fd, timeoutMs);
    ::close(fd);
    return result;
}

struct Answer {
    int status = 0;
    std::string head;
    std::string body;

    bool headerHas(const std::string& line) const { return head.find(line) != std::string::npos; }
};

// Splits a byte stream into the answers it holds (each framed by Content-Length).
std::vector<Answer> parseAnswers(std::string_view bytes) {
    std::vector<Answer> answers;
    while (!bytes.empty()) {
        const auto headEnd = bytes.find("\r\n\r\n");
        if (headEnd == std::string_view::npos) {
            break;
        }
        Answer a;
        a.head = bytes.substr(0, headEnd + 2);
        a.status = std::atoi(a.head.substr(9, 3).c_str());
        const auto lengthAt = a.head.find("Content-Length: ");
        const auto length =
            lengthAt == std::string::npos ? 0 : std::stoul(a.head.substr(lengthAt + 16));
        a.body = bytes.substr(headEnd + 4, length);
        bytes.remove_prefix(std::min(bytes.size(), headEnd + 4 + length));
        answers.push_back(std::move(a));
    }
    return answers;
}

std::string requestText(const std::string& method, const std::string& target,
                        const std::string& extraHeaders = "") {
    std::string text = method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + extraHeaders;
    if (method == "POST") {
        text += "Content-Length: 0\r\n";
    }
    return text + "Connection: close\r\n\r\n";
}

Answer ask(int port, const std::string& method, const std::string& target) {
    const auto result = roundTrip(port, requestText(method, target));
    const auto answers = parseAnswers(result.bytes);
    return answers.empty() ? Answer{} : answers.front();
}

Answer get(int port, const std::string& target) {
    return ask(port, "GET", target);
}

// ---- what a client of the service does with the pages ----

std::vector<std::string> detectedCodes(int port, const std::string& number) {
    const auto answer = ask(port, "POST", "/autonumber/auto?num=" + percentEncode(number));
    RegexObject regex;
    regex.search(kDetectPattern, toValidUtf8(answer.body));
    std::vector<std::string> codes;
    for (int i = 1; i <= regex.matchCount(); ++i) {
        codes.push_back(regex.subMatchText(i, 1));
    }
    return codes;
}

std::vector<EventMatch> detailEvents(const std::string& pageText) {
    RegexObject regex;
    regex.search(kDetailPattern, toValidUtf8(pageText));
    std::vector<EventMatch> events;
    for (int i = 1; i <= regex.matchCount(); ++i) {
        events.push_back(
            {regex.subMatchText(i, 1), regex.subMatchText(i, 2), regex.subMatchText(i, 3)});
    }
    return events;
}

std::string detailTarget(const std::string& code, const std::string& number) {
    return "/queryDetail.php?com=" + percentEncode(code) + "&nu=" + percentEncode(number);
}

std::string dataFile(const std::string& name) {
    return testing::testDataDir() + "/" + name;
}

// A scratch folder removed with the test.
class TempDir {
public:
    TempDir() {
        path_ =
            std::filesystem::temp_directory_path() /
            ("tracking-sim-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++));
        std::filesystem::create_directories(path_);
    }
    ~TempDir() { std::filesystem::remove_all(path_); }
    std::filesystem::path file(const std::string& name, const std::string& content = "") const {
        const auto p = path_ / name;
        std::ofstream(p, std::ios::binary) << content;
        return p;
    }
    std::filesystem::path path() const { return path_; }

private:
    static inline int counter_ = 0;
    std::filesystem::path path_;
};

// ---- running tracking-sim by hand where the exit status matters ----

struct Child {
    pid_t pid = -1;
    int out = -1;  // stdout
    int err = -1;  // stderr
};

Child spawnSim(const std::vector<std::string>& arguments) {
    int out[2];
    int err[2];
    if (::pipe(out) != 0 || ::pipe(err) != 0) {
        return {};
    }
    std::vector<std::string> args = {testing::trackingSimPath()};
    args.insert(args.end(), arguments.begin(), arguments.end());
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        ::dup2(err[1], STDERR_FILENO);
        ::close(out[0]);
        ::close(out[1]);
        ::close(err[0]);
        ::close(err[1]);
        testing::execArguments(std::move(args));
    }
    ::close(out[1]);
    ::close(err[1]);
    return {pid, out[0], err[0]};
}

// The exit code, or nothing when the process is still running after the time limit
// (it is then killed).
std::optional<int> waitForExit(pid_t pid, int timeoutMs) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (Clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (WIFEXITED(status)) {
        return WEXITSTATUS(status);
    }
    return 128 + WTERMSIG(status);
}

std::string readFirstLine(int fd) {
    std::string line;
    char c = 0;
    pollfd p{fd, POLLIN, 0};
    while (::poll(&p, 1, 10'000) > 0 && ::read(fd, &c, 1) == 1 && c != '\n') {
        line.push_back(c);
    }
    return line;
}

int portOf(const std::string& bannerLine) {
    const auto colon = bannerLine.rfind(':');
    return colon == std::string::npos ? 0 : std::atoi(bannerLine.c_str() + colon + 1);
}

// ---- banner, routes and the demo data ----

class DemoServiceTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { sim_ = new SimProcess(); }
    static void TearDownTestSuite() {
        delete sim_;
        sim_ = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(sim_->running()) << "tracking-sim did not start"; }
    int port() const { return sim_->port(); }

    static inline SimProcess* sim_ = nullptr;
};

// The carrier list fits the carrier pattern entry by entry and names the big couriers.
TEST_F(DemoServiceTest, CarrierListFitsThePattern) {
    const auto answer = get(port(), "/all/");
    ASSERT_EQ(answer.status, 200);
    EXPECT_TRUE(answer.headerHas("Content-Type: text/html; charset=utf-8\r\n"));
    RegexObject regex;
    regex.search(kCarrierListPattern, toValidUtf8(answer.body));
    ASSERT_GE(regex.matchCount(), 20);
    std::set<std::pair<std::string, std::string>> entries;
    for (int i = 1; i <= regex.matchCount(); ++i) {
        entries.insert({regex.subMatchText(i, 1), regex.subMatchText(i, 2)});
    }
    const std::pair<std::string, std::string> expected[] = {
        {"yuantong", "圆通速递"}, {"zhongtong", "中通快递"}, {"shentong", "申通快递"},
        {"yunda", "韵达快递"},    {"shunfeng", "顺丰速运"},  {"ems", "邮政EMS"},
        {"jtexpress", "极兔速递"}};
    for (const auto& entry : expected) {
        EXPECT_TRUE(entries.count(entry)) << entry.first;
    }
    // One entry per line: nothing else on the page looks like a carrier.
    EXPECT_EQ(static_cast<std::size_t>(regex.matchCount()), entries.size());
}

// Every demo number answers the same way each time; known numbers name one carrier
// and their page holds 3 to 12 events in time order, dated 2026; unknown numbers get [].
TEST_F(DemoServiceTest, DemoNumbersGiveDeterministicPagesThatFitThePatterns) {
    const auto numbers = demoNumbers();
    ASSERT_GE(numbers.size(), 25u);
    int unknown = 0;
    for (const auto& number : numbers) {
        SCOPED_TRACE(number);
        const auto codes = detectedCodes(port(), number);
        if (codes.empty()) {
            ++unknown;
            EXPECT_EQ(ask(port(), "POST", "/autonumber/auto?num=" + number).body, "[]");
            continue;
        }
        ASSERT_EQ(codes.size(), 1u);
        const auto page = get(port(), detailTarget(codes[0], number));
        ASSERT_EQ(page.status, 200);
        const auto events = detailEvents(page.body);
        EXPECT_GE(events.size(), 3u);
        EXPECT_LE(events.size(), 12u);
        // Every event line on the page is a match: none is lost to a layout slip.
        std::size_t lines = 0;
        for (auto at = page.body.find("<dl class=\"col1\">"); at != std::string::npos;
             at = page.body.find("<dl class=\"col1\">", at + 1)) {
            ++lines;
        }
        EXPECT_EQ(events.size(), lines);
        RegexObject shape;
        for (std::size_t i = 0; i < events.size(); ++i) {
            EXPECT_TRUE(shape.search(R"(^2026-\d\d-\d\d$)", events[i].date)) << events[i].date;
            EXPECT_TRUE(shape.search(R"(^\d\d:\d\d:\d\d$)", events[i].time)) << events[i].time;
            if (i > 0) {
                EXPECT_LE(events[i - 1].date + events[i - 1].time, events[i].date + events[i].time);
            }
        }
        EXPECT_EQ(get(port(), detailTarget(codes[0], number)).body, page.body);
        // Another carrier's page for the same number knows nothing.
        const auto other = codes[0] == "ems" ? "shunfeng" : "ems";
        EXPECT_TRUE(detailEvents(get(port(), detailTarget(other, number)).body).empty());
    }
    EXPECT_GE(unknown, 1);
    EXPECT_LE(unknown, 3);
}

// Over the demo numbers, the last events reach every state word, every signed-for
// wording and every keyword of the classification (as the deciding keyword).
TEST_F(DemoServiceTest, DemoNumbersCoverEveryDeliveryState) {
    std::vector<std::string> records;
    std::set<std::string> states;
    for (const auto& number : demoNumbers()) {
        const auto codes = detectedCodes(port(), number);
        if (codes.empty()) {
            continue;
        }
        const auto events = detailEvents(get(port(), detailTarget(codes.back(), number)).body);
        ASSERT_FALSE(events.empty()) << number;
        ResultRow row;
        row.cells[kColumnNumber] = number;
        applyRowStateTests(row, events.back(), "");
        states.insert(row.cells[kColumnState]);
        records.push_back(events.back().record);
    }

    for (const char* state :
         {"签收失败", "运输中",   "已签收", "派件中", "已收件", "已揽收",   "派送中",
          "留仓",     "已打包",   "已拆包", "已发出", "疑难件", "正在扫描", "已到达",
          "已收入",   "完成分捡", "装袋中", "已发往", "已到件", "已上车",   "已下车"}) {
        EXPECT_TRUE(states.count(state)) << "no demo row ends in state " << state;
    }

    const auto anyRecord = [&records](const std::function<bool(const std::string&)>& test) {
        return std::any_of(records.begin(), records.end(), test);
    };
    const auto has = [](const std::string& text, const char* word) {
        return containsText(text, word);
    };
    for (const char* word :
         {"已签收", "本人签收", "拍照签收", "投递并签收", "收发章", "速递易", "派件", "派送",
          "已收件", "已揽收", "发往", "留仓", "滞留", "失败签收", "签收失败"}) {
        EXPECT_TRUE(anyRecord([&](const std::string& r) { return has(r, word); }))
            << "no last event says " << word;
    }
    EXPECT_TRUE(anyRecord([&](const std::string& r) {
        return has(r, "由") && has(r, "签收") && !has(r, "已签收");
    })) << "no last event is signed for by someone (由…签收)";

    // The keywords decide only where the fixed tests leave the record open.
    const char* keywords[] = {"已打包", "已拆包", "已发出",   "站点",   "指定",   "签收失败",
                              "疑难件", "扫描",   "已到达",   "已收入", "已揽收", "完成分捡",
                              "离开",   "配送员", "完成配送", "装袋",   "发件",   "装车",
                              "到件",   "运往",   "上车",     "下车",   "正转运"};
    const auto decidingKeyword = [&](const std::string& r) -> std::string {
        for (const char* open : {"发往", "已签收", "派件", "已收件"}) {
            if (has(r, open)) {
                return {};
            }
        }
        for (const char* keyword : keywords) {
            if (has(r, keyword)) {
                return keyword;
            }
        }
        return {};
    };
    for (const char* keyword : keywords) {
        EXPECT_TRUE(anyRecord([&](const std::string& r) { return decidingKeyword(r) == keyword; }))
            << "no last event is decided by the keyword " << keyword;
    }
}

// Query values arrive percent-encoded; the number is decoded before it is looked up.
TEST_F(DemoServiceTest, QueryValuesArePercentDecoded) {
    const std::string number = demoNumbers().front();
    const auto plain = ask(port(), "POST", "/autonumber/auto?num=" + number);
    ASSERT_NE(plain.body, "[]");
    std::string everyByteEncoded;
    for (const unsigned char c : number) {
        char hex[4];
        std::snprintf(hex, sizeof hex, "%%%02X", c);
        everyByteEncoded += hex;
    }
    EXPECT_EQ(ask(port(), "POST", "/autonumber/auto?num=" + everyByteEncoded).body, plain.body);
    const auto code = detectedCodes(port(), number).front();
    EXPECT_EQ(get(port(), "/queryDetail.php?com=" + code + "&nu=" + everyByteEncoded).body,
              get(port(), detailTarget(code, number)).body);
    // A number the service cannot know, with characters that must be encoded.
    EXPECT_EQ(ask(port(), "POST", "/autonumber/auto?num=" + percentEncode("")).body, "[]");
}

// The feeds carry the three markers, each value ended by a hyphen; the tutorial address
// points back at the simulator.
TEST_F(DemoServiceTest, FeedsCarryNoticeVersionAndTutorial) {
    for (const char* path : {"/feed/startup.xml", "/feed/query.xml"}) {
        SCOPED_TRACE(path);
        const auto feed = get(port(), path);
        ASSERT_EQ(feed.status, 200);
        EXPECT_TRUE(feed.headerHas("charset=utf-8"));
        EXPECT_TRUE(feed.body.starts_with("<?xml"));
        EXPECT_NE(feed.body.find("<rss version=\"2.0\">"), std::string::npos);
        EXPECT_NE(feed.body.find("公告："), std::string::npos);
        EXPECT_NE(feed.body.find("最新版本：正式版v1.3-"), std::string::npos);
        EXPECT_NE(feed.body.find("教程链接：http://" + sim_->address() + "/tutorial.html-"),
                  std::string::npos);
    }
    EXPECT_NE(get(port(), "/feed/startup.xml").body, get(port(), "/feed/query.xml").body);
}

// Routes answer their own method only; anything else is 404; HEAD gives the head alone.
TEST_F(DemoServiceTest, RoutesMethodsAndUnknownPaths) {
    struct Case {
        const char* method;
        const char* target;
        int status;
    };
    const Case cases[] = {
        {"GET", "/download.html", 200},
        {"GET", "/tutorial.html", 200},
        {"GET", "/all/", 200},
        {"GET", "/autonumber/auto?num=1", 405},
        {"POST", "/all/", 405},
        {"POST", "/queryDetail.php?com=ems&nu=1", 405},
        {"GET", "/", 404},
        {"GET", "/all", 404},
        {"GET", "/feed/other.xml", 404},
        {"GET", "/queryDetail.php/x", 404},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ask(port(), c.method, c.target).status, c.status) << c.method << " " << c.target;
    }
    const auto head = roundTrip(port(), requestText("HEAD", "/all/"));
    ASSERT_TRUE(head.bytes.starts_with("HTTP/1.1 200 OK\r\n"));
    EXPECT_TRUE(head.bytes.ends_with("\r\n\r\n"));
    EXPECT_NE(
        head.bytes.find("Content-Length: " + std::to_string(get(port(), "/all/").body.size())),
        std::string::npos);
}

// Several requests on one connection, sent at once, are answered in order.
TEST_F(DemoServiceTest, KeepsConnectionsAliveForPipelinedRequests) {
    const std::string first = "GET /tutorial.html HTTP/1.1\r\nHost: x\r\n\r\n";
    const std::string second =
        "POST /autonumber/auto?num=SF1 HTTP/1.1\r\nHost: x\r\n"
        "Transfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n0\r\n\r\n";
    const auto result = roundTrip(port(), first + second + requestText("GET", "/download.html"));
    const auto answers = parseAnswers(result.bytes);
    ASSERT_EQ(answers.size(), 3u);
    EXPECT_NE(answers[0].body.find("使用教程"), std::string::npos);
    EXPECT_NE(answers[1].body.find("\"comCode\":\"shunfeng\""), std::string::npos);
    EXPECT_NE(answers[2].body.find("下载"), std::string::npos);
    EXPECT_TRUE(answers[0].headerHas("Connection: keep-alive"));
    EXPECT_TRUE(answers[2].headerHas("Connection: close"));
}

// Requests that cannot be read are refused with a status, not with silence.
TEST_F(DemoServiceTest, MalformedRequestsAreRefused) {
    struct Case {
        std::string request;
        int status;
    };
    const Case cases[] = {
        {"NONSENSE\r\n\r\n", 400},
        {"GET /all/ HTTP/9.9\r\n\r\n", 400},
        {"GET /all/ HTTP/1.1\r\nno colon here\r\n\r\n", 400},
        {"POST /autonumber/auto HTTP/1.1\r\nContent-Length: -5\r\n\r\n", 400},
        {"POST /autonumber/auto HTTP/1.1\r\nContent-Length: 999999999\r\n\r\n", 413},
        {"GET /all/ HTTP/1.1\r\nX-Big: " + std::string(70'000, 'a') + "\r\n\r\n", 431},
    };
    for (const auto& c : cases) {
        const auto answers = parseAnswers(roundTrip(port(), c.request).bytes);
        ASSERT_EQ(answers.size(), 1u) << c.request.substr(0, 60);
        EXPECT_EQ(answers[0].status, c.status) << c.request.substr(0, 60);
    }
    // The server is still there.
    EXPECT_EQ(get(port(), "/all/").status, 200);
}

// ---- faults by magic number ----

// A dropped request closes the connection without a byte of answer.
TEST_F(DemoServiceTest, FaultDropClosesWithoutAnswer) {
    for (const auto& request : {requestText("POST", "/autonumber/auto?num=FAULTDROP1"),
                                requestText("GET", detailTarget("ems", "FAULTDROP1"))}) {
        const auto result = roundTrip(port(), request, 5000);
        EXPECT_FALSE(result.timedOut);
        EXPECT_EQ(result.bytes, "");
    }
}

TEST_F(DemoServiceTest, Fault500AnswersServerError) {
    EXPECT_EQ(ask(port(), "POST", "/autonumber/auto?num=FAULT500x").status, 500);
    EXPECT_EQ(get(port(), detailTarget("yuantong", "FAULT500x")).status, 500);
}

// Invalid bytes sit inside the last record text; after decoding, every event still
// matches and the record shows U+FFFD where the bytes were.
TEST_F(DemoServiceTest, FaultUtf8PutsInvalidBytesIntoTheLastRecord) {
    const auto codes = detectedCodes(port(), "FAULTUTF8-1");
    ASSERT_EQ(codes.size(), 1u);
    const auto page = get(port(), detailTarget(codes[0], "FAULTUTF8-1"));
    ASSERT_EQ(page.status, 200);
    EXPECT_FALSE(isValidUtf8(page.body));
    const auto events = detailEvents(page.body);
    ASSERT_GE(events.size(), 3u);
    EXPECT_TRUE(events.back().record.starts_with("\xEF\xBF\xBD"));
    EXPECT_TRUE(isValidUtf8(events.back().record));
    for (std::size_t i = 0; i + 1 < events.size(); ++i) {
        EXPECT_EQ(events[i].record.find("\xEF\xBF\xBD"), std::string::npos);
    }
}

TEST_F(DemoServiceTest, FaultHugeGivesFiveThousandEvents) {
    const auto codes = detectedCodes(port(), "FAULTHUGE7");
    ASSERT_EQ(codes.size(), 1u);
    const auto events = detailEvents(get(port(), detailTarget(codes[0], "FAULTHUGE7")).body);
    ASSERT_EQ(events.size(), 5000u);
    EXPECT_LT(events.front().date + events.front().time, events.back().date + events.back().time);
}

// A stalled request gets no answer while other connections are served; the stall ends
// when the client gives up.
TEST_F(DemoServiceTest, FaultStallHoldsOnlyItsOwnConnection) {
    const int stalled = connectTo(port());
    ASSERT_GE(stalled, 0);
    const auto request = requestText("POST", "/autonumber/auto?num=FAULTSTALL");
    ::send(stalled, request.data(), request.size(), MSG_NOSIGNAL);
    EXPECT_EQ(get(port(), "/all/").status, 200);
    const auto waited = readToEnd(stalled, 300);
    EXPECT_TRUE(waited.timedOut);
    EXPECT_EQ(waited.bytes, "");
    ::close(stalled);
    EXPECT_EQ(get(port(), "/tutorial.html").status, 200);
}

// A held number's detection and detail requests get no answer while other numbers are
// served; released, they get the answers they would have had, and later ones come at once.
// The hold controls take POST and a number only.
TEST(TrackingSimTest, HeldNumberWaitsUntilReleased) {
    SimProcess sim;
    ASSERT_TRUE(sim.running());
    const int port = sim.port();
    struct Case {
        const char* method;
        const char* target;
        int status;
    };
    const Case controls[] = {
        {"GET", "/sim/hold?num=HELD1", 405},
        {"POST", "/sim/hold", 400},
        {"POST", "/sim/release?num=", 400},
        {"POST", "/sim/hold?num=HELD1", 200},
    };
    for (const auto& c : controls) {
        EXPECT_EQ(ask(port, c.method, c.target).status, c.status) << c.method << " " << c.target;
    }
    const std::string detectionTarget = "/autonumber/auto?num=HELD1";
    const std::string pageTarget = detailTarget("shunfeng", "HELD1");
    std::vector<int> waiting;
    for (const auto& request :
         {requestText("POST", detectionTarget), requestText("GET", pageTarget)}) {
        waiting.push_back(connectTo(port));
        ASSERT_GE(waiting.back(), 0);
        ::send(waiting.back(), request.data(), request.size(), MSG_NOSIGNAL);
    }
    EXPECT_EQ(ask(port, "POST", "/autonumber/auto?num=HELD2").status, 200);
    for (const int fd : waiting) {
        // No answer within this time is the point: the bounded wait is the check.
        const auto held = readToEnd(fd, 300);
        EXPECT_TRUE(held.timedOut);
        EXPECT_EQ(held.bytes, "");
    }

    EXPECT_EQ(ask(port, "POST", "/sim/release?num=HELD1").status, 200);
    std::vector<Answer> released;
    for (const int fd : waiting) {
        const auto answers = parseAnswers(readToEnd(fd, 10'000).bytes);
        ::close(fd);
        ASSERT_EQ(answers.size(), 1u);
        released.push_back(answers[0]);
    }
    const auto later = ask(port, "POST", detectionTarget);
    EXPECT_EQ(later.status, 200);
    EXPECT_EQ(released[0].body, later.body);
    EXPECT_EQ(released[1].body, get(port, pageTarget).body);
}

// A second candidate array makes two candidates; only the second carrier's page has
// the events.
TEST_F(DemoServiceTest, DualNumbersAnswerWithTwoCandidateArrays) {
    const auto codes = detectedCodes(port(), "DUAL42");
    ASSERT_EQ(codes.size(), 2u);
    EXPECT_NE(codes[0], codes[1]);
    EXPECT_TRUE(detailEvents(get(port(), detailTarget(codes[0], "DUAL42")).body).empty());
    EXPECT_GE(detailEvents(get(port(), detailTarget(codes[1], "DUAL42")).body).size(), 3u);
}

// ---- command line, banner and shutdown ----

// With --split-ports each host has its own port and answers only its own requests.
TEST(TrackingSimTest, SplitPortsServeOneHostEach) {
    SimProcess sim({"--split-ports"});
    ASSERT_TRUE(sim.running());
    ASSERT_EQ(sim.bannerLines().size(), 2u);
    EXPECT_TRUE(sim.bannerLines()[0].starts_with("wechat 127.0.0.1:"));
    EXPECT_TRUE(sim.bannerLines()[1].starts_with("mobile 127.0.0.1:"));
    const int main = sim.port();
    const int wechat = portOf(sim.bannerLines()[0]);
    const int mobile = portOf(sim.bannerLines()[1]);
    EXPECT_EQ(std::set<int>({main, wechat, mobile}).size(), 3u);

    const auto target = detailTarget("shunfeng", "SF3233799654851");
    struct Case {
        int port;
        std::string method;
        std::string target;
        int status;
    };
    const Case cases[] = {
        {main, "POST", "/autonumber/auto?num=1", 200},
        {main, "GET", "/feed/startup.xml", 200},
        {main, "GET", "/download.html", 200},
        {main, "GET", "/all/", 404},
        {main, "GET", target, 404},
        {wechat, "GET", target, 200},
        {wechat, "GET", "/all/", 404},
        {wechat, "POST", "/autonumber/auto?num=1", 404},
        {mobile, "GET", "/all/", 200},
        {mobile, "GET", target, 404},
        {mobile, "GET", "/feed/query.xml", 404},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ask(c.port, c.method, c.target).status, c.status)
            << c.port << " " << c.method << " " << c.target;
    }
}

// SIGTERM and SIGINT end the simulator with status 0, even with a stalled connection or a
// held request open; the banner is the first line on stdout.
TEST(TrackingSimTest, StopsCleanlyOnSignals) {
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        auto child = spawnSim({"--port", "0"});
        ASSERT_GT(child.pid, 0);
        const auto banner = readFirstLine(child.out);
        ASSERT_TRUE(banner.starts_with("listening on 127.0.0.1:")) << banner;
        const int stalled = connectTo(portOf(banner));
        const auto request = requestText("GET", detailTarget("ems", "FAULTSTALL"));
        ::send(stalled, request.data(), request.size(), MSG_NOSIGNAL);
        ASSERT_EQ(ask(portOf(banner), "POST", "/sim/hold?num=HELD1").status, 200);
        const int held = connectTo(portOf(banner));
        const auto heldRequest = requestText("POST", "/autonumber/auto?num=HELD1");
        ::send(held, heldRequest.data(), heldRequest.size(), MSG_NOSIGNAL);
        ASSERT_EQ(get(portOf(banner), "/all/").status, 200);  // the stall has begun

        ::kill(child.pid, signal);
        EXPECT_EQ(waitForExit(child.pid, 5000), std::optional<int>(0));
        const auto rest = readToEnd(child.out, 1000);
        EXPECT_EQ(rest.bytes, "") << "nothing may follow the banner on stdout";
        EXPECT_FALSE(readToEnd(stalled, 1000).timedOut) << "the stalled connection is closed";
        EXPECT_FALSE(readToEnd(held, 1000).timedOut) << "the held connection is closed";
        ::close(stalled);
        ::close(held);
        ::close(child.out);
        ::close(child.err);
    }
}

// Mistakes on the command line or in the scenario stop the start with a message.
TEST(TrackingSimTest, RefusesBadArgumentsAndScenarios) {
    TempDir dir;
    struct Case {
        std::vector<std::string> arguments;
        int exitCode;
        std::string message;
    };
    const Case cases[] = {
        {{"--port", "abc"}, 2, "--port"},
        {{"--port", "70000"}, 2, "--port"},
        {{"--latency-ms"}, 2, "needs a value"},
        {{"--bogus"}, 2, "--bogus"},
        {{"--port", "0", "--scenario", (dir.path() / "missing.json").string()}, 1, "missing.json"},
        {{"--port", "0", "--scenario", dir.file("broken.json", "{\"numbers\": ").string()},
         1,
         "not valid JSON"},
        {{"--port", "0", "--scenario",
          dir.file("fault.json", R"({"numbers": {"N1": {"fault": "explode"}}})").string()},
         1,
         "numbers.N1.fault"},
        {{"--port", "0", "--scenario",
          dir.file("events.json", R"({"numbers": {"N1": {"pages": {"c": {"events": [["x"]]}}}}})")
              .string()},
         1,
         "numbers.N1.pages.c.events[0]"},
        {{"--port", "0", "--log", (dir.path() / "no" / "such" / "dir.log").string()}, 1, "dir.log"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.back());
        auto child = spawnSim(c.arguments);
        ASSERT_GT(child.pid, 0);
        EXPECT_EQ(waitForExit(child.pid, 5000), std::optional<int>(c.exitCode));
        EXPECT_NE(readToEnd(child.err, 1000).bytes.find(c.message), std::string::npos);
        EXPECT_EQ(readToEnd(child.out, 1000).bytes, "");
        ::close(child.out);
        ::close(child.err);
    }
}

// --latency-ms holds every answer back at least that long.
TEST(TrackingSimTest, LatencyDelaysEveryAnswer) {
    SimProcess sim({"--latency-ms", "300"});
    ASSERT_TRUE(sim.running());
    for (const char* target : {"/all/", "/nothing"}) {
        const auto start = Clock::now();
        const auto answer = get(sim.port(), target);
        EXPECT_NE(answer.status, 0);
        EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(290)) << target;
    }
}

// ---- the request log ----

// One JSON line per request with the raw target, the headers in the order sent and the
// body, written as the request arrives.
TEST(TrackingSimTest, RequestLogKeepsHeaderOrderAndBody) {
    TempDir dir;
    const auto logFile = dir.path() / "requests.jsonl";
    SimProcess sim({"--log", logFile.string()});
    ASSERT_TRUE(sim.running());

    const std::string body = "a=1&名=\xFF";
    const std::string post =
        "POST /autonumber/auto?num=YT%201 HTTP/1.1\r\nZeta: last\r\n"
        "Host: 127.0.0.1\r\nalpha:  spaced value \r\nZeta: again\r\n"
        "Content-Length: " +
        std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    ASSERT_FALSE(parseAnswers(roundTrip(sim.port(), post).bytes).empty());
    ASSERT_EQ(get(sim.port(), "/all/?x=%41").status, 200);

    std::ifstream in(logFile);
    std::vector<nlohmann::json> lines;
    for (std::string line; std::getline(in, line);) {
        lines.push_back(nlohmann::json::parse(line));
    }
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["port"], sim.port());
    EXPECT_EQ(lines[0]["method"], "POST");
    EXPECT_EQ(lines[0]["path"], "/autonumber/auto?num=YT%201");
    const auto pair = [](const std::string& name, const std::string& value) {
        return nlohmann::json::array({name, value});
    };
    const auto headers = nlohmann::json::array(
        {pair("Zeta", "last"), pair("Host", "127.0.0.1"), pair("alpha", "spaced value"),
         pair("Zeta", "again"), pair("Content-Length", std::to_string(body.size())),
         pair("Connection", "close")});
    EXPECT_EQ(lines[0]["headers"], headers);
    EXPECT_EQ(lines[0]["body"], "a=1&名=\xEF\xBF\xBD");
    EXPECT_EQ(lines[1]["method"], "GET");
    EXPECT_EQ(lines[1]["path"], "/all/?x=%41");
    EXPECT_EQ(lines[1]["body"], "");
}

// ---- scenario files ----

class ScenarioTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        sim_ = new SimProcess({"--scenario", dataFile("tracking_sim_scenario.json")});
    }
    static void TearDownTestSuite() {
        delete sim_;
        sim_ = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(sim_->running()) << "tracking-sim did not start"; }
    int port() const { return sim_->port(); }

    static inline SimProcess* sim_ = nullptr;
};

// The scenario's carrier list replaces the demo's; a name with a space is written as
// given (and so does not fit the carrier pattern).
TEST_F(ScenarioTest, CarrierListComesFromTheScenario) {
    const auto page = get(port(), "/all/");
    EXPECT_NE(page.body.find("data-code=\"beta\">贝塔 物流</a>"), std::string::npos);
    RegexObject regex;
    regex.search(kCarrierListPattern, page.body);
    ASSERT_EQ(regex.matchCount(), 2);
    EXPECT_EQ(regex.subMatchText(1, 1), "alpha");
    EXPECT_EQ(regex.subMatchText(2, 2), "圆通速递");
}

// Two detected codes become two candidate arrays; each code has its own page.
TEST_F(ScenarioTest, TwoCandidatesWithTheirOwnPages) {
    EXPECT_EQ(detectedCodes(port(), "TWO001"), (std::vector<std::string>{"alpha", "beta"}));
    const auto alpha = detailEvents(get(port(), detailTarget("alpha", "TWO001")).body);
    ASSERT_EQ(alpha.size(), 1u);
    EXPECT_EQ(alpha[0], (EventMatch{"2026-12-01", "08:00:00", "【甲地】已揽收"}));
    const auto beta = detailEvents(get(port(), detailTarget("beta", "TWO001")).body);
    ASSERT_EQ(beta.size(), 2u);
    EXPECT_EQ(beta[1], (EventMatch{"2026-12-02", "10:30:00", "【乙地】派件员：王五 正在为您派件"}));
    EXPECT_TRUE(detailEvents(get(port(), detailTarget("yuantong", "TWO001")).body).empty());
}

// Raw answers, verbatim record markup, demo events under a scenario code, numbers
// outside the scenario, and per-number faults and latency.
TEST_F(ScenarioTest, NumberEntriesShapeTheAnswers) {
    EXPECT_EQ(ask(port(), "POST", "/autonumber/auto?num=ONEARRAY").body,
              R"([{"comCode":"alpha","id":""},{"comCode":"beta","id":""}])");
    EXPECT_EQ(detectedCodes(port(), "ONEARRAY"), std::vector<std::string>{"alpha"});
    EXPECT_EQ(get(port(), detailTarget("alpha", "RAWPAGE")).body, "<html>改版后的页面</html>");

    const auto markup = detailEvents(get(port(), detailTarget("yuantong", "MARKUP")).body);
    ASSERT_EQ(markup.size(), 1u);
    EXPECT_EQ(markup[0].record, "<b>已签收</b> &amp; 感谢");

    EXPECT_EQ(detectedCodes(port(), "DEMOPAGE"), std::vector<std::string>{"beta"});
    const auto demo = get(port(), detailTarget("beta", "DEMOPAGE"));
    EXPECT_GE(detailEvents(demo.body).size(), 3u);
    EXPECT_NE(demo.body.find("贝塔 物流"), std::string::npos);

    EXPECT_EQ(detectedCodes(port(), "SF3233799654851"), std::vector<std::string>{"shunfeng"});

    const auto broken = detectedCodes(port(), "BROKENDETAIL");
    ASSERT_EQ(broken.size(), 1u);
    EXPECT_EQ(get(port(), detailTarget(broken[0], "BROKENDETAIL")).status, 500);

    const auto start = Clock::now();
    EXPECT_EQ(ask(port(), "POST", "/autonumber/auto?num=SLOW").status, 200);
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(290));
}

// Feed values come from the scenario; a null value leaves its marker out.
TEST_F(ScenarioTest, FeedValuesComeFromTheScenario) {
    const auto startup = get(port(), "/feed/startup.xml").body;
    EXPECT_NE(startup.find("公告：请升级到新版本-"), std::string::npos);
    EXPECT_NE(startup.find("最新版本：正式版v1.4-"), std::string::npos);
    EXPECT_NE(startup.find("教程链接：http://" + sim_->address() + "/tutorial.html-"),
              std::string::npos);
    const auto query = get(port(), "/feed/query.xml").body;
    EXPECT_EQ(query.find("公告："), std::string::npos);
    EXPECT_NE(query.find("最新版本：正式版v1.3-"), std::string::npos);
}

// With "demo": false only the scenario's numbers are known; the carrier list and the
// feeds can fail or be replaced whole.
TEST(TrackingSimTest, ClosedScenarioKnowsOnlyItsOwnNumbers) {
    SimProcess sim({"--scenario", dataFile("tracking_sim_scenario_closed.json")});
    ASSERT_TRUE(sim.running());
    EXPECT_EQ(detectedCodes(sim.port(), "KNOWN1"), std::vector<std::string>{"shunfeng"});
    EXPECT_EQ(detailEvents(get(sim.port(), detailTarget("shunfeng", "KNOWN1")).body).size(), 1u);
    EXPECT_EQ(ask(sim.port(), "POST", "/autonumber/auto?num=SF3233799654851").body, "[]");
    EXPECT_TRUE(
        detailEvents(get(sim.port(), detailTarget("shunfeng", "SF3233799654851")).body).empty());
    EXPECT_EQ(get(sim.port(), "/all/").status, 500);
    EXPECT_EQ(roundTrip(sim.port(), requestText("GET", "/feed/startup.xml")).bytes, "");
    EXPECT_EQ(get(sim.port(), "/feed/query.xml").body, "公告：自定义文档-");
}

}  // namespace
}  // namespace tarnelo
