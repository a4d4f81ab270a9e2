#pragma once
// What the main window does on its own, beside the user's clicks: the automatic re-query,
// the announcement feeds (title, version labels, update label, tutorial address), the
// start-up connection check with its tray icon and greeting, and the working-set timer.

#include <QObject>
#include <QTimer>
#include <memory>

#include "shell/automation/auto_query_scheduler.h"
#include "shell/automation/feed_reader.h"
#include "shell/automation/platform_connectivity.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace tarnelo {

class ClickableLabel;
class MessageSink;
class StartupCheck;
struct ServiceConfig;

// The window's controls the automation works with.
struct AutomationControls {
    AutoQueryControls autoQuery;
    QLabel* currentVersion = nullptr;  // 透明标签3
    QLabel* newestVersion = nullptr;   // 透明标签5
    ClickableLabel* downloadLabel = nullptr;
    QPushButton* tutorialButton = nullptr;
    QLineEdit* tutorialAddress = nullptr;
};

struct AutomationServices {
    // Asked once at start-up; the operating system's answer when empty.
    std::shared_ptr<ConnectivityProbe> connectivity;
    // Opens web addresses (update label, tutorial button); the desktop's browser when empty.
    UrlOpener openUrl;
    // Reads feed documents; over the network when empty.
    FeedFetch fetchFeed;
};

inline constexpr int kWorkingSetTrimStartupMs = 1000;

// Owned by the window and destroyed before its controls; the configuration, the message
// sink and the host outlive it.
class WindowAutomation : public QObject {
    Q_OBJECT

public:
    WindowAutomation(QWidget& window, const ServiceConfig& config, MessageSink& messages,
                     AutomationControls controls, AutoQueryHost& host, AutomationServices services);
    ~WindowAutomation() override;

    // Reads the start-up feed in the background; its values land in the window when they
    // arrive. Does nothing when no start-up feed is configured.
    void applyStartupFeed();
    // Checks the connection in the background: the tray icon and its greeting when
    // connected, otherwise the network message and startupCheckFailed().
    void startStartupCheck();
    // Trims the working set periodically (see workingSetTrimInterval).
    void armWorkingSetTimer(int intervalMs, bool enabled);

    AutoQueryScheduler& scheduler() { return *scheduler_; }
    const QTimer& workingSetTimer() const { return workingSetTimer_; }

public slots:
    // At each query start: the query feed's notice, read in the background into the title.
    void applyQueryNotice();

signals:
    // The computer is connected: the tray icon and its greeting may come.
    void startupCheckPassed();
    // The computer is offline and the user has been told; the window should go.
    void startupCheckFailed();

private:
    // Opens the address in the browser; without one, says so and copies the address.
    void openLink(const QString& address);
    void showVersionInfo(const QString& newestVersion, const QString& tutorialAddress);
    void startupCheckFinished(bool connected);

    QWidget& window_;
    const ServiceConfig& config_;
    MessageSink& messages_;
    AutomationControls controls_;
    AutomationServices services_;
    std::unique_ptr<AutoQueryScheduler> scheduler_;
    std::unique_ptr<FeedReader> feeds_;
    std::unique_ptr<StartupCheck> startupCheck_;
    QTimer workingSetTimer_;
};

}  // namespace tarnelo
