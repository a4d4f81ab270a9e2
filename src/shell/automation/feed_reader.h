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
#include <list>
#include <string>

#include "engine/service_config.h"

class QThread;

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

    // Reads the start-up feed: versionInfoRead, then titleRead. Returns at once.
    void readStartupFeed();
    // Reads the query feed: titleRead. Returns at once.
    void readQueryNotice();

    int readsInProgress() const { return static_cast<int>(threads_.size()); }

signals:
    // The raw values of the start-up feed (empty when absent or unreadable).
    void versionInfoRead(const QString& newestVersion, const QString& tutorialAddress);
    // The title to show. A title from an older request never replaces a newer one.
    void titleRead(const QString& title);

private:
    void startRead(std::function<void()> work);
    void deliverTitle(int request, const QString& notice);

    std::string startupFeed_;
    std::string queryFeed_;
    FeedFetch fetch_;
    std::atomic<bool> cancel_{false};
    std::list<QThread*> threads_;
    int lastTitleRequest_ = 0;   // numbering of title requests, in request order
    int shownTitleRequest_ = 0;  // the request whose title was last delivered
};

}  // namespace tarnelo
