// Row colours stay readable over the lists' own base, whatever lies behind it: default,
// blue, red and violet rows reach 4.5 : 1 against the base over white, navy and black.

#include <QPlainTextEdit>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTemporaryDir>
#include <QTreeView>
#include <QtTest>
#include <memory>

#include "engine/result_row.h"
#include "main_window_probe.h"
#include "shell/results_view/readable_rows.h"
#include "shell/results_view/results_delegate.h"
#include "shell/results_view/results_model.h"
#include "shell/settings/appearance_settings.h"
#include "shell/window/main_window.h"
#include "shell_test_support.h"

using namespace tarnelo;

namespace {

// The list's base (white at kListBaseOpacity) laid over `behind`.
QColor baseOver(const QColor& behind) {
    const auto mix = [](int under) {
        return (255 * kListBaseOpacity + under * (255 - kListBaseOpacity)) / 255;
    };
    return QColor(mix(behind.red()), mix(behind.green()), mix(behind.blue()));
}

ResultRow rowIn(std::optional<Rgb> colour) {
    ResultRow row;
    row.cells = {"1", "WWWWWWWWWWWW", "", "", "", "", ""};  // the time cell stays empty
    row.colours.fill(colour);
    return row;
}

// A busy picture: bands of saturated colour, dark and light, as a photo might have.
QString writeBusyPicture(const QTemporaryDir& dir) {
    QImage image(400, 300, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            image.setPixel(x, y, qRgb((x * 7) % 256, (y * 5 + x) % 256, (x * y) % 256));
        }
    }
    const QString path = dir.filePath(QStringLiteral("busy.png"));
    image.save(path);
    return path;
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

    // The readable colours come on top of the lists' laid-out texts, not instead of them:
    // Qt's own delegate would shape every cell again on every repaint during a run.
    void listsKeepTheLaidOutTexts() {
        QTemporaryDir dir;
        testing::RecordingMessageSink messages;
        MainWindow window(MainWindowServices{
            {}, &messages, dir.filePath(QStringLiteral("list.txt")), [] { return false; }});
        for (const char* name : {"超级列表框1", "超级列表框2"}) {
            auto* list = window.findChild<QTreeView*>(QString::fromUtf8(name));
            QVERIFY(list != nullptr);
            QVERIFY2(qobject_cast<ResultsDelegate*>(list->itemDelegate()) != nullptr, name);
        }
    }

    // The sizes the delegate keeps are the ones Qt's delegate measures, cell by cell, as the
    // texts and the font (bold rows, a larger font) change under the same delegate.
    void keptSizesFollowTextAndFont() {
        QStandardItemModel model;
        ResultsDelegate delegate;
        QStyledItemDelegate qtDelegate;
        QTreeView view;
        view.setModel(&model);
        const QStringList texts = {QStringLiteral("1"), QStringLiteral("YT7500000000000"),
                                   QStringLiteral("【北京市】快件已到达 北京顺义集散中心"),
                                   QString(), QStringLiteral("YT7500000000000")};
        for (const QString& text : texts) {
            model.appendRow(new QStandardItem(text));
        }
        QFont larger = view.font();
        larger.setPointSize(larger.pointSize() + 6);
        QFont bold = view.font();
        bold.setBold(true);
        for (const QFont& font : {view.font(), bold, larger, view.font()}) {
            QStyleOptionViewItem option;
            option.initFrom(&view);
            option.font = font;
            for (int row = 0; row < model.rowCount(); ++row) {
                const QModelIndex index = model.index(row, 0);
                QCOMPARE(delegate.sizeHint(option, index), qtDelegate.sizeHint(option, index));
            }
        }
        // A cell with a size of its own keeps it.
        model.item(1)->setData(QSize(7, 70), Qt::SizeHintRole);
        QStyleOptionViewItem option;
        option.initFrom(&view);
        QCOMPARE(delegate.sizeHint(option, model.index(1, 0)), QSize(7, 70));
    }

