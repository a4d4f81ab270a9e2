#pragma once
// How the skin draws: the window's background and title strip, group frames, the tab
// control's frame and the two kinds of skinned buttons. Pure drawing on a painter from
// the skin's colours; the skin engine decides when.

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QRect>

class QAbstractButton;
class QGroupBox;
class QPainter;
class QTabWidget;
class QWidget;

namespace tarnelo {

// The background picture is scaled to cover the window (cut at the sides or the bottom,
// kept in proportion) in picture mode 0, and tiled from the top left in every other mode.
inline constexpr int kPictureModeCover = 0;
inline constexpr int kPictureModeTile = 4;
// Height of the title strip at the window's top, where the title and the title buttons are.
inline constexpr int kTitleStripHeight = 24;

// Whether dark text would be hard to read on `fill`, so that text on it is white.
bool isDarkColour(const QColor& fill);

// `a` blended toward `b`: 0 gives a, 1 gives b.
QColor mixColours(const QColor& a, const QColor& b, qreal towardB);

// The mean colour of `samples` pixels chosen at random (the same pixels for the same
// picture size, so the colour of a picture does not change between calls).
QColor averageColour(const QImage& picture, int samples);

// The background as it covers a window of `size`, ready to be drawn at (0, 0).
QPixmap backgroundForSize(const QImage& picture, int pictureMode, const QSize& size);

// Background picture (already sized) or plain colour, then the title strip with the
// window's title and a one-pixel border, in the accent colour. Only `exposed` (the area
// being repainted, in window coordinates) is drawn.
void paintSkinnedWindow(QPainter& painter, const QWidget& window, const QPixmap& background,
                        const QColor& backgroundColour, const QColor& accent, const QRect& exposed);

// A group box as a thin rounded frame around a fully transparent inside, with its title.
// `exposed` is the area being repainted, in the box's coordinates: an area well inside the
// frame shows nothing of it, and nothing is drawn.
void paintGroupFrame(QPainter& painter, const QGroupBox& box, const QColor& accent,
                     const QRect& exposed);
// The tab control's page area as the same frame (its tab bar is hidden).
void paintTabFrame(QPainter& painter, const QTabWidget& tabs, const QColor& accent,
                   const QRect& exposed);
// Whether the two above would draw anything of `exposed`: asked first, a repaint inside a
// frame, many times a second during a run, does not even open a painter on it.
bool groupFrameReached(const QGroupBox& box, const QRect& exposed);
bool tabFrameReached(const QTabWidget& tabs, const QRect& exposed);

// A button drawn from its picture, its caption in white over the picture's plain lower
// third; hover and press tint it with the accent colour.
void paintPictureButton(QPainter& painter, const QAbstractButton& button, const QPixmap& picture,
                        const QColor& accent);
// A rounded button filled with the accent colour mixed into white, deeper on hover and
// press, with an accent border.
void paintPlainButton(QPainter& painter, const QAbstractButton& button, const QColor& accent);

}  // namespace tarnelo
