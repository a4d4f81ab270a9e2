// The results view leaves its viewport alone when rows are appended below the visible ones,
// and repaints it for every change that shows.

#include <QHeaderView>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QtTest>

#include "shell/results_view/results_tree_view.h"

using namespace tarnelo;

namespace {

// Counts the paint events of a widget.
class PaintCounter : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++paints;
        }
        return QObject::eventFilter(watched, event);
    }
    int paints = 0;
};

void appendRows(QStandardItemModel& model, int count) {
    for (int i = 0; i < count; ++i) {
        model.appendRow(new QStandardItem(QStringLiteral("YT%1").arg(model.rowCount())));
    }
}

// A shown view of about ten rows over a model of `rows` rows, every pending paint done.
struct Shown {
    explicit Shown(int rows) {
        appendRows(model, rows);
        view.setUniformRowHeights(true);
        view.setRootIsDecorated(false);
        view.setModel(&model);
        view.resize(300, view.header()->sizeHint().height() + 10 * view.sizeHintForRow(0) + 4);
        view.show();
        view.viewport()->installEventFilter(&counter);
    }
    // Paints of the viewport once the view has laid out and repainted what it wanted.
    int paintsAfterSettling() {
        counter.paints = 0;
        QTest::qWait(50);
        return counter.paints;
    }
    QStandardItemModel model;
    ResultsTreeView view;
    PaintCounter counter;
};

}  // namespace

class ResultsTreeViewTest : public QObject {
    Q_OBJECT

private slots:
    void appendingBelowTheVisibleRowsOnlyMovesTheScrollBar() {
        Shown shown(30);
        QVERIFY(QTest::qWaitForWindowExposed(&shown.view));
        shown.paintsAfterSettling();
        const int maximum = shown.view.verticalScrollBar()->maximum();
        appendRows(shown.model, 5);
        QCOMPARE(shown.paintsAfterSettling(), 0);
        QVERIFY(shown.view.verticalScrollBar()->maximum() > maximum);
        QVERIFY(shown.view.viewport()->updatesEnabled());
        // Scrolled to the end, the new rows are there.
        shown.view.scrollToBottom();
        QVERIFY(shown.paintsAfterSettling() > 0);
        const QModelIndex last = shown.model.index(shown.model.rowCount() - 1, 0);
        QVERIFY(shown.view.viewport()->rect().intersects(shown.view.visualRect(last)));
    }

    // Every change that can show is repainted as Qt's own view does.
    void changesInSightRepaint_data() {
        QTest::addColumn<int>("change");
        QTest::newRow("rows appended in sight") << 0;
        QTest::newRow("rows inserted at the top") << 1;
        QTest::newRow("hidden rows appended, then sorted") << 2;
        QTest::newRow("hidden rows appended, then a row removed") << 3;
        QTest::newRow("hidden rows appended, then cleared") << 4;
    }
    void changesInSightRepaint() {
        QFETCH(int, change);
        Shown shown(change == 0 ? 3 : 30);
        QVERIFY(QTest::qWaitForWindowExposed(&shown.view));
        shown.paintsAfterSettling();
        switch (change) {
            case 0:
                appendRows(shown.model, 2);
                break;
            case 1:
                shown.model.insertRow(0, new QStandardItem(QStringLiteral("first")));
                break;
            case 2:
                appendRows(shown.model, 3);
                shown.model.sort(0, Qt::DescendingOrder);
                break;
            case 3:
                appendRows(shown.model, 3);
                shown.model.removeRow(0);
                break;
            default:
                appendRows(shown.model, 3);
                shown.model.clear();
                break;
        }
        QVERIFY(shown.paintsAfterSettling() > 0);
    }
};

QTEST_MAIN(ResultsTreeViewTest)

#include "results_tree_view_test.moc"