    // Grabbed from the window: each row's text against the pixels around it, over the
    // built-in picture, navy and a busy picture.
    void grabbedRowsHaveEnoughContrast_data() {
        QTest::addColumn<QString>("background");
        QTest::newRow("built-in picture") << QString();
        QTest::newRow("navy") << QStringLiteral("#000080");
        QTest::newRow("busy picture") << QStringLiteral("busy");
    }
    void grabbedRowsHaveEnoughContrast() {
        QFETCH(QString, background);
        QTemporaryDir dir;
        testing::RecordingMessageSink messages;
        MainWindow window(MainWindowServices{
            {}, &messages, dir.filePath(QStringLiteral("list.txt")), [] { return false; }});
        window.startUp();
        if (background == QLatin1String("busy")) {
            QVERIFY(probe(window).appearance().applyBackgroundPicture(writeBusyPicture(dir)));
        } else if (!background.isEmpty()) {
            probe(window).appearance().applyBackgroundColour(QColor::fromString(background));
        }
        const std::optional<Rgb> colours[] = {std::nullopt, kColourSigned, kColourDelivering,
                                              kColourPickedUp};
        for (const std::optional<Rgb>& colour : colours) {
            probe(window).fullResults()->appendRow(rowIn(colour));
        }
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTreeView* list = window.findChild<QTreeView*>(QStringLiteral("超级列表框1"));
        list->clearSelection();
        list->setCurrentIndex({});
        const QImage shot = window.grab().toImage();
        for (int row = 0; row < 4; ++row) {
            const auto cellRect = [&](int column) {
                const QRect inList = list->visualRect(list->model()->index(row, column));
                return QRect(list->viewport()->mapTo(&window, inList.topLeft()), inList.size())
                    .adjusted(2, 1, -2, -1);
            };
            // The row's own base: an empty cell.
            QList<QColor> behind;
            const QRect empty = cellRect(kColumnTime);
            for (int y = empty.top(); y <= empty.bottom(); ++y) {
                for (int x = empty.left(); x <= empty.right(); x += 3) {
                    behind.append(shot.pixelColor(x, y));
                }
            }
            QVERIFY(!behind.isEmpty());
            // The text: the pixel of the number that stands out most.
            QColor text = behind.first();
            const QRect number = cellRect(kColumnNumber);
            for (int y = number.top(); y <= number.bottom(); ++y) {
                for (int x = number.left(); x <= number.right(); ++x) {
                    if (contrastRatio(shot.pixelColor(x, y), behind.first()) >
                        contrastRatio(text, behind.first())) {
                        text = shot.pixelColor(x, y);
                    }
                }
            }
            double worst = 21.0;
            for (const QColor& pixel : behind) {
                worst = std::min(worst, contrastRatio(text, pixel));
            }
            QVERIFY2(worst >= kReadableContrast,
                     qPrintable(QStringLiteral("row %1: %2 : 1").arg(row).arg(worst)));
        }

        // The typed numbers too: their darkest pixel against the box's empty lower part.
        window.setWaybillText(QStringLiteral("YT2185027564885"));
        auto* box = window.findChild<QPlainTextEdit*>(QStringLiteral("编辑框_单号"));
        QVERIFY(box != nullptr);
        const QImage boxShot = box->viewport()->grab().toImage();
        const QColor boxBase = boxShot.pixelColor(boxShot.width() / 2, boxShot.height() - 5);
        const QFontMetrics metrics(box->font());
        double best = 1.0;
        for (int y = 0; y < metrics.height() + 6 && y < boxShot.height(); ++y) {
            for (int x = 0; x < boxShot.width() / 2; ++x) {
                best = std::max(best, contrastRatio(boxShot.pixelColor(x, y), boxBase));
            }
        }
        QVERIFY2(best >= kReadableContrast,
                 qPrintable(QStringLiteral("waybill box: %1 : 1").arg(best)));
    }
};

QTEST_MAIN(ReadableRowsTest)
#include "readable_rows_test.moc"
