// A list pasted from an order sheet (name, waybill number, phone on one line) shows each
// number's label in the 标签 column of both lists, finds parcels by it, copies it with the
// row; parcels on their way without news for days are 疑似滞留: amber, counted in the status
// line, shown alone by their quick filter. The window's clock is fixed, so the counts hold
// whatever day the tests run on.

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTreeView>
#include <QtTest>
#include <memory>

#include "engine/stale_rule.h"
#include "main_window_probe.h"
#include "results/filter_rule.h"
#include "shell/results_view/batch_summary.h"
#include "shell/results_view/filter_proxy_model.h"
#include "shell/results_view/label_column.h"
#include "shell/results_view/list_commands.h"
#include "shell/results_view/results_lists.h"
#include "shell/results_view/results_model.h"
#include "shell/window/main_window.h"
#include "shell_test_support.h"

using namespace tarnelo;

namespace {

// Seen from 2026-12-10 12:00 China time: YT…885 has not moved for 8 days, YT…886 moved
// yesterday, SF… was signed long ago.
constexpr const char* kScenario = R"({
  "carriers": [{"code": "yuantong", "name": "圆通速递"}, {"code": "shunfeng", "name": "顺丰速运"}],
  "demo": false,
  "numbers": {
    "YT2185027564885": {"detect": ["yuantong"], "pages": {"yuantong": {"events": [
      ["2026-12-01", "08:00:00", "【甲地】已揽收"],
      ["2026-12-02", "10:30:00", "【乙地】派件员：王五 正在为您派件"]]}}},
    "YT2185027564886": {"detect": ["yuantong"], "pages": {"yuantong": {"events": [
      ["2026-12-09", "10:00:00", "【丙地】快件已发往杭州"]]}}},
    "SF1234567890123": {"detect": ["shunfeng"], "pages": {"shunfeng": {"events": [
      ["2026-11-01", "09:00:00", "【丁地】快件已签收，签收人：本人签收"]]}}}
  }
})";

constexpr const char* kList =
    "张三\tYT2185027564885\t13800000000\nYT2185027564886\n李四,SF1234567890123";

}  // namespace

class LabelsAndStaleTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        const QString scenario = dir_.filePath(QStringLiteral("scenario.json"));
        QFile file(scenario);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(kScenario);
        file.close();
        sim_ = std::make_unique<testing::SimServer>(
            QStringList{QStringLiteral("--scenario"), scenario});
        QVERIFY2(sim_->running(), "tracking-sim did not start");
    }
    void cleanupTestCase() { sim_.reset(); }

    void init() {
        QFile::remove(dir_.filePath(QStringLiteral("快递单号.txt")));
        MainWindowServices services{sim_->config(), &messages_,
                                    dir_.filePath(QStringLiteral("快递单号.txt")),
                                    [] { return false; }};
        services.clock = [] { return *parseServiceTime("2026-12-10 12:00:00"); };
        window_ = std::make_unique<MainWindow>(std::move(services));
        window_->startUp();
        testing::runQuery(*window_, QString::fromUtf8(kList));
    }
    void cleanup() { window_.reset(); }

    // Each row carries its line's label, in the column after 运单号 of both lists.
    void labelsShowAfterTheNumber() {
        QCOMPARE(labels(), (QStringList{"张三 13800000000", "", "李四"}));
        for (QTreeView* list : {list1(), list2()}) {
            QVERIFY(!list->header()->isSectionHidden(kLabelColumn));
            QCOMPARE(list->header()->visualIndex(kLabelColumn), 2);
            QCOMPARE(list->columnWidth(kLabelColumn), kLabelColumnWidth);
        }
        QVERIFY(probe(*window_).labelColumn().shown());
        // The record column makes room for it.
        QCOMPARE(list1()->columnWidth(kColumnRecord),
                 kViewColumnWidths[kColumnRecord] - kLabelColumnWidth);
    }

    // Hidden from the header's menu, the column leaves both lists and the record column
    // takes its width back; ticked again, it returns.
    void headerMenuHidesTheColumn() {
        QAction* toggle = probe(*window_).labelColumn().toggleAction();
        QVERIFY(probe(*window_).labelColumn().headerMenu()->actions().contains(toggle));
        QCOMPARE(toggle->text(), QStringLiteral("标签"));
        QVERIFY(toggle->isCheckable());
        toggle->trigger();
        for (QTreeView* list : {list1(), list2()}) {
            QVERIFY(list->header()->isSectionHidden(kLabelColumn));
        }
        QCOMPARE(list1()->columnWidth(kColumnRecord), kViewColumnWidths[kColumnRecord]);
        toggle->trigger();
        QVERIFY(!list1()->header()->isSectionHidden(kLabelColumn));
        QCOMPARE(list1()->columnWidth(kLabelColumn), kLabelColumnWidth);

        // A width dragged on one list is the width of both.
        list2()->header()->resizeSection(kLabelColumn, 180);
        QCOMPARE(list1()->columnWidth(kLabelColumn), 180);
        QCOMPARE(probe(*window_).labelColumn().width(), 180);
    }

    // The stale parcel is amber with its days in the tooltip and keeps the service's state;
    // the status line counts it.
    void staleRowIsAmberAndCounted() {
        ResultsModel* model = probe(*window_).fullResults();
        QCOMPARE(model->staleCount(), 1);
        QVERIFY(model->isStale(0));
        QCOMPARE(model->index(0, kColumnState).data().toString(), QStringLiteral("派件中"));
        QCOMPARE(model->index(0, kColumnState).data(Qt::ForegroundRole).value<QColor>(),
                 QColor(QRgb(kColourStale)));
        QCOMPARE(model->index(0, kColumnRecord).data(Qt::ToolTipRole).toString(),
                 QStringLiteral("已 8 天没有新进展"));
        QVERIFY(!model->isStale(1));
        QVERIFY(!model->isStale(2));
        QCOMPARE(statusText(),
                 QStringLiteral("所有单号查询完毕--共查询：3个快递单号，1个疑似滞留"));
    }

    // 只显示疑似滞留 shows the stale rows alone; another number of days (0 switches the flag
    // off) reflags them at once.
    void staleQuickFilterFollowsTheSetting() {
        radio("单选框_显示疑似滞留")->click();
        QVERIFY(list2()->isVisibleTo(window_.get()));
        QCOMPARE(list2()->model()->rowCount(), 1);
        QCOMPARE(list2()->model()->index(0, kColumnNumber).data().toString(),
                 QStringLiteral("YT2185027564885"));
        QCOMPARE(statusText(), QStringLiteral("显示 1 / 3 个快递单号"));

        auto* days = window_->findChild<QSpinBox*>(QStringLiteral("编辑框_疑似滞留天数"));
        QCOMPARE(days->value(), 3);
        QCOMPARE(days->maximum(), 30);
        days->setValue(0);
        QCOMPARE(list2()->model()->rowCount(), 0);
        QCOMPARE(statusText(), QStringLiteral("显示 0 / 3 个快递单号"));
        QVERIFY(
            !probe(*window_).fullResults()->index(0, kColumnState).data(Qt::ToolTipRole).isValid());
        days->setValue(10);
        QCOMPARE(list2()->model()->rowCount(), 0);
        days->setValue(7);
        QCOMPARE(list2()->model()->rowCount(), 1);
    }

    // The summary bar counts the batch by group; a click on a group applies its quick filter,
    // or shows its rows alone where it has none.
    void summaryBarShowsTheBatch() {
        BatchSummaryBar& bar = probe(*window_).summaryBar();
        bar.recount();
        QCOMPARE(bar.counts()[size_t(BatchGroup::Signed)], 1);
        QCOMPARE(bar.counts()[size_t(BatchGroup::Stale)], 1);
        QCOMPARE(bar.counts()[size_t(BatchGroup::Delivering)], 0);
        QCOMPARE(bar.toolTip().section(QLatin1Char('\n'), 0, 0),
                 QStringLiteral("已签收 1 · 运输中 1 · 疑似滞留 1"));
        QVERIFY(bar.isVisibleTo(window_.get()));
        QVERIFY(bar.geometry().bottom() < list1()->geometry().top());

        const auto clickGroup = [&bar](BatchGroup group) {
            for (int x = 0; x < bar.width(); ++x) {
                if (bar.groupAt(x) == static_cast<int>(group)) {
                    QTest::mouseClick(&bar, Qt::LeftButton, {}, QPoint(x, bar.height() / 2));
                    return;
                }
            }
            QFAIL("group not drawn");
        };
        clickGroup(BatchGroup::Stale);
        QVERIFY(radio("单选框_显示疑似滞留")->isChecked());
        QCOMPARE(list2()->model()->rowCount(), 1);
        clickGroup(BatchGroup::InTransit);
        QCOMPARE(list2()->model()->rowCount(), 1);
        QCOMPARE(list2()->model()->index(0, kColumnNumber).data().toString(),
                 QStringLiteral("YT2185027564886"));
        QCOMPARE(statusText(), QStringLiteral("显示 1 / 3 个快递单号"));
    }

    // The free-word filter and the search box find a parcel by its label.
    void labelsAreFound() {
        probe(*window_).listCommands().openCustomFilter();
        FilterWindow* filter = probe(*window_).listCommands().filterWindow();
        filter->wordBox()->setCurrentText(QStringLiteral("李四"));
        filter->okButton()->click();
        QCOMPARE(list2()->model()->rowCount(), 1);
        QCOMPARE(list2()->model()->index(0, kColumnNumber).data().toString(),
                 QStringLiteral("SF1234567890123"));

        // The label as the list shows it is not in the box: the row's number is selected
        // there, and the row in the list.
        radio("单选框_显示全部")->click();
        auto* search = window_->findChild<QLineEdit*>(QStringLiteral("编辑框_查找"));
        search->setText(QStringLiteral("张三 13800000000"));
        window_->findChild<QPushButton*>(QStringLiteral("按钮_查找单号"))->click();
        auto* box = window_->findChild<QPlainTextEdit*>(QStringLiteral("编辑框_单号"));
        QCOMPARE(box->textCursor().selectedText(), QStringLiteral("YT2185027564885"));
        QCOMPARE(list1()->currentIndex().row(), 0);
        QVERIFY(!statusText().startsWith(QStringLiteral("未找到")));
    }

    // Ctrl+C copies the label with the row, after the number.
    void copiedRowCarriesTheLabel() {
        list1()->selectionModel()->select(
            list1()->model()->index(0, 0),
            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        QKeyEvent copy(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier);
        QApplication::sendEvent(list1(), &copy);
        const QStringList cells = QApplication::clipboard()->text().split(QLatin1Char('\t'));
        QCOMPARE(cells.size(), 8);
        QCOMPARE(cells[1], QStringLiteral("YT2185027564885"));
        QCOMPARE(cells[2], QStringLiteral("张三 13800000000"));
    }

    // An automatic run asks about the numbers alone and carries the signed parcel over;
    // every row keeps its label all the same.
    void automaticRunKeepsTheLabels() {
        // Only signed parcels are left out, not the ones just asked about.
        window_->findChild<QSpinBox*>(QStringLiteral("编辑框_跳过分钟"))->setValue(0);
        QSignalSpy finished(window_.get(), &MainWindow::queryFinished);
        window_->startAutomaticQuery();
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 30000);
        QVERIFY(!probe(*window_).fullResults()->isCarried(0));
        QVERIFY(probe(*window_).fullResults()->isCarried(2));
        QCOMPARE(labels(), (QStringList{"张三 13800000000", "", "李四"}));
        QVERIFY(statusText().endsWith(QStringLiteral("，1个疑似滞留")));
    }

private:
    QTreeView* list1() const {
        return window_->findChild<QTreeView*>(QStringLiteral("超级列表框1"));
    }
    QTreeView* list2() const {
        return window_->findChild<QTreeView*>(QStringLiteral("超级列表框2"));
    }
    QRadioButton* radio(const char* name) const {
        return window_->findChild<QRadioButton*>(QString::fromUtf8(name));
    }
    QString statusText() const {
        return window_->findChild<QLabel*>(QStringLiteral("标签_查询状态"))->text();
    }
    QStringList labels() const {
        QStringList shown;
        for (int r = 0; r < probe(*window_).fullResults()->rowCount(); ++r) {
            shown << probe(*window_).fullResults()->index(r, kLabelColumn).data().toString();
        }
        return shown;
    }

    QTemporaryDir dir_;
    std::unique_ptr<testing::SimServer> sim_;
    testing::RecordingMessageSink messages_;
    std::unique_ptr<MainWindow> window_;
};

QTEST_MAIN(LabelsAndStaleTest)
#include "labels_and_stale_test.moc"
