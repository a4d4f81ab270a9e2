/*
 * Wires the main window's unattended behaviour to its controls: the auto-query scheduler, the feed
 * reader whose signals fill the title and version labels, the link opener behind the update label
 * and tutorial button, the one-off connection check, and the trimming timer. The constructor fills
 * in the default probe and URL opener before anything uses them. The window calls
 * applyStartupFeed, startStartupCheck and armWorkingSetTimer itself; applyQueryNotice is a slot
 * for each query start. The check's answer returns through startupCheckFinished, which turns it
 * into startupCheckPassed or startupCheckFailed.
 */
#include "shell/automation/window_automation.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "engine/service_config.h"
#include "shell/automation/platform_memory.h"
#include "shell/automation/startup_check.h"
#include "shell/widgets/clickable_label.h"
#include "shell/widgets/message_sink.h"

namespace tarnelo {
namespace {

const QString kOfflineMessage = QStringLiteral("当前电脑没有联网，请在联网的情况下使用本软件！");
const QString kOfflineCaption = QStringLiteral("网络错误：");

}  // namespace

WindowAutomation::WindowAutomation(QWidget& window, const ServiceConfig& config,
                                   MessageSink& messages, AutomationControls controls,
                                   AutoQueryHost& host, AutomationServices services)
    : window_(window),
      config_(config),
      messages_(messages),
      controls_(controls),
      services_(std::move(services)) {
    // Filled here, before startStartupCheck hands the probe to StartupCheck, which dereferences
    // it.
    if (!services_.connectivity) {
        services_.connectivity = std::make_shared<SystemConnectivityProbe>();
    }
    if (!services_.openUrl) {
        services_.openUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    }
    // A copy, so the scheduler's messages get the window as parent while controls_ keeps its own
    // fields untouched.
    AutoQueryControls autoQuery = controls_.autoQuery;
    autoQuery.messageParent = &window_;
    scheduler_ = std::make_unique<AutoQueryScheduler>(autoQuery, host, messages_);

    // The reader keeps the configuration by reference; its results come back as signals, the title
    // going straight into the window.
    feeds_ = std::make_unique<FeedReader>(config_, services_.fetchFeed);
    connect(feeds_.get(), &FeedReader::versionInfoRead, this, &WindowAutomation::showVersionInfo);
    connect(feeds_.get(), &FeedReader::titleRead, &window_, &QWidget::setWindowTitle);

    connect(controls_.downloadLabel, &ClickableLabel::clicked, this,
            [this] { openLink(QString::fromStdString(config_.downloadPage)); });
    connect(controls_.tutorialButton, &QPushButton::clicked, this,
            [this] { openLink(controls_.tutorialAddress->text()); });

    // Connected only; the timer starts when armWorkingSetTimer is called.
    connect(&workingSetTimer_, &QTimer::timeout, this, [] { trimWorkingSet(); });
}

WindowAutomation::~WindowAutomation() = default;

void WindowAutomation::applyStartupFeed() {
    // An empty feed address means no reader call at all, so the labels keep their design-time
    // text.
    if (!config_.startupFeed.empty()) {
        feeds_->readStartupFeed();
    }
}

void WindowAutomation::applyQueryNotice() {
    if (!config_.queryFeed.empty()) {
        feeds_->readQueryNotice();
    }
}

void WindowAutomation::showVersionInfo(const QString& newestVersion,
                                       const QString& tutorialAddress) {
    controls_.newestVersion->setText(newestVersion);
    controls_.tutorialAddress->setText(tutorialAddress);
    // Once shown, the update label stays for the life of the window.
    if (newerVersionAnnounced(controls_.currentVersion->text(), controls_.newestVersion->text())) {
        controls_.downloadLabel->show();
    }
}

void WindowAutomation::openLink(const QString& address) {
    // Stops both when a browser took the address and when the address is blank, so an empty text
    // never reaches the clipboard or a message.
    if (openWebAddress(address, services_.openUrl) || address.trimmed().isEmpty()) {
        return;
    }
    // No browser took it: the user can still paste the address into one.
    QGuiApplication::clipboard()->setText(address.trimmed());
    messages_.information(
        &window_, QStringLiteral("无法打开浏览器，网址已复制到剪贴板：\n") + address.trimmed(),
        QStringLiteral("信息："));
}

void WindowAutomation::startStartupCheck() {
    // Each call builds a new check with its own copy of the configuration; replacing an earlier
    // one destroys it, and its destructor waits for any check still running.
    startupCheck_ = std::make_unique<StartupCheck>(config_, services_.connectivity);
    connect(startupCheck_.get(), &StartupCheck::finished, this,
            &WindowAutomation::startupCheckFinished);
    startupCheck_->start();
}

void WindowAutomation::startupCheckFinished(bool connected) {
    if (!connected) {
        // The program is ending: no automatic query may start behind the message.
        scheduler_->stopTimers();
        messages_.information(&window_, kOfflineMessage, kOfflineCaption);
        emit startupCheckFailed();
        return;
    }
    // The tray icon and greeting are left to whoever listens to this signal.
    emit startupCheckPassed();
}

void WindowAutomation::armWorkingSetTimer(int intervalMs, bool enabled) {
    // An interval under one second, or a switched-off timer, runs every three seconds.
    workingSetTimer_.start(workingSetTrimInterval(intervalMs, enabled));
}

}  // namespace tarnelo
