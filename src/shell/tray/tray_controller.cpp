/*
 * Connects the window to its notification-area icon. The constructor fills in the default services
 * and wires the timers and the menu; install() makes the icon only once the desktop has a tray,
 * and every icon call checks for it first. A click, "打开主面板" and hideToTray() show or hide the
 * window through a QPointer, so a destroyed window turns them into no-ops, and its destruction
 * also removes the icon. setBlinking starts and stops the 500 ms beat that swaps icons and keeps
 * the tooltip in step with the status line.
 */
#include "shell/tray/tray_controller.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QWidget>

#include "shell/skin/artwork.h"
#include "shell/tray/tray_text.h"
#include "shell/widgets/modal_dialogs.h"
#include "shell/widgets/window_placement.h"
#include "shell/widgets/window_stays_on_top.h"

namespace tarnelo {

const QString kTrayDefaultToolTip = QStringLiteral("Tarnelo快递跟踪助手正式版");
const QString kTrayNoticeTitle = QStringLiteral("Tarnelo提示");
const QString kStartupGreetingText = QStringLiteral("Tarnelo快递跟踪助手启动成功，感谢您的使用！");
const QString kEdgeHideNoticeText =
    QStringLiteral("靠边隐藏为已开启状态\n如果弹不出来请把鼠标放在屏幕边边找一下哦");

// Shown only the first time hideToTray succeeds, as tracked by hiddenToTrayBefore_.
const QString kHiddenToTrayText = QStringLiteral(
    "Tarnelo快递跟踪助手仍在后台运行。\n单击托盘图标打开窗口，右键选择“退出”结束程序。");

namespace {

const QString kOpenPanelText = QStringLiteral("打开主面板");
const QString kQuitText = QStringLiteral("退出");

// The program's TrayIcon: wraps a QSystemTrayIcon and forwards its activated signal unchanged.
class SystemTrayIcon : public TrayIcon {
public:
    explicit SystemTrayIcon(QMenu* menu) {
        icon_.setContextMenu(menu);
        connect(&icon_, &QSystemTrayIcon::activated, this, &TrayIcon::activated);
    }
    // Hidden before destruction, so no icon stays behind in the notification area.
    ~SystemTrayIcon() override { icon_.hide(); }

    void setIcon(const QIcon& icon) override {
        icon_.setIcon(icon);
        icon_.show();  // shown once it has a picture
    }
    void setToolTip(const QString& text) override { icon_.setToolTip(text); }
    // The icon is visible only after setIcon has been called, so a balloon asked for before that
    // is refused.
    bool showBalloon(const QString& title, const QString& text) override {
        if (!icon_.isVisible()) {
            return false;
        }
        balloonTitle_ = title;
        balloonText_ = text;
        // Each new balloon gets its own full set of waits, and replaces the title and text of one
        // still waiting.
        placeAttempts_ = 0;
        showBalloonWhenPlaced();
        return true;
    }

private:
    // Qt draws the balloon itself where the desktop has no notification service, pointing
    // at the icon; until the tray has taken the icon in, it has no place and the balloon
    // opens at the screen's top-left corner. So it waits a moment for the icon's place.
    void showBalloonWhenPlaced() {
        constexpr int kPlaceWaitMs = 100;
        constexpr int kPlaceAttempts = 30;
        // At most 30 retries 100 ms apart, about three seconds; after that the balloon is shown
        // even without a place.
        if (icon_.geometry().isEmpty() && placeAttempts_++ < kPlaceAttempts) {
            QTimer::singleShot(kPlaceWaitMs, this, [this] { showBalloonWhenPlaced(); });
            return;
        }
        if (!balloonText_.isEmpty()) {
            icon_.showMessage(balloonTitle_, balloonText_, QSystemTrayIcon::Information);
            // Cleared once shown, so a second pending wait, started by another showBalloon, finds
            // nothing and shows no duplicate.
            balloonText_.clear();
        }
    }

