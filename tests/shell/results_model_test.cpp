// The results model: rows appear one at a time with their cell texts and per-cell text
// colours, and a full clear leaves an empty, consistent model.

#include <QAbstractItemModelTester>
#include <QColor>
#include <QtTest>

#include "engine/stale_rule.h"
#include "shell/results_view/filter_proxy_model.h"
#include "shell/results_view/readable_rows.h"
#include "shell/results_view/results_model.h"
#include "shell/run/stopped_run_rows.h"

using namespace tarnelo;

namespace {

ResultRow row(const char* seq, const char* number, std::optional<Rgb> colour, int colouredColumns) {
    ResultRow r;
    r.cells = {seq, number, "2026-12-02 09:30:00", "阿尔法快递", "快件已签收", "已签收", "已签收"};
    for (int column = 0; column < colouredColumns; ++column) {
        r.colours[static_cast<size_t>(column)] = colour;
    }
    return r;
}

}  // namespace

class ResultsModelTest : public QObject {
    Q_OBJECT

private slots:
    // Appending and clearing keep the model consistent for every view (checked by Qt's
    // model tester while it happens).
    void appendAndClearStayConsistent() {
        ResultsModel model;
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        model.appendRow(row("1", "A1", std::nullopt, 0));
        model.appendRow(row("2", "B2", kColourSigned, 7));
        QCOMPARE(inserted.size(), 2);
        QCOMPARE(inserted.at(1).at(1).toInt(), 1);  // the second row went in at the end
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.index(1, kColumnNumber).data().toString(), QStringLiteral("B2"));
        QCOMPARE(model.row(1).cells[kColumnNumber], "B2");
        model.clear();
        QCOMPARE(model.rowCount(), 0);
        model.clear();  // clearing an empty model is harmless
        QCOMPARE(model.rowCount(), 0);
    }

    // Coloured cells carry their colour; the rest of the row uses the list's own colour.
    void foregroundFollowsTheCellColours_data() {
        QTest::addColumn<int>("colour");
        QTest::addColumn<QColor>("shown");
        QTest::addColumn<int>("colouredColumns");
        QTest::newRow("signed: all seven blue") << int(kColourSigned) << QColor(0, 0, 255) << 7;
        QTest::newRow("out for delivery: six red")
            << int(kColourDelivering) << QColor(255, 0, 0) << 6;
        QTest::newRow("picked up: six violet") << int(kColourPickedUp) << QColor(144, 0, 255) << 6;
        QTest::newRow("no colour") << 0 << QColor() << 0;
    }

    void foregroundFollowsTheCellColours() {
        QFETCH(int, colour);
        QFETCH(QColor, shown);
        QFETCH(int, colouredColumns);
        ResultsModel model;
        model.appendRow(row("1", "A1", Rgb(colour), colouredColumns));
        for (int column = 0; column < kColumnCount; ++column) {
            const QVariant foreground = model.index(0, column).data(Qt::ForegroundRole);
            if (column < colouredColumns) {
                QCOMPARE(foreground.value<QColor>(), shown);
            } else {
                QVERIFY2(!foreground.isValid(), qPrintable(QString::number(column)));
            }
        }
    }

    // A stopped run lists the numbers it never reached after its finished rows: each with
    // its earlier row where one is known (its reminders not raised again), else the number
    // alone; numbered by their places in the list, greyed with "本次未查询" whatever their
    // colours, until the next run clears the list.
    void rowsNotReachedStayListedAndGreyed() {
        const std::vector<std::string> numbers = {"A1", "B2", "C3", "A1", "D4"};
        QueriedRow earlierC3{row("9", "C3", kColourSigned, 7), {}, false};
        earlierC3.row.reminders = {"C3 派件中"};
        const std::vector<QueriedRow> earlier = {{row("1", "A1", std::nullopt, 0), {}, false},
                                                 earlierC3};
        const std::vector<ResultRow> rest = rowsNotReached(numbers, 2, earlier);
        QCOMPARE(rest.size(), size_t{3});
        QCOMPARE(rest[0].cells[kColumnSeq], "3");
        QCOMPARE(rest[0].cells[kColumnRecord], "快件已签收");
        QVERIFY(rest[0].reminders.empty());
        QCOMPARE(rest[1].cells[kColumnNumber], "A1");  // listed twice, shown twice
        QCOMPARE(rest[1].cells[kColumnSeq], "4");
        QCOMPARE(rest[2].cells[kColumnNumber], "D4");
        QCOMPARE(rest[2].cells[kColumnRecord], "");
        QCOMPARE(rest[2].cells[kColumnSeq], "5");

        ResultsModel model;
        model.appendRow(row("1", "A1", kColourSigned, 7));
        model.appendRow(row("2", "B2", std::nullopt, 0));
        model.appendRows(rest);
        model.setUnqueriedFrom(2);
        QVERIFY(!model.isUnqueried(1));
        QVERIFY(!model.index(1, kColumnNumber).data(Qt::ToolTipRole).isValid());
        for (int r = 2; r < 5; ++r) {
            QCOMPARE(model.index(r, kColumnState).data(Qt::ForegroundRole).value<QColor>(),
                     QColor(Qt::gray));
            QCOMPARE(model.index(r, kColumnRecord).data(Qt::ToolTipRole).toString(),
                     QStringLiteral("本次未查询"));
        }
        model.clear();
        model.appendRow(row("1", "A1", std::nullopt, 0));
        model.appendRow(row("2", "B2", std::nullopt, 0));
        model.appendRow(row("3", "C3", std::nullopt, 0));
        QVERIFY(!model.isUnqueried(2));
    }

    // 疑似滞留 at 2026-12-10 12:00 China time with 3 days: parcels on their way whose last
    // event is more than three whole days old are amber with "已 N 天没有新进展"; their state
    // cell keeps the service's word. Signed, failed and unreadable-time rows never are.
    void staleRowsAreAmberWithTheirDays_data() {
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("remark");
        QTest::addColumn<int>("days");  // -1: not stale
        QTest::newRow("five days") << "2026-12-05 09:00:00"
                                   << "运输中"
                                   << "未签收" << 5;
        QTest::newRow("three days and a minute") << "2026-12-07 11:59:00"
                                                 << "派件中"
                                                 << "未签收" << 3;
        QTest::newRow("exactly three days") << "2026-12-07 12:00:00"
                                            << "运输中"
                                            << "未签收" << -1;
        QTest::newRow("yesterday") << "2026-12-09 12:00:00"
                                   << "运输中"
                                   << "未签收" << -1;
        QTest::newRow("signed long ago") << "2026-11-01 12:00:00"
                                         << "已签收"
                                         << "已签收" << -1;
        QTest::newRow("no time") << ""
                                 << "查询失败"
                                 << "异常" << -1;
    }
    void staleRowsAreAmberWithTheirDays() {
        QFETCH(QString, time);
        QFETCH(QString, state);
        QFETCH(QString, remark);
        QFETCH(int, days);
        ResultRow r = row("1", "A1", kColourDelivering, 6);
        r.cells[kColumnTime] = time.toStdString();
        r.cells[kColumnState] = state.toStdString();
        r.cells[kColumnRemark] = remark.toStdString();
        ResultsModel model;
        model.setStaleRule(*parseServiceTime("2026-12-10 12:00:00"), 3);
        model.appendRow(r);
        QCOMPARE(model.staleCount(), days < 0 ? 0 : 1);
        QCOMPARE(model.index(0, kColumnState).data().toString(), state);
        const QVariant tip = model.index(0, kColumnRecord).data(Qt::ToolTipRole);
        const QColor colour =
            model.index(0, kColumnRecord).data(Qt::ForegroundRole).value<QColor>();
        if (days < 0) {
            QVERIFY(!model.isStale(0));
            QVERIFY(!tip.isValid());
            QVERIFY(colour != QColor(QRgb(kColourStale)));
        } else {
            QCOMPARE(model.staleDays(0), std::optional<int>(days));
            QCOMPARE(tip.toString(), QStringLiteral("已 %1 天没有新进展").arg(days));
            QCOMPARE(colour, QColor(QRgb(kColourStale)));
        }
    }

    // A new rule (other days, or 0 to switch off) flags every row anew and tells the views;
    // the filtered list's 只显示疑似滞留 follows.
    void staleRuleChangesReflagTheRows() {
        ResultsModel model;
        FilterProxyModel filtered(&model);
        filtered.showStaleOnly();
        const auto now = *parseServiceTime("2026-12-10 12:00:00");
        model.setStaleRule(now, 3);
        for (const char* time :
             {"2026-12-01 08:00:00", "2026-12-05 08:00:00", "2026-12-09 08:00:00"}) {
            ResultRow r = row("1", time, std::nullopt, 0);
            r.cells[kColumnTime] = time;
            r.cells[kColumnState] = "运输中";
            r.cells[kColumnRemark] = "未签收";
            model.appendRow(r);
        }
        QCOMPARE(model.staleCount(), 2);
        QCOMPARE(filtered.rowCount(), 2);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        model.setStaleRule(now, 7);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(model.staleCount(), 1);
        QCOMPARE(filtered.rowCount(), 1);
        model.setStaleRule(now, 0);
        QCOMPARE(model.staleCount(), 0);
        QCOMPARE(filtered.rowCount(), 0);
        model.clear();
        QCOMPARE(model.staleCount(), 0);
    }

    // The amber reads on the lists' darkest base as it is, without being darkened.
    void staleAmberIsReadable() {
        const QColor base(kListBaseOpacity, kListBaseOpacity, kListBaseOpacity);
        const QColor amber{QRgb(kColourStale)};
        QVERIFY2(contrastRatio(amber, base) >= kReadableContrast,
                 qPrintable(QString::number(contrastRatio(amber, base))));
        QCOMPARE(readableTextColour(amber, base), amber);
        QVERIFY(contrastRatio(amber, QColor(Qt::white)) >= kReadableContrast);
    }

    // The eighth column holds the row's label; the model knows whether any row has one.
    void labelColumnShowsTheLabel() {
        ResultsModel model;
        QCOMPARE(model.headerData(kLabelColumn, Qt::Horizontal).toString(), QStringLiteral("标签"));
        model.appendRow(row("1", "A1", kColourSigned, 7));
        QVERIFY(!model.hasLabels());
        ResultRow labelled = row("2", "B2", kColourSigned, 7);
        labelled.label = "张三 13800000000";
        model.appendRow(labelled);
        QVERIFY(model.hasLabels());
        QCOMPARE(model.index(1, kLabelColumn).data().toString(),
                 QStringLiteral("张三 13800000000"));
        QCOMPARE(model.index(0, kLabelColumn).data().toString(), QString());
        // The user's own text: not in the row's state colour.
        QVERIFY(!model.index(1, kLabelColumn).data(Qt::ForegroundRole).isValid());
        model.clear();
        QVERIFY(!model.hasLabels());
    }

    void headersAreTheColumnTitles() {
        ResultsModel model;
        QCOMPARE(model.columnCount(), 8);
        QCOMPARE(model.headerData(4, Qt::Horizontal).toString(),
                 QStringLiteral("最后记录（双击查看详细走件流程）"));
        QCOMPARE(model.headerData(6, Qt::Horizontal).toString(), QStringLiteral("备注"));
    }
};

QTEST_MAIN(ResultsModelTest)
#include "results_model_test.moc"
