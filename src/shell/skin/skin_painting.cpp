/*
 * Painting for the skin: a window's background, title strip and border, rounded frames for group
 * boxes and tab controls, and skin-drawn buttons. Each paint function gets the area being
 * repainted and draws nothing, or less, where that area does not reach its lines, and the
 * groupFrameReached and tabFrameReached tests let a caller decide before creating a painter. A
 * background picture is laid out once for a window size by backgroundForSize, and
 * paintSkinnedWindow then copies just the exposed piece of it. The accent passed in tints the
 * strip, frames and buttons, and isDarkColour picks white or dark text over a fill.
 */
#include "shell/skin/skin_painting.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QTabWidget>
#include <QWidget>

namespace tarnelo {

namespace {

// Corner radius of frames and plain buttons; picture buttons use twice it.
constexpr qreal kFrameRadius = 4.0;
// How far into a frame's rectangle its line reaches, rounded corners and anti-aliasing
// included.
constexpr int kFrameReach = static_cast<int>(kFrameRadius) + 2;

// Whether `area` lies so far inside a rounded frame drawn along `frame` that none of the
// frame's line touches it.
bool wellInsideFrame(const QRect& frame, const QRect& area) {
    // A frame at (0, 0, 200 × 100) shrinks to (6, 6, 188 × 88): an exposed row at y 50 from x 10
    // to x 150 lies inside it, one reaching x 196 does not.
    return frame.adjusted(kFrameReach, kFrameReach, -kFrameReach, -kFrameReach).contains(area);
}

// The three SkinFrame title buttons, 32 pixels each; the title text stops short of them.
constexpr int kTitleButtonsWidth = 3 * 32;

QRectF hairline(const QRect& rect) {
    // Half a pixel in on each side puts a 1-pixel pen on whole pixels, just inside the rectangle.
    return QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5);
}

QColor withAlpha(QColor colour, int alpha) {
    colour.setAlpha(alpha);
    return colour;
}

QColor frameColour(const QColor& accent) {
    // Frames use the accent a little darker and slightly transparent.
    return withAlpha(accent.darker(115), 200);
}

// Dark text on light fills, white text on dark ones.
QColor textOn(const QColor& fill) {
    return isDarkColour(fill) ? QColor(Qt::white) : QColor(0x20, 0x20, 0x20);
}

}  // namespace

bool isDarkColour(const QColor& fill) {
    // QColor lightness runs 0 to 255, so 140 lies above the middle: a mid grey of 128 counts as
    // dark and gets white text.
    return fill.lightness() < 140;
}

QColor mixColours(const QColor& a, const QColor& b, qreal towardB) {
    // A straight mix of each channel, alpha included: towardB 0 gives a, 1 gives b, and 0.25
    // toward black keeps three quarters of every colour channel.
    const auto mix = [towardB](float from, float to) { return from + (to - from) * towardB; };
    return QColor::fromRgbF(mix(a.redF(), b.redF()), mix(a.greenF(), b.greenF()),
                            mix(a.blueF(), b.blueF()), mix(a.alphaF(), b.alphaF()));
}

QColor averageColour(const QImage& picture, int samples) {
    if (picture.isNull() || samples <= 0) {
        // A null picture or no samples gives an invalid QColor.
        return {};
    }
    // Seeded from the picture's size, so the same picture samples the same pixels on every call; a
    // 3 × 2 picture seeds 3 × 65599 + 2 = 196799.
    QRandomGenerator random(static_cast<quint32>(picture.width()) * 65599u +
                            static_cast<quint32>(picture.height()));
    // 64-bit sums stay far from overflowing however many samples are asked for.
    qint64 red = 0;
    qint64 green = 0;
    qint64 blue = 0;
    for (int i = 0; i < samples; ++i) {
        const QRgb pixel =
            picture.pixel(random.bounded(picture.width()), random.bounded(picture.height()));
        red += qRed(pixel);
        green += qGreen(pixel);
        blue += qBlue(pixel);
    }
    // Integer means: red values summing to 100001 over 2000 samples give 50.
    return QColor(static_cast<int>(red / samples), static_cast<int>(green / samples),
                  static_cast<int>(blue / samples));
}

