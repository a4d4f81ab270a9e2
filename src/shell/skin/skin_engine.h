#pragma once
// Our own skin: frameless windows with a caption band that drags them and skin-drawn
// title buttons, one background (a picture or a plain colour) shared by every skinned
// window and showing through behind their controls, transparent group frames and labels,
// and buttons drawn by the skin, from a picture or tinted with the accent colour.
//
// The skin state lives for the whole program and is shared by every skinned window; a
// background change repaints them all at once. Nothing of it is saved.

#include <QByteArray>
#include <QColor>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <optional>
#include <vector>

class QAbstractButton;
class QLabel;
class QWidget;

namespace tarnelo {

class SkinFrame;

// A colour given in the 0x00BBGGRR layout, red in the low byte.
QColor colourFromBgr(quint32 bgr);
// The accent whenever a background change does not bring its own: red 34, green 202, blue 221.
inline constexpr quint32 kDefaultAccentBgr = 0xDDCA22;
// Mixed into the controls' white backdrop when none is asked for.
inline constexpr int kDefaultBackdropOpacity = 160;
// Pixels sampled for the colour of a background picture.
inline constexpr int kBackgroundColourSamples = 2000;

struct SkinBackgroundChange {
    QString pictureFile;             // a picture file (regular, at most 50 MB), or empty
    QByteArray pictureBytes;         // an encoded picture (JPEG, PNG, ...), or empty
    std::optional<QColor> colour;    // the background colour
    std::optional<QColor> accent;    // 0xDDCA22 when not given
    std::optional<int> pictureMode;  // kPictureModeTile when not given
};

class SkinEngine : public QObject {
    Q_OBJECT

public:
    // No picture; the platform's button-face colour as background.
    explicit SkinEngine(QObject* parent = nullptr);
    ~SkinEngine() override;

    // Gives the window the skin's frame: frameless, title buttons, a caption band of
    // `captionHeight` pixels (at least 25) that drags it, and the shared background. The
    // window is repainted on every background change from now on.
    void skinWindow(QWidget& window, int captionHeight);

    // Changes the shared background:
    // - the accent colour becomes the given one, or 0xDDCA22;
    // - with neither a picture nor a colour nothing else changes;
    // - with a picture (file or bytes; the file wins when both are given) it becomes the
    //   background, laid out by the picture mode, and the background colour is the given
    //   one or the average colour of 2000 pixels of the picture chosen at random;
    // - with only a colour the picture goes and the colour is the background.
    // Text on the skinned windows turns white over a dark background and stays dark over a
    // light one. Every visible skinned window is repainted. A picture that cannot be read changes
    // nothing at all, the accent included, and gives false: the window keeps the look it had.
    bool setSkinBackground(const SkinBackgroundChange& change);

    // Whether the controls of the skinned windows (edit boxes, lists, combo boxes) get a
    // white backdrop of `opacity` (0 = the background shows through fully, 255 = opaque
    // white) instead of their own base colour.
    void setControlBackdrop(bool enabled, int opacity = kDefaultBackdropOpacity);

    // A group box or a tab control drawn as a frame with a fully transparent fill.
    void skinGroupFrame(QWidget* control);
    // A label drawn transparent over the background.
    void skinLabel(QLabel* label);
    // A button drawn by the skin: from `picture` when one is given, else tinted with the
    // accent colour (hover and press deeper).
    void skinButton(QAbstractButton* button, const QPixmap& picture = {});
    // The control's text colour from its next repaint on (a combo box's goes to its edit
    // box); the colour is kept on the control as the property "skinTextColour".
    void setControlTextColour(QWidget* control, const QColor& colour);
    // Gives one control a base colour of its own that the backdrop never changes.
    void setControlBase(QWidget* control, const QColor& colour);

    bool hasBackgroundPicture() const { return !picture_.isNull(); }
    const QImage& backgroundPicture() const { return picture_; }
    int pictureMode() const { return pictureMode_; }
    QColor backgroundColour() const { return backgroundColour_; }
    QColor accentColour() const { return accent_; }
    bool controlBackdropEnabled() const { return backdropEnabled_; }
    int controlBackdropOpacity() const { return backdropOpacity_; }

signals:
    // After a background change has been applied and the windows asked to repaint.
    void backgroundChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Role { kWindow, kGroupFrame, kTabFrame, kLabel, kPictureButton, kPlainButton };
    struct SkinnedWindow {
        QPointer<QWidget> window;
        SkinFrame* frame = nullptr;  // owned by the window
        QPixmap background;          // the picture laid out for the window's current size
    };

    void enrol(QWidget* widget, Role role);
    SkinnedWindow* skinnedWindowOf(const QWidget* widget);
    void applyBackdrop(QWidget& window);
    void applyTextColour(QWidget& window);
    void repaintAll();
    // `exposed`: the area being repainted, in the widget's coordinates.
    bool paint(QWidget* widget, Role role, const QRect& exposed);

    QImage picture_;
    int pictureMode_;
    QColor backgroundColour_;
    QColor accent_;
    bool backdropEnabled_ = false;
    int backdropOpacity_ = kDefaultBackdropOpacity;
    std::vector<SkinnedWindow> windows_;
    QHash<QObject*, Role> roles_;
    QHash<QObject*, QPixmap> pictures_;
};

}  // namespace tarnelo
