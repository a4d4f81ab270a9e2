/*
 * Draws the tray icons and the progress animation frames at run time with QPainter. parcelBox
 * paints one 32×32 box in two given colours, and the two icon functions differ only in those
 * colours. progressFrames paints four pixmaps of a rounded blue bar with slanted light stripes.
 * Each frame shifts the stripes further right, so the frames loop when played in order.
 */
#include "shell/artwork.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace tarnelo {

namespace {

QPixmap parcelBox(const QColor& body, const QColor& tape) {
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(body.darker(170), 1.5));
    p.setBrush(body);
    // The lid, drawn second, is two pixels wider and overlaps the body's top. The tape, drawn last
    // with no outline, runs down across both.
    p.drawRoundedRect(QRectF(3.5, 7.5, 25, 21), 3, 3);
    p.setBrush(body.lighter(115));
    QPainterPath lid;
    lid.addRoundedRect(QRectF(2.5, 4.5, 27, 7), 2, 2);
    p.drawPath(lid);
    p.setPen(Qt::NoPen);
    p.setBrush(tape);
    p.drawRect(QRectF(13.5, 5, 5, 23));
    return pixmap;
}

}  // namespace

QIcon trayIconNormal() {
    return QIcon(parcelBox(QColor(0xC8, 0x8A, 0x4A), QColor(0xF2, 0xE2, 0xB8)));
}

QIcon trayIconBlink() {
    return QIcon(parcelBox(QColor(0x2E, 0x9E, 0x5B), QColor(0xFF, 0xFF, 0xFF)));
}

QVector<QPixmap> progressFrames() {
    constexpr int kFrames = 4;
    constexpr int kStripe = 16;
    QVector<QPixmap> frames;
    for (int frame = 0; frame < kFrames; ++frame) {
        QPixmap pixmap(kProgressFrameWidth, kProgressFrameHeight);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF bar(0.5, 0.5, kProgressFrameWidth - 1, kProgressFrameHeight - 1);
        QPainterPath clip;
        clip.addRoundedRect(bar, 6, 6);
        p.setClipPath(clip);
        p.fillRect(bar, QColor(0x3B, 0x8F, 0xD9));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x8C, 0xC4, 0xF2));
        // The shift is frame × 8 pixels: 0, 8, 16, 24. The stripes repeat every 32 pixels, so a
        // fifth frame would equal the first and the loop has no jump.
        const int shift = frame * kStripe / kFrames * 2;
        // Starting one period left of the bar keeps the left edge covered after the shift. Each
        // stripe is 16 pixels wide and slants right by the bar height, 14 pixels.
        for (int x = -2 * kStripe + shift; x < kProgressFrameWidth; x += 2 * kStripe) {
            QPolygonF stripe;
            stripe << QPointF(x, kProgressFrameHeight) << QPointF(x + kStripe, kProgressFrameHeight)
                   << QPointF(x + kStripe + kProgressFrameHeight, 0)
                   << QPointF(x + kProgressFrameHeight, 0);
            p.drawPolygon(stripe);
        }
        // The border is drawn after clipping is turned off, so the rounded outline is not cut by
        // the clip path.
        p.setClipping(false);
        p.setPen(QPen(QColor(0x23, 0x5E, 0x96), 1));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(bar, 6, 6);
        frames.push_back(pixmap);
    }
    return frames;
}

}  // namespace tarnelo
