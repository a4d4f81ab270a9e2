// The results view leaves its viewport, header and horizontal scroll bar alone when rows
// are appended below the visible ones, repaints only the new rows when they are appended
// in sight, and repaints everything for every other change that shows; its scroll bars
// cover every pixel they are given, as they are marked opaque.

#include <QHeaderView>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QtTest>

#include "shell/results_view/results_tree_view.h"

using namespace tarnelo;

namespace {

// Counts the paint events of a widget, leaving out the test's own drawings of it.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(const bool& testDraws) : testDraws_(testDraws) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !testDraws_) {
            ++paints;
            painted += static_cast<QPaintEvent*>(event)->region();
        }
        return QObject::eventFilter(watched, event);
    }
    int paints = 0;
    QRegion painted;

private:
    const bool& testDraws_;
};

void appendRows(QStandardItemModel& model, int count) {
    for (int i = 0; i < count; ++i) {
        model.appendRow(new QStandardItem(QStringLiteral("YT%1").arg(model.rowCount())));
    }
}

// A shown view of about ten rows over a model of `rows` rows, its one column wider than
// the view (so both scroll bars show), with the paints of its parts counted.
struct Shown {
    explicit Shown(int rows) {
        appendRows(model, rows);
        view.setUniformRowHeights(true);
        view.setRootIsDecorated(false);
        view.header()->setStretchLastSection(false);
        view.setModel(&model);
        view.header()->resizeSection(0, 500);
        view.resize(300, view.header()->sizeHint().height() + 10 * view.sizeHintForRow(0) + 4);
        view.show();
        view.viewport()->installEventFilter(&counter);
        view.header()->viewport()->installEventFilter(&headerCounter);
        view.horizontalScrollBar()->installEventFilter(&acrossCounter);
        view.verticalScrollBar()->installEventFilter(&downCounter);
    }
    void clearCounts() {
        for (PaintCounter* each : {&counter, &headerCounter, &acrossCounter, &downCounter}) {
            each->paints = 0;
            each->painted = {};
        }
    }
    int allPaints() const {
        return counter.paints + headerCounter.paints + acrossCounter.paints + downCounter.paints;
    }
    // Whether the part of the view on screen is what a full drawing of it shows.
    bool onScreenIsAFullDrawing(QWidget& part) {
        const QPoint at = part.mapTo(&view, QPoint(0, 0));
        const QImage onScreen =
            view.screen()
                ->grabWindow(view.winId(), at.x(), at.y(), part.width(), part.height())
                .toImage()
                .convertToFormat(QImage::Format_RGB32);
        testDraws = true;
        const QImage drawn = part.grab().toImage().convertToFormat(QImage::Format_RGB32);
        testDraws = false;
        return onScreen == drawn;
    }
    // Waits until the view has made the repaints asked of it (the screen shows a full
    // drawing of it, and a pass of the event loop paints nothing more), then clears the
    // counts. False when that does not come.
    bool settle() {
        int seen = -1;
        const bool settled = QTest::qWaitFor(
            [this, &seen] {
                const bool quiet = allPaints() == seen;
                seen = allPaints();
                return quiet && onScreenIsAFullDrawing(view);
            },
            10000);
        clearCounts();
        return settled;
    }
    // A bounded wait on purpose, for checks that something is not painted: whatever the
    // last change still had to paint has come by then.
    static void waitForLatePaints() { QTest::qWait(50); }

    bool testDraws = false;
    QStandardItemModel model;
    ResultsTreeView view;
    PaintCounter counter{testDraws};
    PaintCounter headerCounter{testDraws};
    PaintCounter acrossCounter{testDraws};
    PaintCounter downCounter{testDraws};
};

