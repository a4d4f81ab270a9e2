// The tray: texts cut to the notification area's GBK byte limits, the icon installed only
// where a tray exists, the menu and its two commands, the left click, balloons and the
// blink. A recording icon stands in for the system tray, which offscreen does not exist.

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QWidget>
#include <QtTest>
#include <memory>

#include "shell/skin/artwork.h"
#include "shell/tray/tray_controller.h"
#include "shell/tray/tray_text.h"
#include "shell/widgets/window_stays_on_top.h"
#include "shell/window/edge_auto_hide.h"
#include "shell/window/main_window_ui.h"

using namespace tarnelo;

namespace {

struct Balloon {
    QString title;
    QString text;
    bool operator==(const Balloon&) const = default;
};

// What happened to the icon; outlives it.
struct TrayRecord {
    QList<QImage> icons;
    QStringList toolTips;
    QList<Balloon> balloons;
    QMenu* menu = nullptr;
    bool removed = false;
    class FakeTrayIcon* icon = nullptr;
};

class FakeTrayIcon : public TrayIcon {
public:
    explicit FakeTrayIcon(TrayRecord& record) : record_(record) { record_.icon = this; }
    ~FakeTrayIcon() override {
        record_.removed = true;
        record_.icon = nullptr;
    }
    void setIcon(const QIcon& icon) override { record_.icons << icon.pixmap(32, 32).toImage(); }
    void setToolTip(const QString& text) override { record_.toolTips << text; }
    bool showBalloon(const QString& title, const QString& text) override {
        record_.balloons << Balloon{title, text};
        return true;
    }

private:
    TrayRecord& record_;
};

QImage iconImage(const QIcon& icon) {
    return icon.pixmap(32, 32).toImage();
}

QString repeated(const QString& piece, int times) {
    QString text;
    for (int i = 0; i < times; ++i) {
        text += piece;
    }
    return text;
}

// The main window's controls on a plain widget (deleted by "退出" or by the fixture).
struct Fixture {
    explicit Fixture(bool trayAvailable = true) : window(new QWidget) {
        ui.setupUi(window);
        window->setWindowFlag(Qt::FramelessWindowHint);  // as the skin makes it
        window->setGeometry(300, 100, 1233, 750);
        TrayServices services;
        services.trayAvailable = [trayAvailable] { return trayAvailable; };
        services.makeIcon = [this](QMenu* menu) {
            record.menu = menu;
            return std::make_unique<FakeTrayIcon>(record);
        };
        tray = std::make_unique<TrayController>(*window, ui.trayControls(), services);
    }
    ~Fixture() {
        tray.reset();
        delete window.data();
    }
    QAction* action(const QString& text) const {
        for (QAction* action : ui.trayMenu->actions()) {
            if (action->text() == text) {
                return action;
            }
        }
        return nullptr;
    }
    QPoint place() const { return window->frameGeometry().topLeft(); }

    QPointer<QWidget> window;
    MainWindowUi ui;
    TrayRecord record;
    std::unique_ptr<TrayController> tray;
};

}  // namespace

