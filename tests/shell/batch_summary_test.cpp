// The batch summary bar: every row counted in exactly one group, the stale flag before the
// row's state, failures first; the bar takes its counts a moment after a burst of changes,
// draws each group in proportion and tells which group lies under a point.

#include <QSignalSpy>
#include <QtTest>

#include "engine/stale_rule.h"
#include "shell/results_view/batch_summary.h"
#include "shell/results_view/results_model.h"

using namespace tarnelo;

namespace {

ResultRow row(const char* time, const char* state, const char* remark) {
    ResultRow r;
    r.cells = {"1", "YT2185027564885", time, "圆通速递", "记录", state, remark};
    return r;
}

}  // namespace

class BatchSummaryTest : public QObject {
    Q_OBJECT

private slots:
    void rowsFallInOneGroup_data() {
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("remark");
        QTest::addColumn<bool>("networkError");
        QTest::addColumn<int>("group");
        const auto add = [](const char* name, const char* time, const char* state,
                            const char* remark, bool networkError, BatchGroup group) {
            QTest::newRow(name) << time << state << remark << networkError
                                << static_cast<int>(group);
        };
        // Seen from 2026-12-10 12:00 with 3 days.
        add("signed", "2026-12-01 09:00:00", "已签收", "已签收", false, BatchGroup::Signed);
        add("delivering", "2026-12-10 09:00:00", "派件中", "未签收", false, BatchGroup::Delivering);
        add("派送中", "2026-12-10 09:00:00", "派送中", "未签收", false, BatchGroup::Delivering);
        add("in transit", "2026-12-10 09:00:00", "运输中", "未签收", false, BatchGroup::InTransit);
        add("other state", "2026-12-10 09:00:00", "疑难", "未签收", false, BatchGroup::InTransit);
        add("picked up", "2026-12-10 09:00:00", "已揽收", "未签收", false, BatchGroup::PickedUp);
        add("received", "2026-12-10 09:00:00", "已收件", "未签收", false, BatchGroup::PickedUp);
        add("stale out for delivery", "2026-12-02 09:00:00", "派件中", "未签收", false,
            BatchGroup::Stale);
        add("not found", "", "查询失败", "异常", false, BatchGroup::Failed);
        add("network error", "2026-12-01 09:00:00", "查询失败", "异常", true, BatchGroup::Failed);
    }
    void rowsFallInOneGroup() {
        QFETCH(QString, time);
        QFETCH(QString, state);
        QFETCH(QString, remark);
        QFETCH(bool, networkError);
        QFETCH(int, group);
        ResultRow r =
            row(time.toUtf8().constData(), state.toUtf8().constData(), remark.toUtf8().constData());
        if (networkError) {
            r.networkError = "连接超时";
        }
        ResultsModel model;
        model.setStaleRule(*parseServiceTime("2026-12-10 12:00:00"), 3);
        model.appendRow(r);
        QCOMPARE(static_cast<int>(batchGroupOf(model, 0)), group);
        BatchGroupCounts expected{};
        expected[static_cast<size_t>(group)] = 1;
        QCOMPARE(countBatch(model), expected);
    }

    // A burst of rows is counted once, after the pause; the tooltip names the groups with
    // rows and the bar's pieces follow the counts.
    void barCountsAfterTheBurst() {
        ResultsModel model;
        BatchSummaryBar bar(&model, nullptr);
        bar.resize(400, 12);
        for (int i = 0; i < 3; ++i) {
            model.appendRow(row("2026-12-10 09:00:00", "已签收", "已签收"));
        }
        model.appendRow(row("2026-12-10 09:00:00", "运输中", "未签收"));
        QCOMPARE(bar.counts(), BatchGroupCounts{});  // not yet: one count for the burst
        QTRY_COMPARE(bar.counts()[static_cast<size_t>(BatchGroup::Signed)], 3);
        QCOMPARE(bar.counts()[static_cast<size_t>(BatchGroup::InTransit)], 1);
        QCOMPARE(bar.toolTip(), QStringLiteral("已签收 3 · 运输中 1\n点击一段只显示这些单号"));
        QCOMPARE(bar.groupAt(0), static_cast<int>(BatchGroup::Signed));
        QCOMPARE(bar.groupAt(299), static_cast<int>(BatchGroup::Signed));
        QCOMPARE(bar.groupAt(300), static_cast<int>(BatchGroup::InTransit));
        QCOMPARE(bar.groupAt(399), static_cast<int>(BatchGroup::InTransit));

        QSignalSpy clicked(&bar, &BatchSummaryBar::groupClicked);
        QTest::mouseClick(&bar, Qt::LeftButton, {}, QPoint(350, 6));
        QCOMPARE(clicked.size(), 1);
        QCOMPARE(clicked.at(0).at(0).value<BatchGroup>(), BatchGroup::InTransit);

        model.clear();
        bar.recount();
        QCOMPARE(bar.groupAt(10), -1);
        QCOMPARE(bar.toolTip(), QString());
    }
};

QTEST_MAIN(BatchSummaryTest)
#include "batch_summary_test.moc"
