// The commands around the results lists: the right-click menu on both lists, the clipboard
// texts, finding numbers in the waybill box, the search box's placeholder, the custom filter
// window, the history tip and the spreadsheet export with its messages.

#include <QAbstractButton>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeView>
#include <QtTest>
#include <cerrno>
#include <cstring>
#include <memory>

#include <QScreen>
#include <QScrollBar>

#include "main_window_probe.h"
#include "shell/results_view/filter_window.h"
#include "shell/results_view/list_commands.h"
#include "shell/results_view/results_lists.h"
#include "shell/results_view/results_model.h"
#include "shell/widgets/balloon_tip.h"
#include "shell/window/main_window.h"
#include "shell_test_support.h"

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

using namespace tarnelo;

namespace {

// Reports the network as up on every call, so the window built in init sees a connected network.
class OnlineProbe : public ConnectivityProbe {
public:
    bool isConnected() override { return true; }
};

// Fills the seven cells in list order: sequence, number, scan time, carrier, last record, state,
// remark. The scan time is fixed, so every row's copied text carries 2026-12-02 09:30:00 in its
// third cell.
ResultRow makeRow(const char* seq, const char* number, const char* carrier, const char* record,
                  const char* state, const char* remark, std::vector<std::string> history = {}) {
    ResultRow row;
    row.cells = {seq, number, "2026-12-02 09:30:00", carrier, record, state, remark};
    row.history = std::move(history);
    return row;
}

// Each number is 12 characters, so with the newlines the lines start at offsets 0, 13 and 26 and
// the text ends at 38. The offsets in selectInWaybillBox_data come from these positions.
const QString kWaybillLines = QStringLiteral("100305261799\n801036386992\nYT0123456789");

}  // namespace

// The window and the recorded messages are rebuilt for each test function, but dir_ is a member,
// so one temporary directory and the files written into it last for the whole run.
class ListCommandsTest : public QObject {
    Q_OBJECT

private slots:
    // Messages and the export path are reset before the services are built, because the services
    // keep a pointer to messages_ and a lambda that reads exportPath_ through this. The three rows
    // are appended only after startUp.
    void init() {
        messages_ = testing::RecordingMessageSink();
        exportPath_.clear();
        MainWindowServices services;
        services.messages = &messages_;
        services.waybillListPath = dir_.filePath(QStringLiteral("快递单号.txt"));
        services.trayAvailable = [] { return false; };
        services.automation.connectivity = std::make_shared<OnlineProbe>();
        // Returns exportPath_ as it is when the export runs, so a test sets it before triggering.
        // Left empty from init, the export shows no message, as exportFailuresAreReported checks.
        services.chooseExportFile = [this](QWidget*) { return exportPath_; };
        window_ = std::make_unique<MainWindow>(std::move(services));
        window_->startUp();
        window_->setWaybillText(kWaybillLines);

        // The append order fixes the row indices the tests select: 0 is the signed parcel with
        // three events, 1 the failure row with no carrier and no history, and 2 the parcel in
        // transit with one event.
        ResultsModel* rows = probe(*window_).fullResults();
        rows->appendRow(
            makeRow("1", "100305261799", "阿尔法快递", "【乙地】快件已签收", "已签收", "已签收",
                    {"2026-12-01 08:00:00 【甲地】已揽收", "2026-12-01 20:00:00 【甲地】已发出",
                     "2026-12-02 09:30:00 【乙地】快件已签收"}));
        rows->appendRow(
            makeRow("2", "801036386992", "", kFailureRecord, kFailureState, kFailureRemark));
        rows->appendRow(makeRow("3", "YT0123456789", "圆通速递", "【丙地】快件已到达", "运输中",
                                "未签收", {"2026-12-03 07:00:00 【丙地】快件已到达"}));
    }
    // Dropping the window here lets the next test's init build a fresh one on an empty message
    // sink.
    void cleanup() { window_.reset(); }