class TrayControllerTest : public QObject {
    Q_OBJECT

private slots:
    void gbkCut_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("maxBytes");
        QTest::addColumn<QString>("expected");
        const QString han = QStringLiteral("快");
        QTest::newRow("short text whole")
            << QStringLiteral("Tarnelo提示") << 62 << QStringLiteral("Tarnelo提示");
        QTest::newRow("31 Chinese characters fill 62 bytes")
            << repeated(han, 31) << 62 << repeated(han, 31);
        QTest::newRow("the 32nd does not fit") << repeated(han, 32) << 62 << repeated(han, 31);
        QTest::newRow("no half character at an odd limit")
            << QStringLiteral("a") + repeated(han, 31) << 62
            << QStringLiteral("a") + repeated(han, 30);
        QTest::newRow("ASCII one byte each")
            << repeated(QStringLiteral("7"), 70) << 62 << repeated(QStringLiteral("7"), 62);
        QTest::newRow("a character beyond the BMP stays whole")
            << QStringLiteral("ab😀c") << 5 << QStringLiteral("ab");
        QTest::newRow("and counts four bytes")
            << QStringLiteral("ab😀c") << 6 << QStringLiteral("ab😀");
        QTest::newRow("a character GBK lacks counts four bytes")
            << QStringLiteral("a₩b") << 4 << QStringLiteral("a");
        QTest::newRow("line break is one byte")
            << QStringLiteral("甲\n乙") << 3 << QStringLiteral("甲\n");
    }
    void gbkCut() {
        QFETCH(QString, text);
        QFETCH(int, maxBytes);
        QFETCH(QString, expected);
        const QString cut = cutToGbkBytes(text, maxBytes);
        QCOMPARE(cut, expected);
        QVERIFY(gbkByteCount(cut) <= maxBytes);
    }

    // Without a system tray there is no icon and no balloon, and the menu still works.
    void noTrayNoIcon() {
        Fixture f(false);
        QVERIFY(!f.tray->install());
        QVERIFY(!f.tray->hasIcon());
        QVERIFY(!f.tray->showStartupGreeting());
        QVERIFY(f.record.icons.isEmpty());
        f.action(QStringLiteral("打开主面板"))->trigger();
        QCOMPARE(f.place(), QPoint(kFreeLeft, kFreeTop));
    }

    // Installed once, with the normal icon, the program's tooltip and "菜单" as its menu;
    // the greeting is the start-up balloon.
    void installAndGreet() {
        Fixture f;
        QVERIFY(f.tray->install());
        QVERIFY(f.tray->install());
        QCOMPARE(f.record.icons.size(), 1);
        QCOMPARE(f.record.icons.first(), iconImage(trayIconNormal()));
        QCOMPARE(f.record.toolTips, QStringList{QStringLiteral("Tarnelo快递跟踪助手正式版")});
        QCOMPARE(f.record.menu, f.ui.trayMenu);
        QVERIFY(f.tray->showStartupGreeting());
        const QList<Balloon> greeting = {
            {QStringLiteral("Tarnelo提示"),
             QStringLiteral("Tarnelo快递跟踪助手启动成功，感谢您的使用！")}};
        QCOMPARE(f.record.balloons, greeting);
    }

    // Balloon titles are cut to 63 GBK bytes and texts to 255, on whole characters.
    void balloonTextsCut() {
        Fixture f;
        f.tray->install();
        const QString han = QStringLiteral("提");
        QVERIFY(f.tray->showTrayBalloon(repeated(han, 40), repeated(han, 200)));
        QCOMPARE(f.record.balloons.size(), 1);
        QCOMPARE(f.record.balloons[0].title, repeated(han, 31));
        QCOMPARE(f.record.balloons[0].text, repeated(han, 127));
    }

    // "菜单" holds exactly "打开主面板", a separator and "退出"; "退出" destroys the window
    // and the icon goes with it.
    void menuAndQuit() {
        Fixture f;
        f.tray->install();
        const QList<QAction*> actions = f.ui.trayMenu->actions();
        QCOMPARE(actions.size(), 3);
        QCOMPARE(actions[0]->text(), QStringLiteral("打开主面板"));
        QVERIFY(actions[1]->isSeparator());
        QCOMPARE(actions[2]->text(), QStringLiteral("退出"));

        actions[2]->trigger();
        QTRY_VERIFY(f.window.isNull());
        QVERIFY(f.record.removed);
        QVERIFY(!f.tray->hasIcon());
    }

    // "打开主面板" explains edge auto-hide unless the window is parked at the left edge only.
    void openPanelNotice_data() {
        QTest::addColumn<QPoint>("place");
        QTest::addColumn<bool>("notice");
        QTest::newRow("parked left") << QPoint(1 - 1233, 100) << false;
        QTest::newRow("dragged partly off the left") << QPoint(-40, 300) << false;
        QTest::newRow("free at (200, 20)") << QPoint(kFreeLeft, kFreeTop) << true;
        QTest::newRow("parked at the top") << QPoint(300, kParkedTop) << true;
        QTest::newRow("parked top and left") << QPoint(1 - 1233, kParkedTop) << true;
        QTest::newRow("at the top edge, left of the screen") << QPoint(-40, 0) << true;
        QTest::newRow("flush with the left edge") << QPoint(0, 100) << true;
        QTest::newRow("parked right") << QPoint(1599, 100) << true;
    }
    void openPanelNotice() {
        QFETCH(QPoint, place);
        QFETCH(bool, notice);
        QCOMPARE(openPanelShowsNotice(place.x(), place.y()), notice);

        Fixture f;
        f.tray->install();
        f.window->move(place);
        setStaysOnTop(*f.window, true);
        f.action(QStringLiteral("打开主面板"))->trigger();
        const QList<Balloon> expected =
            notice ? QList<Balloon>{{QStringLiteral("Tarnelo提示"),
                                     QStringLiteral("靠边隐藏为已开启状态\n"
                                                    "如果弹不出来请把鼠标放在屏幕边边找一下哦")}}
                   : QList<Balloon>{};
        QCOMPARE(f.record.balloons, expected);
        QCOMPARE(f.place(), QPoint(kFreeLeft, kFreeTop));
        QVERIFY(staysOnTop(*f.window));  // not before the pause
        QTRY_VERIFY(!staysOnTop(*f.window));
    }

    // A left click brings a minimised window back where it was, on top for a moment; a
    // double click does nothing of its own.
    void leftClickRaises() {
        Fixture f;
        f.tray->install();
        f.window->move(300, kParkedTop);
        emit f.record.icon->activated(QSystemTrayIcon::DoubleClick);
        QVERIFY(!f.window->isVisible());

        f.window->showMinimized();
        emit f.record.icon->activated(QSystemTrayIcon::Trigger);
        QVERIFY(f.window->isVisible());
        QVERIFY(!f.window->isMinimized());
        QVERIFY(staysOnTop(*f.window));
        QCOMPARE(f.place(), QPoint(300, kParkedTop));
        QTRY_VERIFY(!staysOnTop(*f.window));
        QCOMPARE(f.place(), QPoint(300, kParkedTop));
    }

    // While blinking the icon alternates, starting with the normal one, and the tooltip
    // follows the status line (cut to 62 bytes); afterwards both are back to normal.
    void blinkFollowsStatusLine() {
        Fixture f;
        f.tray->install();
        const QString status = QStringLiteral("正在查询单号为：") +
                               repeated(QStringLiteral("8"), 30) +
                               QStringLiteral("  请勿操作 否则会崩溃！");
        f.ui.statusLabel->setText(status);
        f.tray->setBlinking(true);
        QVERIFY(f.tray->isBlinking());
        QCOMPARE(f.record.icons.last(), iconImage(trayIconNormal()));
        QCOMPARE(f.record.toolTips.last(), cutToGbkBytes(status, kTrayTooltipBytes));
        QVERIFY(f.record.toolTips.last().size() < status.size());
        QTRY_COMPARE(f.record.icons.last(), iconImage(trayIconBlink()));

        f.tray->setBlinking(false);
        QVERIFY(!f.tray->isBlinking());
        QCOMPARE(f.record.icons.last(), iconImage(trayIconNormal()));
        QCOMPARE(f.record.toolTips.last(), QStringLiteral("Tarnelo快递跟踪助手正式版"));
        QCOMPARE(f.tray->toolTip(), f.record.toolTips.last());
        QCOMPARE(iconImage(f.tray->icon()), f.record.icons.last());
    }
};

QTEST_MAIN(TrayControllerTest)
#include "tray_controller_test.moc"
