#pragma once
// Reads the announcement feeds in the background and hands their values to the window:
// at start-up the newest version, the tutorial address and the notice; at each query
// start the notice again, from the query feed. Nothing here ever blocks the window, and
// a query never waits for a feed.

#include <QObject>
#include <QString>
#include <QUrl>
#include <atomic>
#include <functional>
#include <optional>
#include <string>

#include "engine/service_config.h"
#include "shell/threads/worker_thread.h"

namespace tarnelo {

inline constexpr const char* kProgramTitle = "Tarnelo快递跟踪助手";
inline constexpr const char* kBuiltInVersion = "正式版v1.3";

// The window title for a notice: the notice itself, or the program's name when the feed
// carried none (unreadable feed, no marker, nothing but blanks).
QString titleForNotice(const QString& notice);

// True when the feed names a newest version and it differs from ours, both compared with
// their leading and trailing blanks removed.
bool newerVersionAnnounced(const QString& builtInVersion, const QString& newestVersion);

// Opens an http or https address in the browser; anything else (the tutorial box's
// "暂时无视频", file: or script addresses from a feed) is not opened. True when opened.
using UrlOpener = std::function<bool(const QUrl&)>;
bool openWebAddress(const QString& address, const UrlOpener& opener);
bool openWebAddress(const QString& address);  // with the desktop's browser

// Reads a feed document; `cancel` becomes true when the reader is being destroyed.
using FeedFetch =
    std::function<std::string(const std::string& address, const std::atomic<bool>& cancel)>;

class FeedReader : public QObject {
    Q_OBJECT

public:
    // Without `fetch` the feeds are read over the network (5 s time-out each).
    explicit FeedReader(const ServiceConfig& config, FeedFetch fetch = {},
                        QObject* parent = nullptr);
    // Abandons reads still in progress and waits for their threads.
    ~FeedReader() override;
    FeedReader(const FeedReader&) = delete;
    FeedReader& operator=(const FeedReader&) = delete;

    // Reads the start-up feed: versionInfoRead, then titleRead. Returns at once.
    void readStartupFeed();
    // Reads the query feed: titleRead. Returns at once.
    void readQueryNotice();

    // Reads asked for whose values have not all been delivered yet.
    int readsInProgress() const { return readsInProgress_; }

signals:
    // The raw values of the start-up feed (empty when absent or unreadable).
    void versionInfoRead(const QString& newestVersion, const QString& tutorialAddress);
    // The title to show. A title from an older request never replaces a newer one.
    void titleRead(const QString& title);

private:
    // On a lane: the notice of the feed at `address`.
    QString readNotice(const std::string& address);
    // On the window thread: one read asked for has delivered all it had.
    void readDone() { --readsInProgress_; }
    void deliverTitle(int request, const QString& notice);

    std::string startupFeed_;
    std::string queryFeed_;
    FeedFetch fetch_;
    std::atomic<bool> cancel_{false};
    std::atomic<int> newestQueryRead_{0};  // query reads queued behind a newer one are skipped
    int readsInProgress_ = 0;
    int lastTitleRequest_ = 0;   // numbering of title requests, in request order
    int shownTitleRequest_ = 0;  // the request whose title was last delivered
    // A read that hangs holds up only the reads behind it on its own lane, and not for
    // long: every network read gives up after kFeedTimeout (5 s), and the destructor's
    // cancel flag ends one within about a second, so quitting never waits on a dead
    // server. The start-up feed and the query feed have a lane each, so a slow start-up
    // read never holds back the first query's notice; on the query lane only the newest
    // request is read (an older title would be replaced at once anyway).
    WorkerThread startupLane_;  // last: joined before the rest goes
    WorkerThread queryLane_;
};

}  // namespace tarnelo
