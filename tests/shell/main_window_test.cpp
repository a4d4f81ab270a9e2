// The main window's behaviour: a query against tracking-sim fills 超级列表框1 with coloured
// rows while the window stays usable, refused queries, the input box's placeholder rules
// and its list file, and the close button.

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QColor>
#include <QFile>
#include <QInputMethodEvent>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTimer>
#include <QTreeView>
#include <QtTest>
#include <memory>

#include "engine/stale_rule.h"
#include "main_window_probe.h"
#include "shell/list_file/waybill_input.h"
#include "shell/reminder/reminder_window.h"
#include "shell/results_view/filter_proxy_model.h"
#include "shell/results_view/results_model.h"
#include "shell/skin/artwork.h"
#include "shell/window/main_window.h"
#include "shell_test_support.h"

using namespace tarnelo;

namespace {

QByteArray readBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

}  // namespace

class MainWindowTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        sim_ = std::make_unique<testing::SimServer>(
            QStringList{QStringLiteral("--scenario"), testing::twoParcelScenarioFile(dir_.path()),
                        QStringLiteral("--latency-ms"), QStringLiteral("40")});
        QVERIFY2(sim_->running(), "tracking-sim did not start");
    }
    void cleanupTestCase() { sim_.reset(); }

    void init() {
        messages_ = testing::RecordingMessageSink();
        QFile::remove(listPath());
        window_ = makeWindow([] { return false; });
    }
    void cleanup() { window_.reset(); }

    // With the service out of reach every row says why, the status line counts the network
    // errors and says the carrier list is missing; nothing reads "does not exist".
    void unreachableServiceGivesCountedNetworkErrors() {
        ServiceConfig nowhere = sim_->config();
        nowhere.mainHost = nowhere.wechatHost = nowhere.mobileHost = "127.0.0.1:1";
        window_.reset();
        window_ = std::make_unique<MainWindow>(
            MainWindowServices{nowhere, &messages_, listPath(), [] { return false; }});
        window_->startUp();
        setBoxText("A1\nA2");
        QSignalSpy finished(window_.get(), &MainWindow::queryFinished);
        button("按钮_查一下")->click();
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 30000);
        QAbstractItemModel* model =
            window_->findChild<QTreeView*>(QStringLiteral("超级列表框1"))->model();
        QCOMPARE(model->rowCount(), 2);
        for (int row = 0; row < 2; ++row) {
            QVERIFY(
                model->index(row, 4).data().toString().startsWith(QStringLiteral("网络错误：")));
            QCOMPARE(model->index(row, 5).data().toString(), QStringLiteral("查询失败"));
            QCOMPARE(model->index(row, 6).data().toString(), QStringLiteral("异常"));
        }
        QCOMPARE(label("标签_查询状态")->text(),
                 QStringLiteral("所有单号查询完毕--共查询：2个快递单号（其中2个网络错误）"
                                "；快递公司列表加载失败，快递公司名称暂缺"));
    }

    // A query fills the rows with their cells and colours, reports the count, hands the
    // out-for-delivery parcel to the reminder window and gives the controls back.
    void queryFillsColouredRows() {
        setBoxText("SIGNED1\n\nDELIVER1\nNOSUCH");
        QSignalSpy finished(window_.get(), &MainWindow::queryFinished);
        button("按钮_查一下")->click();
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 30000);
        QCOMPARE(finished.at(0).at(0).toInt(), 3);

        const QStringList expected[] = {
            {"1", "SIGNED1", "2026-12-02 09:30:00", "阿尔法快递",
             "【乙地】快件已签收，签收人：本人签收", "已签收", "已签收"},
            {"2", "DELIVER1", "2026-12-02 10:30:00", "阿尔法快递",
             "【乙地】派件员：王五 正在为您派件", "派件中", "未签收"},
            {"3", "NOSUCH", "", "", "提示：该单号不存在或已过期", "查询失败", "异常"},
        };
        auto* list = window_->findChild<QTreeView*>(QStringLiteral("超级列表框1"));
        QAbstractItemModel* model = list->model();
        QCOMPARE(model->rowCount(), 3);
        for (int row = 0; row < 3; ++row) {
            QStringList cells;
            for (int column = 0; column < 7; ++column) {
                cells << model->index(row, column).data().toString();
            }
            QCOMPARE(cells, expected[row]);
        }
        const QColor blue(0, 0, 255);
        const QColor red(255, 0, 0);
        for (int column = 0; column < 7; ++column) {
            QCOMPARE(model->index(0, column).data(Qt::ForegroundRole).value<QColor>(), blue);
            const QVariant deliveryColour = model->index(1, column).data(Qt::ForegroundRole);
            if (column < 6) {
                QCOMPARE(deliveryColour.value<QColor>(), red);
            } else {
                QVERIFY(!deliveryColour.isValid());
            }
            QVERIFY(!model->index(2, column).data(Qt::ForegroundRole).isValid());
        }

        QCOMPARE(label("标签_查询状态")->text(),
                 QStringLiteral("所有单号查询完毕--共查询：3个快递单号"));
        QCOMPARE(button("按钮_查一下")->text(), QStringLiteral("查一下"));
        QVERIFY(button("按钮_查一下")->isEnabled());
        QVERIFY(box()->isEnabled());
        QVERIFY(list->isEnabled());
        QVERIFY(label("图片框_查询进度条")->pixmap().isNull());
        QCOMPARE(probe(*window_).expectedRowCount(), 3);
        QVERIFY(timer("时钟1")->isActive());
        QVERIFY(timer("时钟2")->isActive());
        QCOMPARE(probe(*window_).reminderWindow()->reminderText(),
                 QStringLiteral("快递名称：阿尔法快递   快递单号：DELIVER1\n"
                                "2026-12-02 10:30:00  【乙地】派件员：王五 正在为您派件\n"));
        QTRY_COMPARE(readBytes(listPath()), QByteArray("SIGNED1\r\n\r\nDELIVER1\r\nNOSUCH"));

        // The next run starts from an empty list and empty reminder lines.
        const QString reminders = probe(*window_).reminderWindow()->reminderText();
        button("按钮_查一下")->click();
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 2, 30000);
        QCOMPARE(model->rowCount(), 3);
        QCOMPARE(probe(*window_).reminderWindow()->reminderText(), reminders);
    }

    // While a run works the lists stay usable: only the waybill box and the filters that
    // rebuild the list wait, the query button stops the run, the export waits for its end,
    // the status line counts the numbers, and another query request is ignored.
    void runningQueryKeepsTheListsUsable() {
        setBoxText("DELIVER1\nSIGNED1\nDELIVER1");
        // The run waits at SIGNED1 until the test has seen it there.
        testing::HeldNumber held(*sim_, QStringLiteral("SIGNED1"));
        QVERIFY(held.isHeld());
        QSignalSpy finished(window_.get(), &MainWindow::queryFinished);
        window_->startQuery();
        QVERIFY(probe(*window_).isQueryRunning());
        QCOMPARE(button("按钮_查一下")->text(), QStringLiteral("停止查询"));
        QVERIFY(button("按钮_查一下")->isEnabled());
        QVERIFY(!box()->isEnabled());
        QVERIFY(list("超级列表框1")->isEnabled());
        QVERIFY(list("超级列表框2")->isEnabled());
        QVERIFY(button("单选框_显示全部")->isEnabled());
        for (const char* filter :
             {"单选框_显示已签收", "单选框_显示签收", "单选框_显示派件", "单选框_显示未签收"}) {
            QVERIFY2(!button(filter)->isEnabled(), filter);
        }
        QAction* exportItem = probe(*window_).ui().listMenu->actions().at(4);
        QVERIFY(!exportItem->isEnabled());
        QVERIFY(!timer("时钟1")->isActive());
        QVERIFY(!timer("时钟2")->isActive());
        QVERIFY(!label("图片框_查询进度条")->pixmap().isNull());
        QTRY_COMPARE_WITH_TIMEOUT(label("标签_查询状态")->text(),
                                  QStringLiteral("正在查询 2/3：SIGNED1"), 10000);

        window_->startQuery();  // the scheduler firing mid-run
        held.release();
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 30000);
        QCOMPARE(probe(*window_).fullResults()->rowCount(), 3);
        QTest::qWait(300);  // bounded on purpose: nothing of a second run may follow
        QCOMPARE(finished.size(), 1);
        QCOMPARE(probe(*window_).fullResults()->rowCount(), 3);
        // The same number twice gives two rows, each with its own position.
        QCOMPARE(probe(*window_).fullResults()->row(2).cells[kColumnSeq], "3");
        QCOMPARE(probe(*window_).fullResults()->row(2).cells[kColumnNumber], "DELIVER1");
        QVERIFY(exportItem->isEnabled());
        QVERIFY(box()->isEnabled());
        QVERIFY(button("单选框_显示未签收")->isEnabled());
    }

    // During a run the status line and the progress picture paint a picture of what lies
    // behind them; resized with the window mid-run (the status line widens with it), they
    // look as they would without it.
    void runLabelsShowTheWindowBehindThemThroughAResize() {
        QStringList numbers;
        for (int i = 0; i < 30; ++i) {
            numbers << QStringLiteral("DELIVER%1").arg(i);
        }
        setBoxText(numbers.join(QLatin1Char('\n')));
        // The run cannot end before the test stops it.
        testing::HeldNumber held(*sim_, numbers.last());
        QVERIFY(held.isHeld());
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
        QSignalSpy finished(window_.get(), &MainWindow::queryFinished);
        window_->startQuery();
        for (BackdropLabel* runLabel : probe(*window_).ui().runLabels()) {
            QTRY_VERIFY_WITH_TIMEOUT(runLabel->paintsBackdrop(), 10000);
        }
        for (int step = 0; step < 2; ++step) {
            // The window's resize event drops the pictures at once; they are taken again
            // once the event loop runs.
            window_->resize(window_->width() + 67, window_->height() + 10);
            for (BackdropLabel* runLabel : probe(*window_).ui().runLabels()) {
                QTRY_VERIFY_WITH_TIMEOUT(runLabel->paintsBackdrop(), 10000);
                const QRect area(runLabel->mapTo(window_.get(), QPoint(0, 0)), runLabel->size());
                const QImage withPicture = window_->grab(area).toImage();
                runLabel->releaseBackdrop();
                const QImage plain = window_->grab(area).toImage();
                runLabel->holdBackdrop();
                QVERIFY2(withPicture == plain, qPrintable(runLabel->objectName()));
            }
        }
        window_->stopQuery();
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 30000);
        QVERIFY(!probe(*window_).ui().statusLabel->paintsBackdrop());
    }

    // 停止查询 ends a long run early: the rows finished so far stay, the numbers not reached
    // stay listed (greyed, "本次未查询"), the status line says how many of how many were
    // finished, and the scheduler's row watch is satisfied.
    void stopQueryKeepsFinishedRows() {
        setBoxText(distinctNumbers(30));
        // The run waits at the tenth number: the stop always lands before its end.
        testing::HeldNumber held(*sim_, QStringLiteral("UNKNOWN9"));
        QVERIFY(held.isHeld());
        QSignalSpy finished(window_.get(), &MainWindow::queryFinished);
        button("按钮_查一下")->click();
        QTRY_VERIFY_WITH_TIMEOUT(probe(*window_).fullResults()->rowCount() >= 2, 30000);
        QCOMPARE(button("按钮_查一下")->text(), QStringLiteral("停止查询"));
        button("按钮_查一下")->click();
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 30000);
        QCOMPARE(finished.at(0).at(0).toInt(), 30);

        ResultsModel* model = probe(*window_).fullResults();
        QCOMPARE(model->rowCount(), 30);
        int rows = 0;
        while (rows < 30 && !model->isUnqueried(rows)) {
            ++rows;
        }
        QVERIFY2(rows >= 2 && rows < 30, qPrintable(QString::number(rows)));
        QCOMPARE(label("标签_查询状态")->text(),
                 QStringLiteral("已停止：完成 %1 / 30 个快递单号").arg(rows));
        QCOMPARE(model->row(rows - 1).cells[kColumnSeq], std::to_string(rows));
        // Not asked this time: in its place, greyed, with its number (never answered before,
        // so nothing else is known of it).
        const QStringList listed = distinctNumbers(30).split(u'\n', Qt::SkipEmptyParts);
        for (int r = rows; r < 30; ++r) {
            QVERIFY(model->isUnqueried(r));
            QCOMPARE(model->row(r).cells[kColumnSeq], std::to_string(r + 1));
            QCOMPARE(QString::fromStdString(model->row(r).cells[kColumnNumber]), listed.at(r));
            QVERIFY(model->row(r).cells[kColumnRecord].empty());
        }
        QCOMPARE(model->index(29, kColumnRecord).data(Qt::ToolTipRole).toString(),
                 QStringLiteral("本次未查询"));
        // 显示全部 does not claim the whole list was asked about.
        button("单选框_显示全部")->click();
        QCOMPARE(label("标签_查询状态")->text(),
                 QStringLiteral("已停止：完成 %1 / 30 个快递单号").arg(rows));
        QCOMPARE(model->index(29, kColumnNumber).data(Qt::ForegroundRole).value<QColor>(),
                 QColor(Qt::gray));
        QCOMPARE(button("按钮_查一下")->text(), QStringLiteral("查一下"));
        QVERIFY(box()->isEnabled());
        QVERIFY(!probe(*window_).isQueryRunning());
        QCOMPARE(probe(*window_).expectedRowCount(), 30);
        QVERIFY(timer("时钟1")->isActive());
        QVERIFY(timer("时钟2")->isActive());
        QTest::qWait(300);  // bounded on purpose: nothing of the stopped run arrives afterwards
        QCOMPARE(model->rowCount(), 30);

        // The next run goes through the whole list again.
        held.release();
        button("按钮_查一下")->click();
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 2, 60000);
        QCOMPARE(probe(*window_).fullResults()->rowCount(), 30);
        QCOMPARE(label("标签_查询状态")->text(),
                 QStringLiteral("所有单号查询完毕--共查询：30个快递单号"));
    }

    // Empty input or a placeholder is refused with the message; the controls come back, the
    // countdown starts again from the full interval, and the rows of the last run stay.
    void placeholderOrEmptyInputIsRefused_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("design placeholder") << waybillDesignText();
        QTest::newRow("lost-focus placeholder") << waybillLostFocusText();
        QTest::newRow("empty") << QString();
        QTest::newRow("example line") << QStringLiteral("比如：123");
    }
    void placeholderOrEmptyInputIsRefused() {
        QFETCH(QString, text);
        ResultRow kept;
        kept.cells[kColumnNumber] = "OLD";
        probe(*window_).fullResults()->appendRow(kept);
        setBoxText(text);
        QSignalSpy starting(window_.get(), &MainWindow::queryStarting);
        button("按钮_查一下")->click();

        QCOMPARE(starting.size(), 1);  // the notice is read even for a refused query
        QCOMPARE(messages_.shown.size(), size_t(1));
        QCOMPARE(messages_.shown[0].kind, QStringLiteral("information"));
        QCOMPARE(messages_.shown[0].text, QStringLiteral("请输入快递单号"));
        QCOMPARE(messages_.shown[0].caption, QStringLiteral("信息："));
        QVERIFY(!probe(*window_).isQueryRunning());
        QVERIFY(button("按钮_查一下")->isEnabled());
        QCOMPARE(button("按钮_查一下")->text(), QStringLiteral("查一下"));
        QVERIFY(box()->isEnabled());
        QVERIFY(label("图片框_查询进度条")->pixmap().isNull());
        QVERIFY(timer("时钟1")->isActive());
        QCOMPARE(label("标签_倒计时秒")->text(), QStringLiteral("300"));
        QCOMPARE(probe(*window_).fullResults()->rowCount(), 1);
    }

    // The refused query gives the focus to the box, which clears a placeholder.
    void refusedQueryFocusesTheBox() {
        showActive();
        setBoxText(waybillDesignText());
        button("按钮_查一下")->click();
        QTRY_VERIFY(box()->hasFocus());
        QCOMPARE(window_->waybillText(), QString());
    }

    // Line breaks alone pass the check, query nothing and report zero.
    void lineBreaksOnlyQueryNothing() {
        setBoxText("\n\n");
        QSignalSpy finished(window_.get(), &MainWindow::queryFinished);
        window_->startQuery();
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 30000);
        QCOMPARE(probe(*window_).fullResults()->rowCount(), 0);
        QCOMPARE(probe(*window_).expectedRowCount(), 0);
        QCOMPARE(label("标签_查询状态")->text(),
                 QStringLiteral("所有单号查询完毕--共查询：0个快递单号"));
        QVERIFY(messages_.shown.empty());
    }

    // With a quick filter selected the query keeps it: the filtered list stays shown, and
    // the filter is applied again to the new rows at the end, as a click on it does.
    void selectedQuickFilterIsKept() {
        auto* unsignedOnly = window_->findChild<QRadioButton*>(QStringLiteral("单选框_显示未签收"));
        unsignedOnly->setChecked(true);
        QSignalSpy reapplied(unsignedOnly, &QAbstractButton::clicked);
        setBoxText("DELIVER1");
        QSignalSpy finished(window_.get(), &MainWindow::queryFinished);
        window_->startQuery();
        QVERIFY(!list("超级列表框1")->isVisibleTo(window_.get()));
        QVERIFY(list("超级列表框2")->isVisibleTo(window_.get()));
        QCOMPARE(reapplied.size(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 30000);
        QVERIFY(unsignedOnly->isChecked());
        QCOMPARE(reapplied.size(), 1);
    }

    // Where a tray exists its icon blinks during a run with the status line as tooltip,
    // and returns to the normal icon and the program's tooltip at the end.
    void trayBlinksDuringARun() {
        window_ = makeWindow([] { return true; });
        TrayController& tray = probe(*window_).tray();
        QVERIFY(tray.install());
        const QImage normal = trayIconNormal().pixmap(32).toImage();
        const QImage blink = trayIconBlink().pixmap(32).toImage();
        QVERIFY(normal != blink);
        QCOMPARE(tray.toolTip(), QStringLiteral("Tarnelo快递跟踪助手正式版"));

        // A run long enough for several beats of 500 ms.
        setBoxText(distinctNumbers(40));
        QSignalSpy finished(window_.get(), &MainWindow::queryFinished);
        window_->startQuery();
        QTRY_VERIFY(tray.toolTip().startsWith(QStringLiteral("正在查询 ")));
        QTRY_COMPARE(tray.icon().pixmap(32).toImage(), blink);
        QTRY_COMPARE(tray.icon().pixmap(32).toImage(), normal);
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 30000);
        QCOMPARE(tray.icon().pixmap(32).toImage(), normal);
        QCOMPARE(tray.toolTip(), QStringLiteral("Tarnelo快递跟踪助手正式版"));
        QTest::qWait(600);  // bounded on purpose: a beat later the blink has not come back
        QCOMPARE(tray.icon().pixmap(32).toImage(), normal);
    }

    // First start without a list file: the box starts empty and stays empty through focus
    // in and out, showing the example greyed as its placeholder; nothing is saved.
    void firstStartShowsThePlaceholderAfterFocus() {
        QCOMPARE(window_->waybillText(), QString());
        QCOMPARE(box()->placeholderText(), waybillLostFocusText());
        showActive();
        box()->setFocus();
        QTRY_VERIFY(box()->hasFocus());
        button("按钮_查一下")->setFocus();
        QTRY_VERIFY(!box()->hasFocus());
        QCOMPARE(window_->waybillText(), QString());
        QVERIFY(!QFile::exists(listPath()));
    }

    // Typing saves the file a moment after the last keystroke (never on the keystroke
    // itself), GBK with "\r\n".
    void typingSavesTheList() {
        showActive();
        box()->setFocus();
        QTRY_VERIFY(box()->hasFocus());
        QTest::keyClicks(box(), QStringLiteral("123"));
        QVERIFY(!QFile::exists(listPath()));
        QTRY_COMPARE(readBytes(listPath()), QByteArray("123"));
        QTest::keyClick(box(), Qt::Key_Return);
        QInputMethodEvent chinese;  // Chinese arrives from the input method, not as keys
        chinese.setCommitString(QStringLiteral("单号"));
        QApplication::sendEvent(box(), &chinese);
        QTRY_COMPARE(readBytes(listPath()), QByteArray("123\r\n\xB5\xA5\xBA\xC5"));
    }

    // Text typed just before the program ends is written before it ends, and comes back
    // unchanged at the next start.
    void lastEditsAreSavedAtQuit() {
        showActive();
        box()->setFocus();
        QTRY_VERIFY(box()->hasFocus());
        QInputMethodEvent chinese;
        chinese.setCommitString(QStringLiteral("圆通\n𠮷YT1"));
        QApplication::sendEvent(box(), &chinese);
        window_.reset();
        QCOMPARE(readBytes(listPath()), QByteArray("\xD4\xB2\xCD\xA8\r\n\x95\x34\xB2\x35YT1"));
        window_ = makeWindow([] { return false; });
        QCOMPARE(window_->waybillText(), QStringLiteral("圆通\n𠮷YT1"));
    }

    // A list that cannot be read as it is (a NUL byte) is copied to .bak before the first
    // save, and the status line says so.
    void unfaithfulListIsBackedUpBeforeTheFirstSave() {
        window_.reset();
        const QByteArray original(
            "123\0"
            "456",
            7);
        writeBytes(listPath(), original);
        window_ = makeWindow([] { return false; });
        QVERIFY(label("标签_查询状态")->text().contains(QStringLiteral(".bak")));
        showActive();
        box()->setFocus();
        QTRY_VERIFY(box()->hasFocus());
        QTest::keyClick(box(), Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(box(), QStringLiteral("7"));
        QTRY_COMPARE(readBytes(listPath()), QByteArray("1234567"));
        QCOMPARE(readBytes(listPath() + QStringLiteral(".bak")), original);
        QFile::remove(listPath() + QStringLiteral(".bak"));
        QTRY_VERIFY2(
            label("标签_查询状态")->text().contains(QStringLiteral("已备份为 快递单号.txt.bak")),
            qPrintable(label("标签_查询状态")->text()));
    }

    // A UTF-8 list without a byte-order mark that is also valid GB18030 ("顺S" is E9 A1 BA
    // 53, GB18030 "椤篠") reads as UTF-8, the likelier text; the status line names the
    // guess, and the original is copied to .bak before the first save makes it GB18030.
    void utf8ListIsReadAsUtf8AndCopiedBeforeTheFirstSave() {
        window_.reset();
        const QByteArray original("\xE9\xA1\xBASF3233799654851\nYT1\xE2\x80\xA8YT2\n");
        writeBytes(listPath(), original);
        window_ = makeWindow([] { return false; });
        QCOMPARE(window_->waybillText(), QStringLiteral("顺SF3233799654851\nYT1\nYT2\n"));
        QVERIFY2(label("标签_查询状态")->text().contains(QStringLiteral("UTF-8")),
                 qPrintable(label("标签_查询状态")->text()));
        showActive();
        box()->setFocus();
        QTRY_VERIFY(box()->hasFocus());
        QTest::keyClick(box(), Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(box(), QStringLiteral("7"));
        QTRY_COMPARE(readBytes(listPath()),
                     QByteArray("\xCB\xB3SF3233799654851\r\nYT1\r\nYT2\r\n7"));
        QCOMPARE(readBytes(listPath() + QStringLiteral(".bak")), original);
        QTRY_VERIFY2(
            label("标签_查询状态")->text().contains(QStringLiteral("已备份为 快递单号.txt.bak")),
            qPrintable(label("标签_查询状态")->text()));
        QFile::remove(listPath() + QStringLiteral(".bak"));
    }

    // The window's own GBK file that is also valid UTF-8 ("圆通" is UTF-8 "Բͨ") reads as
    // GB18030; saving writes back the bytes it read, so no copy piles up at every start.
    void ownGbkListThatIsAlsoUtf8ReadsAsGbk() {
        window_.reset();
        QFile::remove(listPath() + QStringLiteral(".bak"));
        writeBytes(listPath(), "\xD4\xB2\xCD\xA8\r\n");
        window_ = makeWindow([] { return false; });
        QCOMPARE(window_->waybillText(), QStringLiteral("圆通\n"));
        QVERIFY2(label("标签_查询状态")->text().contains(QStringLiteral("GB18030")),
                 qPrintable(label("标签_查询状态")->text()));
        showActive();
        box()->setFocus();
        QTRY_VERIFY(box()->hasFocus());
        QTest::keyClick(box(), Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(box(), QStringLiteral("7"));
        QTRY_COMPARE(readBytes(listPath()), QByteArray("\xD4\xB2\xCD\xA8\r\n7"));
        QVERIFY(!QFile::exists(listPath() + QStringLiteral(".bak")));
    }

    // A long list is read on a worker and put into the box in slices after start-up: the
    // status line says it is loading, the box is read-only, a query waits and nothing is
    // saved until the whole list is there; loading leaves no undo step behind.
    void longListLoadsAfterStartUpWithoutFreezing() {
        window_.reset();
        QString text;
        for (int i = 0; i < 40000; ++i) {
            text += QStringLiteral("YT%1\n").arg(7500000000000LL + i);
        }
        QString onDisk = text;
        onDisk.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
        const QByteArray bytes = onDisk.toLatin1();
        writeBytes(listPath(), bytes);
        window_ = makeWindow([] { return false; });
        QVERIFY(probe(*window_).waybillListLoading());
        QVERIFY2(label("标签_查询状态")->text().contains(QStringLiteral("快递单号列表")),
                 qPrintable(label("标签_查询状态")->text()));
        QVERIFY(box()->isReadOnly());
        window_->startQuery();
        QVERIFY(!probe(*window_).isQueryRunning());
        QTRY_VERIFY_WITH_TIMEOUT(!probe(*window_).waybillListLoading(), 60000);
        QCOMPARE(window_->waybillText(), text);
        QVERIFY(!box()->isReadOnly());
        QVERIFY(!box()->document()->isUndoAvailable());
        // Bounded on purpose: a save, were one to come, is due by then.
        QTest::qWait(WaybillListSaver::kSaveDelayMs + 200);
        probe(*window_).waybillListSaver().waitUntilIdle();
        QCOMPARE(readBytes(listPath()), bytes);
    }

    // Every character typed reaches the file, a no-break space included.
    void unusualCharactersReachTheFile() {
        showActive();
        box()->setFocus();
        QTRY_VERIFY(box()->hasFocus());
        QInputMethodEvent typed;
        typed.setCommitString(QStringLiteral("12\u00A034 𠮷"));
        QApplication::sendEvent(box(), &typed);
        QTRY_COMPARE(readBytes(listPath()), QByteArray("12\x81\x30\x84\x32"
                                                       "34 \x95\x34\xB2\x35"));
    }

    // The list file comes back at the next start.
    void startUpRestoresTheList() {
        QVERIFY(WaybillListFile(listPath()).save(QStringLiteral("100305261799\n801036386992")));
        window_ = makeWindow([] { return false; });
        QCOMPARE(window_->waybillText(), QStringLiteral("100305261799\n801036386992"));
    }

    // A failed write keeps the old file and says so in the status line.
    void failedSaveIsReported() {
#ifdef Q_OS_UNIX
        QVERIFY(WaybillListFile(listPath()).save(QStringLiteral("100305261799")));
        window_ = makeWindow([] { return false; });
        showActive();
        box()->setFocus();
        QTRY_VERIFY(box()->hasFocus());
        {
            testing::FileSizeCap cap(8);
            QTest::keyClick(box(), Qt::Key_End, Qt::ControlModifier);
            QTest::keyClick(box(), Qt::Key_Return);
            probe(*window_).waybillListSaver().saveNow();
            probe(*window_).waybillListSaver().waitUntilIdle();
        }
        QCOMPARE(readBytes(listPath()), QByteArray("100305261799"));
        QTRY_VERIFY2(label("标签_查询状态")->text().contains(QStringLiteral("未能保存")),
                     qPrintable(label("标签_查询状态")->text()));
#else
        QSKIP("needs a per-process file size limit");
#endif
    }

    // With a system tray the title bar's × hides the window there (a balloon the first time
    // only); without one it closes the window, which ends the program.
    void closeHidesToTrayOnlyWithATray() {
        window_.reset();
        int balloons = 0;
        MainWindowServices services{sim_->config(), &messages_, listPath(), [] { return true; }};
        services.makeTrayIcon = [&balloons](QMenu*) {
            return std::make_unique<testing::CountingTrayIcon>(balloons, kHiddenToTrayText);
        };
        window_ = std::make_unique<MainWindow>(std::move(services));
        window_->startUp();
        for (int time = 1; time <= 2; ++time) {
            window_->show();
            QVERIFY(!window_->close());
            QVERIFY(!window_->isVisible());
            QCOMPARE(balloons, 1);
        }
        window_ = makeWindow([] { return false; });
        window_->show();
        QVERIFY(window_->close());
    }

    // Start-up switches automatic querying on and parks the reminder window off screen, out
    // of sight until a reminder comes.
    void startUpState() {
        QVERIFY(window_->findChild<QCheckBox*>(QStringLiteral("选择框_自动查询"))->isChecked());
        QVERIFY(timer("时钟1")->isActive());
        QVERIFY(timer("时钟2")->isActive());
        QCOMPARE(window_->height(), 750);
        QVERIFY(window_->findChild<QRadioButton*>(QStringLiteral("单选框_显示全部"))->isChecked());
        QVERIFY(!probe(*window_).reminderWindow()->isVisible());
        QCOMPARE(probe(*window_).reminderWindow()->y(),
                 QGuiApplication::primaryScreen()->geometry().bottom() + 1);
    }

    // A quick filter shows, in the full list's place, the rows whose column holds its word,
    // in full-list order with their own sequence numbers and colours; 显示全部 brings
    // the full list back. Clicking a filter again never shows a row twice.
    void quickFiltersShowPassingRowsInPlace() {
        window_ = makeWindow([] { return false; });
        const auto row = [](const char* seq, const char* record, const char* state,
                            const char* remark) {
            ResultRow r;
            r.cells = {seq, "N" + std::string(seq), "", "", record, state, remark};
            r.colours.fill(kColourSigned);
            return r;
        };
        probe(*window_).fullResults()->appendRow(row("1", "快件已签收", "已签收", "已签收"));
        probe(*window_).fullResults()->appendRow(
            row("2", "派件员正在为您派件", "派件中", "未签收"));
        probe(*window_).fullResults()->appendRow(row("3", "快件已发往杭州", "运输中", "未签收"));
        probe(*window_).fullResults()->appendRow(
            row("4", kFailureRecord, kFailureState, kFailureRemark));

        struct Case {
            const char* radio;
            QStringList sequence;
        };
        const std::vector<Case> cases = {
            {"单选框_显示已签收", {"1"}},      {"单选框_显示签收", {"1"}},
            {"单选框_显示派件", {"2"}},        {"单选框_显示未签收", {"2", "3"}},
            {"单选框_显示未签收", {"2", "3"}},
        };
        QTreeView* full = list("超级列表框1");
        QTreeView* filtered = list("超级列表框2");
        for (const Case& c : cases) {
            button(c.radio)->click();
            QAbstractItemModel* model = filtered->model();
            QStringList shown;
            for (int r = 0; r < model->rowCount(); ++r) {
                shown << model->index(r, kColumnSeq).data().toString();
                const int source = probe(*window_)
                                       .filteredResults()
                                       ->mapToSource(model->index(r, kColumnSeq))
                                       .row();
                QCOMPARE(model->index(r, kColumnSeq).data(Qt::ForegroundRole),
                         probe(*window_)
                             .fullResults()
                             ->index(source, kColumnSeq)
                             .data(Qt::ForegroundRole));
            }
            QCOMPARE(shown, c.sequence);
            QVERIFY(filtered->isVisibleTo(window_.get()));
            QVERIFY(!full->isVisibleTo(window_.get()));
            QCOMPARE(filtered->geometry(), full->geometry());
            // How many of how many: a filter never looks like the whole run.
            QCOMPARE(label("标签_查询状态")->text(),
                     QStringLiteral("显示 %1 / 4 个快递单号").arg(c.sequence.size()));
        }
        button("单选框_显示全部")->click();
        QVERIFY(full->isVisibleTo(window_.get()));
        QVERIFY(!filtered->isVisibleTo(window_.get()));
        QCOMPARE(label("标签_查询状态")->text(),
                 QStringLiteral("所有单号查询完毕--共查询：4个快递单号"));
    }

private:
    QString listPath() const {
        return dir_.filePath(QStringLiteral("快递单号.txt"));
    }

    std::unique_ptr<MainWindow> makeWindow(std::function<bool()> trayAvailable) {
        window_.reset();
        MainWindowServices services{sim_->config(), &messages_, listPath(),
                                    std::move(trayAvailable)};
        // The day after the scenario's events: no parcel is 疑似滞留 yet, whatever day it is.
        services.clock = [] { return *parseServiceTime("2026-12-03 12:00:00"); };
        auto window = std::make_unique<MainWindow>(std::move(services));
        window->startUp();
        return window;
    }

    void showActive() {
        window_->show();
        window_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    }

    void setBoxText(const QString& text) {
        window_->setWaybillText(text);
    }
    // A list of `count` different numbers (a number is asked about once per run, however
    // often it is listed): the scenario's two parcels, then numbers the service does not know.
    static QString distinctNumbers(int count) {
        QString text = QStringLiteral("SIGNED1\nDELIVER1\n");
        for (int i = 2; i < count; ++i) {
            text += QStringLiteral("UNKNOWN%1\n").arg(i);
        }
        return text;
    }
    QPlainTextEdit* box() const {
        return window_->findChild<QPlainTextEdit*>(QStringLiteral("编辑框_单号"));
    }
    QAbstractButton* button(const char* name) const {
        return window_->findChild<QAbstractButton*>(QString::fromUtf8(name));
    }
    QLabel* label(const char* name) const {
        return window_->findChild<QLabel*>(QString::fromUtf8(name));
    }
    QTreeView* list(const char* name) const {
        return window_->findChild<QTreeView*>(QString::fromUtf8(name));
    }
    QTimer* timer(const char* name) const {
        return window_->findChild<QTimer*>(QString::fromUtf8(name));
    }

    QTemporaryDir dir_;
    std::unique_ptr<testing::SimServer> sim_;
    testing::RecordingMessageSink messages_;
    std::unique_ptr<MainWindow> window_;
};

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