    QSystemTrayIcon icon_;
    QString balloonTitle_;
    QString balloonText_;
    int placeAttempts_ = 0;
};

}  // namespace

bool openPanelShowsNotice(int left, int top) {
    // `left != 0 && left <= 0` means left < 0. Example: left -300, top 50 gives no notice; left
    // 100 or top 0 gives the notice.
    const bool parkedLeftOnly = top != kParkedTop && top != 0 && left != 0 && left <= 0;
    return !parkedLeftOnly;
}

TrayController::TrayController(QWidget& window, TrayControls controls, TrayServices services,
                               QObject* parent)
    : QObject(parent),
      window_(&window),
      menu_(controls.menu),
      statusLabel_(controls.statusLine),
      services_(std::move(services)),
      normalIcon_(trayIconNormal()),
      blinkIcon_(trayIconBlink()) {
    // Empty services fall back to the real system tray, so only tests need to pass their own.
    if (!services_.trayAvailable) {
        services_.trayAvailable = [] { return QSystemTrayIcon::isSystemTrayAvailable(); };
    }
    if (!services_.makeIcon) {
        services_.makeIcon = [](QMenu* menu) { return std::make_unique<SystemTrayIcon>(menu); };
    }
    blinkTimer_.setInterval(kTrayBlinkBeatMs);
    connect(&blinkTimer_, &QTimer::timeout, this, &TrayController::blinkBeat);
    raiseTimer_.setSingleShot(true);
    raiseTimer_.setInterval(kTrayRaiseMs);
    // The window may already be destroyed when the timer fires; the QPointer is then null.
    connect(&raiseTimer_, &QTimer::timeout, this, [this] {
        if (window_ != nullptr) {
            setStaysOnTop(*window_, false);
        }
    });
    connectMenu(menu_);
    // The icon goes as soon as the window does, before this controller is destroyed.
    connect(&window, &QObject::destroyed, this, &TrayController::removeIcon);
}

TrayController::~TrayController() {
    removeIcon();
}

void TrayController::connectMenu(QMenu* menu) {
    // Actions are matched by their text, once, here; actions added to the menu later are not
    // connected.
    for (QAction* action : menu->actions()) {
        if (action->text() == kOpenPanelText) {
            connect(action, &QAction::triggered, this, &TrayController::openMainPanel);
        } else if (action->text() == kQuitText) {
            connect(action, &QAction::triggered, this, &TrayController::quit);
        }
    }
}

bool TrayController::install() {
    // Without a tray nothing is made and false is returned; install() may be called again later.
    if (icon_ == nullptr && window_ != nullptr && services_.trayAvailable()) {
        icon_ = services_.makeIcon(menu_);
        setToolTip(kTrayDefaultToolTip);
        // showIcon dereferences icon_, so it is called only once icon_ is set.
        showIcon(normalIcon_);
        connect(icon_.get(), &TrayIcon::activated, this, &TrayController::iconActivated);
    }
    return icon_ != nullptr;
}

void TrayController::removeIcon() {
    blinkTimer_.stop();
    icon_.reset();
}

bool TrayController::showStartupGreeting() {
    return showTrayBalloon(kTrayNoticeTitle, kStartupGreetingText);
}

bool TrayController::showTrayBalloon(const QString& title, const QString& text) {
    if (icon_ == nullptr) {
        return false;
    }
    return icon_->showBalloon(cutToGbkBytes(title, kBalloonTitleBytes),
                              cutToGbkBytes(text, kBalloonTextBytes));
}

void TrayController::setToolTip(const QString& text) {
    if (icon_ != nullptr) {
        // Only stored while an icon exists, so a tooltip set before install() is dropped.
        toolTip_ = cutToGbkBytes(text, kTrayTooltipBytes);
        icon_->setToolTip(toolTip_);
    }
}

void TrayController::showIcon(const QIcon& icon) {
    shownIcon_ = icon;
    icon_->setIcon(icon);
}

void TrayController::setBlinking(bool on) {
    if (icon_ == nullptr) {
        return;
    }
    if (on) {
        showsBlink_ = true;  // so that the first beat shows the normal icon
        blinkBeat();
        blinkTimer_.start();
        return;
    }
    blinkTimer_.stop();
    showsBlink_ = false;
    showIcon(normalIcon_);
    setToolTip(kTrayDefaultToolTip);
}

void TrayController::blinkBeat() {
    if (icon_ == nullptr) {
        return;
    }
    // Toggled before use, so starting with showsBlink_ true makes the first beat show the normal
    // icon.
    showsBlink_ = !showsBlink_;
    showIcon(showsBlink_ ? blinkIcon_ : normalIcon_);
    setToolTip(statusLabel_ != nullptr ? statusLabel_->text() : kTrayDefaultToolTip);
}

void TrayController::iconActivated(QSystemTrayIcon::ActivationReason reason) {
    // The context menu opens by itself (QSystemTrayIcon::setContextMenu); a double click
    // does nothing of its own.
    if (reason != QSystemTrayIcon::Trigger || window_ == nullptr) {
        return;
    }
    // Brought to the front where it is: a window parked at an edge stays parked.
    window_->show();
    // show() alone would leave a minimised window minimised; showNormal restores it.
    window_->showNormal();
    window_->activateWindow();
    raiseForAWhile(true);
    emit windowBroughtBack();
}

void TrayController::openMainPanel() {
    if (window_ == nullptr) {
        return;
    }
    // The frame's top-left corner, in screen coordinates, decides the notice.
    const QPoint place = window_->frameGeometry().topLeft();
    if (openPanelShowsNotice(place.x(), place.y())) {
        showTrayBalloon(kTrayNoticeTitle, kEdgeHideNoticeText);
    }
    window_->show();
    fitWindowOnScreen(*window_, QPoint(kFreeLeft, kFreeTop));
    // Always-on-top is not switched on here, but the timer still switches it off after
    // kTrayRaiseMs.
    raiseForAWhile(false);
    emit windowBroughtBack();
}

bool TrayController::hideToTray() {
    if (icon_ == nullptr || window_ == nullptr) {
        return false;
    }
    window_->hide();
    if (!hiddenToTrayBefore_) {
        hiddenToTrayBefore_ = true;
        showTrayBalloon(kTrayNoticeTitle, kHiddenToTrayText);
    }
    return true;
}

void TrayController::raiseForAWhile(bool switchOn) {
    if (switchOn) {
        // Dereferences window_; both callers return early when it is null.
        setStaysOnTop(*window_, true);
    }
    raiseTimer_.start();
}

void TrayController::quit() {
    // A dialog of ours may be open, with its event loop running inside a window function:
    // the window goes only once every dialog has been closed and has returned.
    deleteWhenDialogsClosed(window_);
}

}  // namespace tarnelo
