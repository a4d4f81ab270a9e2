#include "shell/automation/feed_reader.h"

#include <QDesktopServices>
#include <QThread>

#include "net/feed.h"
#include "net/text.h"

namespace tarnelo {
namespace {

QString fromUtf8(const std::string& text) {
    return QString::fromUtf8(text.data(), text.size());
}

QString trimmedOfBlanks(const QString& text) {
    return fromUtf8(trimBlanks(text.toStdString()));
}

}  // namespace

QString titleForNotice(const QString& notice) {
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
      fetch_(std::move(fetch)) {
    if (!fetch_) {
        fetch_ = [](const std::string& address, const std::atomic<bool>& cancel) {
            return readFeed(address, kFeedTimeout, &cancel);
        };
    }
}

FeedReader::~FeedReader() {
    cancel_ = true;
    for (QThread* thread : threads_) {
        thread->wait();
        delete thread;
    }
}

void FeedReader::readStartupFeed() {
    const int request = ++lastTitleRequest_;
    startRead([this, request] {
        const std::string versions = fetch_(startupFeed_, cancel_);
        const QString newest = fromUtf8(feedValue(versions, kFeedNewestVersionMarker));
        const QString tutorial = fromUtf8(feedValue(versions, kFeedTutorialMarker));
        QMetaObject::invokeMethod(
            this, [this, newest, tutorial] { emit versionInfoRead(newest, tutorial); },
            Qt::QueuedConnection);
        // The notice comes from a second, fresh read of the same feed.
        const QString notice =
            fromUtf8(feedValue(fetch_(startupFeed_, cancel_), kFeedNoticeMarker));
        QMetaObject::invokeMethod(
            this, [this, request, notice] { deliverTitle(request, notice); }, Qt::QueuedConnection);
    });
}

void FeedReader::readQueryNotice() {
    const int request = ++lastTitleRequest_;
    startRead([this, request] {
        const QString notice = fromUtf8(feedValue(fetch_(queryFeed_, cancel_), kFeedNoticeMarker));
        QMetaObject::invokeMethod(
            this, [this, request, notice] { deliverTitle(request, notice); }, Qt::QueuedConnection);
    });
}

void FeedReader::startRead(std::function<void()> work) {
    QThread* thread = QThread::create(std::move(work));
    threads_.push_back(thread);
    // Delivered after the thread's own results, which were posted before it finished.
    connect(thread, &QThread::finished, this, [this, thread] {
        threads_.remove(thread);
        thread->wait();
        delete thread;
    });
    thread->start();
}

void FeedReader::deliverTitle(int request, const QString& notice) {
    if (request < shownTitleRequest_) {
        return;
    }
    shownTitleRequest_ = request;
    emit titleRead(titleForNotice(notice));
}

}  // namespace tarnelo
