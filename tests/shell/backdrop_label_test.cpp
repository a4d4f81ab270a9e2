// A label holding its backdrop shows on screen what the window would show with a plain
// see-through label, through text changes, a changed background, a resized window and being
// hidden and shown again, while its own changes repaint it alone.

#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QtTest>

#include "shell/widgets/backdrop_label.h"

using namespace tarnelo;

namespace {

// A window whose background is laid out for its width and a colour that can change, as a
// skinned window's picture is.
class Host : public QWidget {
public:
    QColor colour{Qt::darkBlue};
    int paints = 0;

protected:
    void paintEvent(QPaintEvent* event) override {
        ++paints;
        if (background_.size() != size() || laidOutIn_ != colour) {
            background_ = QImage(size(), QImage::Format_RGB32);
            for (int y = 0; y < height(); ++y) {
                for (int x = 0; x < width(); ++x) {
                    background_.setPixel(
                        x, y, qRgb(colour.red(), (255 * x) / width(), (y * 7 + x) % 256));
                }
            }
            laidOutIn_ = colour;
        }
        QPainter painter(this);
        painter.drawImage(event->rect(), background_, event->rect());
    }

private:
    QImage background_;
    QColor laidOutIn_;
};

struct Shown {
    Host host;
    QWidget* page = new QWidget(&host);
    BackdropLabel* label =
        new BackdropLabel(QStringLiteral("正在查询 1/41：YT7500000000000"), page);

    Shown() {
        host.resize(400, 200);
        page->setGeometry(10, 10, 380, 180);
        label->setGeometry(30, 100, 300, 27);
        host.show();
    }

    // Whether the screen shows the window as a drawing of the same window with a plain
    // see-through label does. Waited for: a change shows once the window has repainted.
    bool screenShowsTheWindow() {
        const QImage onScreen = host.screen()
                                    ->grabWindow(host.winId(), 0, 0, host.width(), host.height())
                                    .toImage()
                                    .convertToFormat(QImage::Format_RGB32);
        Host plain;
        plain.colour = host.colour;
        plain.resize(host.size());
        auto* plainPage = new QWidget(&plain);
        plainPage->setGeometry(page->geometry());
        plainPage->setVisible(page->isVisibleTo(&host));
        auto* plainLabel = new QLabel(label->text(), plainPage);
        plainLabel->setGeometry(label->geometry());
        const QImage drawn = plain.grab().toImage().convertToFormat(QImage::Format_RGB32);
        return onScreen == drawn;
    }
};

}  // namespace

class BackdropLabelTest : public QObject {
    Q_OBJECT

private slots:
    void showsTheWindowBehindIt() {
        Shown shown;
        QVERIFY(QTest::qWaitForWindowExposed(&shown.host));
        shown.label->holdBackdrop();
        QTRY_VERIFY(shown.label->paintsBackdrop());
        QVERIFY(shown.label->testAttribute(Qt::WA_OpaquePaintEvent));
        QTRY_VERIFY_WITH_TIMEOUT(shown.screenShowsTheWindow(), 10000);

        // A new text repaints the label alone: once it shows, the window has not painted.
        const int paintsBefore = shown.host.paints;
        shown.label->setText(QStringLiteral("正在查询 2/41：JD0001"));
        QTRY_VERIFY_WITH_TIMEOUT(shown.screenShowsTheWindow(), 10000);
        QCOMPARE(shown.host.paints, paintsBefore);

        // The window's background changes: the label takes it again.
        shown.host.colour = Qt::darkRed;
        shown.host.update();
        shown.label->retakeBackdrop();
        QTRY_VERIFY(shown.label->paintsBackdrop());
        shown.label->setText(QStringLiteral("正在查询 3/41"));
        QTRY_VERIFY_WITH_TIMEOUT(shown.screenShowsTheWindow(), 10000);

        // Resized, the window lays its background out again.
        shown.host.resize(520, 260);
        QTRY_VERIFY(shown.label->paintsBackdrop());
        shown.label->setText(QStringLiteral("正在查询 4/41"));
        QTRY_VERIFY_WITH_TIMEOUT(shown.screenShowsTheWindow(), 10000);

        // Hidden with its page, it takes the picture again once shown.
        shown.page->hide();
        QVERIFY(!shown.label->paintsBackdrop());
        shown.host.colour = Qt::darkGreen;
        shown.host.update();
        shown.page->show();
        QTRY_VERIFY(shown.label->paintsBackdrop());
        shown.label->setText(QStringLiteral("正在查询 5/41"));
        QTRY_VERIFY_WITH_TIMEOUT(shown.screenShowsTheWindow(), 10000);

        // Released, it is a see-through label again.
        shown.label->releaseBackdrop();
        QVERIFY(!shown.label->paintsBackdrop());
        QVERIFY(!shown.label->testAttribute(Qt::WA_OpaquePaintEvent));
        shown.host.colour = Qt::black;
        shown.host.update();
        shown.label->retakeBackdrop();  // not held: nothing happens
        QCoreApplication::processEvents();
        QVERIFY(!shown.label->paintsBackdrop());
        QTRY_VERIFY_WITH_TIMEOUT(shown.screenShowsTheWindow(), 10000);
    }

    // A widget stacked over the label (the export's progress bar lies over the status
    // line) is in the picture: once it goes, the picture is taken again without it.
    void widgetOverTheLabelGoes() {
        Shown shown;
        auto* above = new QLabel(QStringLiteral("导出 35%"), &shown.host);
        above->setAutoFillBackground(true);
        above->setGeometry(20, 105, 200, 30);
        above->show();
        QVERIFY(QTest::qWaitForWindowExposed(&shown.host));
        shown.label->holdBackdrop();
        QTRY_VERIFY(shown.label->paintsBackdrop());
        above->hide();
        QTRY_VERIFY(shown.label->paintsBackdrop());
        shown.label->setText(QStringLiteral("正在查询 9/41"));
        QTRY_VERIFY_WITH_TIMEOUT(shown.screenShowsTheWindow(), 10000);

        // Resized while hidden, it hears of it only while the window draws the picture
        // (Qt sends a hidden widget's resize then): the picture is taken once more, with
        // the label see-through again, not over a label already marked opaque.
        above->resize(220, 30);
        shown.label->retakeBackdrop();
        QTRY_VERIFY(shown.label->paintsBackdrop());
        shown.label->setText(QStringLiteral("正在查询 10/41"));
        QTRY_VERIFY_WITH_TIMEOUT(shown.screenShowsTheWindow(), 10000);
    }
};

QTEST_MAIN(BackdropLabelTest)
#include "backdrop_label_test.moc"
