// The window stays findable and says what it does: the first time it tucks itself away
// after a start, a balloon at the tray (or the reminder in the corner without a tray) says
// where it went, once; and a screen reader finds a name for every control whose caption is
// elsewhere, a number or none.

#include <QAbstractButton>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTreeView>
#include <QtTest>
#include <memory>

#include "main_window_probe.h"
#include "shell/reminder/reminder_window.h"
#include "shell/results_view/list_commands.h"
#include "shell/widgets/balloon_tip.h"
#include "shell/window/main_window.h"
#include "shell_test_support.h"

using namespace tarnelo;

class WindowNoticesTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        pointer_ = QPoint(10, 880);
        balloons_ = 0;
    }

    // Tucked once after the start: told once, at the tray.
    void firstTuckShowsWhereTheWindowWent() {
        auto window = start(true);
        for (int round = 0; round < 2; ++round) {
            tuckAndBringBack(*window);
        }
        QCOMPARE(balloons_, 1);
        QCOMPARE(probe(*window).reminderWindow()->reminderText(), QString());
    }

    // Without a tray the same words come in the reminder, in the corner.
    void withoutATrayTheReminderSaysIt() {
        auto window = start(false);
        tuckAndBringBack(*window);
        tuckAndBringBack(*window);
        QCOMPARE(probe(*window).reminderWindow()->reminderText(),
                 kEdgeHideNoticeText + QLatin1Char('\n'));
    }

    // Every control a screen reader would otherwise call by a number or nothing has a name
    // that says what it holds.
    void controlsHaveNamesForScreenReaders() {
        auto window = start(false);
        const std::vector<std::pair<const char*, QString>> named = {
            {"编辑框_单号", QStringLiteral("快递单号")},
            {"编辑框_查找", QStringLiteral("查找单号")},
            {"超级列表框1", QStringLiteral("查询结果")},
            {"超级列表框2", QStringLiteral("筛选后的查询结果")},
            {"分组框_用户设置1", QStringLiteral("1 自动查询时间")},
            {"分组框_用户设置4", QStringLiteral("4 靠边自动隐藏")},
            {"分组框_快递单号字体颜色", QStringLiteral("8 快递单号字体颜色")},
            {"颜色选择器_背景颜色", QStringLiteral("换背景颜色")},
        };
        for (const auto& [name, accessible] : named) {
            auto* widget = window->findChild<QWidget*>(QString::fromUtf8(name));
            QVERIFY2(widget != nullptr, name);
            QCOMPARE(widget->accessibleName(), accessible);
        }
        QVERIFY(!probe(*window).listCommands().historyTip()->accessibleName().isEmpty());
        for (const char* caption :
             {"skinMinimiseButton", "skinMaximiseButton", "skinCloseButton"}) {
            auto* button = window->findChild<QAbstractButton*>(QString::fromUtf8(caption));
            QVERIFY2(button != nullptr && !button->accessibleName().isEmpty(), caption);
        }
        auto* close = probe(*window).reminderWindow()->findChild<QAbstractButton*>(
            QStringLiteral("透明标签1"));
        QVERIFY(close != nullptr);
        QVERIFY(!close->accessibleName().isEmpty());
    }

private:
    std::unique_ptr<MainWindow> start(bool tray) {
        MainWindowServices services{
            {}, &messages_, dir_.filePath(QStringLiteral("快递单号.txt")), [tray] { return tray; }};
        services.makeTrayIcon = [this](QMenu*) {
            return std::make_unique<testing::CountingTrayIcon>(balloons_, kEdgeHideNoticeText);
        };
        services.edgeDesktop.pointer = [this] { return pointer_; };
        services.edgeDesktop.screens = [] { return std::vector<QRect>{QRect(0, 0, 1600, 900)}; };
        services.edgeDesktop.ownWindowOpen = [] { return false; };
        services.edgeDesktop.ownWindowAt = [](QPoint) { return false; };
        auto window = std::make_unique<MainWindow>(std::move(services));
        window->startUp();
        probe(*window).ui().edgeHideTimer->stop();  // the test ticks
        window->move(300, 0);
        window->show();
        return window;
    }

    void tuckAndBringBack(MainWindow& window) {
        const QRect frame = window.frameGeometry();
        pointer_ = frame.center();
        probe(window).edgeAutoHide().tick();
        pointer_ = QPoint(10, 880);
        probe(window).edgeAutoHide().tick();
        QVERIFY(probe(window).edgeAutoHide().state().tucked.any());
        pointer_ = QPoint(frame.center().x(), 0);
        probe(window).edgeAutoHide().tick();
        QVERIFY(!probe(window).edgeAutoHide().state().tucked.any());
    }

    QTemporaryDir dir_;
    testing::RecordingMessageSink messages_;
    QPoint pointer_;
    int balloons_ = 0;
};

QTEST_MAIN(WindowNoticesTest)
#include "window_notices_test.moc"