QPixmap backgroundForSize(const QImage& picture, int pictureMode, const QSize& size) {
    if (picture.isNull() || size.isEmpty()) {
        return {};
    }
    // Cover scales until both sides fill the size, then keeps the centre. A 400 × 200 picture for
    // 300 × 300 becomes 600 × 300, and the 300 × 300 starting at x 150 is kept.
    if (pictureMode == kPictureModeCover) {
        const QImage scaled =
            picture.scaled(size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        const QPoint corner((scaled.width() - size.width()) / 2,
                            (scaled.height() - size.height()) / 2);
        return QPixmap::fromImage(scaled.copy(QRect(corner, size)));
    }
    // Any other mode repeats the picture at its own size from the top-left corner.
    QPixmap tiled(size);
    QPainter painter(&tiled);
    painter.drawTiledPixmap(tiled.rect(), QPixmap::fromImage(picture));
    return tiled;
}

void paintSkinnedWindow(QPainter& painter, const QWidget& window, const QPixmap& background,
                        const QColor& backgroundColour, const QColor& accent,
                        const QRect& exposed) {
    const QRect rect = window.rect();
    // Only the exposed part inside the window is filled or copied; the pixmap has the window's
    // size, so the same rectangle serves both.
    const QRect area = exposed.intersected(rect);
    if (background.isNull()) {
        painter.fillRect(area, backgroundColour);
    } else {
        painter.drawPixmap(area.topLeft(), background, area);
    }

    const QRect strip(0, 0, rect.width(), kTitleStripHeight);
    // Most repaints (rows, status line, progress pictures) lie below the title strip: its
    // text is neither laid out nor drawn then.
    if (!area.intersects(strip)) {
        // Even without the strip the 1-pixel border is drawn, the accent a quarter of the way to
        // black.
        painter.setPen(mixColours(accent, Qt::black, 0.25));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(rect.adjusted(0, 0, -1, -1));
        return;
    }
    // The strip is the accent at alpha 215 over the background just drawn.
    painter.fillRect(strip, withAlpha(accent, 215));
    const QPixmap icon = window.windowIcon().pixmap(16, 16);
    int textLeft = 8;
    if (!icon.isNull()) {
        // A 16-pixel icon is centred in the strip 6 pixels from the left and moves the title to x
        // 28.
        painter.drawPixmap(6, (kTitleStripHeight - 16) / 2, icon);
        textLeft = 28;
    }
    // In a window 500 wide with an icon, the title gets 500 − 28 − 96 − 8 = 368 pixels and is
    // elided beyond that.
    const QRect titleRect(textLeft, 0, rect.width() - textLeft - kTitleButtonsWidth - 8,
                          kTitleStripHeight);
    // The title colour follows the strip's accent, not the window's text colour.
    painter.setPen(textOn(accent));
    painter.drawText(
        titleRect, Qt::AlignLeft | Qt::AlignVCenter,
        painter.fontMetrics().elidedText(window.windowTitle(), Qt::ElideRight, titleRect.width()));

    painter.setPen(mixColours(accent, Qt::black, 0.25));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect.adjusted(0, 0, -1, -1));
}

namespace {

struct GroupFrameParts {
    QRect frame;
    QRect label;  // empty without a title
};

// Asks the box's style for the rectangles of its frame and title, as it would place them itself.
GroupFrameParts groupFrameParts(const QGroupBox& box) {
    QStyleOptionGroupBox option;
    option.initFrom(&box);
    option.text = box.title();
    option.lineWidth = 1;
    option.midLineWidth = 0;
    option.textAlignment = box.alignment();
    option.subControls = QStyle::SC_GroupBoxFrame;
    // The label is only asked for with a title; without one label stays an empty QRect.
    if (!box.title().isEmpty()) {
        option.subControls |= QStyle::SC_GroupBoxLabel;
    }
    if (box.isFlat()) {
        option.features |= QStyleOptionFrame::Flat;
    }
    // The box's own style places frame and title, honouring a style sheet of its own.
    const QStyle* style = box.style();
    return {style->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxFrame, &box),
            box.title().isEmpty() ? QRect()
                                  : style->subControlRect(QStyle::CC_GroupBox, &option,
                                                          QStyle::SC_GroupBoxLabel, &box)};
}

