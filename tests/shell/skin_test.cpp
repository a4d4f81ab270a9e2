// The skin on a window built from the main window's layout: the background rules, the four
// appearance settings, the background showing through behind the controls, the caption
// band that drags the window and the skin's title buttons.

#include <QAbstractButton>
#include <QBuffer>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeView>
#include <QWidget>
#include <QtTest>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "shell/settings/appearance_settings.h"
#include "shell/skin/artwork.h"
#include "shell/skin/skin_engine.h"
#include "shell/skin/skin_painting.h"
#include "shell/window/main_window_skin.h"
#include "shell/window/main_window_ui.h"

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

using namespace tarnelo;

namespace {

const QColor kDefaultAccent(34, 202, 221);
const QColor kStartupAccent(81, 174, 81);

// Answers the dialogs as the test says; an empty answer is a cancel.
class ScriptedDialogs : public AppearanceDialogs {
public:
    std::optional<QColor> chooseColour(QWidget*, const QColor& current) override {
        offeredColours << current;
        return colour;
    }
    QString choosePictureFile(QWidget*) override {
        ++fileAsks;
        return file;
    }
    std::optional<QColor> colour;
    QString file;
    QList<QColor> offeredColours;
    int fileAsks = 0;
};

QByteArray pngBytes(const QSize& size, const QColor& colour) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The skin's visible state, to compare before and after.
struct SkinState {
    bool picture;
    QSize pictureSize;
    QColor background;
    QColor accent;
    bool operator==(const SkinState&) const = default;
};

SkinState stateOf(const SkinEngine& skin) {
    return {skin.hasBackgroundPicture(), skin.backgroundPicture().size(), skin.backgroundColour(),
            skin.accentColour()};
}

char* toString(const SkinState& state) {
    return QTest::toString(QStringLiteral("picture %1 %2x%3, background %4, accent %5")
                               .arg(state.picture)
                               .arg(state.pictureSize.width())
                               .arg(state.pictureSize.height())
                               .arg(state.background.name(), state.accent.name()));
}

int distance(const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
           std::abs(a.blue() - b.blue());
}

// The main window's controls on a plain widget, skinned as at start-up, with the settings.
struct Fixture {
    Fixture() {
        ui.setupUi(&window);
        applyMainWindowSkin(window, ui, skin);
        settings =
            std::make_unique<AppearanceSettings>(window, ui.appearanceControls(), skin, dialogs);
    }
    QColor pixel(QWidget* widget, QPoint point) {
        const QImage image = window.grab().toImage();
        return image.pixelColor(widget->mapTo(&window, point));
    }

    QWidget window;
    MainWindowUi ui;
    SkinEngine skin;
    std::shared_ptr<ScriptedDialogs> dialogs = std::make_shared<ScriptedDialogs>();
    std::unique_ptr<AppearanceSettings> settings;
};

}  // namespace

