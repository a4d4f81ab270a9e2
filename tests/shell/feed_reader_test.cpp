// The announcement feed on the window side: title and update-label rules, the browser
// guard, and reads that run in the background and arrive in request order.

#include <QSignalSpy>
#include <QtTest>
#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "shell/automation/feed_reader.h"

using namespace tarnelo;

namespace {

const QString kProgram = QStringLiteral("Tarnelo快递跟踪助手");

// A feed fetch whose answers the test sets per address and may hold back until released.
class FakeFeeds {
public:
    FeedFetch fetch() {
        return [this](const std::string& address, const std::atomic<bool>& cancel) {
            std::unique_lock lock(mutex_);
            ++calls_[address];
            released_.wait(lock, [&] { return !held_.contains(address) || cancel.load(); });
            const auto found = answers_.find(address);
            return found == answers_.end() ? std::string() : found->second;
        };
    }
    void answer(const std::string& address, const std::string& text) {
        std::lock_guard lock(mutex_);
        answers_[address] = text;
    }
    void hold(const std::string& address) {
        std::lock_guard lock(mutex_);
        held_.insert(address);
    }
    void release(const std::string& address) {
        {
            std::lock_guard lock(mutex_);
            held_.erase(address);
        }
        released_.notify_all();
    }
    // Wakes waiting fetches so they can see their cancel flag.
    void poke() { released_.notify_all(); }
    int calls(const std::string& address) {
        std::lock_guard lock(mutex_);
        return calls_[address];
    }

private:
    std::mutex mutex_;
    std::condition_variable released_;
    std::map<std::string, std::string> answers_;
    std::map<std::string, int> calls_;
    std::set<std::string> held_;
};

const std::string kStartup = "http://127.0.0.1:1/feed/startup.xml";
const std::string kQuery = "http://127.0.0.1:1/feed/query.xml";

ServiceConfig feedConfig() {
    ServiceConfig config;
    config.startupFeed = kStartup;
    config.queryFeed = kQuery;
    return config;
}

}  // namespace

class FeedReaderTest : public QObject {
    Q_OBJECT

private slots:
    void title_data();
    void title();
    void updateLabel_data();
    void updateLabel();
    void onlyWebAddressesOpen_data();
    void onlyWebAddressesOpen();
    void startupFeedGivesVersionsThenTitle();
    void unreadableFeedsKeepProgramTitle();
    void readsNeverBlockTheCaller();
    void olderTitleNeverReplacesNewer();
    void queryReadsOvertakenWhileWaitingAreSkipped();
    void destructionAbandonsHeldReads();
};

void FeedReaderTest::title_data() {
    QTest::addColumn<QString>("notice");
    QTest::addColumn<QString>("title");
    QTest::newRow("notice") << "双十一快递延迟，请耐心等待"
                            << "双十一快递延迟，请耐心等待";
    QTest::newRow("kept as written") << " 有空格 "
                                     << " 有空格 ";
    QTest::newRow("absent") << "" << kProgram;
    QTest::newRow("blanks only") << " 　 " << kProgram;
    QTest::newRow("line break only") << "\r\n" << kProgram;
}

// An absent notice leaves the program's name as the title, never an empty one.
void FeedReaderTest::title() {
    QFETCH(QString, notice);
    QFETCH(QString, title);
    QCOMPARE(titleForNotice(notice), title);
}

void FeedReaderTest::updateLabel_data() {
    QTest::addColumn<QString>("newest");
    QTest::addColumn<bool>("shown");
    QTest::newRow("same") << "正式版v1.3" << false;
    QTest::newRow("same with blanks") << " 　正式版v1.3 " << false;
    QTest::newRow("newer") << "正式版v1.4" << true;
    QTest::newRow("differs in case only") << "正式版V1.3" << true;
    QTest::newRow("tab is not a blank") << "正式版v1.3\t" << true;
    QTest::newRow("unreadable feed") << "" << false;
    QTest::newRow("blanks only") << "　 " << false;
}

// The update label shows only for a newest version that is there and differs.
void FeedReaderTest::updateLabel() {
    QFETCH(QString, newest);
    QFETCH(bool, shown);
    QCOMPARE(newerVersionAnnounced(QString::fromUtf8(kBuiltInVersion), newest), shown);
}

void FeedReaderTest::onlyWebAddressesOpen_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("opened");
    QTest::newRow("http") << "http://127.0.0.1:18080/tutorial.html"
                          << "http://127.0.0.1:18080/tutorial.html";
    QTest::newRow("https any case") << "HTTPS://127.0.0.1/a"
                                    << "https://127.0.0.1/a";
    QTest::newRow("blanks around") << " http://127.0.0.1/v \r\n"
                                   << "http://127.0.0.1/v";
    QTest::newRow("design text") << "暂时无视频"
                                 << "";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("local file") << "file:///etc/passwd"
                                << "";
    QTest::newRow("script") << "javascript:alert(1)"
                            << "";
    QTest::newRow("no host") << "http://"
                             << "";
    QTest::newRow("other program") << "ms-settings:network"
                                   << "";
}

// Only http and https addresses reach the browser.
void FeedReaderTest::onlyWebAddressesOpen() {
    QFETCH(QString, address);
    QFETCH(QString, opened);
    QStringList seen;
    const bool result = openWebAddress(address, [&](const QUrl& url) {
        seen << url.toString();
        return true;
    });
    QCOMPARE(result, !opened.isEmpty());
    QCOMPARE(seen, opened.isEmpty() ? QStringList() : QStringList{opened});
}