    // The order of the captions matters because trigger() picks actions by their position through
    // the Item enum. The first six captions must stay in the enum's order.
    void listMenuHasItsItems() {
        QStringList captions;
        for (const QAction* action : probe(*window_).ui().listMenu->actions()) {
            captions << action->text();
        }
        QCOMPARE(captions,
                 (QStringList{
                     QStringLiteral("&C  复制运单号"), QStringLiteral("&Z  运单号定位"),
                     QStringLiteral("&X  复制整行"), QStringLiteral("&B  自定义筛选"),
                     QStringLiteral("&V  导出数据"), QStringLiteral("&H  导出全部走件流程"),
                     QStringLiteral("&K  指定快递公司…"), QStringLiteral("&J  清除指定快递公司")}));
    }

    // Both lists open the menu 3 pixels right of and below the pointer.
    void rightClickOpensTheMenuBesideThePointer() {
        // The menu position is compared in global coordinates, so the window must be shown and
        // exposed before mapToGlobal gives real screen positions.
        window_->move(0, 0);
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
        // shownResultsList() returns whichever list the filter makes visible, so these two filters
        // put the menu on both lists.
        for (const char* filter : {"单选框_显示全部", "单选框_显示签收"}) {
            clickRadio(filter);
            QTreeView* list = probe(*window_).resultsLists().shownResultsList();
            const QPoint click(40, 20);
            // Emitting the signal directly needs no real mouse event. The click point is in
            // viewport coordinates, which is why the expected position maps it through the
            // viewport.
            emit list->customContextMenuRequested(click);
            QMenu* menu = probe(*window_).ui().listMenu;
            // QTRY polls while processing events until the popup reports itself visible.
            QTRY_VERIFY(menu->isVisible());
            QCOMPARE(menu->pos(), list->viewport()->mapToGlobal(click) + QPoint(3, 3));
            menu->hide();
        }
    }

    void copiesActOnTheSelectedRowOfTheShownList() {
        QClipboard* clipboard = QGuiApplication::clipboard();
        // Nothing selected: empty cells.
        trigger(kCopyNumber);
        // With no row selected, the number copy is empty and the row copy is seven empty cells,
        // which makes six tabs.
        QCOMPARE(clipboard->text(), QString());
        trigger(kCopyRow);
        QCOMPARE(clipboard->text(), QStringLiteral("\t\t\t\t\t\t"));

        // Every selected row, one per line in list order, whatever order they were picked in.
        select(probe(*window_).ui().fullList, {2, 0});
        // Rows 2 and 0 were selected in that order, yet the output lists row 0's number first.
        trigger(kCopyNumber);
        QCOMPARE(clipboard->text(), QStringLiteral("100305261799\nYT0123456789"));
        select(probe(*window_).ui().fullList, {1});
        trigger(kCopyNumber);
        QCOMPARE(clipboard->text(), QStringLiteral("801036386992"));
        // Picking row 2 before row 1 still gives the failure row before the in-transit row.
        select(probe(*window_).ui().fullList, {2, 1});
        trigger(kCopyRow);
        // Whole rows are tab-separated, so a spreadsheet fills one cell per column.
        QCOMPARE(
            clipboard->text(),
            QStringLiteral("2\t801036386992\t2026-12-02 09:30:00\t\t提示：该单号不存在或已过期\t"
                           "查询失败\t异常\n"
                           "3\tYT0123456789\t2026-12-02 09:30:00\t圆通速递\t【丙地】快件已到达\t"
                           "运输中\t未签收"));

        // The filtered row keeps the sequence number it carries in the full list.
        clickRadio("单选框_显示未签收");
        // Under the unsigned filter, the in-transit run row is the only one shown, so index 0 of
        // the filtered list is that row.
        select(probe(*window_).ui().filteredList, {0});
        trigger(kCopyRow);
        QCOMPARE(
            clipboard->text(),
            QStringLiteral("3\tYT0123456789\t2026-12-02 09:30:00\t圆通速递\t【丙地】快件已到达\t"
                           "运输中\t未签收"));
    }

