// The built-in pictures compiled into the program: each one is there in its format and
// size, the tray icons are the small 32-bit icon files the tray code expects and differ
// visibly, the progress animation loops through four frames, and the page-button
// captions have a plain, dark enough band to sit on.

#include <QFile>
#include <QImageReader>
#include <QMovie>
#include <QtEndian>
#include <QtTest>
#include <cmath>

#include "shell/skin/artwork.h"

using namespace tarnelo;

namespace {

// A ":/" path reads from the compiled-in resources. If the file cannot be opened, an empty array
// comes back instead of an error.
QByteArray readResource(const char* path) {
    QFile file(QString::fromLatin1(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Converting to ARGB32 gives every picture the same pixel layout, with alpha, before pixels are
// compared.
QImage readImage(const char* path) {
    return QImage(QString::fromLatin1(path)).convertToFormat(QImage::Format_ARGB32);
}

// No bounds check is done. The caller checks the total size first, so every offset it reads lies
// inside the bytes.
quint16 le16(const QByteArray& bytes, int offset) {
    return qFromLittleEndian<quint16>(bytes.constData() + offset);
}

quint32 le32(const QByteArray& bytes, int offset) {
    return qFromLittleEndian<quint32>(bytes.constData() + offset);
}

// Relative luminance of an sRGB colour, as used for text contrast.
double luminance(QColor colour) {
    // Linearises one channel in the range 0 to 1: values up to 0.03928 are divided by 12.92,
    // larger ones follow the power curve. White gives a luminance of 1 and black gives 0.
    auto channel = [](double c) {
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) +
           0.0722 * channel(colour.blueF());
}

}  // namespace

class ArtworkTest : public QObject {
    Q_OBJECT

private slots:
    // Each row gives a path, the format name QImageReader reports, the pixel size, and whether
    // pixel (0,0) must be fully transparent.
    void everyPictureHasItsFormatAndSize_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("transparentCorner");
        auto row = [](const char* path, const char* format, int w, int h, bool corner) {
            QTest::newRow(path) << QString::fromLatin1(path) << QByteArray(format) << QSize(w, h)
                                << corner;
        };
        row(artwork_path::kTrayIconNormal, "ico", 32, 32, true);
        row(artwork_path::kTrayIconBlink, "ico", 32, 32, true);
        row(artwork_path::kBackground, "jpeg", 425, 315, false);
        row(artwork_path::kQueryPageButton, "png", 256, 256, true);
        row(artwork_path::kSettingsPageButton, "png", 128, 128, true);
        row(artwork_path::kTutorialPageButton, "png", 512, 512, true);
        row(artwork_path::kProgressAnimation, "gif", 190, 14, true);
        // Sizes without a named constant use literal paths. programIconHasEverySize builds the
        // same names from the size.
        row(":/artwork/tarnelo-16.png", "png", 16, 16, true);
        row(":/artwork/tarnelo-32.png", "png", 32, 32, true);
        row(":/artwork/tarnelo-48.png", "png", 48, 48, true);
        row(":/artwork/tarnelo-64.png", "png", 64, 64, true);
        row(artwork_path::kProgramIcon256, "png", 256, 256, true);
    }
    void everyPictureHasItsFormatAndSize() {
        QFETCH(QString, path);
        QFETCH(QByteArray, format);
        QFETCH(QSize, size);
        QFETCH(bool, transparentCorner);
        QVERIFY2(QFile::exists(path), qPrintable(path));
        QImageReader reader(path);
        // The format is read from the bytes rather than the file name, so a file with the wrong
        // extension fails the format check.
        reader.setDecideFormatFromContent(true);
        QCOMPARE(reader.format(), format);
        // The header's size is checked before decoding, and the decoded image's size after.
        QCOMPARE(reader.size(), size);
        const QImage image = reader.read();
        QVERIFY2(!image.isNull(), qPrintable(reader.errorString()));
        QCOMPARE(image.size(), size);
        // Rounded tiles, icons and the progress track leave their corners to the
        // background; the background itself is opaque everywhere.
        QCOMPARE(image.hasAlphaChannel(), transparentCorner);
        if (transparentCorner) {
            QCOMPARE(qAlpha(image.convertToFormat(QImage::Format_ARGB32).pixel(0, 0)), 0);
        }
    }

    void trayIconsAreSingle32BitIconFiles_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("normal") << readResource(artwork_path::kTrayIconNormal);
        QTest::newRow("blink") << readResource(artwork_path::kTrayIconBlink);
    }
    void trayIconsAreSingle32BitIconFiles() {
        QFETCH(QByteArray, bytes);
        // Header, one directory entry, the bitmap header, 32×32 BGRA pixels, 1-bit mask.
        QCOMPARE(bytes.size(), 6 + 16 + 40 + 32 * 32 * 4 + 32 * 4);
        QCOMPARE(le16(bytes, 0), 0);                            // reserved
        QCOMPARE(le16(bytes, 2), 1);                            // an icon, not a cursor
        QCOMPARE(le16(bytes, 4), 1);                            // one image
        QCOMPARE(quint8(bytes[6]), 32);                         // width
        QCOMPARE(quint8(bytes[7]), 32);                         // height
        QCOMPARE(le16(bytes, 12), 32);                          // bits per pixel in the directory
        // Everything after the 6-byte header and the 16-byte entry: 4286 - 22 = 4264 bytes.
        QCOMPARE(le32(bytes, 14), quint32(bytes.size() - 22));  // image bytes
        QCOMPARE(le32(bytes, 18), 22u);                         // image offset
        QCOMPARE(le32(bytes, 22), 40u);                         // a plain bitmap header
        QCOMPARE(le32(bytes, 26), 32u);                         // width
        // The bitmap height counts the colour rows and the mask rows together, 32 + 32.
        QCOMPARE(le32(bytes, 30), 64u);                         // colour rows + mask rows
        QCOMPARE(le16(bytes, 36), 32);                          // bits per pixel
        QCOMPARE(le32(bytes, 38), 0u);                          // uncompressed
    }

    // Only pixels at least half opaque in the normal icon count. A pixel counts as changed when
    // its red, green and blue differences add up to more than 96. More than 512 of the 1024 pixels
    // must be opaque, and over half of those must change.
    void trayIconsDifferVisibly() {
        const QImage normal = readImage(artwork_path::kTrayIconNormal);
        const QImage blink = readImage(artwork_path::kTrayIconBlink);
        // Identical files fail here, before any pixel is compared.
        QVERIFY(readResource(artwork_path::kTrayIconNormal) !=
                readResource(artwork_path::kTrayIconBlink));
        int opaque = 0;
        int changed = 0;
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 32; ++x) {
                const QRgb a = normal.pixel(x, y);
                const QRgb b = blink.pixel(x, y);
                if (qAlpha(a) < 128) {
                    continue;
                }
                ++opaque;
                const int distance = std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
                                     std::abs(qBlue(a) - qBlue(b));
                changed += distance > 96 ? 1 : 0;
            }
        }
        QVERIFY2(opaque > 32 * 32 / 2, "the icon should fill most of its square");
        QVERIFY2(
            changed > opaque / 2,
            qPrintable(QStringLiteral("only %1 of %2 pixels change").arg(changed).arg(opaque)));
    }

    void trayIconFunctionsGiveTheIconFiles() {
        // Each icon must offer exactly one size, 32×32, and render the same pixels as the file
        // loaded directly.
        for (const QIcon& icon : {trayIconNormal(), trayIconBlink()}) {
            QVERIFY(!icon.isNull());
            QCOMPARE(icon.availableSizes(), QList<QSize>{QSize(32, 32)});
        }
        QCOMPARE(trayIconNormal().pixmap(32).toImage(),
                 QPixmap(QString::fromLatin1(artwork_path::kTrayIconNormal)).toImage());
        QCOMPARE(trayIconBlink().pixmap(32).toImage(),
                 QPixmap(QString::fromLatin1(artwork_path::kTrayIconBlink)).toImage());
    }

    void progressAnimationLoopsFourFrames() {
        QMovie movie(QString::fromLatin1(artwork_path::kProgressAnimation));
        QVERIFY(movie.isValid());
        QCOMPARE(movie.frameCount(), 4);
        QCOMPARE(movie.loopCount(), -1);  // endless
        QImageReader reader(QString::fromLatin1(artwork_path::kProgressAnimation));
        reader.read();
        // The first frame must carry a delay, so the animation is timed rather than shown all at
        // once.
        QVERIFY(reader.nextImageDelay() > 0);

        const QVector<QPixmap> frames = progressFrames();
        QCOMPARE(frames.size(), 4);
        for (int i = 0; i < frames.size(); ++i) {
            QCOMPARE(frames[i].size(), QSize(kProgressFrameWidth, kProgressFrameHeight));
            // Every frame moves: none repeats its predecessor, the last one included.
            QVERIFY(frames[i].toImage() != frames[(i + 1) % frames.size()].toImage());
        }
    }

    void backgroundComesAsPictureAndAsBytes() {
        const QByteArray bytes = backgroundPictureBytes();
        // The bytes must match the resource file exactly, not just decode to the same picture.
        QCOMPARE(bytes, readResource(artwork_path::kBackground));
        QVERIFY(bytes.startsWith("\xFF\xD8\xFF"));
        QImage fromBytes;
        QVERIFY(fromBytes.loadFromData(bytes));
        QCOMPARE(fromBytes.size(), QSize(425, 315));
        QCOMPARE(backgroundPicture().size(), QSize(425, 315));
    }

    // The rows are named after the button captions; size is the picture's own square size before
    // scaling.
    void pageButtonCaptionsSitOnAPlainDarkBand_data() {
        QTest::addColumn<QPixmap>("picture");
        QTest::addColumn<int>("size");
        QTest::newRow("查询窗口") << queryPageButtonPicture() << 256;
        QTest::newRow("设置") << settingsPageButtonPicture() << 128;
        QTest::newRow("使用教程") << tutorialPageButtonPicture() << 512;
    }
    void pageButtonCaptionsSitOnAPlainDarkBand() {
        QFETCH(QPixmap, picture);
        QFETCH(int, size);
        QCOMPARE(picture.size(), QSize(size, size));
        // As the button shows it: 72×72, a one-line 12-pixel caption near the bottom.
        const QImage shown = picture.toImage()
                                 .scaled(72, 72, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                 .convertToFormat(QImage::Format_ARGB32);
        // A band of 48×13 = 624 pixels: x from 12 to 59 and y from 52 to 64, since right() and
        // bottom() are inclusive.
        const QRect band(12, 52, 48, 13);
        double sum[3] = {0, 0, 0};
        int minimum[3] = {255, 255, 255};
        int maximum[3] = {0, 0, 0};
        for (int y = band.top(); y <= band.bottom(); ++y) {
            for (int x = band.left(); x <= band.right(); ++x) {
                const QRgb p = shown.pixel(x, y);
                // The caption band must be fully opaque everywhere, so no background shows through
                // under the text.
                QCOMPARE(qAlpha(p), 255);
                const int channels[3] = {qRed(p), qGreen(p), qBlue(p)};
                for (int c = 0; c < 3; ++c) {
                    sum[c] += channels[c];
                    minimum[c] = std::min(minimum[c], channels[c]);
                    maximum[c] = std::max(maximum[c], channels[c]);
                }
            }
        }
        for (int c = 0; c < 3; ++c) {
            // Within the band, each channel may vary by less than 40 from its darkest to its
            // lightest pixel.
            QVERIFY2(maximum[c] - minimum[c] < 40, "the caption band should stay plain");
        }
        const int pixels = band.width() * band.height();
        const QColor mean(int(sum[0] / pixels), int(sum[1] / pixels), int(sum[2] / pixels));
        // The contrast ratio with white is (1 + 0.05) / (L + 0.05). Passing at 3.0 needs L ≤ 1.05
        // / 3 - 0.05 = 0.30.
        const double contrastWithWhite = 1.05 / (luminance(mean) + 0.05);
        QVERIFY2(contrastWithWhite >= 3.0,
                 qPrintable(QStringLiteral("white text contrast %1").arg(contrastWithWhite)));
    }

    void programIconHasEverySize() {
        const QIcon icon = programIcon();
        // Each of the five sizes must be listed by the icon, and its pixmap must equal the file of
        // that size.
        for (int size : {16, 32, 48, 64, 256}) {
            QVERIFY2(icon.availableSizes().contains(QSize(size, size)),
                     qPrintable(QString::number(size)));
            const QImage image = icon.pixmap(size).toImage();
            QCOMPARE(image.size(), QSize(size, size));
            // The icon's own file at that size, not a scaled neighbour.
            QCOMPARE(image,
                     QPixmap(QStringLiteral(":/artwork/tarnelo-%1.png").arg(size)).toImage());
        }
    }
};

// Creates the application object the widgets and pixmaps need, then runs every private slot as a
// test.
QTEST_MAIN(ArtworkTest)
#include "artwork_test.moc"
