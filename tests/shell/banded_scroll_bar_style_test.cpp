// Vertical scroll bars drawn in bands look exactly as the application's style draws them
// whole.

#include <QApplication>
#include <QImage>
#include <QScrollBar>
#include <QtTest>

#include "shell/skin/app_style.h"
#include "shell/widgets/banded_scroll_bar_style.h"

using namespace tarnelo;

namespace {

// A grab of what the widget paints, converted to one pixel format so that two bars compare pixel
// for pixel.
QImage drawn(QScrollBar& bar) {
    return bar.grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

}  // namespace

class BandedScrollBarStyleTest : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the tests, so both bars draw with the application's style; only the banded
    // one is also set up by drawInBands.
    void initTestCase() { applyAppStyle(*qApp); }

    void samePixelsAsTheWholeDrawing_data() {
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<int>("value");
        QTest::newRow("tall, at the top") << 535 << 100 << 0;
        QTest::newRow("tall, in the middle") << 535 << 100 << 47;
        QTest::newRow("tall, at the bottom") << 535 << 100 << 100;
        // A range of 3 with a page step of 20 makes the slider long enough to cross bands.
        QTest::newRow("long slider across bands") << 535 << 3 << 1;
        QTest::newRow("not a whole number of bands") << 229 << 40 << 13;
        QTest::newRow("short: one band") << 60 << 10 << 5;
    }
    void samePixelsAsTheWholeDrawing() {
        QFETCH(int, height);
        QFETCH(int, maximum);
        QFETCH(int, value);
        QScrollBar whole(Qt::Vertical);
        QScrollBar banded(Qt::Vertical);
        drawInBands(&banded);
        // Both bars get the same size, range, page step and value, so only the way they are drawn
        // differs.
        for (QScrollBar* bar : {&whole, &banded}) {
            bar->resize(14, height);
            bar->setRange(0, maximum);
            bar->setPageStep(20);
            bar->setValue(value);
        }
        QCOMPARE(drawn(banded), drawn(whole));
    }
};

QTEST_MAIN(BandedScrollBarStyleTest)

#include "banded_scroll_bar_style_test.moc"