bool partsReached(const GroupFrameParts& parts, const QRect& exposed) {
    // Reached when the area touches the band along the frame's line or overlaps the title.
    return !wellInsideFrame(parts.frame, exposed) || exposed.intersects(parts.label);
}

}  // namespace

bool groupFrameReached(const QGroupBox& box, const QRect& exposed) {
    // The frame runs along the box's edges below its title, which lies in the top band; an
    // area well inside what is left is answered without asking the style where they are.
    const int titleBand = 2 * box.fontMetrics().height();
    // This quick test only rules areas out; anything else goes to the exact test through the
    // style.
    if (wellInsideFrame(box.rect().adjusted(0, titleBand, 0, 0), exposed)) {
        return false;
    }
    return partsReached(groupFrameParts(box), exposed);
}

bool tabFrameReached(const QTabWidget& tabs, const QRect& exposed) {
    return !wellInsideFrame(tabs.rect(), exposed);
}

void paintGroupFrame(QPainter& painter, const QGroupBox& box, const QColor& accent,
                     const QRect& exposed) {
    const GroupFrameParts parts = groupFrameParts(box);
    if (!partsReached(parts, exposed)) {
        return;
    }
    const QRect& frame = parts.frame;
    const QRect& label = parts.label;

    painter.setRenderHint(QPainter::Antialiasing);
    QRegion clip(box.rect());
    if (!label.isEmpty()) {
        // The frame line is cut away behind the title, two pixels wider on each side, so the title
        // sits in a gap of the line.
        clip -= label.adjusted(-2, 0, 2, 0);
    }
    painter.setClipRegion(clip);
    painter.setPen(frameColour(accent));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(hairline(frame), kFrameRadius, kFrameRadius);
    // Clipping is dropped before the title is drawn into that gap.
    painter.setClipping(false);

    if (!label.isEmpty()) {
        // The title takes the box's WindowText, the colour the engine sets for text over the
        // background, from the disabled group when the box is disabled.
        painter.setPen(box.palette().color(box.isEnabled() ? QPalette::Active : QPalette::Disabled,
                                           QPalette::WindowText));
        painter.drawText(label, Qt::AlignLeft | Qt::AlignVCenter, box.title());
    }
}

void paintTabFrame(QPainter& painter, const QTabWidget& tabs, const QColor& accent,
                   const QRect& exposed) {
    if (!tabFrameReached(tabs, exposed)) {
        return;
    }
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(frameColour(accent));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(hairline(tabs.rect()), kFrameRadius, kFrameRadius);
}

namespace {

// The keyboard focus, seen on any background: a dark dashed ring over a light one.
void drawFocusRing(QPainter& painter, const QRectF& ring, qreal radius) {
    // save and restore keep the caller's pen and brush.
    painter.save();
    painter.setBrush(Qt::NoBrush);
    // A 2-pixel light ring under a dark dashed 1-pixel one, so one of them shows on any fill.
    painter.setPen(QPen(QColor(255, 255, 255, 220), 2.0));
    painter.drawRoundedRect(ring, radius, radius);
    painter.setPen(QPen(QColor(20, 20, 20), 1.0, Qt::DashLine));
    painter.drawRoundedRect(ring, radius, radius);
    painter.restore();
}

}  // namespace

