#include "shell/automation/window_automation.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "shell/automation/platform_memory.h"
#include "shell/automation/startup_check.h"
#include "shell/results_view/results_model.h"
#include "shell/widgets/clickable_label.h"
#include "shell/widgets/message_sink.h"
#include "shell/window/main_window.h"

namespace tarnelo {
namespace {

const QString kOfflineMessage = QStringLiteral("当前电脑没有联网，请在联网的情况下使用本软件！");
const QString kOfflineCaption = QStringLiteral("网络错误：");

}  // namespace

WindowAutomation::WindowAutomation(MainWindow& window, AutomationServices services)
    : window_(window), services_(std::move(services)) {
    if (!services_.connectivity) {
        services_.connectivity = std::make_shared<SystemConnectivityProbe>();
    }
    if (!services_.openUrl) {
        services_.openUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    }
    const MainWindowUi& ui = window_.ui();

    AutoQueryControls controls;
    controls.toggle = ui.autoQueryBox;
    controls.minutes = ui.intervalBox;
    controls.countdownPrefix = ui.countdownPrefix;
    controls.countdownSeconds = ui.countdownSeconds;
    controls.countdownSuffix = ui.countdownSuffix;
    controls.countdownTimer = ui.countdownTimer;
    controls.completionTimer = ui.completionTimer;
    controls.messageParent = &window_;
    AutoQueryHost& host = *this;
    scheduler_ = std::make_unique<AutoQueryScheduler>(controls, host, window_.messages());

    feeds_ = std::make_unique<FeedReader>(window_.serviceConfig(), services_.fetchFeed);
    connect(feeds_.get(), &FeedReader::versionInfoRead, this, &WindowAutomation::showVersionInfo);
    connect(feeds_.get(), &FeedReader::titleRead, &window_, &QWidget::setWindowTitle);
    connect(&window_, &MainWindow::queryStarting, this, &WindowAutomation::applyQueryNotice);

    connect(ui.downloadLabel, &ClickableLabel::clicked, this,
            [this] { openLink(QString::fromStdString(window_.serviceConfig().downloadPage)); });
    connect(ui.tutorialButton, &QPushButton::clicked, this,
            [this] { openLink(window_.ui().tutorialAddress->text()); });

    connect(&workingSetTimer_, &QTimer::timeout, this, [] { trimWorkingSet(); });
}

WindowAutomation::~WindowAutomation() = default;

void WindowAutomation::applyStartupFeed() {
    if (!window_.serviceConfig().startupFeed.empty()) {
        feeds_->readStartupFeed();
    }
}

void WindowAutomation::applyQueryNotice() {
    if (!window_.serviceConfig().queryFeed.empty()) {
        feeds_->readQueryNotice();
    }
}

void WindowAutomation::showVersionInfo(const QString& newestVersion,
                                       const QString& tutorialAddress) {
    const MainWindowUi& ui = window_.ui();
    ui.newestVersion->setText(newestVersion);
    ui.tutorialAddress->setText(tutorialAddress);
    // Once shown, the update label stays for the life of the window.
    if (newerVersionAnnounced(ui.currentVersion->text(), ui.newestVersion->text())) {
        ui.downloadLabel->show();
    }
}

void WindowAutomation::openLink(const QString& address) {
    if (openWebAddress(address, services_.openUrl) || address.trimmed().isEmpty()) {
        return;
    }
    // No browser took it: the user can still paste the address into one.
    QGuiApplication::clipboard()->setText(address.trimmed());
    window_.messages().information(
        &window_, QStringLiteral("无法打开浏览器，网址已复制到剪贴板：\n") + address.trimmed(),
        QStringLiteral("信息："));
}

void WindowAutomation::startStartupCheck() {
    startupCheck_ = std::make_unique<StartupCheck>(window_.serviceConfig(), services_.connectivity);
    connect(startupCheck_.get(), &StartupCheck::finished, this,
            &WindowAutomation::startupCheckFinished);
    startupCheck_->start();
}

void WindowAutomation::startupCheckFinished(bool connected) {
    if (!connected) {
        // The program is ending: no automatic query may start behind the message.
        scheduler_->stopTimers();
        window_.messages().information(&window_, kOfflineMessage, kOfflineCaption);
        emit startupCheckFailed();
        return;
    }
    if (window_.tray().install()) {
        window_.tray().showStartupGreeting();
    }
}

void WindowAutomation::armWorkingSetTimer(int intervalMs, bool enabled) {
    workingSetTimer_.start(workingSetTrimInterval(intervalMs, enabled));
}

bool WindowAutomation::waybillTextEmpty() const {
    return window_.waybillText().isEmpty();
}

int WindowAutomation::resultRowCount() const {
    return window_.fullResults()->rowCount();
}

int WindowAutomation::expectedRowCount() const {
    return window_.expectedRowCount();
}

void WindowAutomation::setExpectedRowCount(int count) {
    window_.setExpectedRowCount(count);
}

void WindowAutomation::startQuery() {
    window_.startAutomaticQuery();
}

}  // namespace tarnelo