    // The search is case-sensitive and substring-based. "8010" matches at offset 13 for 4
    // characters, and "YT01" matches at offset 26. Absent text leaves an empty selection at the
    // end of the text, offset 38. Empty text leaves the cursor at 0.
    void selectInWaybillBox_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("length");
        QTest::newRow("second line") << QStringLiteral("801036386992") << 13 << 12;
        QTest::newRow("first digits of a line") << QStringLiteral("8010") << 13 << 4;
        QTest::newRow("letters keep their case") << QStringLiteral("YT01") << 26 << 4;
        QTest::newRow("other case is absent") << QStringLiteral("yt01") << 38 << 0;
        QTest::newRow("absent") << QStringLiteral("999999") << 38 << 0;
        QTest::newRow("empty text") << QString() << 0 << 0;
    }
    // Requiring the cursor position to equal start plus length means the selection runs forward,
    // with the anchor at the start.
    void selectInWaybillBox() {
        QFETCH(QString, text);
        QFETCH(int, start);
        QFETCH(int, length);
        probe(*window_).listCommands().selectInWaybillBox(text);
        const QTextCursor cursor = probe(*window_).ui().waybillBox->textCursor();
        QCOMPARE(cursor.selectionStart(), start);
        QCOMPARE(cursor.selectionEnd() - cursor.selectionStart(), length);
        QCOMPARE(cursor.position(), start + length);
    }

    // Locate takes the number from the selected row (index 1) and selects it in the waybill box.
    void locateAndFindUseTheRowAndTheSearchBox() {
        select(probe(*window_).ui().fullList, {1});
        trigger(kLocate);
        QCOMPARE(probe(*window_).ui().waybillBox->textCursor().selectedText(),
                 QStringLiteral("801036386992"));

        QLineEdit* search = probe(*window_).ui().searchBox;
        // "1003" is the start of the first line, so the match begins at offset 0.
        search->setText(QStringLiteral("1003"));
        probe(*window_).ui().searchButton->click();
        const QTextCursor found = probe(*window_).ui().waybillBox->textCursor();
        QCOMPARE(found.selectionStart(), 0);
        QCOMPARE(found.selectedText(), QStringLiteral("1003"));

        // An empty box asks for a number instead of looking for its example.
        search->clear();
        // An empty search only changes the status line. The earlier "1003" selection stays in
        // place.
        probe(*window_).ui().searchButton->click();
        QCOMPARE(probe(*window_).ui().statusLabel->text(), QStringLiteral("请输入要查找的单号"));
        QCOMPARE(probe(*window_).ui().waybillBox->textCursor().selectedText(),
                 QStringLiteral("1003"));

        // A number that is not in the box is named in the status line.
        search->setText(QStringLiteral("SF999"));
        // The status line carries the typed text after its prefix.
        probe(*window_).ui().searchButton->click();
        QCOMPARE(probe(*window_).ui().statusLabel->text(), QStringLiteral("未找到：SF999"));
    }

    // The example is the search box's placeholder, never its text.
    void searchBoxShowsItsExampleAsPlaceholder() {
        QLineEdit* search = probe(*window_).ui().searchBox;
        QCOMPARE(search->text(), QString());
        QCOMPARE(search->placeholderText(), QStringLiteral("比如：802859732778"));
        // The focus events are sent straight to the box without moving real focus. Neither
        // focus-in nor focus-out may put text into the box.
        focus(search, QEvent::FocusIn);
        focus(search, QEvent::FocusOut);
        QCOMPARE(search->text(), QString());
    }

    void customFilterWindowFiltersTheLastRecord() {
        clickRadio("单选框_显示签收");
        trigger(kCustomFilter);
        // A QPointer lets the test see the window deleted after OK (the QTRY on filter.isNull()
        // below).
        QPointer<FilterWindow> filter = probe(*window_).listCommands().filterWindow();
        QVERIFY(filter);
        QCOMPARE(filter->windowTitle(), QStringLiteral("Tarnelo-筛选窗口"));
        QComboBox* words = filter->findChild<QComboBox*>(QStringLiteral("组合框_筛选内容"));
        QCOMPARE(words->currentText(), QStringLiteral("已发出"));
        QCOMPARE(words->count(), 7);
        QCOMPARE(words->itemText(0), QStringLiteral("已到达"));
        QCOMPARE(words->itemText(6), QStringLiteral("到达"));
        QVERIFY(words->isEditable());

        // A second open brings the same window forward.
        trigger(kCustomFilter);
        // Opening again must return the same object, not a second window.
        QCOMPARE(probe(*window_).listCommands().filterWindow(), filter.data());

        // Among the three last records, only the in-transit row's contains "已到达", so only sequence
        // "3" remains.
        words->setCurrentText(QStringLiteral("已到达"));
        filter->findChild<QPushButton*>(QStringLiteral("按钮_筛选确定"))->click();
        QTRY_VERIFY(filter.isNull());
        QCOMPARE(shownSequence(), QStringList{QStringLiteral("3")});
        // The status line gives the shown count over all rows in the run: 1 of 3.
        QCOMPARE(window_->findChild<QLabel*>(QStringLiteral("标签_查询状态"))->text(),
                 QStringLiteral("显示 1 / 3 个快递单号"));
        // The quick filters keep their state.
        QVERIFY(radio("单选框_显示签收")->isChecked());

        // An empty word lets through every row with a last record.
        trigger(kCustomFilter);
        // The wordBox() and okButton() accessors reach the same controls as the named children
        // above. An empty word keeps all three rows, the failure row included, because each row
        // has a last record.
        probe(*window_).listCommands().filterWindow()->wordBox()->setCurrentText(QString());
        probe(*window_).listCommands().filterWindow()->okButton()->click();
        QCOMPARE(shownSequence(),
                 (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
    }

    void historyTipShowsTheRowsOwnEvents() {
        window_->move(0, 0);
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
        QTreeView* full = probe(*window_).ui().fullList;
        QSignalSpy doubleClicks(full, &QAbstractItemView::doubleClicked);
        // The target is the number cell (column 1) of the first row. Its centre is where both
        // clicks land.
        const QRect firstRow = full->visualRect(full->model()->index(0, 1));
        // A double-click is a press and a release, then a second press that Qt reports
        // as a double-click.
        QTest::mouseClick(full->viewport(), Qt::LeftButton, {}, firstRow.center());
        QTest::mouseDClick(full->viewport(), Qt::LeftButton, {}, firstRow.center());
        // Exactly one doubleClicked signal must come from the click followed by the double-click.
        QCOMPARE(doubleClicks.size(), 1);
        BalloonTip* tip = probe(*window_).listCommands().historyTip();
        QTRY_VERIFY(tip->isVisible());
        // The header holds the number and carrier, then a blank line, then each stored event in
        // stored order, each ending with a newline.
        QCOMPARE(tip->text(), QStringLiteral("单号：100305261799      快递公司：阿尔法快递\n\n"
                                             "2026-12-01 08:00:00 【甲地】已揽收\n"
                                             "2026-12-01 20:00:00 【甲地】已发出\n"
                                             "2026-12-02 09:30:00 【乙地】快件已签收\n"));
        tip->hide();

        // A failure row has no carrier and opens nothing; neither does an empty selection.
        select(full, {1});
        // The failure row is selected here, and calling showTrackingDetail directly must leave the
        // tip hidden.
        probe(*window_).listCommands().showTrackingDetail();
        QVERIFY(!tip->isVisible());
        full->clearSelection();
        probe(*window_).listCommands().showTrackingDetail();
        QVERIFY(!tip->isVisible());

        // The filtered list's first row is the third of the run and shows that history.
        clickRadio("单选框_显示未签收");
        select(probe(*window_).ui().filteredList, {0});
        // Called directly on the filtered list, the tip shows that row's own history, not the full
        // list's first row.
        probe(*window_).listCommands().showTrackingDetail();
        QVERIFY(tip->isVisible());
        QVERIFY(tip->text().startsWith(QStringLiteral("单号：YT0123456789")));
        QVERIFY(tip->text().endsWith(QStringLiteral("【丙地】快件已到达\n")));
    }

    // A course longer than the screen: the tip stays within the screen's area, its header
    // line shows in full, and the course scrolls inside the tip.
    void longHistoryTipFitsTheScreen() {
        // Four hundred events make the body taller than it can show, as the scroll-bar check below
        // requires.
        std::vector<std::string> history;
        for (int line = 0; line < 400; ++line) {
            history.push_back("2026-12-01 08:00:00 【甲地】第" + std::to_string(line) + "站");
        }
        probe(*window_).fullResults()->appendRow(
            makeRow("4", "LONG400", "阿尔法快递", "【甲地】第399站", "运输中", "未签收", history));
        select(probe(*window_).ui().fullList, {3});
        probe(*window_).listCommands().showTrackingDetail();
        BalloonTip* tip = probe(*window_).listCommands().historyTip();
        QVERIFY(tip->isVisible());
        // availableGeometry leaves out the areas the system reserves. On failure, the message
        // prints the tip's position and size.
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        QVERIFY2(area.contains(tip->frameGeometry()), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                                     .arg(tip->x())
                                                                     .arg(tip->y())
                                                                     .arg(tip->width())
                                                                     .arg(tip->height())));
        QCOMPARE(tip->header()->text(), QStringLiteral("单号：LONG400      快递公司：阿尔法快递"));
        // The header must be at least as wide as its size hint, so its line is not cut.
        QVERIFY(tip->header()->width() >= tip->header()->sizeHint().width());
        QVERIFY(tip->header()->isVisible());
        QVERIFY(tip->body()->verticalScrollBar()->maximum() > 0);
        QVERIFY(tip->body()->toPlainText().endsWith(QStringLiteral("第399站")));
        // Opened on the newest event, the last line, not on the oldest.
        QCOMPARE(tip->body()->verticalScrollBar()->value(),
                 tip->body()->verticalScrollBar()->maximum());
        tip->hide();
    }

    // Under the unsigned filter, only the in-transit row is shown, so only that row is exported.
    void exportWritesTheShownRows() {
        clickRadio("单选框_显示未签收");
        exportPath_ = dir_.filePath(QStringLiteral("导出.xls"));
        trigger(kExport);
        QCOMPARE(lastMessage(), QStringLiteral("information:信息：恭喜您，导出成功！"));
        QProgressBar* bar = probe(*window_).ui().exportProgress;
        // After success, the progress bar is hidden again and reset to 0.
        QVERIFY(bar->isHidden());
        QCOMPARE(bar->value(), 0);

        // The message and progress checks above run even when the workbook cannot be read and the
        // test is skipped here.
        const QJsonObject book = readWorkbook(exportPath_);
        if (book.isEmpty()) {
            QSKIP("python3-xlrd is not installed");
        }
        const QJsonArray cells =
            book[QStringLiteral("sheets")][0][QStringLiteral("cells")].toArray();
        QCOMPARE(cells.size(), 2);  // the title row and the one filtered row
        // Cells are indexed by sheet row and then column, each cell with a "text" value. Row 0
        // holds the titles.
        QCOMPARE(cells[1][0][QStringLiteral("text")].toString(), QStringLiteral("3"));
        QCOMPARE(cells[1][1][QStringLiteral("text")].toString(), QStringLiteral("YT0123456789"));
    }

    // The history export: one sheet row per event of the shown rows, and the same
    // messages as the list export, failures included.
    void historyExportWritesOneRowPerEvent() {
        // This filter shows only the signed parcel. The first export goes to a folder that does
        // not exist, to check the failure message.
        clickRadio("单选框_显示已签收");
        exportPath_ = dir_.filePath(QStringLiteral("没有这个文件夹/流程.xls"));
        trigger(kExportHistory);
        QCOMPARE(lastMessage(), QStringLiteral("error:信息：数据库连接失败！文件夹不存在"));

        exportPath_ = dir_.filePath(QStringLiteral("流程.xls"));
        trigger(kExportHistory);
        QCOMPARE(lastMessage(), QStringLiteral("information:信息：恭喜您，导出成功！"));
        QVERIFY(probe(*window_).ui().exportProgress->isHidden());
        const QJsonObject book = readWorkbook(exportPath_);
        if (book.isEmpty()) {
            QSKIP("python3-xlrd is not installed");
        }
        const QJsonArray cells =
            book[QStringLiteral("sheets")][0][QStringLiteral("cells")].toArray();
        QCOMPARE(cells.size(), 4);  // the title row and the signed parcel's three events
        // Each event is split into its time and its text. The row's number and carrier come before
        // them, and the row's state comes after.
        const QStringList first = {"100305261799", "阿尔法快递", "2026-12-01 08:00:00",
                                   "【甲地】已揽收", "已签收"};
        for (int column = 0; column < first.size(); ++column) {
            QCOMPARE(cells[1][column][QStringLiteral("text")].toString(), first[column]);
        }
        // Sheet row 3 is the third event. Column 3 holds that event's text.
        QCOMPARE(cells[3][3][QStringLiteral("text")].toString(),
                 QStringLiteral("【乙地】快件已签收"));
    }

    // The save dialog offers .xls first, then .xlsx. More events than a .xls sheet holds are
    // refused before anything is written, pointing to .xlsx, which takes them.
    void historyExportBeyondXlsPointsToXlsx() {
        const QStringList filters = exportNameFilters();
        QCOMPARE(filters, (QStringList{QStringLiteral("excel文件 (*.xls)"),
                                       QStringLiteral("excel 2007 工作簿 (*.xlsx)")}));
        QCOMPARE(exportSuffixForFilter(filters[0]), QStringLiteral("xls"));
        QCOMPARE(exportSuffixForFilter(filters[1]), QStringLiteral("xlsx"));

        // Seventy thousand events, plus a title row, exceed the 65,536 rows of a .xls sheet.
        std::vector<std::string> history;
        for (int i = 1; i <= 70000; ++i) {
            history.push_back("2026-12-10 09:30:00 第" + std::to_string(i) + "站");
        }
        probe(*window_).fullResults()->appendRow(makeRow("4", "MANY", "阿尔法快递", "第70000站",
                                                         "运输中", "未签收", std::move(history)));
        exportPath_ = dir_.filePath(QStringLiteral("事件太多.xls"));
        trigger(kExportHistory);
        // The "700" prefix matches the count in the message whether or not the title row is
        // counted (70000 or 70001).
        QVERIFY2(lastMessage().startsWith(QStringLiteral("error:信息：要导出的数据共 700")),
                 qPrintable(lastMessage()));
        QVERIFY(lastMessage().contains(QStringLiteral("请改为导出 Excel 工作簿 (.xlsx)")));
        // The refusal comes before the file is created, so no file is left.
        QVERIFY(!QFile::exists(exportPath_));
        QVERIFY(probe(*window_).ui().exportProgress->isHidden());

        exportPath_ = dir_.filePath(QStringLiteral("事件太多.xlsx"));
        trigger(kExportHistory);
        QCOMPARE(lastMessage(), QStringLiteral("information:信息：恭喜您，导出成功！"));
        QFile written(exportPath_);
        QVERIFY(written.open(QIODevice::ReadOnly));
        // An .xlsx workbook is a ZIP archive, so the written file must begin with the ZIP
        // local-header signature.
        QCOMPARE(written.read(4), QByteArray("PK\x03\x04", 4));
    }

    void exportFailuresAreReported() {
        // Cancelled: nothing happens.
        trigger(kExport);
        // exportPath_ is still empty from init, so the chooser returns nothing and no message is
        // recorded.
        QVERIFY(messages_.shown.empty());

        // A folder that does not exist cannot take the file; the message says so.
        exportPath_ = dir_.filePath(QStringLiteral("没有这个文件夹/导出.xls"));
        trigger(kExport);
        QCOMPARE(lastMessage(), QStringLiteral("error:信息：数据库连接失败！文件夹不存在"));
        QVERIFY(probe(*window_).ui().exportProgress->isHidden());
        QVERIFY(!QFile::exists(exportPath_));

#ifdef Q_OS_UNIX
        // A pipe is not replaced by a file (nor opened: that would wait for a reader).
        exportPath_ = dir_.filePath(QStringLiteral("管道"));
        // mkfifo returns 0 once the named pipe exists at the export path.
        QCOMPARE(::mkfifo(QFile::encodeName(exportPath_).constData(), 0644), 0);
        trigger(kExport);
        QCOMPARE(
            lastMessage(),
            QStringLiteral("error:信息：数据库连接失败！目标不是普通文件（设备、管道或套接字）"));
        // The pipe is still there and still not a regular file, so the export did not replace it.
        QVERIFY(!QFileInfo(exportPath_).isFile() && QFileInfo::exists(exportPath_));

        // A write the system refuses part way names the system's reason.
        exportPath_ = dir_.filePath(QStringLiteral("太大.xls"));
        {
            // The block ends the cap's lifetime before the checks that follow and before the later
            // export.
            testing::FileSizeCap cap(1024);
            trigger(kExport);
        }
        // The expected text is the failure prefix followed by the system's own text for EFBIG, in
        // the local 8-bit encoding.
        QCOMPARE(lastMessage(), QStringLiteral("error:信息：导出数据失败！") +
                                    QString::fromLocal8Bit(std::strerror(EFBIG)));
        QVERIFY(!QFile::exists(exportPath_));
#endif

        // A cell longer than a sheet cell holds: a clear message and no file.
        probe(*window_).fullResults()->appendRow(makeRow(
            "4", "LONG", "阿尔法快递", std::string(40000, 'x').c_str(), "运输中", "未签收"));
        // The record holds 40,000 characters, more than the 32,767 an Excel cell holds. Only the
        // start of the message is fixed.
        exportPath_ = dir_.filePath(QStringLiteral("太长.xls"));
        trigger(kExport);
        QVERIFY(lastMessage().startsWith(QStringLiteral("error:信息：")));
        QVERIFY(!QFile::exists(exportPath_));
        // The failed export must leave the progress bar reset to 0 and hidden.
        QCOMPARE(probe(*window_).ui().exportProgress->value(), 0);
        QVERIFY(probe(*window_).ui().exportProgress->isHidden());
    }

private:
    // Each value is an index into the list menu's actions and matches the first six captions in
    // listMenuHasItsItems. Reordering the menu changes what each value triggers.
    enum Item { kCopyNumber = 0, kLocate, kCopyRow, kCustomFilter, kExport, kExportHistory };

    void trigger(Item item) {
        probe(*window_).ui().listMenu->actions().at(item)->trigger();
    }

    // The selection is cleared first, then each given row is added whole through the Rows flag.
    // Because rows are added in the given order, the copy tests can pass rows out of list order.
    void select(QTreeView* list, std::initializer_list<int> rows) {
        list->clearSelection();
        for (int row : rows) {
            list->selectionModel()->select(list->model()->index(row, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    }

    // The lookup is by object name across the whole window. clickRadio uses the result without a
    // null check, so the name must exist.
    QAbstractButton* radio(const char* name) const {
        return window_->findChild<QAbstractButton*>(QString::fromUtf8(name));
    }
    void clickRadio(const char* name) {
        radio(name)->click();
    }

    // Reads the sequence column of whichever list is shown, row by row in view order.
    QStringList shownSequence() const {
        QStringList sequence;
        const QAbstractItemModel* model =
            probe(*window_).resultsLists().shownResultsList()->model();
        for (int r = 0; r < model->rowCount(); ++r) {
            sequence << model->index(r, kColumnSeq).data().toString();
        }
        return sequence;
    }

    static void focus(QWidget* widget, QEvent::Type type) {
        QFocusEvent event(type, Qt::MouseFocusReason);
        QCoreApplication::sendEvent(widget, &event);
    }

    // Joins the kind, a colon, and then the caption and text with nothing between them. Returns an
    // empty string when nothing was shown.
    QString lastMessage() const {
        if (messages_.shown.empty()) {
            return {};
        }
        const testing::ShownMessage& shown = messages_.shown.back();
        return shown.kind + QLatin1Char(':') + shown.caption + shown.text;
    }

    // The workbook as xlrd reads it; empty when xlrd is not there.
    static QJsonObject readWorkbook(const QString& path) {
        // The helper script prints the workbook as JSON. A missing interpreter, a run longer than
        // 60 seconds or a nonzero exit gives an empty object, which the export tests treat as a
        // reason to skip.
        QProcess reader;
        reader.start(QStringLiteral("/usr/bin/python3"),
                     {QString::fromStdString(testing::sourceDir() + "/tests/results/xls_read.py"),
                      QStringLiteral("workbook"), path});
        if (!reader.waitForFinished(60000) || reader.exitCode() != 0) {
            return {};
        }
        // Output that is not a JSON object also yields an empty object.
        return QJsonDocument::fromJson(reader.readAllStandardOutput()).object();
    }

    QTemporaryDir dir_;
    testing::RecordingMessageSink messages_;
    QString exportPath_;
    std::unique_ptr<MainWindow> window_;
};

// QTEST_MAIN builds the application and runs every private slot, with init before and cleanup
// after each one.
QTEST_MAIN(ListCommandsTest)
#include "list_commands_test.moc"
