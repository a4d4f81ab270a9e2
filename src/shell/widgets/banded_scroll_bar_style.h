#pragma once
// Vertical scroll bars drawn in bands a few dozen pixels high, each on a picture of its
// own, by the application's own style. Qt's raster painting hands any fill taller than about a
// hundred pixel rows to helper threads and makes the window thread wait for them; a tall
// scroll bar repainted several times a second during a run then costs the window thread
// far more in handing over and waiting than in drawing. In bands, every fill stays short
// and is drawn on the spot. The pixels are the same.

#include <QProxyStyle>

class QScrollBar;

namespace tarnelo {

class BandedScrollBarStyle : public QProxyStyle {
    Q_OBJECT

public:
    // Over a fresh instance of the application's style.
    BandedScrollBarStyle();

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                            QPainter* painter, const QWidget* widget = nullptr) const override;
};

// Gives the vertical scroll bar `bar` the shared banded style (one for the program, made
// on first use).
void drawInBands(QScrollBar* bar);

}  // namespace tarnelo
