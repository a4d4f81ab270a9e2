#include "net/feed.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include <gtest/gtest.h>

namespace tarnelo {
namespace {

using namespace std::chrono_literals;

struct FeedValueCase {
    const char* name;
    std::string feed;
    std::string_view marker;
    std::string expected;
};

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
        FeedValueCase{"EmptyMarker", "abc-", "", ""}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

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
    std::thread canceller([&] {
        std::this_thread::sleep_for(100ms);
        cancel = true;
    });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(readFeed(loopback(server.port(), "/feed/query.xml"), 60s, &cancel), "");
    canceller.join();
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

}  // namespace
}  // namespace tarnelo
