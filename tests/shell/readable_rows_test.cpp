// Row colours stay readable over the lists' own base, whatever lies behind it: default,
// blue, red and violet rows reach 4.5 : 1 against the base over white, navy and black.

#include <QtTest>

#include "engine/result_row.h"
#include "shell/readable_rows.h"

using namespace tarnelo;

namespace {

// The list's base (white at kListBaseOpacity) laid over `behind`.
QColor baseOver(const QColor& behind) {
    const auto mix = [](int under) {
        return (255 * kListBaseOpacity + under * (255 - kListBaseOpacity)) / 255;
    };
    return QColor(mix(behind.red()), mix(behind.green()), mix(behind.blue()));
}

}  // namespace

class ReadableRowsTest : public QObject {
    Q_OBJECT

private slots:
    void contrastOfKnownPairs() {
        QCOMPARE(qRound(contrastRatio(Qt::black, Qt::white) * 10), 210);
        QCOMPARE(qRound(contrastRatio(Qt::red, Qt::white) * 10), 40);  // why red is darkened
    }

    void rowColoursAreReadable_data() {
        QTest::addColumn<QColor>("row");
        QTest::addColumn<QColor>("behind");
        const std::pair<const char*, QColor> rows[] = {{"default", QColor(Qt::black)},
                                                       {"blue", QColor(QRgb(kColourSigned))},
                                                       {"red", QColor(QRgb(kColourDelivering))},
                                                       {"violet", QColor(QRgb(kColourPickedUp))}};
        const std::pair<const char*, QColor> backgrounds[] = {{"white", QColor(Qt::white)},
                                                              {"navy", QColor(0x00, 0x00, 0x80)},
                                                              {"black", QColor(Qt::black)},
                                                              {"green", QColor(0x51, 0xAE, 0x51)}};
        for (const auto& [rowName, row] : rows) {
            for (const auto& [backName, back] : backgrounds) {
                QTest::addRow("%s over %s", rowName, backName) << row << back;
            }
        }
    }
    void rowColoursAreReadable() {
        QFETCH(QColor, row);
        QFETCH(QColor, behind);
        const QColor base = baseOver(behind);
        const QColor shown =
            readableTextColour(row, QColor(kListBaseOpacity, kListBaseOpacity, kListBaseOpacity));
        QVERIFY2(contrastRatio(shown, base) >= kReadableContrast,
                 qPrintable(QString::number(contrastRatio(shown, base))));
        // A colour that is readable already is drawn as it is.
        if (contrastRatio(row, Qt::white) >= 5.0) {
            QCOMPARE(shown, row);
        }
    }
};

QTEST_MAIN(ReadableRowsTest)
#include "readable_rows_test.moc"