// Whether the widget, drawn alone over a fully transparent picture, leaves no pixel of it
// even partly transparent.
bool drawsEveryPixelOpaque(QWidget& widget) {
    QImage picture(widget.size(), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    widget.render(&picture, {}, {}, QWidget::DrawChildren);
    for (int y = 0; y < picture.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            if (qAlpha(line[x]) != 255) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace

class ResultsTreeViewTest : public QObject {
    Q_OBJECT

private slots:
    void appendingBelowTheVisibleRowsOnlyMovesTheScrollBar() {
        Shown shown(30);
        QVERIFY(QTest::qWaitForWindowExposed(&shown.view));
        QVERIFY(shown.settle());
        const int maximum = shown.view.verticalScrollBar()->maximum();
        QVERIFY(shown.view.horizontalScrollBar()->isVisible());
        appendRows(shown.model, 5);
        // Only the vertical scroll bar shows a change: its handle shrinks.
        QTRY_VERIFY_WITH_TIMEOUT(shown.view.verticalScrollBar()->maximum() > maximum, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(shown.downCounter.paints > 0, 10000);
        Shown::waitForLatePaints();
        QCOMPARE(shown.counter.paints, 0);
        QCOMPARE(shown.headerCounter.paints, 0);
        QCOMPARE(shown.acrossCounter.paints, 0);
        QVERIFY(shown.view.viewport()->updatesEnabled());
        QVERIFY(shown.view.header()->viewport()->updatesEnabled());
        QVERIFY(shown.view.horizontalScrollBar()->updatesEnabled());
        QVERIFY(shown.view.verticalScrollBar()->updatesEnabled());
        // Scrolled to the end, the new rows are there.
        shown.clearCounts();
        shown.view.scrollToBottom();
        QTRY_VERIFY_WITH_TIMEOUT(shown.counter.paints > 0, 10000);
        const QModelIndex last = shown.model.index(shown.model.rowCount() - 1, 0);
        QVERIFY(shown.view.viewport()->rect().intersects(shown.view.visualRect(last)));
    }

    // Rows appended in sight are painted alone, below the rows already there, and the
    // viewport on screen is then what a full drawing of it shows.
    void appendingInSightPaintsOnlyTheNewRows() {
        Shown shown(3);
        QVERIFY(QTest::qWaitForWindowExposed(&shown.view));
        for (int round = 0; round < 3; ++round) {
            QVERIFY(shown.settle());
            const int first = shown.model.rowCount();
            appendRows(shown.model, 2);
            QTRY_VERIFY_WITH_TIMEOUT(shown.counter.paints > 0, 10000);
            Shown::waitForLatePaints();  // nothing above the new rows is painted
            const QRect newRow = shown.view.visualRect(shown.model.index(first, 0));
            QCOMPARE(shown.counter.painted.boundingRect().top(), newRow.top());
            QVERIFY(!shown.counter.painted.intersects(
                shown.view.visualRect(shown.model.index(first - 1, 0))));
            QTRY_VERIFY2_WITH_TIMEOUT(shown.onScreenIsAFullDrawing(*shown.view.viewport()),
                                      qPrintable(QStringLiteral("round %1").arg(round)), 10000);
        }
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
        QVERIFY(shown.settle());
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
        QTRY_VERIFY_WITH_TIMEOUT(shown.counter.paints > 0, 10000);
    }

    // The header and the horizontal scroll bar still repaint when what they show changes.
    void widerColumnRepaintsHeaderAndScrollBar() {
        Shown shown(30);
        QVERIFY(QTest::qWaitForWindowExposed(&shown.view));
        QVERIFY(shown.settle());
        QScrollBar* across = shown.view.horizontalScrollBar();
        const int maximum = across->maximum();
        shown.view.header()->resizeSection(0, 700);
        QTRY_VERIFY_WITH_TIMEOUT(across->maximum() > maximum, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(shown.headerCounter.paints > 0, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(shown.acrossCounter.paints > 0, 10000);
        // Narrower than the view: the bar goes, and comes back when wider again.
        shown.view.header()->resizeSection(0, 50);
        QTRY_VERIFY_WITH_TIMEOUT(!across->isVisible(), 10000);
        shown.clearCounts();
        shown.view.header()->resizeSection(0, 600);
        QTRY_VERIFY_WITH_TIMEOUT(across->isVisible(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(shown.acrossCounter.paints > 0, 10000);
    }

    // The vertical bar repaints only where its slider was and is when rows are appended:
    // what is on screen afterwards is the bar as a full drawing of it shows it.
    void appendedRowsLeaveTheScrollBarAsAFullDrawing() {
        Shown shown(30);
        QVERIFY(QTest::qWaitForWindowExposed(&shown.view));
        QScrollBar* bar = shown.view.verticalScrollBar();
        for (int value : {0, 5}) {
            bar->setValue(value);
            QVERIFY(shown.settle());
            for (int round = 0; round < 3; ++round) {
                const int maximum = bar->maximum();
                appendRows(shown.model, 7);
                QTRY_VERIFY_WITH_TIMEOUT(bar->maximum() > maximum, 10000);
                QTRY_VERIFY2_WITH_TIMEOUT(
                    shown.onScreenIsAFullDrawing(*bar),
                    qPrintable(QStringLiteral("value %1, round %2").arg(value).arg(round)), 10000);
            }
        }
    }

    // Marked opaque, the scroll bars must cover their whole area: nothing is painted
    // behind them.
    void scrollBarsCoverTheirArea() {
        Shown shown(30);
        QVERIFY(QTest::qWaitForWindowExposed(&shown.view));
        for (QScrollBar* bar : {shown.view.horizontalScrollBar(), shown.view.verticalScrollBar()}) {
            QVERIFY(bar->isVisible());
            QVERIFY(bar->testAttribute(Qt::WA_OpaquePaintEvent));
            QVERIFY(drawsEveryPixelOpaque(*bar));
        }
    }
};

QTEST_MAIN(ResultsTreeViewTest)

#include "results_tree_view_test.moc"
