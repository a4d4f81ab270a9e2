#pragma once
// The program's icon in the desktop's notification area and what it does: a left click
// brings the window to the front, the right-click menu "菜单" opens the main panel or
// ends the program, balloons greet the user and explain edge auto-hide, and the icon
// blinks during a query. Where the desktop has no system tray there is no icon; the menu
// commands still work, and closing the window ends the program.

#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QSystemTrayIcon>
#include <QTimer>
#include <functional>
#include <memory>

class QAction;
class QLabel;
class QMenu;
class QWidget;

namespace tarnelo {

inline constexpr int kTrayBlinkBeatMs = 500;
// How long a tray command keeps the window above the others.
inline constexpr int kTrayRaiseMs = 500;

extern const QString kTrayDefaultToolTip;  // "Tarnelo快递跟踪助手正式版"
extern const QString kTrayNoticeTitle;     // "Tarnelo提示"
extern const QString kStartupGreetingText;
extern const QString kEdgeHideNoticeText;
extern const QString kHiddenToTrayText;  // the balloon the first time × hides the window

// Whether "打开主面板" explains edge auto-hide before moving the window. It does so
// unless the window is parked at the left edge and not at the top (T ≠ -1001, T ≠ 0,
// L ≠ 0, L ≤ 0), whether or not edge auto-hide is switched on.
bool openPanelShowsNotice(int left, int top);

// The icon as the controller uses it. The program's is a QSystemTrayIcon; tests put in
// their own, since offscreen (and on many desktops) there is no system tray.
class TrayIcon : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    virtual void setIcon(const QIcon& icon) = 0;
    virtual void setToolTip(const QString& text) = 0;
    // An information balloon at the icon; false when the platform refuses it.
    virtual bool showBalloon(const QString& title, const QString& text) = 0;

signals:
    void activated(QSystemTrayIcon::ActivationReason reason);
};

// Makes the icon, shown, with `menu` as its context menu.
using TrayIconFactory = std::function<std::unique_ptr<TrayIcon>(QMenu* menu)>;

// The window's controls the tray works with: the menu "菜单" it shows at the icon, and the
// status line whose words the tooltip follows during a query.
struct TrayControls {
    QMenu* menu = nullptr;
    QLabel* statusLine = nullptr;
};

struct TrayServices {
    std::function<bool()> trayAvailable;  // QSystemTrayIcon::isSystemTrayAvailable() when empty
    TrayIconFactory makeIcon;             // a QSystemTrayIcon when empty
};

// The window and its controls must outlive this object, except that "退出" destroys the
// window: the icon goes with it.
class TrayController : public QObject {
    Q_OBJECT

public:
    TrayController(QWidget& window, TrayControls controls, TrayServices services = {},
                   QObject* parent = nullptr);
    ~TrayController() override;

    // Adds the icon when the desktop has a system tray (once); whether the icon is there.
    bool install();
    bool hasIcon() const { return icon_ != nullptr; }
    // Hides and deletes the icon, so that none stays behind in the notification area.
    void removeIcon();

    // The start-up balloon: "Tarnelo快递跟踪助手启动成功，感谢您的使用！".
    bool showStartupGreeting();
    // An information balloon; the title is cut to 63 GBK bytes and the text to 255. False
    // when there is no icon or the platform refuses it.
    bool showTrayBalloon(const QString& title, const QString& text);
    // The tooltip, cut to 62 GBK bytes.
    void setToolTip(const QString& text);
    // During a query the icon alternates with its lit form every 500 ms and the tooltip
    // follows the status line; afterwards the icon and tooltip are back to normal.
    void setBlinking(bool on);
    bool isBlinking() const { return blinkTimer_.isActive(); }

    // What the icon shows now (empty while there is no icon).
    QString toolTip() const { return icon_ != nullptr ? toolTip_ : QString(); }
    QIcon icon() const { return icon_ != nullptr ? shownIcon_ : QIcon(); }

public slots:
    void iconActivated(QSystemTrayIcon::ActivationReason reason);
    // "打开主面板": the notice when openPanelShowsNotice says so, the window shown at
    // (200, 20) (kept on screen), always-on-top off after 500 ms.
    void openMainPanel();
    // The title bar's ×: with an icon the window is hidden to the tray, the first time with
    // a balloon saying the program keeps running and how to end it. False when there is no
    // icon (the window should then close and end the program).
    bool hideToTray();

    // "退出": destroys the window, which ends the program.
    void quit();

signals:
    // The window was brought in sight by "打开主面板" or a click on the icon.
    void windowBroughtBack();

private:
    void connectMenu(QMenu* menu);
    void blinkBeat();
    void showIcon(const QIcon& icon);
    // Always-on-top on now (when asked) and off again after kTrayRaiseMs, without blocking.
    void raiseForAWhile(bool switchOn);

    QPointer<QWidget> window_;
    QPointer<QMenu> menu_;
    QPointer<QLabel> statusLabel_;
    TrayServices services_;
    std::unique_ptr<TrayIcon> icon_;
    QIcon normalIcon_;
    QIcon blinkIcon_;
    QIcon shownIcon_;
    QString toolTip_;
    QTimer blinkTimer_;
    QTimer raiseTimer_;
    bool showsBlink_ = false;
    bool hiddenToTrayBefore_ = false;
};

}  // namespace tarnelo