void paintPictureButton(QPainter& painter, const QAbstractButton& button, const QPixmap& picture,
                        const QColor& accent) {
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    const bool enabled = button.isEnabled();
    // A checked button looks pressed too.
    const bool down = button.isDown() || button.isChecked();
    const bool hover = enabled && button.underMouse();
    const QRectF outline = hairline(button.rect());
    if (down || hover) {
        painter.setPen(Qt::NoPen);
        // Accent wash of alpha 120 when pressed and 60 when hovered; none at rest.
        painter.setBrush(withAlpha(accent, down ? 120 : 60));
        painter.drawRoundedRect(outline, kFrameRadius * 2, kFrameRadius * 2);
    }
    if (!enabled) {
        // Picture and caption are drawn at half opacity when disabled; the opacity is reset after
        // the caption so the focus ring is drawn in full.
        painter.setOpacity(0.5);
    }
    QRect area = button.rect().adjusted(2, 2, -2, -2);
    if (down) {
        // Pressed content moves one pixel down and to the right.
        area.translate(1, 1);
    }
    if (!picture.isNull()) {
        // Fitted and centred. On a 72 × 72 button the area is (2, 2, 68 × 68); a 128 × 64 picture
        // becomes 68 × 34 at y 2 + 17 = 19.
        const QSize size = picture.size().scaled(area.size(), Qt::KeepAspectRatio);
        const QRect target(area.left() + (area.width() - size.width()) / 2,
                           area.top() + (area.height() - size.height()) / 2, size.width(),
                           size.height());
        painter.drawPixmap(target, picture);
    }

    QFont font = painter.font();
    font.setBold(true);
    painter.setFont(font);
    // The picture's lower third is plain; a soft shadow keeps white text readable on any.
    const QRect caption(area.left(), area.top() + area.height() * 2 / 3 - 4, area.width(),
                        area.height() / 3);
    const QString text =
        painter.fontMetrics().elidedText(button.text(), Qt::ElideRight, caption.width());
    painter.setPen(QColor(0, 0, 0, 140));
    // The shadow goes one pixel down and right, under the white text.
    painter.drawText(caption.translated(1, 1), Qt::AlignCenter, text);
    painter.setPen(Qt::white);
    painter.drawText(caption, Qt::AlignCenter, text);
    painter.setOpacity(1.0);

    if (button.hasFocus()) {
        drawFocusRing(painter, outline, kFrameRadius * 2);
    }
}

void paintPlainButton(QPainter& painter, const QAbstractButton& button, const QColor& accent) {
    painter.setRenderHint(QPainter::Antialiasing);
    const bool enabled = button.isEnabled();
    const bool down = button.isDown() || button.isChecked();
    const bool hover = enabled && button.underMouse();
    const QColor white(Qt::white);
    QColor fill;
    QColor border;
    if (!enabled) {
        // Disabled: a fixed light grey fill and a border mostly grey.
        fill = QColor(0xEE, 0xEE, 0xEE, 230);
        border = mixColours(accent, QColor(Qt::gray), 0.7);
    } else {
        // The fill is white moved toward the accent: 20% at rest, 38% hovered, 60% pressed.
        fill = mixColours(white, accent, down ? 0.6 : hover ? 0.38 : 0.2);
        // The border is deeper when hovered, pressed or focused.
        border = accent.darker(hover || down || button.hasFocus() ? 150 : 120);
    }
    painter.setPen(QPen(border, 1.0));
    painter.setBrush(fill);
    painter.drawRoundedRect(hairline(button.rect()), kFrameRadius, kFrameRadius);

    QRect textRect = button.rect().adjusted(4, 0, -4, 0);
    if (down) {
        textRect.translate(1, 1);
    }
    // The text colour is judged against the fill actually drawn, so a deep pressed fill can turn
    // it white.
    painter.setPen(enabled ? textOn(fill)
                           : button.palette().color(QPalette::Disabled, QPalette::ButtonText));
    painter.drawText(
        textRect, Qt::AlignCenter,
        painter.fontMetrics().elidedText(button.text(), Qt::ElideRight, textRect.width()));
    if (button.hasFocus()) {
        // The focus ring lies two pixels inside the outline, with the frame radius rather than
        // twice it.
        drawFocusRing(painter, hairline(button.rect()).adjusted(2, 2, -2, -2), kFrameRadius);
    }
}

}  // namespace tarnelo
