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

// Counts the paint events of a widget.
class PaintCounter : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++paints;
            painted += static_cast<QPaintEvent*>(event)->region();
        }
        return QObject::eventFilter(watched, event);
    }
    int paints = 0;
    QRegion painted;
};

void appendRows(QStandardItemModel& model, int count) {
    for (int i = 0; i < count; ++i) {
        model.appendRow(new QStandardItem(QStringLiteral("YT%1").arg(model.rowCount())));
    }
}

// A shown view of about ten rows over a model of `rows` rows, its one column wider than
// the view (so both scroll bars show), every pending paint done.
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
    // Paints of the viewport once the view has laid out and repainted what it wanted.
    int paintsAfterSettling() {
        for (PaintCounter* each : {&counter, &headerCounter, &acrossCounter, &downCounter}) {
            each->paints = 0;
            each->painted = {};
        }
        QTest::qWait(50);
        return counter.paints;
    }
    QStandardItemModel model;
    ResultsTreeView view;
    PaintCounter counter;
    PaintCounter headerCounter;
    PaintCounter acrossCounter;
    PaintCounter downCounter;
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
        shown.paintsAfterSettling();
        const int maximum = shown.view.verticalScrollBar()->maximum();
        QVERIFY(shown.view.horizontalScrollBar()->isVisible());
        appendRows(shown.model, 5);
        QCOMPARE(shown.paintsAfterSettling(), 0);
        QVERIFY(shown.view.verticalScrollBar()->maximum() > maximum);
        // Only the vertical scroll bar shows a change: its handle shrinks.
        QCOMPARE(shown.headerCounter.paints, 0);
        QCOMPARE(shown.acrossCounter.paints, 0);
        QVERIFY(shown.downCounter.paints > 0);
        QVERIFY(shown.view.viewport()->updatesEnabled());
        QVERIFY(shown.view.header()->viewport()->updatesEnabled());
        QVERIFY(shown.view.horizontalScrollBar()->updatesEnabled());
        QVERIFY(shown.view.verticalScrollBar()->updatesEnabled());
        // Scrolled to the end, the new rows are there.
        shown.view.scrollToBottom();
        QVERIFY(shown.paintsAfterSettling() > 0);
        const QModelIndex last = shown.model.index(shown.model.rowCount() - 1, 0);
        QVERIFY(shown.view.viewport()->rect().intersects(shown.view.visualRect(last)));
    }

    // Rows appended in sight are painted alone, below the rows already there, and the
    // viewport on screen is then what a full drawing of it shows.
    void appendingInSightPaintsOnlyTheNewRows() {
        Shown shown(3);
        QVERIFY(QTest::qWaitForWindowExposed(&shown.view));
        for (int round = 0; round < 3; ++round) {
            shown.paintsAfterSettling();
            const int first = shown.model.rowCount();
            appendRows(shown.model, 2);
            QVERIFY(shown.paintsAfterSettling() > 0);
            const QRect newRow = shown.view.visualRect(shown.model.index(first, 0));
            QCOMPARE(shown.counter.painted.boundingRect().top(), newRow.top());
            QVERIFY(!shown.counter.painted.intersects(
                shown.view.visualRect(shown.model.index(first - 1, 0))));
            QWidget* area = shown.view.viewport();
            const QPoint at = area->mapTo(&shown.view, QPoint(0, 0));
            const QImage onScreen =
                shown.view.screen()
                    ->grabWindow(shown.view.winId(), at.x(), at.y(), area->width(), area->height())
                    .toImage()
                    .convertToFormat(QImage::Format_RGB32);
            const QImage drawn = area->grab().toImage().convertToFormat(QImage::Format_RGB32);
            QVERIFY2(onScreen == drawn, qPrintable(QStringLiteral("round %1").arg(round)));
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

    // The header and the horizontal scroll bar still repaint when what they show changes.
    void widerColumnRepaintsHeaderAndScrollBar() {
        Shown shown(30);
        QVERIFY(QTest::qWaitForWindowExposed(&shown.view));
        shown.paintsAfterSettling();
        const int maximum = shown.view.horizontalScrollBar()->maximum();
        shown.view.header()->resizeSection(0, 700);
        shown.paintsAfterSettling();
        QVERIFY(shown.view.horizontalScrollBar()->maximum() > maximum);
        QVERIFY(shown.headerCounter.paints > 0);
        QVERIFY(shown.acrossCounter.paints > 0);
        // Narrower than the view: the bar goes, and comes back when wider again.
        shown.view.header()->resizeSection(0, 50);
        shown.paintsAfterSettling();
        QVERIFY(!shown.view.horizontalScrollBar()->isVisible());
        shown.view.header()->resizeSection(0, 600);
        shown.paintsAfterSettling();
        QVERIFY(shown.view.horizontalScrollBar()->isVisible());
        QVERIFY(shown.acrossCounter.paints > 0);
    }

    // The vertical bar repaints only where its slider was and is when rows are appended:
    // what is on screen afterwards is the bar as a full drawing of it shows it.
    void appendedRowsLeaveTheScrollBarAsAFullDrawing() {
        Shown shown(30);
        QVERIFY(QTest::qWaitForWindowExposed(&shown.view));
        QScrollBar* bar = shown.view.verticalScrollBar();
        for (int value : {0, 5}) {
            bar->setValue(value);
            shown.paintsAfterSettling();
            for (int round = 0; round < 3; ++round) {
                appendRows(shown.model, 7);
                shown.paintsAfterSettling();
                const QPoint at = bar->mapTo(&shown.view, QPoint(0, 0));
                const QImage onScreen = shown.view.screen()
                                            ->grabWindow(shown.view.winId(), at.x(), at.y(),
                                                         bar->width(), bar->height())
                                            .toImage()
                                            .convertToFormat(QImage::Format_RGB32);
                const QImage drawn = bar->grab().toImage().convertToFormat(QImage::Format_RGB32);
                QCOMPARE(onScreen.size(), drawn.size());
                QVERIFY2(onScreen == drawn,
                         qPrintable(QStringLiteral("value %1, round %2").arg(value).arg(round)));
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
