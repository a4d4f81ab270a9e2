// The window used with the keyboard alone: Tab leaves the waybill box and walks the query
// page in reading order, Ctrl+Enter queries, the results lists copy, select and open a
// row's course with keys, Esc closes the tip and the filter window, and the carrier dialog
// picks an entry with the arrows and Enter while the search line keeps the focus.

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeView>
#include <QtTest>
#include <memory>

#include "main_window_probe.h"
#include "shell/results_view/carrier_choice_dialog.h"
#include "shell/results_view/filter_window.h"
#include "shell/results_view/list_commands.h"
#include "shell/results_view/results_lists.h"
#include "shell/results_view/results_model.h"
#include "shell/widgets/balloon_tip.h"
#include "shell/window/main_window.h"
#include "shell_test_support.h"

using namespace tarnelo;

namespace {

class OnlineProbe : public ConnectivityProbe {
public:
    bool isConnected() override { return true; }
};

ResultRow makeRow(const char* seq, const char* number, const char* carrier, const char* record,
                  const char* remark, std::vector<std::string> history = {}) {
    ResultRow row;
    row.cells = {seq, number, "2026-12-02 09:30:00", carrier, record, "运输中", remark};
    row.history = std::move(history);
    return row;
}

}  // namespace

class KeyboardTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        messages_ = testing::RecordingMessageSink();
        MainWindowServices services;
        services.messages = &messages_;
        services.waybillListPath = dir_.filePath(QStringLiteral("快递单号.txt"));
        services.trayAvailable = [] { return false; };
        services.automation.connectivity = std::make_shared<OnlineProbe>();
        window_ = std::make_unique<MainWindow>(std::move(services));
        window_->startUp();
        probe(*window_).ui().edgeHideTimer->stop();  // the window stays where the test put it
        window_->setWaybillText(QStringLiteral("100305261799\n801036386992"));
        ResultsModel* rows = probe(*window_).fullResults();
        rows->appendRow(makeRow(
            "1", "100305261799", "阿尔法快递", "【乙地】快件已到达", "未签收",
            {"2026-12-01 08:00:00 【甲地】已揽收", "2026-12-02 09:30:00 【乙地】快件已到达"}));
        rows->appendRow(makeRow("2", "801036386992", "阿尔法快递", "【丙地】已发出", "未签收",
                                {"2026-12-02 09:30:00 【丙地】已发出"}));
        rows->appendRow(makeRow("3", "YT0123456789", "圆通速递", "【丁地】已发出", "未签收",
                                {"2026-12-03 07:00:00 【丁地】已发出"}));
        window_->move(0, 0);
        window_->show();
        window_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    }
    void cleanup() { window_.reset(); }

    // Tab moves on from the waybill box and leaves its text alone; Ctrl+Tab types a tab.
    void tabLeavesTheWaybillBox() {
        QPlainTextEdit* box = probe(*window_).ui().waybillBox;
        box->setFocus(Qt::TabFocusReason);
        box->moveCursor(QTextCursor::End);
        const QString before = box->toPlainText();
        QTest::keyClick(box, Qt::Key_Tab);
        QCOMPARE(box->toPlainText(), before);
        QCOMPARE(QApplication::focusWidget(), probe(*window_).ui().queryButton);

        box->setFocus(Qt::TabFocusReason);
        QTest::keyClick(box, Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(box->toPlainText(), before + QLatin1Char('\t'));
        QCOMPARE(QApplication::focusWidget(), box);
    }

    // Reading order on the query page, through the shown list and out to the page buttons.
    void tabWalksTheQueryPageInReadingOrder() {
        probe(*window_).ui().waybillBox->setFocus(Qt::TabFocusReason);
        QStringList walked{QApplication::focusWidget()->objectName()};
        for (int step = 0; step < 12; ++step) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            walked << QApplication::focusWidget()->objectName();
        }
        // Qt's radio buttons of one group take a single Tab stop, the checked one.
        const QStringList expected = {
            QStringLiteral("编辑框_单号"),     QStringLiteral("按钮_查一下"),
            QStringLiteral("编辑框_查找"),     QStringLiteral("按钮_查找单号"),
            QStringLiteral("单选框_显示全部"), QStringLiteral("超级列表框1"),
            QStringLiteral("按钮_设置"),       QStringLiteral("按钮_使用教程"),
            QStringLiteral("按钮_查询窗口")};
        QCOMPARE(walked.mid(0, expected.size()), expected);
    }

    // Ctrl+Enter in the waybill box is 查一下 (here refused: the box holds the sample text).
    void ctrlEnterQueries() {
        window_->setWaybillText(QStringLiteral("请将要查询的快递单号填到这里"));
        QPlainTextEdit* box = probe(*window_).ui().waybillBox;
        QTest::keyClick(box, Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(messages_.shown.size(), size_t{1});
        QCOMPARE(messages_.shown.back().text, QStringLiteral("请输入快递单号"));
    }

    // Ctrl+A selects every row, Ctrl+C copies them all, one line per row.
    void listSelectsAndCopiesWithKeys() {
        QTreeView* list = probe(*window_).ui().fullList;
        list->setFocus(Qt::TabFocusReason);
        QTest::keyClick(list, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(list->selectionModel()->selectedRows().size(), 3);
        QGuiApplication::clipboard()->clear();
        QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);
        const QStringList lines =
            QGuiApplication::clipboard()->text().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 3);
        QVERIFY(lines[2].contains(QStringLiteral("YT0123456789")));
    }

    // Enter opens the course of the row the keyboard is on; Esc closes it again.
    void enterOpensTheRowsCourseAndEscClosesIt() {
        QTreeView* list = probe(*window_).ui().fullList;
        list->setFocus(Qt::TabFocusReason);
        list->setCurrentIndex(list->model()->index(1, 0));
        QTest::keyClick(list, Qt::Key_Return);
        BalloonTip* tip = probe(*window_).listCommands().historyTip();
        QVERIFY(tip->isVisible());
        QVERIFY(tip->text().contains(QStringLiteral("801036386992")));
        QTest::keyClick(list, Qt::Key_Escape);
        QVERIFY(!tip->isVisible());
    }

    // Esc closes the filter window while its word box has the focus.
    void escClosesTheFilterWindow() {
        probe(*window_).listCommands().openCustomFilter();
        FilterWindow* filter = probe(*window_).listCommands().filterWindow();
        QVERIFY(filter != nullptr && filter->isVisible());
        QVERIFY(QTest::qWaitForWindowActive(filter));
        filter->wordBox()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(filter->wordBox()->lineEdit(), Qt::Key_Escape);
        QTRY_VERIFY(probe(*window_).listCommands().filterWindow() == nullptr ||
                    !probe(*window_).listCommands().filterWindow()->isVisible());
    }

    // Typing narrows the list and rests on its first entry; the arrows move from there,
    // Enter takes it.
    void carrierDialogPicksWithArrowsAndEnter() {
        const QList<CarrierChoice> carriers = {
            {QStringLiteral("yuantong"), QStringLiteral("圆通速递")},
            {QStringLiteral("yunda"), QStringLiteral("韵达快递")},
            {QStringLiteral("ems"), QStringLiteral("EMS")}};
        CarrierChoiceDialog dialog(QStringLiteral("YT0123456789"), carriers);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        auto* search = dialog.findChild<QLineEdit*>(QStringLiteral("编辑框_搜索快递公司"));
        search->setFocus();
        QTest::keyClicks(search, QStringLiteral("y"));
        QCOMPARE(dialog.chosenCode(), QStringLiteral("yuantong"));
        QTest::keyClick(search, Qt::Key_Down);
        QCOMPARE(dialog.chosenCode(), QStringLiteral("yunda"));
        QCOMPARE(QApplication::focusWidget(), search);
        QTest::keyClick(search, Qt::Key_Return);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.chosenCode(), QStringLiteral("yunda"));
    }

private:
    QTemporaryDir dir_;
    testing::RecordingMessageSink messages_;
    std::unique_ptr<MainWindow> window_;
};

QTEST_MAIN(KeyboardTest)
#include "keyboard_test.moc"
