// 退出 in the tray menu while one of the window's modal dialogs runs: the dialog closes as
// if cancelled, the code that opened it finishes, and only then does the window go. Real
// dialogs, not a recording sink: the fault lived in their nested event loops.

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <functional>

#include "main_window_probe.h"
#include "shell/results_view/list_commands.h"
#include "shell/settings/appearance_settings.h"
#include "shell/widgets/message_sink.h"
#include "shell/widgets/modal_dialogs.h"
#include "shell/window/main_window.h"

using namespace tarnelo;

namespace {

class OnlineProbe : public ConnectivityProbe {
public:
    bool isConnected() override { return true; }
};

using DialogOpener = std::function<void(MainWindow&)>;

}  // namespace

Q_DECLARE_METATYPE(DialogOpener)

class QuitWithDialogTest : public QObject {
    Q_OBJECT

private slots:
    void quitWhileADialogIsOpen_data() {
        QTest::addColumn<DialogOpener>("openDialog");
        QTest::newRow("message box (empty list on 查一下)")
            << DialogOpener([](MainWindow& window) { window.startQuery(); });
        QTest::newRow("auto-query question") << DialogOpener([](MainWindow& window) {
            probe(window).ui().autoQueryBox->click();  // off
            probe(window).ui().intervalBox->setText(QStringLiteral("1"));
            window.setWaybillText(QStringLiteral("123"));
            probe(window).ui().autoQueryBox->click();  // on: a short interval is questioned
        });
        QTest::newRow("save dialog of the export") << DialogOpener(
            [](MainWindow& window) { probe(window).listCommands().exportResults(); });
        QTest::newRow("colour dialog") << DialogOpener(
            [](MainWindow& window) { probe(window).appearance().pickBackgroundColour(); });
        QTest::newRow("picture file dialog") << DialogOpener(
            [](MainWindow& window) { probe(window).appearance().chooseCustomBackground(); });
    }

    void quitWhileADialogIsOpen() {
        QFETCH(DialogOpener, openDialog);
        QtMessageSink messages;
        QTemporaryDir dir;
        MainWindowServices services;
        services.messages = &messages;
        services.waybillListPath = dir.filePath(QStringLiteral("快递单号.txt"));
        services.trayAvailable = [] { return false; };
        services.automation.connectivity = std::make_shared<OnlineProbe>();
        QPointer<MainWindow> window = new MainWindow(std::move(services));
        window->startUp();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.data()));

        QAction* quit = nullptr;
        for (QAction* action : probe(*window).ui().trayMenu->actions()) {
            if (action->text() == QStringLiteral("退出")) {
                quit = action;
            }
        }
        QVERIFY(quit != nullptr);

        // Once the dialog is up, 退出 is chosen from inside its event loop.
        bool sawDialog = false;
        QTimer watcher;
        watcher.setInterval(20);
        connect(&watcher, &QTimer::timeout, quit, [&] {
            if (QApplication::activeModalWidget() != nullptr) {
                sawDialog = true;
                watcher.stop();
                quit->trigger();
            }
        });
        watcher.start();
        openDialog(*window);  // returns once the dialog has been closed
        watcher.stop();

        QVERIFY(sawDialog);
        QVERIFY(!window.isNull());  // never deleted under the code that opened the dialog
        QTRY_VERIFY(window.isNull());
        QCOMPARE(ModalScope::openCount(), 0);
        QVERIFY(ModalScope::dialogAllowed());  // the next window may show dialogs again
    }

    // Without a dialog open, 退出 deletes the window from the event loop as before.
    void quitWithoutADialog() {
        QtMessageSink messages;
        QTemporaryDir dir;
        MainWindowServices services;
        services.messages = &messages;
        services.waybillListPath = dir.filePath(QStringLiteral("快递单号.txt"));
        services.trayAvailable = [] { return false; };
        services.automation.connectivity = std::make_shared<OnlineProbe>();
        QPointer<MainWindow> window = new MainWindow(std::move(services));
        window->startUp();
        probe(*window).ui().trayMenu->actions().last()->trigger();
        QTRY_VERIFY(window.isNull());
    }
};

QTEST_MAIN(QuitWithDialogTest)
#include "quit_with_dialog_test.moc"