// Start-up: the versions and the tutorial address first, then the notice from a second
// read of the same feed.
void FeedReaderTest::startupFeedGivesVersionsThenTitle() {
    FakeFeeds feeds;
    feeds.answer(kStartup,
                 "<rss><item><description>公告：今日起恢复正常-最新版本： 正式版v1.4 -"
                 "教程链接：http://127.0.0.1/video-1.html-</description></item></rss>");
    FeedReader reader(feedConfig(), feeds.fetch());
    QSignalSpy versions(&reader, &FeedReader::versionInfoRead);
    QSignalSpy titles(&reader, &FeedReader::titleRead);
    reader.readStartupFeed();
    QVERIFY(titles.wait(5000));
    QCOMPARE(versions.count(), 1);
    QCOMPARE(versions.at(0).at(0).toString(), QStringLiteral(" 正式版v1.4 "));
    QCOMPARE(versions.at(0).at(1).toString(), QStringLiteral("http://127.0.0.1/video"));
    QCOMPARE(titles.count(), 1);
    QCOMPARE(titles.at(0).at(0).toString(), QStringLiteral("今日起恢复正常"));
    QCOMPARE(feeds.calls(kStartup), 2);
    QCOMPARE(feeds.calls(kQuery), 0);
    QTRY_COMPARE(reader.readsInProgress(), 0);
}

// Unreadable feeds (and a notice without its closing hyphen) leave the program's name.
void FeedReaderTest::unreadableFeedsKeepProgramTitle() {
    FakeFeeds feeds;
    feeds.answer(kQuery, "公告：没有结尾的公告");
    FeedReader reader(feedConfig(), feeds.fetch());
    QSignalSpy versions(&reader, &FeedReader::versionInfoRead);
    QSignalSpy titles(&reader, &FeedReader::titleRead);
    reader.readStartupFeed();
    QTRY_COMPARE(titles.count(), 1);
    reader.readQueryNotice();
    QTRY_COMPARE(titles.count(), 2);
    QCOMPARE(versions.at(0).at(0).toString(), QString());
    QCOMPARE(versions.at(0).at(1).toString(), QString());
    QCOMPARE(titles.at(0).at(0).toString(), kProgram);
    QCOMPARE(titles.at(1).at(0).toString(), kProgram);
}

// A read that hangs keeps no caller waiting; its answer arrives when it comes.
void FeedReaderTest::readsNeverBlockTheCaller() {
    FakeFeeds feeds;
    feeds.answer(kQuery, "公告：查询时的公告-");
    feeds.hold(kQuery);
    FeedReader reader(feedConfig(), feeds.fetch());
    QSignalSpy titles(&reader, &FeedReader::titleRead);
    reader.readQueryNotice();
    QCOMPARE(reader.readsInProgress(), 1);
    QVERIFY(!titles.wait(100));
    feeds.release(kQuery);
    QVERIFY(titles.wait(5000));
    QCOMPARE(titles.at(0).at(0).toString(), QStringLiteral("查询时的公告"));
}

// A start-up notice that arrives after the first query's notice does not overwrite it.
void FeedReaderTest::olderTitleNeverReplacesNewer() {
    FakeFeeds feeds;
    feeds.answer(kStartup, "公告：启动公告-最新版本：正式版v1.3-");
    feeds.answer(kQuery, "公告：查询公告-");
    feeds.hold(kStartup);
    FeedReader reader(feedConfig(), feeds.fetch());
    QSignalSpy versions(&reader, &FeedReader::versionInfoRead);
    QSignalSpy titles(&reader, &FeedReader::titleRead);
    reader.readStartupFeed();
    reader.readQueryNotice();
    QVERIFY(titles.wait(5000));
    feeds.release(kStartup);
    QTRY_COMPARE(reader.readsInProgress(), 0);
    QCOMPARE(versions.count(), 1);
    QCOMPARE(titles.count(), 1);
    QCOMPARE(titles.at(0).at(0).toString(), QStringLiteral("查询公告"));
}

// Query reads asked for while one hangs do not pile up behind it: only the newest of them
// is read once it is free.
void FeedReaderTest::queryReadsOvertakenWhileWaitingAreSkipped() {
    FakeFeeds feeds;
    feeds.answer(kQuery, "公告：查询公告-");
    feeds.hold(kQuery);
    FeedReader reader(feedConfig(), feeds.fetch());
    QSignalSpy titles(&reader, &FeedReader::titleRead);
    reader.readQueryNotice();
    QTRY_COMPARE(feeds.calls(kQuery), 1);
    reader.readQueryNotice();
    reader.readQueryNotice();
    QCOMPARE(reader.readsInProgress(), 3);
    feeds.release(kQuery);
    QTRY_COMPARE(reader.readsInProgress(), 0);
    QCOMPARE(feeds.calls(kQuery), 2);
    QCOMPARE(titles.count(), 2);
    QCOMPARE(titles.at(1).at(0).toString(), QStringLiteral("查询公告"));
}

// Destroying the reader cancels reads still waiting and joins their threads.
void FeedReaderTest::destructionAbandonsHeldReads() {
    FakeFeeds feeds;
    feeds.hold(kStartup);
    feeds.hold(kQuery);
    auto reader = std::make_unique<FeedReader>(feedConfig(), feeds.fetch());
    reader->readStartupFeed();
    reader->readQueryNotice();
    QTRY_COMPARE(feeds.calls(kQuery), 1);
    // Keep waking the held fetches until the destructor has set their cancel flag.
    std::atomic<bool> done{false};
    std::thread poker([&] {
        while (!done) {
            feeds.poke();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    reader.reset();
    done = true;
    poker.join();
}

QTEST_MAIN(FeedReaderTest)
#include "feed_reader_test.moc"
