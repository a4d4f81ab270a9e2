#include "shell/widgets/banded_scroll_bar_style.h"

#include <QApplication>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QStyleFactory>
#include <QStyleOptionComplex>
#include <algorithm>

namespace tarnelo {

namespace {

// Below the raster engine's threshold for helper threads (96 rows) with room to spare.
constexpr int kBandLength = 64;

QStyle* applicationStyleCopy() {
    const QString name =
        QApplication::style() != nullptr ? QApplication::style()->name() : QString();
    return name.isEmpty() ? nullptr : QStyleFactory::create(name);
}

}  // namespace

BandedScrollBarStyle::BandedScrollBarStyle() : QProxyStyle(applicationStyleCopy()) {}

void BandedScrollBarStyle::drawComplexControl(ComplexControl control,
                                              const QStyleOptionComplex* option, QPainter* painter,
                                              const QWidget* widget) const {
    if (control != CC_ScrollBar || option == nullptr || painter == nullptr) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    // A horizontal bar is only a few rows high: its fills never go to helper threads.
    const QRect whole = option->rect;
    if ((option->state & State_Horizontal) != 0 || whole.height() <= kBandLength) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    // Each band is drawn whole on a picture of its own, as high as the band (the style
    // sets clips of its own, so a clip on the widget's painter would not hold), and the
    // picture is copied into place.
    const qreal ratio = painter->device() != nullptr ? painter->device()->devicePixelRatio() : 1.0;
    // Only the bands the area being repainted reaches (in device coordinates, as is the
    // painter's system clip).
    const QPaintEngine* engine = painter->paintEngine();
    const QRegion repainted = engine != nullptr ? engine->systemClip() : QRegion();
    const QTransform toDevice = painter->deviceTransform();
    for (int top = whole.top(); top <= whole.bottom(); top += kBandLength) {
        const QRect band(whole.left(), top, whole.width(),
                         std::min(kBandLength, whole.bottom() + 1 - top));
        if (!repainted.isEmpty() && !repainted.intersects(toDevice.mapRect(band))) {
            continue;
        }
        QImage part(band.size() * ratio, QImage::Format_ARGB32_Premultiplied);
        part.setDevicePixelRatio(ratio);
        part.fill(Qt::transparent);
        {
            QPainter partPainter(&part);
            partPainter.setRenderHints(painter->renderHints());
            partPainter.setPen(painter->pen());
            partPainter.setBrush(painter->brush());
            partPainter.setFont(painter->font());
            partPainter.translate(-band.topLeft());
            QProxyStyle::drawComplexControl(control, option, &partPainter, widget);
        }
        painter->drawImage(band.topLeft(), part);
    }
}

void drawInBands(QScrollBar* bar) {
    static QPointer<BandedScrollBarStyle> shared;
    if (bar == nullptr) {
        return;
    }
    if (shared == nullptr) {
        shared = new BandedScrollBarStyle;
        shared->setParent(qApp);  // goes with the application
    }
    bar->setStyle(shared);
}

}  // namespace tarnelo
