/*
 * Runs feed reads on two worker lanes and hands their results back to the window as signals.
 * readStartupFeed posts two jobs on the start-up lane: the version and tutorial values, then a
 * separate read for the notice. readQueryNotice posts one notice job on the query lane. Each title
 * request takes a rising number, and deliverTitle drops any older than the last one shown. This
 * way a slow early read never overwrites a newer title. The free functions compare versions and
 * open only http and https addresses that have a host.
 */
#include "shell/automation/feed_reader.h"

#include <QDesktopServices>
#include <utility>

#include "net/feed.h"
#include "net/text.h"

namespace tarnelo {
namespace {

QString fromUtf8(const std::string& text) {
    return QString::fromUtf8(text.data(), text.size());
}

QString trimmedOfBlanks(const QString& text) {
    // The text goes through std::string so that trimBlanks can be reused, and comes back as UTF-8.
    return fromUtf8(trimBlanks(text.toStdString()));
}

}  // namespace

QString titleForNotice(const QString& notice) {
    // A notice made only of whitespace counts as none, so the title falls back to the program
    // name.
    if (notice.trimmed().isEmpty()) {
        return QString::fromUtf8(kProgramTitle);
    }
    return notice;
}

bool newerVersionAnnounced(const QString& builtInVersion, const QString& newestVersion) {
    const QString newest = trimmedOfBlanks(newestVersion);
    return !newest.isEmpty() && newest != trimmedOfBlanks(builtInVersion);
}

bool openWebAddress(const QString& address, const UrlOpener& opener) {
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != u"http" && scheme != u"https")) {
        return false;
    }
    return opener(url);
}

bool openWebAddress(const QString& address) {
    return openWebAddress(address, [](const QUrl& url) { return QDesktopServices::openUrl(url); });
}

FeedReader::FeedReader(const ServiceConfig& config, FeedFetch fetch, QObject* parent)
    : QObject(parent),
      startupFeed_(config.startupFeed),
      queryFeed_(config.queryFeed),
      fetch_(std::move(fetch)),
      startupLane_(QStringLiteral("startup-feed")),
      queryLane_(QStringLiteral("query-feed")) {
    if (!fetch_) {
        fetch_ = [](const std::string& address, const std::atomic<bool>& cancel) {
            return readFeed(address, kFeedTimeout, &cancel);
        };
    }
}

// The lanes are declared last, so they are destroyed before fetch_ and the feed addresses that
// their jobs use.
FeedReader::~FeedReader() {
    // Reads in progress give up and those still queued return at once; the lanes then end.
    cancel_ = true;
}

void FeedReader::readStartupFeed() {
    const int request = ++lastTitleRequest_;
    // Only one read is counted for the two posts; it is uncounted in the notice callback alone.
    ++readsInProgress_;
    // Values are delivered on this object's thread; dropped if it is gone by then.
    startupLane_.post(
        [this] {
            const std::string versions = fetch_(startupFeed_, cancel_);
            return std::pair(fromUtf8(feedValue(versions, kFeedNewestVersionMarker)),
                             fromUtf8(feedValue(versions, kFeedTutorialMarker)));
        },
        this,
        [this](const std::pair<QString, QString>& values) {
            emit versionInfoRead(values.first, values.second);
        });
    // The notice comes from a second, fresh read of the same feed.
    startupLane_.post([this] { return readNotice(startupFeed_); }, this,
                      [this, request](const QString& notice) {
                          readDone();
                          deliverTitle(request, notice);
                      });
}

void FeedReader::readQueryNotice() {
    const int request = ++lastTitleRequest_;
    const int queryRead = ++newestQueryRead_;
    ++readsInProgress_;
    queryLane_.post(
        [this, queryRead]() -> std::optional<QString> {
            // Runs on the lane. If a newer query read was asked for after this one was queued, the
            // fetch is skipped. For example, with calls 1 and 2 queued, job 1 sees 2 and returns
            // nothing, but its callback still runs readDone.
            if (queryRead != newestQueryRead_.load()) {
                return std::nullopt;
            }
            return readNotice(queryFeed_);
        },
        this,
        [this, request](const std::optional<QString>& notice) {
            readDone();
            if (notice) {
                deliverTitle(request, *notice);
            }
        });
}

QString FeedReader::readNotice(const std::string& address) {
    return fromUtf8(feedValue(fetch_(address, cancel_), kFeedNoticeMarker));
}

void FeedReader::deliverTitle(int request, const QString& notice) {
    // An equal number passes. If request 3 was shown and request 2 arrives later, request 2 is
    // dropped.
    if (request < shownTitleRequest_) {
        return;
    }
    shownTitleRequest_ = request;
    emit titleRead(titleForNotice(notice));
}

}  // namespace tarnelo
