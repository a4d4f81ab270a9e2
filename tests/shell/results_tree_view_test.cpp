// The results view's scroll bars are marked opaque, so they must cover every pixel they
// are given: nothing is painted behind them.

#include <QHeaderView>
#include <QImage>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QtTest>

#include "shell/results_view/results_tree_view.h"

using namespace tarnelo;

namespace {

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
    void scrollBarsCoverTheirArea() {
        // About ten rows in sight of thirty, one column wider than the view: both bars show.
        QStandardItemModel model;
        for (int i = 0; i < 30; ++i) {
            model.appendRow(new QStandardItem(QStringLiteral("YT%1").arg(i)));
        }
        ResultsTreeView view;
        view.setUniformRowHeights(true);
        view.setRootIsDecorated(false);
        view.header()->setStretchLastSection(false);
        view.setModel(&model);
        view.header()->resizeSection(0, 500);
        view.resize(300, view.header()->sizeHint().height() + 10 * view.sizeHintForRow(0) + 4);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        for (QScrollBar* bar : {view.horizontalScrollBar(), view.verticalScrollBar()}) {
            QVERIFY(bar->isVisible());
            QVERIFY(bar->testAttribute(Qt::WA_OpaquePaintEvent));
            QVERIFY(drawsEveryPixelOpaque(*bar));
        }
    }
};

QTEST_MAIN(ResultsTreeViewTest)

#include "results_tree_view_test.moc"
