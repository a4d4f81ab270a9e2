#include "net/feed.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/sim_process.h"

namespace tarnelo {
namespace {

using namespace std::chrono_literals;

struct FeedValueCase {
    const char* name;
    std::string feed;
    std::string_view marker;
    std::string expected;
};

// ctest names a value-parameterised case after how its parameter prints, in place of its
// index ("Cases/FeedValueTest.CutsTheValueAfterTheFirstMarker/Notice"); a case printed as its
// name gets a plain test name instead of the struct's raw bytes.
void PrintTo(const FeedValueCase& c, std::ostream* os) {
    *os << c.name;
}

class FeedValueTest : public ::testing::TestWithParam<FeedValueCase> {};

// A value runs from its marker to the first hyphen after it, unchanged.
TEST_P(FeedValueTest, CutsTheValueAfterTheFirstMarker) {
    const FeedValueCase& c = GetParam();
    EXPECT_EQ(feedValue(c.feed, c.marker), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FeedValueTest,
    ::testing::Values(
        FeedValueCase{"Notice", "<title>公告：今日起恢复正常-</title>", kFeedNoticeMarker,
                      "今日起恢复正常"},
        FeedValueCase{"BlanksKept", "最新版本： 正式版v1.4　-", kFeedNewestVersionMarker,
                      " 正式版v1.4　"},
        FeedValueCase{"SpansLineBreaks", "公告：第一行\r\n第二行-", kFeedNoticeMarker,
                      "第一行\r\n第二行"},
        FeedValueCase{"NoHyphenAfterMarker", "教程链接-x 公告：没有结尾", kFeedNoticeMarker, ""},
        FeedValueCase{"MarkerAbsent", "最新版本：正式版v1.3- 其他文字-", kFeedNoticeMarker, ""},
        FeedValueCase{"HyphenCutsAddress", "教程链接：http://a.example/my-video.html-",
                      kFeedTutorialMarker, "http://a.example/my"},
        FeedValueCase{"FirstOfTwoWins", "公告：第一条-公告：第二条-", kFeedNoticeMarker, "第一条"},
        FeedValueCase{"EmptyValue", "公告：-", kFeedNoticeMarker, ""},
        FeedValueCase{"CaseRespected", "Notice:abc-", "notice:", ""},
        FeedValueCase{"HyphenBeforeMarkerIgnored", "a-b 最新版本：v2-", kFeedNewestVersionMarker,
                      "v2"},
        FeedValueCase{"EmptyFeed", "", kFeedNoticeMarker, ""},
        FeedValueCase{"EmptyMarker", "abc-", "", ""}));

// A loopback port nobody listens on.
int closedPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

// A listening socket that never answers: connections complete in the backlog and then wait.
class SilentServer {
public:
    SilentServer() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(fd_, 4);
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
    }
    ~SilentServer() { ::close(fd_); }
    int port() const { return port_; }
    // True once a connection waits in the backlog (the socket reads as ready then), false
    // when none came within the limit.
    bool waitForConnection(std::chrono::milliseconds limit) const {
        pollfd listening{fd_, POLLIN, 0};
        return ::poll(&listening, 1, static_cast<int>(limit.count())) == 1;
    }

private:
    int fd_ = -1;
    int port_ = 0;
};

std::string loopback(int port, const std::string& path) {
    return "http://127.0.0.1:" + std::to_string(port) + path;
}

// Addresses that must not be read: other schemes, nothing at all, nobody listening.
TEST(ReadFeed, UnreadableAddressesGiveEmptyText) {
    const std::string refused = loopback(closedPort(), "/feed/startup.xml");
    for (const std::string& address :
         {std::string(), std::string("file:///etc/hostname"), std::string("ftp://127.0.0.1/x"),
          std::string("gopher://127.0.0.1:70/"), refused}) {
        SCOPED_TRACE(address);
        EXPECT_EQ(readFeed(address, 2s), "");
    }
}

// A server that accepts but never answers costs the time-out, not more, and reads as empty.
TEST(ReadFeed, SilentServerTimesOut) {
    SilentServer server;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(readFeed(loopback(server.port(), "/feed/query.xml"), 300ms), "");
    // Generous bound: only shows that the time-out is applied at all.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 20s);
}

// Cancelling from another thread ends a read long before its time-out.
TEST(ReadFeed, CancelAbandonsTheRead) {
    SilentServer server;
    std::atomic<bool> cancel{false};
    // The flag is set once the read has connected and waits for an answer.
    bool connected = false;
    std::thread canceller([&] {
        connected = server.waitForConnection(10s);
        cancel = true;
    });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(readFeed(loopback(server.port(), "/feed/query.xml"), 60s, &cancel), "");
    canceller.join();
    EXPECT_TRUE(connected) << "the read never connected";
    EXPECT_LT(std::chrono::steady_clock::now() - start, 30s);
}

TEST(IsWebAddress, OnlyHttpAndHttps) {
    EXPECT_TRUE(isWebAddress("http://127.0.0.1/x"));
    EXPECT_TRUE(isWebAddress("HTTPS://example.com"));
    EXPECT_FALSE(isWebAddress("暂时无视频"));
    EXPECT_FALSE(isWebAddress("file:///etc/passwd"));
    EXPECT_FALSE(isWebAddress("javascript:alert(1)"));
    EXPECT_FALSE(isWebAddress(" http://leading-blank"));
    EXPECT_FALSE(isWebAddress(""));
}

class ReadFeedFromSim : public ::testing::Test {
protected:
    void SetUp() override {
        logPath_ = std::filesystem::temp_directory_path() /
                   ("tarnelo-feed-log-" + std::to_string(::getpid()) + ".jsonl");
        std::filesystem::remove(logPath_);
        sim_ = std::make_unique<testing::SimProcess>(
            std::vector<std::string>{"--log", logPath_.string()});
        ASSERT_TRUE(sim_->running());
    }
    void TearDown() override {
        sim_.reset();
        std::filesystem::remove(logPath_);
    }
    std::string url(const std::string& path) const { return "http://" + sim_->address() + path; }

