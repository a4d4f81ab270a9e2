// Rows copied for a spreadsheet: tab-separated text and an HTML table, one cell per column
// whatever the cells hold.

#include <QMimeData>
#include <QtTest>
#include <memory>

#include "shell/results_view/clipboard_table.h"

using namespace tarnelo;

namespace {

ResultRow rowWithRecord(const char* record) {
    ResultRow row;
    row.cells = {"7",      "YT0123456789", "2026-12-03 07:00:00", "圆通速递", record,
                 "运输中", "未签收"};
    return row;
}

}  // namespace

class ClipboardTableTest : public QObject {
    Q_OBJECT

private slots:
    // A cell that would split a spreadsheet's row or cell is quoted as spreadsheets quote.
    void tabSeparatedCells_data() {
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("written");
        QTest::newRow("plain") << QStringLiteral("【丙地】已发出")
                               << QStringLiteral("【丙地】已发出");
        QTest::newRow("tab") << QStringLiteral("甲\t乙") << QStringLiteral("\"甲\t乙\"");
        QTest::newRow("line break") << QStringLiteral("甲\r\n乙") << QStringLiteral("\"甲\n乙\"");
        QTest::newRow("quote") << QStringLiteral("“甲” \"乙\"")
                               << QStringLiteral("\"“甲” \"\"乙\"\"\"");
        QTest::newRow("empty") << QString() << QString();
    }
    void tabSeparatedCells() {
        QFETCH(QString, record);
        QFETCH(QString, written);
        const QString text = rowsAsTabSeparatedText({rowWithRecord(record.toUtf8().constData())});
        QCOMPARE(text, QStringLiteral("7\tYT0123456789\t2026-12-03 07:00:00\t圆通速递\t") +
                           written + QStringLiteral("\t运输中\t未签收"));
    }

    // Three rows are three lines of seven cells.
    void rowsAreLines() {
        const QString text =
            rowsAsTabSeparatedText({rowWithRecord("甲"), rowWithRecord("乙"), rowWithRecord("丙")});
        const QStringList lines = text.split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 3);
        for (const QString& line : lines) {
            QCOMPARE(line.split(QLatin1Char('\t')).size(), 7);
        }
    }

    // The HTML table has one cell per column; markup in a cell stays text.
    void htmlTableKeepsCellsApart() {
        const QString html =
            rowsAsHtmlTable({rowWithRecord("<b>甲</b> & 乙\r\n丙"), rowWithRecord("丁")});
        QCOMPARE(html.count(QStringLiteral("<tr>")), 2);
        QCOMPARE(html.count(QStringLiteral("<td>")), 14);
        QVERIFY(html.contains(QStringLiteral("<td>&lt;b&gt;甲&lt;/b&gt; &amp; 乙<br>丙</td>")));
        QVERIFY(html.contains(QStringLiteral("charset=\"utf-8\"")));

        const std::unique_ptr<QMimeData> data(rowsClipboardData({rowWithRecord("丁")}));
        QVERIFY(data->hasText());
        QVERIFY(data->hasHtml());
    }

    // When one copied row has a label, every row gets a label cell after the number, where
    // the lists show it (empty for a row without); rows without labels keep seven cells.
    void labelCellFollowsTheNumberWhenAnyRowHasOne() {
        ResultRow labelled = rowWithRecord("甲");
        labelled.label = "张三 13800000000";
        const ResultRow plain = rowWithRecord("乙");
        const QStringList lines =
            rowsAsTabSeparatedText({plain, labelled}).split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 2);
        QCOMPARE(
            lines[0],
            QStringLiteral("7\tYT0123456789\t\t2026-12-03 07:00:00\t圆通速递\t乙\t运输中\t未签收"));
        QCOMPARE(lines[1].split(QLatin1Char('\t')).mid(1, 3),
                 QStringList({"YT0123456789", "张三 13800000000", "2026-12-03 07:00:00"}));
        const QString html = rowsAsHtmlTable({plain, labelled});
        QCOMPARE(html.count(QStringLiteral("<td>")), 16);
        QVERIFY(html.contains(QStringLiteral("<td>YT0123456789</td><td>张三 13800000000</td>")));

        QCOMPARE(rowsAsTabSeparatedText({plain}).split(QLatin1Char('\t')).size(), 7);
    }
};

QTEST_MAIN(ClipboardTableTest)
#include "clipboard_table_test.moc"