class SkinTest : public QObject {
    Q_OBJECT

private slots:
    // A group box's or the tab control's frame asked to paint part of itself draws there
    // what a full painting shows, also when it draws nothing because the area is well
    // inside its line.
    void framesPaintPartsAsAWhole() {
        QGroupBox box(QStringLiteral("快捷筛选设置"));
        box.resize(300, 200);
        QTabWidget tabs;
        tabs.resize(300, 200);
        const QList<QRect> parts = {
            {100, 100, 40, 14}, {6, 6, 50, 30},    {50, 2, 40, 10},   {0, 0, 8, 8},
            {5, 0, 60, 20},     {280, 50, 18, 10}, {50, 188, 40, 12}, {294, 194, 6, 6},
        };
        const auto painted = [](const std::function<void(QPainter&, const QRect&)>& paint,
                                const QRect& exposed) {
            QImage image(300, 200, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            paint(painter, exposed);
            painter.end();
            return image.copy(exposed);
        };
        const auto frame = [&](QPainter& painter, const QRect& exposed) {
            paintGroupFrame(painter, box, kDefaultAccent, exposed);
        };
        const auto tabFrame = [&](QPainter& painter, const QRect& exposed) {
            paintTabFrame(painter, tabs, kDefaultAccent, exposed);
        };
        const std::function<bool(const QRect&)> frameReached = [&](const QRect& exposed) {
            return groupFrameReached(box, exposed);
        };
        const std::function<bool(const QRect&)> tabFrameReachedBy = [&](const QRect& exposed) {
            return tabFrameReached(tabs, exposed);
        };
        const std::vector<std::pair<std::function<void(QPainter&, const QRect&)>,
                                    std::function<bool(const QRect&)>>>
            kinds = {{frame, frameReached}, {tabFrame, tabFrameReachedBy}};
        for (const QRect& part : parts) {
            for (const auto& [paint, reached] : kinds) {
                const QString where = QStringLiteral("%1,%2 %3x%4")
                                          .arg(part.x())
                                          .arg(part.y())
                                          .arg(part.width())
                                          .arg(part.height());
                const QImage whole = painted(paint, QRect(0, 0, 300, 200)).copy(part);
                QVERIFY2(painted(paint, part) == whole, qPrintable(where));
                // A part said to be out of the frame's reach shows nothing of it.
                if (!reached(part)) {
                    QImage empty(whole.size(), whole.format());
                    empty.fill(Qt::transparent);
                    QVERIFY2(whole == empty, qPrintable(where));
                }
            }
        }
    }

    // Colours come as 0x00BBGGRR: red in the low byte.
    void coloursAreBgr() {
        QCOMPARE(colourFromBgr(0xDDCA22), kDefaultAccent);
        QCOMPARE(colourFromBgr(0x51AE51), kStartupAccent);
        QCOMPARE(colourFromBgr(0x0000FF), QColor(255, 0, 0));
    }

    // The background rules, one change on a skin that shows a 4 × 3 picture of colour A
    // with accent B.
    void backgroundChange_data() {
        QTest::addColumn<QByteArray>("pictureBytes");
        QTest::addColumn<QColor>("colour");  // invalid: not given
        QTest::addColumn<QColor>("accent");  // invalid: not given
        QTest::addColumn<bool>("applied");
        QTest::addColumn<bool>("picture");
        QTest::addColumn<QSize>("pictureSize");
        QTest::addColumn<QColor>("background");
        QTest::addColumn<QColor>("expectedAccent");

        const QColor a(10, 20, 30);
        const QColor b(1, 2, 3);
        const QColor red(255, 0, 0);
        const QByteArray green = pngBytes({8, 8}, QColor(0, 200, 0));
        QTest::newRow("nothing: only the accent falls back")
            << QByteArray() << QColor() << QColor() << true << true << QSize(4, 3) << a
            << kDefaultAccent;
        QTest::newRow("nothing but an accent")
            << QByteArray() << QColor() << red << true << true << QSize(4, 3) << a << red;
        QTest::newRow("colour only removes the picture")
            << QByteArray() << red << QColor() << true << false << QSize(0, 0) << red
            << kDefaultAccent;
        QTest::newRow("picture takes its own colour")
            << green << QColor() << QColor() << true << true << QSize(8, 8) << QColor(0, 200, 0)
            << kDefaultAccent;
        QTest::newRow("picture with a colour and an accent")
            << green << red << b << true << true << QSize(8, 8) << red << b;
        QTest::newRow("bytes that are no picture change nothing")
            << QByteArray("GIF89a but not really") << red << QColor() << false << true
            << QSize(4, 3) << a << b;
    }
    void backgroundChange() {
        QFETCH(QByteArray, pictureBytes);
        QFETCH(QColor, colour);
        QFETCH(QColor, accent);
        QFETCH(bool, applied);
        QFETCH(bool, picture);
        QFETCH(QSize, pictureSize);
        QFETCH(QColor, background);
        QFETCH(QColor, expectedAccent);

        SkinEngine skin;
        SkinBackgroundChange start;
        start.pictureBytes = pngBytes({4, 3}, QColor(10, 20, 30));
        start.accent = QColor(1, 2, 3);
        QVERIFY(skin.setSkinBackground(start));

        SkinBackgroundChange change;
        change.pictureBytes = pictureBytes;
        if (colour.isValid()) {
            change.colour = colour;
        }
        if (accent.isValid()) {
            change.accent = accent;
        }
        QCOMPARE(skin.setSkinBackground(change), applied);
        QCOMPARE(stateOf(skin), (SkinState{picture, pictureSize, background, expectedAccent}));
    }

    // Start-up: frameless, the built-in picture with its own colour and the start-up accent,
    // the controls' backdrop fully transparent.
    void startUpLook() {
        Fixture f;
        QVERIFY(f.window.windowFlags().testFlag(Qt::FramelessWindowHint));
        QVERIFY(f.skin.hasBackgroundPicture());
        QCOMPARE(f.skin.backgroundPicture().size(), QSize(425, 315));
        QCOMPARE(f.skin.accentColour(), kStartupAccent);
        QCOMPARE(f.skin.backgroundColour(),
                 averageColour(backgroundPicture().toImage(), kBackgroundColourSamples));
        QCOMPARE(f.ui.waybillBox->palette().color(QPalette::Base).alpha(), 0);
        QCOMPARE(f.ui.fullList->palette().color(QPalette::Base).alpha(), 0);
    }

    // A background colour replaces the picture and the accent falls back; restoring brings
    // the built-in picture back, still with the fallback accent, not the start-up one.
    void colourThenRestore() {
        Fixture f;
        const SkinState startUp = stateOf(f.skin);
        f.dialogs->colour = QColor(200, 30, 90);
        f.ui.backgroundColourPicker->click();
        QCOMPARE(f.dialogs->offeredColours, QList<QColor>{QColor(81, 174, 81)});
        QCOMPARE(stateOf(f.skin),
                 (SkinState{false, QSize(0, 0), QColor(200, 30, 90), kDefaultAccent}));
        QVERIFY(f.ui.backgroundColourPicker->styleSheet().contains(QStringLiteral("#c81e5a")));

        f.ui.restoreBackgroundButton->click();
        QCOMPARE(stateOf(f.skin),
                 (SkinState{true, QSize(425, 315), startUp.background, kDefaultAccent}));
    }

    // Text stays readable: white over a dark background, dark again over a light one; a
    // text colour chosen for the waybill box stays; ticks and arrows stay visible.
    void textFollowsTheBackground() {
        Fixture f;
        const QColor ordinary = f.ui.statusLabel->palette().color(QPalette::WindowText);
        QVERIFY(qGray(ordinary.rgb()) < 128);
        f.dialogs->colour = QColor(20, 30, 60);
        f.ui.backgroundColourPicker->click();
        QCOMPARE(f.ui.statusLabel->palette().color(QPalette::WindowText), QColor(Qt::white));
        QCOMPARE(f.ui.fullList->palette().color(QPalette::Text), QColor(Qt::white));
        // The quick filters sit in a group box with a style sheet of its own.
        QCOMPARE(f.ui.quickFilters[kShowAll]->palette().color(QPalette::WindowText),
                 QColor(Qt::white));
        // Ticks and radio dots stay dark on their white boxes, or ticked boxes look empty.
        QVERIFY(qGray(f.ui.autoQueryBox->palette().color(QPalette::Text).rgb()) < 128);
        QVERIFY(qGray(f.ui.quickFilters[kShowAll]->palette().color(QPalette::Text).rgb()) < 128);
        // So do a spin box's arrows on its light button face.
        for (QSpinBox* box : {f.ui.jobsBox, f.ui.skipMinutesBox}) {
            QVERIFY(qGray(box->palette().color(QPalette::WindowText).rgb()) < 128);
            QVERIFY(qGray(box->palette().color(QPalette::ButtonText).rgb()) < 128);
        }

        f.dialogs->colour = QColor(255, 0, 0);
        f.ui.waybillColourPicker->click();
        f.ui.restoreBackgroundButton->click();
        QCOMPARE(f.ui.statusLabel->palette().color(QPalette::WindowText), ordinary);
        QCOMPARE(f.ui.quickFilters[kShowAll]->palette().color(QPalette::WindowText), ordinary);
        QCOMPARE(f.ui.waybillBox->palette().color(QPalette::Text), QColor(255, 0, 0));
    }

    // Cancelling either dialog changes nothing.
    void cancelledDialogsChangeNothing() {
        Fixture f;
        const SkinState startUp = stateOf(f.skin);
        f.ui.backgroundColourPicker->click();
        f.ui.customBackgroundButton->click();
        f.ui.waybillColourPicker->click();
        QCOMPARE(f.dialogs->fileAsks, 1);
        QCOMPARE(f.dialogs->offeredColours.size(), 2);
        QCOMPARE(stateOf(f.skin), startUp);
        QCOMPARE(f.ui.waybillBox->palette().color(QPalette::Text),
                 QPlainTextEdit().palette().color(QPalette::Text));
    }

    // A chosen picture file replaces the background with its own colour; a file that is no
    // picture leaves the look as it was.
    void customPicture() {
        Fixture f;
        const SkinState startUp = stateOf(f.skin);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString notPicture = dir.filePath(QStringLiteral("背景.jpg"));
        QFile text(notPicture);
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("快递单号\r\n");
        text.close();
        f.dialogs->file = notPicture;
        f.ui.customBackgroundButton->click();
        QCOMPARE(stateOf(f.skin), startUp);

        const QString picture = dir.filePath(QStringLiteral("自己的图.png"));
        QFile png(picture);
        QVERIFY(png.open(QIODevice::WriteOnly));
        png.write(pngBytes({30, 20}, QColor(90, 60, 30)));
        png.close();
        f.dialogs->file = picture;
        f.ui.customBackgroundButton->click();
        QCOMPARE(stateOf(f.skin),
                 (SkinState{true, QSize(30, 20), QColor(90, 60, 30), kDefaultAccent}));
        QCOMPARE(f.skin.pictureMode(), kPictureModeCover);
    }

    // A picture file that is not a regular file, or larger than 50 MB, is refused at once
    // with its name and changes nothing: a FIFO would otherwise hold the window (and the
    // start-up that restores it) in open() until something writes to it.
    void oddPictureFilesAreRefused() {
#ifdef Q_OS_UNIX
        Fixture f;
        const SkinState startUp = stateOf(f.skin);
        QTemporaryDir dir;
        const QString fifo = dir.filePath(QStringLiteral("背景.png"));
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
        const QString huge = dir.filePath(QStringLiteral("巨大.png"));
        QFile big(huge);
        QVERIFY(big.open(QIODevice::WriteOnly));
        big.write(pngBytes({30, 20}, QColor(90, 60, 30)));
        QVERIFY(big.resize(50 * 1024 * 1024 + 1));  // sparse: no disk space taken
        big.close();
        const QString folder = dir.filePath(QStringLiteral("文件夹.png"));
        QVERIFY(QDir().mkdir(folder));

        QSignalSpy refused(f.settings.get(), &AppearanceSettings::pictureRefused);
        for (const QString& file : {fifo, huge, folder}) {
            f.dialogs->file = file;
            f.ui.customBackgroundButton->click();
            QCOMPARE(stateOf(f.skin), startUp);
            QVERIFY(!f.settings->applyBackgroundPicture(file));  // as at start-up
        }
        QCOMPARE(refused.size(), 3);
        QCOMPARE(refused.at(0).at(0).toString(), QStringLiteral("背景.png"));
        QCOMPARE(refused.at(1).at(0).toString(), QStringLiteral("巨大.png"));
#else
        QSKIP("makes a FIFO");
#endif
    }

    // 颜色选择器1 colours the waybill box's text, and only that.
    void waybillTextColour() {
        Fixture f;
        const SkinState startUp = stateOf(f.skin);
        f.dialogs->colour = QColor(0, 0, 255);
        f.ui.waybillColourPicker->click();
        QCOMPARE(f.dialogs->offeredColours, QList<QColor>{QColor(Qt::black)});
        QCOMPARE(f.ui.waybillBox->palette().color(QPalette::Text), QColor(0, 0, 255));
        QCOMPARE(f.ui.waybillBox->property("skinTextColour").value<QColor>(), QColor(0, 0, 255));
        QCOMPARE(f.ui.waybillBox->palette().color(QPalette::Base).alpha(), 0);
        QCOMPARE(stateOf(f.skin), startUp);
    }

    // The background shows between the controls, inside frames and through the empty
    // results list; the title strip carries the accent colour.
    void backgroundShowsThrough() {
        Fixture f;
        const QColor plain(200, 30, 90);
        f.dialogs->colour = plain;
        f.ui.backgroundColourPicker->click();
        QWidget* queryPage = f.ui.pages->widget(0);
        QCOMPARE(f.pixel(queryPage, QPoint(223, 300)), plain);                  // between controls
        QCOMPARE(f.pixel(f.ui.queryFrame, QPoint(100, 38)), plain);             // inside 分组框7
        QCOMPARE(f.pixel(f.ui.fullList->viewport(), QPoint(400, 300)), plain);  // empty list
        QCOMPARE(f.pixel(f.ui.waybillBox->viewport(), QPoint(150, 400)), plain);
        QCOMPARE(f.pixel(&f.window, QPoint(2, 500)), plain);  // outside 分组框1
        const QColor strip = f.pixel(&f.window, QPoint(700, 12));
        QVERIFY2(distance(strip, kDefaultAccent) < distance(strip, plain),
                 qPrintable(strip.name()));
    }

    // A press in the 110-pixel caption band, on the window or on a frame, drags the window;
    // presses below it or on a control do not.
    void captionBandDrags() {
        Fixture f;
        f.window.move(100, 100);
        f.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        const QPoint start = f.window.pos();

        QTest::mousePress(&f.window, Qt::LeftButton, {}, QPoint(300, 60));  // on 分组框1
        QTest::mouseMove(&f.window, QPoint(340, 90));
        QTest::mouseRelease(&f.window, Qt::LeftButton, {}, QPoint(340, 90));
        QCOMPARE(f.window.pos(), start + QPoint(40, 30));

        const QPoint moved = f.window.pos();
        QTest::mousePress(&f.window, Qt::LeftButton, {}, QPoint(300, 12));  // title strip
        QTest::mouseMove(&f.window, QPoint(290, 22));
        QTest::mouseRelease(&f.window, Qt::LeftButton, {}, QPoint(290, 22));
        QCOMPARE(f.window.pos(), moved + QPoint(-10, 10));

        const QPoint below = f.window.pos();
        QTest::mousePress(&f.window, Qt::LeftButton, {}, QPoint(5, 300));
        QTest::mouseMove(&f.window, QPoint(45, 330));
        QTest::mouseRelease(&f.window, Qt::LeftButton, {}, QPoint(45, 330));
        QCOMPARE(f.window.pos(), below);

        QPushButton* settingsButton = f.ui.settingsPageButton;
        QVERIFY(settingsButton->mapTo(&f.window, QPoint(36, 36)).y() < kMainWindowCaptionHeight);
        QSignalSpy clicked(settingsButton, &QAbstractButton::clicked);
        QTest::mouseClick(settingsButton, Qt::LeftButton, {}, QPoint(36, 36));
        QCOMPARE(clicked.count(), 1);
        QCOMPARE(f.window.pos(), below);
    }

    // The skin's title buttons sit at the top right and minimise, maximise and close.
    void titleButtons() {
        Fixture f;
        f.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        auto* minimise = f.window.findChild<QAbstractButton*>(QStringLiteral("skinMinimiseButton"));
        auto* maximise = f.window.findChild<QAbstractButton*>(QStringLiteral("skinMaximiseButton"));
        auto* close = f.window.findChild<QAbstractButton*>(QStringLiteral("skinCloseButton"));
        QVERIFY(minimise && maximise && close);
        QCOMPARE(close->geometry().right(), f.window.width() - 2);
        QCOMPARE(close->y(), 0);
        QVERIFY(minimise->x() < maximise->x() && maximise->x() < close->x());

        maximise->click();
        QTRY_VERIFY(f.window.isMaximized());
        QCOMPARE(close->geometry().right(), f.window.width() - 2);
        maximise->click();
        QTRY_VERIFY(!f.window.isMaximized());
        minimise->click();
        QTRY_VERIFY(f.window.isMinimized());
        f.window.showNormal();
        close->click();  // an ordinary close request, which this plain window accepts
        QVERIFY(!f.window.isVisible());
    }
};

QTEST_MAIN(SkinTest)
#include "skin_test.moc"