    std::filesystem::path logPath_;
    std::unique_ptr<testing::SimProcess> sim_;
};

// Both feeds carry the three values; the built-in newest version equals ours.
TEST_F(ReadFeedFromSim, FeedsCarryTheirValues) {
    for (const char* path : {"/feed/startup.xml", "/feed/query.xml"}) {
        SCOPED_TRACE(path);
        const std::string feed = readFeed(url(path));
        ASSERT_FALSE(feed.empty());
        EXPECT_FALSE(feedValue(feed, kFeedNoticeMarker).empty());
        EXPECT_EQ(feedValue(feed, kFeedNewestVersionMarker), "正式版v1.3");
        EXPECT_TRUE(isWebAddress(feedValue(feed, kFeedTutorialMarker)));
    }
}

// A missing document is unreadable, not an error page taken as a feed.
TEST_F(ReadFeedFromSim, NotFoundGivesEmptyText) {
    EXPECT_EQ(readFeed(url("/feed/missing.xml")), "");
}

// The request names the old browser agent and accepts anything.
TEST_F(ReadFeedFromSim, SendsAgentAndAcceptHeader) {
    ASSERT_FALSE(readFeed(url("/feed/query.xml")).empty());
    std::ifstream log(logPath_);
    std::string line;
    ASSERT_TRUE(std::getline(log, line));
    const auto entry = nlohmann::json::parse(line);
    EXPECT_EQ(entry.at("method"), "GET");
    EXPECT_EQ(entry.at("path"), "/feed/query.xml");
    std::string agent;
    std::string accept;
    for (const auto& header : entry.at("headers")) {
        if (header.at(0) == "User-Agent") {
            agent = header.at(1);
        } else if (header.at(0) == "Accept") {
            accept = header.at(1);
        }
    }
    EXPECT_EQ(agent, "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)");
    EXPECT_EQ(accept, "*/*");
}

struct FeedFaultCase {
    const char* name;
    const char* fault;
    bool readable;
};

// Printed as its name, for ctest's test name (see FeedValueCase).
void PrintTo(const FeedFaultCase& c, std::ostream* os) {
    *os << c.name;
}

class FeedFaultTest : public ::testing::TestWithParam<FeedFaultCase> {};

// A feed the server fails to deliver reads as empty; one with broken bytes still reads,
// the bytes replaced.
TEST_P(FeedFaultTest, QueryFeedFault) {
    const FeedFaultCase& c = GetParam();
    const auto scenario = std::filesystem::temp_directory_path() /
                          ("tarnelo-feed-scenario-" + std::to_string(::getpid()) + ".json");
    std::ofstream(scenario)
        << nlohmann::json{{"feeds", {{"query", {{"fault", c.fault}, {"notice", "查询公告"}}}}}}
               .dump();
    testing::SimProcess sim({"--scenario", scenario.string()});
    std::filesystem::remove(scenario);
    ASSERT_TRUE(sim.running());

    const std::string feed = readFeed("http://" + sim.address() + "/feed/query.xml", 2s);
    if (c.readable) {
        EXPECT_TRUE(feed.starts_with("\uFFFD"));
        EXPECT_EQ(feedValue(feed, kFeedNoticeMarker), "查询公告");
    } else {
        EXPECT_EQ(feed, "");
    }
    // The other feed is untouched.
    EXPECT_FALSE(readFeed("http://" + sim.address() + "/feed/startup.xml").empty());
}

INSTANTIATE_TEST_SUITE_P(Faults, FeedFaultTest,
                         ::testing::Values(FeedFaultCase{"ServerError", "http500", false},
                                           FeedFaultCase{"Dropped", "drop", false},
                                           FeedFaultCase{"Stalled", "stall", false},
                                           FeedFaultCase{"InvalidUtf8", "invalid-utf8", true}));

}  // namespace
}  // namespace tarnelo
